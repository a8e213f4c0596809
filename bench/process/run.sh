#!/usr/bin/env bash
# Start-up to the tray icon and idle memory of ramong at several list sizes against a bare Qt
# tray app, and the app's wake-ups while idle. Run inside a desktop with a tray:
#   bash scripts/with-desktop.sh bash bench/process/run.sh BUILD_DIR [ROUNDS] [IDLE_SECONDS] [SIZES]
# BUILD_DIR must hold ramong, bare_tray and tray_probe (the normal preset builds them).
# SIZES: to-do counts, a quarter of them done (default "1000 10000 100000"; an empty list is
# always measured). IDLE_SECONDS 0 leaves out the idle traces.
#
# Every round starts each program once, in an order that rotates from round to round, so a
# busy stretch of a shared machine falls on all of them alike; the ratios are the median of
# the per-round ratios against the bare app of the same round.
set -euo pipefail
build=${1:?build folder}
rounds=${2:-13}
idle=${3:-60}
sizes=${4:-1000 10000 100000}
settle=${RUK_SETTLE_SECONDS:-5}
probe=$build/bench/process/tray_probe
bare=$build/bench/process/bare_tray
app=$build/src/app/ramong

# A freshly linked binary's pages are dirty in the page cache until written back, and smaps
# counts them as Private_Dirty: write them out first, or a rebuild inflates the USS.
sync
work=$(mktemp -d)
writer=
trap '[ -z "$writer" ] || kill "$writer" 2>/dev/null; rm -rf "$work"' EXIT

home() { # NAME: a home of its own per program, as after onboarding and start at login
  local h=$work/$1
  mkdir -p "$h/run" "$h/config/Ruk" "$h/data/Ruk"
  chmod 700 "$h/run"
  printf '[General]\nonboarded=true\nautoLaunchDefaulted=true\n' > "$h/config/Ruk/Ruk.ini"
}

in_home() { # NAME COMMAND...: runs the command with that home
  local h=$work/$1
  shift
  env HOME="$h" XDG_RUNTIME_DIR="$h/run" XDG_CONFIG_HOME="$h/config" XDG_DATA_HOME="$h/data" "$@"
}

todos() { # NAME COUNT [GUIDES]: open and done to-dos, a fifth with a reminder hours ahead
  /usr/bin/python3 - "$2" "${3:-0}" > "$work/$1/data/Ruk/todos.json" <<'PY'
import json, sys, uuid, datetime
n, guides = int(sys.argv[1]), int(sys.argv[2])
now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
iso = lambda t: t.strftime('%Y-%m-%dT%H:%M:%SZ')
guide = "1. **단계**: `설정`에서 [안내](https://example.com/)를 따라 합니다.\n" * 40
items, guided = [], 0
for i in range(n):
    t = {"createdAt": iso(now), "done": i % 4 == 0, "guideState": "none",
         "id": str(uuid.uuid4()).upper(), "text": f"할 일 {i}번: 보고서 초안 검토하기"}
    if i % 5 == 1: t["remindAt"] = iso(now + datetime.timedelta(hours=3, minutes=i))
    if i % 4 and guided < guides:
        t.update(guide=guide, guideState="ready"); guided += 1
    items.append(t)
json.dump(items, sys.stdout, ensure_ascii=False, indent=4, sort_keys=True)
PY
}

programs=(bare empty)
home bare
home empty
for n in $sizes; do
  programs+=("$n")
  home "$n"
  todos "$n" "$n"
done

# One line per start: ROUND PROGRAM {json}. ROUNDS 0 leaves the starts out.
[ "$rounds" -gt 0 ] || programs=()
for round in $(seq "$rounds"); do
  count=${#programs[@]}
  for i in $(seq 0 $((count - 1))); do
    name=${programs[$(((i + round) % count))]}
    binary=$app
    [ "$name" != bare ] || binary=$bare
    printf '%s %s %s\n' "$round" "$name" "$(in_home "$name" "$probe" "$settle" "$binary")"
  done
done > "$work/starts"

echo "$rounds interleaved rounds; memory after $settle s idle; load: $(uptime | sed 's/.*load/load/')"
[ "$rounds" -eq 0 ] || /usr/bin/python3 - "$work/starts" <<'PY'
import json, statistics, sys
rows = {}
for line in open(sys.argv[1]):
    r, name, data = line.split(' ', 2)
    rows.setdefault(name, {})[int(r)] = json.loads(data)
bare, empty = rows['bare'], rows['empty']
rows = dict(sorted(rows.items(), key=lambda kv: -1 if kv[0] == 'bare' else int(kv[0]) if kv[0].isdigit() else 0))
keys = [('trayMs', 'start ms'), ('anonKiB', 'anon KiB'), ('ussQtPrivKiB', 'USS Qt private'),
        ('ussQtSharedKiB', 'USS Qt shared'), ('ussKiB', 'USS kernel'), ('pssKiB', 'PSS')]
med = statistics.median
print(f"{'program':>8} " + ' '.join(f'{label:>22}' for _, label in keys))
for name, runs in rows.items():
    cells = []
    for key, _ in keys:
        value = med(run[key] for run in runs.values())
        ratio = med(run[key] / bare[r][key] for r, run in runs.items() if bare[r][key] > 0)
        cells.append(f'{value:>12.1f} ({ratio:5.2f}×)')
    print(f'{name:>8} ' + ' '.join(f'{c:>22}' for c in cells))
print('per to-do above the empty list, median of the per-round differences:')
for name, runs in rows.items():
    if not name.isdigit():
        continue
    n = int(name)
    per = lambda key: med((run[key] - empty[r][key]) / n for r, run in runs.items())
    print(f'{name:>8}   anon {per("anonKiB"):.3f} KiB   USS Qt private {per("ussQtPrivKiB"):.3f} KiB'
          f'   start {per("trayMs") * 1000:.2f} µs')
failed = sum(run['trayMs'] < 0 for runs in rows.values() for run in runs.values())
if failed:
    print(f'{failed} starts showed no tray icon within 20 s (counted as -1 ms)')
PY

[ "$idle" -gt 0 ] || exit 0

# Idle: a wake-up is the app's thread being switched in, counted by perf's context-switches
# event over all its threads (one that ends in the period included) for IDLE_SECONDS, after it
# settled. Threads that ended in the period are named. When there are wake-ups, a short
# strace of every thread shows what they were.
home idle
todos idle 1000
home guide
todos guide 1000 5
idle_trace() { # LABEL HOME ARGS...: the app started with ARGS, traced once it settled
  local label=$1 name=$2 pid tracer wakeups before
  shift 2
  local h=$work/$name
  # Not through in_home: $! must be the app itself (env execs it), not a subshell.
  env HOME="$h" XDG_RUNTIME_DIR="$h/run" XDG_CONFIG_HOME="$h/config" XDG_DATA_HOME="$h/data" \
    "$app" "$@" & pid=$!
  sleep "$settle"
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || true
    printf 'idle, %s: the app ended before the trace\n' "$label"
    return
  fi
  before=$(threads "$pid")
  wakeups=$(perf stat -x, -e context-switches -p "$pid" -- sleep "$idle" 2>&1 >/dev/null |
    awk -F, '/context-switches/ {print $1 + 0}')
  ended=$(comm -23 <(echo "$before") <(threads "$pid") | sed 's/^[0-9]* //' | sort | uniq -c |
    awk '{n = $1; $1 = ""; printf "%s%d ×%s", (NR > 1 ? ", " : ""), n, $0}')
  printf 'idle %s s, 1,000 to-dos, %s: %s wake-ups%s\n' "$idle" "$label" "$wakeups" \
    "${ended:+ (threads that ended: $ended)}"
  if [ "$wakeups" -gt 0 ]; then
    strace -f -qq -e trace=%process,%desc,%ipc,%network,%signal,futex,nanosleep,clock_nanosleep \
      -o "$work/strace" -p "$pid" & tracer=$!
    sleep 3
    kill -INT "$tracer"; wait "$tracer" 2>/dev/null || true
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # awk reads the whole trace: a reader that stops early would end the script with SIGPIPE.
  [ "$wakeups" -eq 0 ] || awk 'NR <= 20 {print "  " $0}' "$work/strace"
}
threads() { # PID: "TID NAME" of each of its threads, sorted
  for t in /proc/"$1"/task/*; do printf '%s %s\n' "${t##*/}" "$(cat "$t/comm" 2>/dev/null)"; done | sort
}
idle_trace "popup closed" idle
idle_trace "popup open" idle --show-popover
idle_trace "reminder window with 5 guides shown" guide --remind-now
# Another program making and removing lock files in /etc, as useradd or passwd do.
if ! { : > /etc/ruk-bench.probe && rm -f /etc/ruk-bench.probe; } 2>/dev/null; then
  echo "idle with files written in /etc: skipped, /etc is not writable for $(id -un)"
  exit 0
fi
( while :; do
    f=/etc/ruk-bench.$BASHPID.$RANDOM
    : > "$f" 2>/dev/null && rm -f "$f"
    sleep 0.5
  done ) & writer=$!
idle_trace "popup closed, a file made and removed in /etc every 0.5 s" idle
kill "$writer"; wait "$writer" 2>/dev/null || true
writer=
