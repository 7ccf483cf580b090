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

[[ $(id -u) -eq 0 ]] || { echo '{"benchmark":"scaling","skipped":"needs root for PostgreSQL"}'; exit 0; }
# shellcheck source=../server/loopback.sh
source "$here/../server/loopback.sh"
loopback_begin frog-rank-scaling

pg_cluster_start "$work/pgcluster" 200 || { echo '{"benchmark":"scaling","skipped":"no PostgreSQL"}'; exit 0; }
psql -q -h 127.0.0.1 -p "$pg_port" -U postgres -c "CREATE DATABASE bench" postgres
db="postgresql://postgres@127.0.0.1:$pg_port/bench"
echo "== scaling: importing $ENTRIES entries into PostgreSQL" >&2
awk -v n="$ENTRIES" 'BEGIN { srand(11); for (i = 0; i < n; i++) {
  printf "%d=s%d,%03d\n", 61000 + int(rand() * 700000), i % 200000, 60 }}' | "$bin" import --db "$db" >&2

runs=()
for n in $(seq "$MAX_INSTANCES"); do
  stop_pids
  upstream=""
  for k in $(seq "$n"); do
    start_rank "$work/server-$n-$k.log" --db "$db" --listen 127.0.0.1 --threads "$INSTANCE_THREADS" --pg-pool 8
    upstream+="    server 127.0.0.1:$port;"$'\n'
  done
  nport="$(free_port)"
  run_nginx "$work/nginx-$n" 4 "  upstream rank {
$upstream    keepalive 64;
  }
  server {
    listen 127.0.0.1:$nport;
    location / {
      proxy_pass http://rank;
      proxy_http_version 1.1;
      proxy_set_header Connection \"\";
    }
  }"
  for _ in $(seq 100); do curl -sf -d dataRead=readBest "http://127.0.0.1:$nport/app/padrank/R_padrank.php" -o /dev/null && break; sleep 0.1; done
  echo "== scaling: $n instance(s), reads" >&2
  r="$(measure "http://127.0.0.1:$nport/app/padrank/R_padrank.php" read.lua)"
  echo "== scaling: $n instance(s), writes" >&2
  w="$(measure "http://127.0.0.1:$nport/app/padrank/W_padrank.php" write.lua)"
  runs+=("{\"instances\":$n,\"read\":$r,\"write\":$w}")
done
(IFS=,; printf '{"benchmark":"scaling","entries":%d,"duration":"%s","connections":%d,"instanceThreads":%d,"runs":[%s]}\n' \
  "$ENTRIES" "$DURATION" "$CONNECTIONS" "$INSTANCE_THREADS" "${runs[*]}")
