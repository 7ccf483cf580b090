#!/usr/bin/env bash
# Ranking server figures on loopback: read and write requests per second and
# p99 latency with 1,000,000 stored entries, over SQLite and PostgreSQL, with
# and without keep-alive, next to nginx serving the same list body as a file.
#
# Usage: bench/server/run.sh [FROG_RANK_BINARY]
#   DURATION=10s CONNECTIONS=50 WRK_THREADS=4 ENTRIES=1000000 ROUNDS=3 OUT=DIR
# Writes OUT/server-bench.md and OUT/server-bench.json (OUT defaults to
# build/bench-server). PostgreSQL runs only as root (its cluster runs as the
# postgres user). Everything stays on 127.0.0.1 and ends with the script.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
bin="${1:-$repo/build/server/server/frog-rank}"
DURATION="${DURATION:-10s}"
CONNECTIONS="${CONNECTIONS:-50}"
WRK_THREADS="${WRK_THREADS:-4}"
ENTRIES="${ENTRIES:-1000000}"
ROUNDS="${ROUNDS:-3}"
OUT="${OUT:-$repo/build/bench-server}"

for tool in wrk nginx awk; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[[ -x "$bin" ]] || { echo "no frog-rank at $bin; build it or pass its path" >&2; exit 1; }
mkdir -p "$OUT"

# shellcheck source=loopback.sh
source "$here/loopback.sh"
loopback_begin frog-rank-bench

# One wrk run; prints its JSON line. $1 url, $2 script, $3 keep-alive (yes/no).
measure_keep() {
  if [[ "$3" == no ]]; then measure "$1" "$2" -H "Connection: close"; else measure "$1" "$2"; fi
}

echo "== making $ENTRIES entries" >&2
awk -v n="$ENTRIES" 'BEGIN { srand(7); for (i = 0; i < n; i++) {
  printf "%d=p%d,%03d\n", 61000 + int(rand() * 700000), i % 200000, 60 }}' > "$work/entries.txt"

results=()
add_result() { results+=("{\"backend\":\"$1\",\"op\":\"$2\",\"keepalive\":\"$3\",\"round\":$4,\"figures\":$5}"); }

start_nginx() {  # $1 the list body to serve; sets nport
  mkdir -p "$work/nginx/www"
  cp "$1" "$work/nginx/www/list.txt"
  nport="$(free_port)"
  run_nginx "$work/nginx" auto "  server {
    listen 127.0.0.1:$nport;
    root $work/nginx/www;
    default_type text/plain;
  }"
  for _ in $(seq 100); do curl -sf "http://127.0.0.1:$nport/list.txt" >/dev/null && break; sleep 0.05; done
}

bench_backend() {  # $1 name, $2 database setting
  local name="$1" db="$2" port url
  echo "== $name: importing" >&2
  local t0=$SECONDS
  "$bin" import --db "$db" < "$work/entries.txt" >&2
  echo "   import took $((SECONDS - t0)) s" >&2
  start_rank "$work/server-$name.log" --db "$db" --pg-pool 16
  url="http://127.0.0.1:$port"
  curl -s -d dataRead=readBest "$url/app/padrank/R_padrank.php" > "$work/list-$name.txt"
  if [[ -z "${nport:-}" ]]; then
    start_nginx "$work/list-$name.txt"
  elif ! cmp -s "$work/list-$name.txt" "$work/nginx/www/list.txt"; then
    echo "!! $name serves a different list from the first backend" >&2
  fi
  # Reads and nginx take turns, so both see the same machine load.
  for keep in yes no; do
    for round in $(seq "$ROUNDS"); do
      echo "== $name read and nginx static, keep-alive $keep, round $round" >&2
      add_result "$name" read "$keep" "$round" "$(measure_keep "$url/app/padrank/R_padrank.php" read.lua "$keep")"
      add_result nginx static "$keep" "$round" "$(measure_keep "http://127.0.0.1:$nport/list.txt" static.lua "$keep")"
    done
  done
  for keep in yes no; do
    echo "== $name write, keep-alive $keep" >&2
    add_result "$name" write "$keep" 1 "$(measure_keep "$url/app/padrank/W_padrank.php" write.lua "$keep")"
  done
}

bench_backend sqlite "sqlite:$work/bench.db"

if [[ $(id -u) -eq 0 ]] && pg_cluster_start "$work/pgcluster" 100; then
  psql -q -h 127.0.0.1 -p "$pg_port" -U postgres -c "CREATE DATABASE bench" postgres
  bench_backend postgresql "postgresql://postgres@127.0.0.1:$pg_port/bench"
else
  echo "== PostgreSQL skipped (needs root and PostgreSQL)" >&2
fi

body_bytes=$(wc -c < "$work/list-sqlite.txt")
{
  printf '{"entries":%d,"list_bytes":%d,"duration":"%s","connections":%d,"wrk_threads":%d,"rounds":%d,"cpus":%d,"runs":[' \
    "$ENTRIES" "$body_bytes" "$DURATION" "$CONNECTIONS" "$WRK_THREADS" "$ROUNDS" "$(nproc)"
  (IFS=,; printf '%s' "${results[*]}")
  printf ']}\n'
} > "$OUT/server-bench.json"

python3 - "$OUT/server-bench.json" "$OUT/server-bench.md" <<'EOF'
import json, statistics, sys
data = json.load(open(sys.argv[1]))
runs = data["runs"]
groups = {}
for i, r in enumerate(runs):
    r["order"] = i
    groups.setdefault((r["backend"], r["op"], r["keepalive"]), []).append(r)
summary = []
for (backend, op, keep), rs in groups.items():
    row = {"backend": backend, "op": op, "keepalive": keep, "rounds": len(rs),
           "rps": round(statistics.median(r["figures"]["rps"] for r in rs), 1),
           "p50_ms": round(statistics.median(r["figures"]["p50_us"] for r in rs) / 1000, 3),
           "p99_ms": round(statistics.median(r["figures"]["p99_us"] for r in rs) / 1000, 3),
           "errors": sum(r["figures"]["errors"] for r in rs)}
    if op == "read":
        # Each read round ran right before an nginx round: compare those pairs.
        pairs = [r["figures"]["rps"] / runs[r["order"] + 1]["figures"]["rps"] for r in rs]
        row["ratio_to_nginx"] = round(statistics.median(pairs), 3)
    summary.append(row)
data["summary"] = summary
lines = [f"# Ranking server on loopback, {data['entries']:,} entries stored", "",
         f"wrk: {data['connections']} connections, {data['wrk_threads']} threads, {data['duration']} per run, "
         f"median of {data['rounds']} rounds for reads; {data['cpus']} CPUs; list body {data['list_bytes']} bytes.",
         "nginx serves the same list body as a static file; each read round runs right before an nginx round.", "",
         "| backend | request | keep-alive | req/s | p50 ms | p99 ms | errors | read ÷ nginx |",
         "|---|---|---|---:|---:|---:|---:|---:|"]
for row in summary:
    ratio = f"{row['ratio_to_nginx']:.2f}" if "ratio_to_nginx" in row else ""
    lines.append(f"| {row['backend']} | {row['op']} | {row['keepalive']} | {row['rps']:,.0f} | {row['p50_ms']:.2f} | "
                 f"{row['p99_ms']:.2f} | {row['errors']} | {ratio} |")
open(sys.argv[2], "w").write("\n".join(lines) + "\n")
json.dump(data, open(sys.argv[1], "w"), indent=1)
print("\n".join(lines))
EOF
echo "== written $OUT/server-bench.md and $OUT/server-bench.json" >&2
