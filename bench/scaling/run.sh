#!/usr/bin/env bash
# Ranking server scaling on loopback: 1 to 4 frog-rank instances over one throwaway PostgreSQL,
# wrk reading and writing through nginx as the load balancer. Figures only; prints one JSON line.
#
# Usage: bench/scaling/run.sh FROG_RANK_BINARY
#   DURATION=5s CONNECTIONS=64 WRK_THREADS=4 ENTRIES=1000000 INSTANCE_THREADS=2 MAX_INSTANCES=4
# Needs root (the cluster runs as the postgres user), wrk and nginx. Everything stays on 127.0.0.1
# and stops with the script.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="${1:?usage: $0 FROG_RANK_BINARY}"
DURATION="${DURATION:-5s}"
CONNECTIONS="${CONNECTIONS:-64}"
WRK_THREADS="${WRK_THREADS:-4}"
ENTRIES="${ENTRIES:-1000000}"
INSTANCE_THREADS="${INSTANCE_THREADS:-2}"
MAX_INSTANCES="${MAX_INSTANCES:-4}"
lua="$here/../server"

[[ $(id -u) -eq 0 ]] || { echo '{"benchmark":"scaling","skipped":"needs root for PostgreSQL"}'; exit 0; }
# shellcheck source=../pg_cluster.sh
source "$here/../pg_cluster.sh"

work="$(mktemp -d /tmp/frog-rank-scaling-XXXXXX)"
chmod 755 "$work"
pids=()
stop_servers() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
}
cleanup() {
  stop_servers
  pg_cluster_stop
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'; }

pg_cluster_start "$work/pgcluster" 200 || { echo '{"benchmark":"scaling","skipped":"no PostgreSQL"}'; exit 0; }
psql -q -h 127.0.0.1 -p "$pg_port" -U postgres -c "CREATE DATABASE bench" postgres
db="postgresql://postgres@127.0.0.1:$pg_port/bench"
echo "== scaling: importing $ENTRIES entries into PostgreSQL" >&2
awk -v n="$ENTRIES" 'BEGIN { srand(11); for (i = 0; i < n; i++) {
  printf "%d=s%d,%03d\n", 61000 + int(rand() * 700000), i % 200000, 60 }}' | "$bin" import --db "$db" >&2

# One wrk run's JSON figures; $1 url, $2 script.
measure() {
  cat "$lua/$2" "$lua/report.lua" > "$work/run.lua"
  wrk -t "$WRK_THREADS" -c "$CONNECTIONS" -d "$DURATION" --timeout 5s -s "$work/run.lua" "$1" | grep '^{"requests"'
}

runs=()
for n in $(seq "$MAX_INSTANCES"); do
  stop_servers
  upstream=""
  for k in $(seq "$n"); do
    pf="$work/port-$n-$k"
    "$bin" --db "$db" --listen 127.0.0.1 --port 0 --port-file "$pf" --write-rate 0 --access-log off \
      --threads "$INSTANCE_THREADS" --keep-alive-max 100000 --pg-pool 8 >"$work/server-$n-$k.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 200); do [[ -s "$pf" ]] && break; sleep 0.05; done
    upstream+="    server 127.0.0.1:$(cat "$pf");"$'\n'
  done
  nport="$(free_port)"
  mkdir -p "$work/nginx-$n/tmp"
  cat > "$work/nginx-$n/nginx.conf" <<CONF
worker_processes 4;
daemon off;
pid $work/nginx-$n/nginx.pid;
error_log $work/nginx-$n/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx-$n/tmp;
  proxy_temp_path $work/nginx-$n/tmp;
  fastcgi_temp_path $work/nginx-$n/tmp;
  uwsgi_temp_path $work/nginx-$n/tmp;
  scgi_temp_path $work/nginx-$n/tmp;
  keepalive_requests 100000;
  upstream rank {
$upstream    keepalive 64;
  }
  server {
    listen 127.0.0.1:$nport;
    location / {
      proxy_pass http://rank;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
    }
  }
}
CONF
  nginx -c "$work/nginx-$n/nginx.conf" -p "$work/nginx-$n" &
  pids+=($!)
  for _ in $(seq 100); do curl -sf -d dataRead=readBest "http://127.0.0.1:$nport/app/padrank/R_padrank.php" -o /dev/null && break; sleep 0.1; done
  echo "== scaling: $n instance(s), reads" >&2
  r="$(measure "http://127.0.0.1:$nport/app/padrank/R_padrank.php" read.lua)"
  echo "== scaling: $n instance(s), writes" >&2
  w="$(measure "http://127.0.0.1:$nport/app/padrank/W_padrank.php" write.lua)"
  runs+=("{\"instances\":$n,\"read\":$r,\"write\":$w}")
done
(IFS=,; printf '{"benchmark":"scaling","entries":%d,"duration":"%s","connections":%d,"instanceThreads":%d,"runs":[%s]}\n' \
  "$ENTRIES" "$DURATION" "$CONNECTIONS" "$INSTANCE_THREADS" "${runs[*]}")
