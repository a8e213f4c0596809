#!/usr/bin/env bash
# Start-up to the tray icon and idle memory of ramong against a bare Qt tray app, and the
# app's wake-ups while idle. Run inside a desktop with a tray:
#   bash scripts/with-desktop.sh bash bench/process/run.sh BUILD_DIR [RUNS] [IDLE_SECONDS]
# BUILD_DIR must hold ramong, bare_tray and tray_probe (configure with -DRUK_BENCH=ON).
set -euo pipefail
build=${1:?build folder}
runs=${2:-10}
idle=${3:-60}
probe=$build/bench/process/tray_probe
bare=$build/bench/process/bare_tray
app=$build/src/app/ramong

# A freshly linked binary's pages are dirty in the page cache until written back, and smaps
# counts them as Private_Dirty: write them out first, or a rebuild inflates the USS.
sync
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data HOME=$home
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/Ruk" "$XDG_DATA_HOME/Ruk"
chmod 700 "$XDG_RUNTIME_DIR"
# A user who has been through onboarding and start at login: the usual start.
printf '[General]\nonboarded=true\nautoLaunchDefaulted=true\n' > "$XDG_CONFIG_HOME/Ruk/Ruk.ini"

todos() { # COUNT: open to-dos, a fifth with a reminder hours ahead, none due during the run
  /usr/bin/python3 - "$1" > "$XDG_DATA_HOME/Ruk/todos.json" <<'PY'
import json, sys, uuid, datetime
n = int(sys.argv[1]); now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
iso = lambda t: t.strftime('%Y-%m-%dT%H:%M:%SZ')
items = []
for i in range(n):
    t = {"createdAt": iso(now), "done": i % 4 == 0, "guideState": "none",
         "id": str(uuid.uuid4()).upper(), "text": f"할 일 {i}번: 보고서 초안 검토하기"}
    if i % 5 == 1: t["remindAt"] = iso(now + datetime.timedelta(hours=3, minutes=i))
    items.append(t)
json.dump(items, sys.stdout, ensure_ascii=False, indent=4, sort_keys=True)
PY
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

measure() { # NAME PROGRAM: median start-up ms, USS and PSS KiB after 5 s idle
  local name=$1 program=$2 out
  out=$(for _ in $(seq "$runs"); do "$probe" 5 "$program"; done)
  printf '%s %s %s %s\n' "$name" \
    "$(grep -o '"trayMs": [0-9.]*' <<<"$out" | awk '{print $2}' | median)" \
    "$(grep -o '"ussKiB": [0-9]*' <<<"$out" | awk '{print $2}' | median)" \
    "$(grep -o '"pssKiB": [0-9]*' <<<"$out" | awk '{print $2}' | median)"
}

results=$(
  rm -f "$XDG_DATA_HOME/Ruk/todos.json"
  measure bare "$bare"
  measure ramong-empty "$app"
  todos 1000
  measure ramong-1000 "$app"
)
echo "runs: $runs, median; memory after 5 s idle"
awk 'NR==1 {b=$2; u=$3; p=$4}
     {printf "%-13s start to tray icon %7.1f ms (%.2f×)  USS %6d KiB (%.2f×)  PSS %6d KiB (%.2f×)\n",
             $1, $2, $2/b, $3, $3/u, $4, $4/p}' <<<"$results"

# Idle: every system call of every thread of the app over the idle period, after it settled.
"$app" & pid=$!
sleep 5
strace -f -qq -e trace=%process,%desc,%ipc,%network,%signal,futex,nanosleep,clock_nanosleep \
  -o "$home/strace" -p "$pid" & tracer=$!
sleep "$idle"
kill -INT "$tracer"; wait "$tracer" 2>/dev/null || true
kill "$pid"; wait "$pid" 2>/dev/null || true
wakeups=$(grep -E '(poll|ppoll|epoll_wait|epoll_pwait|select|pselect6|futex|read)\(' "$home/strace" | grep -vc 'detached' || true)
echo "idle ${idle} s with the popup closed, 1,000 to-dos, no reminder due: $wakeups wake-up system calls"
[ "$wakeups" -eq 0 ] || sed 's/^/  /' "$home/strace" | head -20
