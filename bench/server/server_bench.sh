#!/usr/bin/env bash
# The local server under wrk beside a bare cpp-httplib server; prints a
# table. Arguments: the stylvane-server executable, bench_server_tool.
# SV_BENCH_SECONDS sets the length of each run (default 5).
set -euo pipefail
server_exe=$1
tool=$2
seconds=${SV_BENCH_SECONDS:-5}
command -v wrk >/dev/null || { echo "wrk is missing (apt-get install wrk)"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

identity=$("$tool" prepare "$work/bench.db")
port=$(free_port)
"$server_exe" --port "$port" --db "$work/bench.db" --social-secret bench-secret \
  >"$work/server.out" 2>"$work/server.err" &
pids+=($!)
bare_port=$(free_port)
"$tool" bare "$bare_port" >"$work/bare.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  grep -q listening "$work/server.out" 2>/dev/null && grep -q listening "$work/bare.out" 2>/dev/null && break
  sleep 0.05
done

# Counts the replies that are not the script's success, so a refusal is never
# taken for throughput.
cat >"$work/check.lua" <<LUA
local expected = os.getenv("SV_EXPECT")
local method, body = os.getenv("SV_METHOD"), os.getenv("SV_BODY")
local threads = {}
function setup(thread) table.insert(threads, thread) end
function init(args)
  bad = 0
  if method == "POST" then
    wrk.method = "POST"
    wrk.body = body
    wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
  end
end
function response(status, headers, reply)
  if status ~= 200 or (expected ~= "" and reply ~= expected and not reply:find(expected, 1, true)) then bad = bad + 1 end
end
function done(summary, latency, requests)
  local total = 0
  for _, t in ipairs(threads) do total = total + t:get("bad") end
  local e = summary.errors
  io.write(string.format("RESULT %.0f %.2f %.2f %d %d\n", summary.requests / (summary.duration / 1e6),
    latency:percentile(50) / 1000, latency:percentile(99) / 1000,
    e.connect + e.read + e.write + e.status + e.timeout, total))
end
LUA

run() { # name url method body expected connections
  local name=$1 url=$2 method=$3 body=$4 expected=$5 c=$6
  local threads=$(( c < 4 ? c : 4 ))
  local line
  line=$(SV_METHOD=$method SV_BODY=$body SV_EXPECT=$expected \
    wrk -t"$threads" -c"$c" -d"${seconds}s" --timeout 2s -s "$work/check.lua" "$url" | grep '^RESULT')
  read -r _ rps p50 p99 errors bad <<<"$line"
  printf "| %-28s | %5d | %10s | %8s | %8s | %6s | %6s |\n" "$name" "$c" "$rps" "$p50" "$p99" "$errors" "$bad"
}

base="http://127.0.0.1:$port"
echo "cores: $(nproc); $seconds s per run; wrk on the same machine"
printf "| %-28s | %5s | %10s | %8s | %8s | %6s | %6s |\n" "script" "conns" "req/s" "p50 ms" "p99 ms" "errors" "wrong"
printf "|%s|%s|%s|%s|%s|%s|%s|\n" "------------------------------" "-------" "------------" "----------" "----------" "--------" "--------"
for c in 1 10 50; do
  run "bare cpp-httplib \"1\"" "http://127.0.0.1:$bare_port/testing/json/orlenz_heartbeat.php" GET "" "1" "$c"
done
for c in 1 10 50; do
  run "orlenz_heartbeat.php (GET)" "$base/testing/json/orlenz_heartbeat.php" GET "" "1" "$c"
done
for c in 1 10 50; do
  run "boutique_items.php (read)" "$base/testing/xml/boutique_items.php?boutique_id=100" GET "" "<ITEM>" "$c"
done
for c in 1 10 50; do
  run "buy_points.php (write)" "$base/testing/protected/services_ipad/buy_points.php" POST "$identity&points=1" "0" "$c"
done
