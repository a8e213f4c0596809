#!/usr/bin/env bash
# Sync benchmark: ramong-sync against a real Radicale and Xandikos with N to-dos (default
# 10,000), side by side with vdirsyncer syncing the same Radicale collection to a local folder.
# Both clients go through bench/sync/proxy.py, which counts their requests the same way.
#   bash bench/sync/run.sh [BUILD_DIR [seeded]]   (N=200 bash bench/sync/run.sh for a quick look)
# "seeded": Radicale only, its collection written straight into its storage folder beforehand,
# so both clients' first sync is the same download into an empty folder, and the later rounds
# run at a size whose upload would take the servers an hour (each PUT costs them O(N)).
# Needs radicale and xandikos (scripts/deps.sh test set); vdirsyncer is the benchmark's alone
# (no test uses it), so when it is missing the benchmark installs the Debian package itself.
# Storage lives in /dev/shm when it can, so the servers' fsyncs do not measure the disk.
set -euo pipefail
[ -n "${BENCH_TRACE:-}" ] && set -x
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/normal}
mode=${2:-upload}
helper=$build/src/sync/ramong-sync
N=${N:-10000}
user=alice
password=bench-secret
for tool in radicale xandikos; do
  command -v $tool >/dev/null || { echo "missing: $tool (bash scripts/deps.sh test)" >&2; exit 1; }
done
if ! command -v vdirsyncer >/dev/null; then
  echo "installing vdirsyncer (Debian package) for the comparison"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get install -y --no-install-recommends vdirsyncer
fi
their_client=$(command -v vdirsyncer)
[ -x "$helper" ] || { echo "build ramong-sync first ($helper)" >&2; exit 1; }
base=/dev/shm
[ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/ruk-bench-sync.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() { for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/$1) 2>/dev/null && return; sleep 0.1; done; echo "port $1 never opened" >&2; exit 1; }

start_server() { # kind dir → sets server_port
  local kind=$1 dir=$2
  server_port=$(free_port)
  mkdir -p "$dir"
  if [ "$kind" = radicale ]; then
    printf '%s:%s\n' "$user" "$password" >"$dir/users"
    radicale --config "" --server-hosts "127.0.0.1:$server_port" --auth-type htpasswd \
      --auth-htpasswd-filename "$dir/users" --auth-htpasswd-encryption plain \
      --storage-filesystem-folder "$dir/store" --logging-level warning >/dev/null 2>&1 &
  else
    xandikos -d "$dir/store" -p "$server_port" -l 127.0.0.1 --defaults >/dev/null 2>&1 &
  fi
  pids+=($!)
  wait_port "$server_port"
}

start_proxy() { # server_port log flag → sets proxy_port
  proxy_port=$(free_port)
  python3 "$here/proxy.py" "$proxy_port" "$1" "$2" "$3" &
  pids+=($!)
  wait_port "$proxy_port"
}

# Radicale's storage as it keeps a collection: one file a resource and the collection's props.
seed_radicale() { # store count
  python3 - "$1" "$2" "$user" <<'PY'
import json, os, sys, uuid
store, n, user = sys.argv[1], int(sys.argv[2]), sys.argv[3]
folder = os.path.join(store, "collection-root", user, "ramong")
os.makedirs(folder)
with open(os.path.join(folder, ".Radicale.props"), "w") as f:
    json.dump({"C:supported-calendar-component-set": "VTODO", "D:displayname": "라몽",
               "tag": "VCALENDAR"}, f)
for i in range(n):
    uid = str(uuid.UUID(int=(0x20000000 << 96) + i)).upper()
    with open(os.path.join(folder, uid + ".ics"), "w", newline="") as f:
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VTODO\r\n"
                f"UID:{uid}\r\nDTSTAMP:20250301T000000Z\r\nCREATED:20250301T000000Z\r\n"
                f"SUMMARY:할 일 {i}\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n")
PY
}

make_todos() { # dir count
  python3 - "$1" "$2" <<'PY'
import json, sys, uuid
folder, n = sys.argv[1], int(sys.argv[2])
todos = [{"createdAt": "2025-03-01T00:00:00Z", "done": False,
          "id": str(uuid.UUID(int=(0x20000000 << 96) + i)).upper(),
          "text": f"할 일 {i}"} for i in range(n)]
json.dump(todos, open(f"{folder}/todos.json", "w"), ensure_ascii=False, indent=4)
PY
}

# One resource of the collection changed on the server, as another device would.
change_on_server() { # collection-url text
  python3 - "$1" "$2" "$user" "$password" <<'PY'
import base64, re, sys, urllib.request
url, text, user, password = sys.argv[1:]
auth = "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()
def ask(method, target, body=None, headers={}):
    request = urllib.request.Request(target, data=body, method=method,
                                     headers={"Authorization": auth, **headers})
    return urllib.request.urlopen(request).read()
listing = ask("PROPFIND", url, headers={"Depth": "1"}).decode()
href = re.search(r"<[^>]*href>([^<]*\.ics)</[^>]*href>", listing).group(1)
target = urllib.parse.urljoin(url, href)
resource = ask("GET", target).decode()
resource = re.sub(r"(?m)^SUMMARY:[^\r\n]*", "SUMMARY:" + text, resource)
ask("PUT", target, resource.encode(), {"Content-Type": "text/calendar"})
PY
}

lines() { [ -f "$1" ] && wc -l <"$1" || echo 0; }
now() { date +%s.%N; }
row() { printf '| %s | %s | %s | %d | %s s |\n' "$@"; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

ours() { # label data log
  local before start end out
  before=$(lines "$3")
  start=$(now)
  out=$(printf '%s\n' "$password" | "$helper" --data "$2" --url "http://127.0.0.1:$proxy_port/" \
        --user "$user" --timeout 600)
  end=$(now)
  row ramong-sync "$server" "$1" \
    "$(( $(lines "$3") - before ))" "$(seconds "$start" "$end")"
  case $out in *"동기화했어요"*) ;; *) echo "ramong-sync failed: $out" >&2; exit 1 ;; esac
}

theirs() { # label config log
  local before start end
  before=$(lines "$3")
  start=$(now)
  "$their_client" -c "$2" sync >"$work/vdirsyncer.out" 2>&1 ||
    { cat "$work/vdirsyncer.out" >&2; exit 1; }
  end=$(now)
  row "${their_client##*/}" "$server" "$1" \
    "$(( $(lines "$3") - before ))" "$(seconds "$start" "$end")"
}

echo "N=$N, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), $("$their_client" --version 2>&1 | sed -n 1p)"
echo
echo '| client | server | round | requests | wall time |'
echo '|---|---|---|---|---|'
servers=(radicale xandikos)
[ "$mode" = seeded ] && servers=(radicale)
for server in "${servers[@]}"; do
  dir=$work/$server
  mkdir -p "$dir/data"
  [ "$mode" = seeded ] && seed_radicale "$dir/store" "$N"
  start_server $server "$dir"
  log=$dir/requests.log
  flag=$dir/refuse-sync-collection
  start_proxy "$server_port" "$log" "$flag"
  if [ "$mode" = seeded ]; then
    ours "first sync of $N from the server into an empty folder" "$dir/data" "$log"
  else
    make_todos "$dir/data" "$N"
    ours "first sync of $N to an empty server" "$dir/data" "$log"
  fi
  collection=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["collection"])' \
               "$dir/data/sync-state.json")
  collection=${collection/:$proxy_port/:$server_port}

  if [ $server = radicale ]; then
    conf=$dir/vdirsyncer.conf
    mkdir -p "$dir/local" "$dir/status"
    cat >"$conf" <<CONF
[general]
status_path = "$dir/status/"

[pair bench]
a = "bench_local"
b = "bench_remote"
collections = null
conflict_resolution = "b wins"

[storage bench_local]
type = "filesystem"
path = "$dir/local/"
fileext = ".ics"

[storage bench_remote]
type = "caldav"
url = "${collection/:$server_port/:$proxy_port}"
username = "$user"
password = "$password"
CONF
    # Its one-time setup (not timed): vdirsyncer keeps the pair's collections in its status.
    "$their_client" -c "$conf" discover bench </dev/null >"$work/vdirsyncer.out" 2>&1 ||
      { cat "$work/vdirsyncer.out" >&2; exit 1; }
    theirs "first sync of $N into an empty folder" "$conf" "$log"
  fi

  ours "nothing changed (sync-collection)" "$dir/data" "$log"
  [ $server = radicale ] && theirs "nothing changed" "$conf" "$log"
  change_on_server "$collection" "바뀐 할 일 1"
  ours "one change among $N on the server (sync-collection)" "$dir/data" "$log"
  [ $server = radicale ] && theirs "one change among $N on the server" "$conf" "$log"

  touch "$flag"
  ours "nothing changed (ETag path)" "$dir/data" "$log"
  change_on_server "$collection" "바뀐 할 일 2"
  ours "one change among $N on the server (ETag path)" "$dir/data" "$log"
  ours "nothing changed, the missing report remembered (ETag path)" "$dir/data" "$log"
  rm -f "$flag"
done
