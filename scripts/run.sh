#!/usr/bin/env bash
# Builds the game and the local server, starts the server on loopback with a
# seeded database in the user's data folder (made on the first run, kept
# after), and runs the game against it. Extra arguments go to the game,
# e.g. --headless --step 'shot out.png'.
# However the script ends (the game quits or fails, Ctrl-C, a kill), the
# server is stopped and waited for: no process is left behind and its port
# is free once the script has ended.
set -euo pipefail
cd "$(dirname "$0")/.."

server=""
portfile=""

# Whether the process still runs; one that has ended but is not reaped yet
# (a zombie) does not.
running() {
  local state
  state=$(sed -E 's/^.*\) (.).*$/\1/' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

stop_server() {
  [ -n "$server" ] || return 0
  kill "$server" 2>/dev/null || true
  # SIGTERM stops it cleanly (it copies its journal into the database
  # first); one still running after 10 s is killed.
  local tenths=0
  while running "$server" && [ $tenths -lt 100 ]; do
    sleep 0.1
    tenths=$((tenths + 1))
  done
  running "$server" && kill -KILL "$server" 2>/dev/null
  wait "$server" 2>/dev/null || true
  server=""
}

cleanup() {
  # A second Ctrl-C while stopping does not cut the stop short.
  trap '' INT TERM HUP
  stop_server
  [ -z "$portfile" ] || rm -f "$portfile"
}
trap cleanup EXIT
# A signal ends the script through its EXIT trap, with the usual status.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target stylvane stylvane-server sv_art sv_server_data

data="${XDG_DATA_HOME:-$HOME/.local/share}/stylvane"
mkdir -p "$data"
portfile=$(mktemp)
./build/default/server/stylvane-server --host 127.0.0.1 --port 0 --db "$data/server.db" --seed >"$portfile" 2>"$data/server.log" &
server=$!
port=""
for _ in $(seq 1 100); do
  port=$(sed -nE 's|.*listening on http://[^:]+:([0-9]+).*|\1|p' "$portfile" | head -n1)
  [ -n "$port" ] && break
  running "$server" || { echo "the local server did not start; see $data/server.log"; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "the local server did not report its port"; exit 1; }

args=(--server "http://127.0.0.1:$port")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  case " $* " in
    *" --headless "*) ;;
    *) echo "No display found: running under Xvfb."; exec_xvfb=1 ;;
  esac
fi
if [ "${exec_xvfb:-0}" = 1 ]; then
  xvfb-run -a -s "-screen 0 1104x690x24" ./build/default/app/stylvane "${args[@]}" "$@"
else
  ./build/default/app/stylvane "${args[@]}" "$@"
fi
