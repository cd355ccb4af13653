#!/usr/bin/env bash
# Builds the game and the local server, starts the server on loopback with a
# seeded database in the user's data folder (made on the first run, kept
# after), and runs the game against it. Extra arguments go to the game,
# e.g. --headless --step 'shot out.png'.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target stylvane stylvane-server sv_art sv_server_data

data="${XDG_DATA_HOME:-$HOME/.local/share}/stylvane"
mkdir -p "$data"
portfile=$(mktemp)
./build/default/server/stylvane-server --host 127.0.0.1 --port 0 --db "$data/server.db" --seed >"$portfile" 2>"$data/server.log" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -f "$portfile"' EXIT
port=""
for _ in $(seq 1 100); do
  port=$(sed -nE 's|.*listening on http://[^:]+:([0-9]+).*|\1|p' "$portfile" | head -n1)
  [ -n "$port" ] && break
  kill -0 $server 2>/dev/null || { echo "the local server did not start; see $data/server.log"; exit 1; }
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
