#!/usr/bin/env bash
# Replayed uploads on loopback: a 3-minute round with its bonus game recorded as a phone would, posted to
# frog-rank at a steady rate (default 100 per second) while wrk reads the board from frog-rank and the same
# body from nginx, and the same reads without uploads. Every upload after the first repeats one recording,
# so the server plays it in full and then refuses it as already used: a replay's whole cost, less the insert.
#
# Usage: bench/replay/run.sh [BUILD_DIR]   (default build/release)
#   DURATION=5s RATE=100 CONNECTIONS=50 WRK_THREADS=4 ENTRIES=100000
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${1:-$repo/build/release}"
DURATION="${DURATION:-5s}"
RATE="${RATE:-100}"
CONNECTIONS="${CONNECTIONS:-50}"
WRK_THREADS="${WRK_THREADS:-4}"
ENTRIES="${ENTRIES:-100000}"
bin="$build/server/frog-rank"
for f in "$bin" "$build/bench/replay/replay_bench" "$build/bench/replay/paced_upload"; do
  [[ -x "$f" ]] || { echo "missing $f: build it first" >&2; exit 1; }
done

work="$(mktemp -d /tmp/frog-replay-bench-XXXXXX)"
chmod 755 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'; }

echo "== recording a 3-minute round and its bonus game" >&2
"$build/bench/replay/replay_bench" 180 --upload "$work/upload.txt"
echo "   upload body: $(wc -c < "$work/upload.txt") bytes" >&2

awk -v n="$ENTRIES" 'BEGIN { srand(7); for (i = 0; i < n; i++) {
  printf "%d=p%d,%03d\n", 61000 + int(rand() * 700000), i % 200000, 60 }}' > "$work/entries.txt"
"$bin" import --db "sqlite:$work/rank.db" < "$work/entries.txt" >&2
port_file="$work/port"
"$bin" --db "sqlite:$work/rank.db" --port 0 --port-file "$port_file" --write-rate 0 --access-log off \
  --keep-alive-max 100000 >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do [[ -s "$port_file" ]] && break; sleep 0.05; done
port="$(cat "$port_file")"
curl -s -d dataRead=readBest "http://127.0.0.1:$port/app/padrank/R_padrank.php" > "$work/list.txt"

mkdir -p "$work/nginx/www" "$work/nginx/tmp"
cp "$work/list.txt" "$work/nginx/www/list.txt"
nport="$(free_port)"
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx/tmp;
  proxy_temp_path $work/nginx/tmp;
  fastcgi_temp_path $work/nginx/tmp;
  uwsgi_temp_path $work/nginx/tmp;
  scgi_temp_path $work/nginx/tmp;
  keepalive_requests 100000;
  server { listen 127.0.0.1:$nport; root $work/nginx/www; default_type text/plain; }
}
CONF
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
pids+=($!)
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$nport/list.txt" >/dev/null && break; sleep 0.05; done

measure() {  # $1 url $2 script
  cat "$repo/bench/server/$2" "$repo/bench/server/report.lua" > "$work/run.lua"
  wrk -t "$WRK_THREADS" -c "$CONNECTIONS" -d "$DURATION" --timeout 5s -s "$work/run.lua" "$1" | grep '^{"requests"'
}
reads() {  # $1 label
  echo "{\"load\":\"$1\",\"frog_rank_read\":$(measure "http://127.0.0.1:$port/app/padrank/R_padrank.php" read.lua)}"
  echo "{\"load\":\"$1\",\"nginx_static\":$(measure "http://127.0.0.1:$nport/list.txt" static.lua)}"
}

echo "== reads, no uploads" >&2
reads none
echo "== $RATE replayed uploads per second, nothing else" >&2
echo "{\"load\":\"${RATE}_uploads_per_second_alone\",\"writes\":$("$build/bench/replay/paced_upload" "$port" "$work/upload.txt" "$RATE" "${DURATION%s}")}"
echo "== reads with $RATE replayed uploads per second" >&2
seconds=$(( ${DURATION%s} * 2 + 2 ))
"$build/bench/replay/paced_upload" "$port" "$work/upload.txt" "$RATE" "$seconds" > "$work/uploads.json" &
uploader=$!
sleep 1
reads "${RATE}_uploads_per_second"
wait "$uploader"
echo "{\"load\":\"${RATE}_uploads_per_second\",\"writes\":$(cat "$work/uploads.json")}"
