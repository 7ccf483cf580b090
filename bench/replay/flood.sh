#!/usr/bin/env bash
# Replay floods on loopback, figures only, one JSON line each:
#  - 32 ordinary writers and 32 readers (wrk, beside nginx serving the same body), with no uploads, with 400
#    uploaders posting long recordings, each as a player of its own behind a trusted proxy (frog-rank
#    --trust-proxy 127.0.0.1) and waiting the Retry-After it is given, and with the same 400 posting again the
#    moment they are turned away (hostile: a flood of requests too); uploaders should get 503 replays busy,
#    not waits;
#  - 200 writers at once against a frozen PostgreSQL (SIGSTOP): each should be answered within --db-timeout.
#
# Usage: bench/replay/flood.sh [BUILD_DIR]   (default build/release)
#   DURATION=5s UPLOADERS=400 WRITERS=32 CONNECTIONS=32 WRK_THREADS=4 ENTRIES=100000 DB_TIMEOUT=2
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${1:-$repo/build/release}"
DURATION="${DURATION:-5s}"
UPLOADERS="${UPLOADERS:-400}"
WRITERS="${WRITERS:-32}"
CONNECTIONS="${CONNECTIONS:-32}"
WRK_THREADS="${WRK_THREADS:-4}"
ENTRIES="${ENTRIES:-100000}"
DB_TIMEOUT="${DB_TIMEOUT:-2}"
bin="$build/server/frog-rank"
flood="$build/bench/replay/flood"
for f in "$bin" "$flood"; do [[ -x "$f" ]] || { echo "missing $f: build it first" >&2; exit 1; }; done
# shellcheck source=../server/loopback.sh
source "$repo/bench/server/loopback.sh"
loopback_begin frog-rank-flood

awk -v n="$ENTRIES" 'BEGIN { srand(7); for (i = 0; i < n; i++) {
  printf "%d=p%d,%03d\n", 61000 + int(rand() * 700000), i % 200000, 60 }}' | "$bin" import --db "sqlite:$work/rank.db" >&2
start_rank "$work/server.log" --db "sqlite:$work/rank.db" --trust-proxy 127.0.0.1
curl -s -d dataRead=readBest "http://127.0.0.1:$port/app/padrank/R_padrank.php" > "$work/list.txt"
mkdir -p "$work/nginx/www"
cp "$work/list.txt" "$work/nginx/www/list.txt"
nport="$(free_port)"
run_nginx "$work/nginx" auto "  server { listen 127.0.0.1:$nport; root $work/nginx/www; default_type text/plain; }"
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$nport/list.txt" >/dev/null && break; sleep 0.05; done

seconds=$(( ${DURATION%s} * 2 + 2 ))
for load in "0 0" "$UPLOADERS 0" "$UPLOADERS 1"; do
  read -r uploaders hostile <<<"$load"
  name="uploaders_$uploaders$([[ $hostile == 1 ]] && echo _hostile || true)"
  echo "== $WRITERS writers and $CONNECTIONS readers, $name" >&2
  "$flood" "$port" --uploaders "$uploaders" --hostile "$hostile" --writers "$WRITERS" --seconds "$seconds" \
    > "$work/flood.json" &
  loader=$!
  sleep 1
  r="$(measure "http://127.0.0.1:$port/app/padrank/R_padrank.php" read.lua)"
  n="$(measure "http://127.0.0.1:$nport/list.txt" static.lua)"
  wait "$loader"
  echo "{\"load\":\"$name\",\"frog_rank_read\":$r,\"nginx_static\":$n,\"flood\":$(cat "$work/flood.json")}"
done

[[ $(id -u) -eq 0 ]] || { echo '{"load":"frozen_database","skipped":"needs root for PostgreSQL"}'; exit 0; }
stop_pids
pg_cluster_start "$work/pgcluster" 100 || { echo '{"load":"frozen_database","skipped":"no PostgreSQL"}'; exit 0; }
start_rank "$work/server-pg.log" --db "$pg_url" --db-timeout "$DB_TIMEOUT" --max-connections-per-address 0
"$flood" "$port" --once 20 >/dev/null
echo "== 200 writers at once, PostgreSQL frozen, --db-timeout $DB_TIMEOUT" >&2
postmaster="$(head -1 "$work/pgcluster/pg/data/postmaster.pid")"
frozen=("$postmaster" $(pgrep -P "$postmaster"))
kill -STOP "${frozen[@]}"
"$flood" "$port" --once 200 > "$work/frozen.json" || true
kill -CONT "${frozen[@]}"
echo "{\"load\":\"frozen_database\",\"db_timeout_s\":$DB_TIMEOUT,\"flood\":$(cat "$work/frozen.json")}"
