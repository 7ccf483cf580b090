# Sourced by the server benchmarks: a throwaway PostgreSQL cluster from the tests' own launcher
# (bench/server/frog_pg_cluster, tests/server/processes.cpp), on 127.0.0.1, gone with the script.
#   pg_cluster_start DIR MAX_CONNECTIONS   sets pg_url (postgresql://postgres@127.0.0.1:PORT/postgres), pg_port
#   pg_cluster_stop
# The launcher is FROG_PG_CLUSTER, else the one built beside FROG-RANK ($bin).
pg_cluster_pid=""

pg_cluster_launcher() {
  local beside
  beside="$(dirname "$bin")/../bench/server/frog_pg_cluster"
  if [[ -n "${FROG_PG_CLUSTER:-}" ]]; then echo "$FROG_PG_CLUSTER"; elif [[ -x "$beside" ]]; then echo "$beside"; fi
}

pg_cluster_start() {
  local dir=$1 max=$2 launcher
  mkdir -p "$dir"
  launcher="$(pg_cluster_launcher)"
  [[ -n "$launcher" ]] || { echo "no frog_pg_cluster beside $bin (build it, or set FROG_PG_CLUSTER)" >&2; return 1; }
  "$launcher" "$dir" "$max" >"$dir/pg.url" 2>"$dir/pg.log" &
  pg_cluster_pid=$!
  for _ in $(seq 1 300); do
    [[ -s "$dir/pg.url" ]] && break
    kill -0 "$pg_cluster_pid" 2>/dev/null || { cat "$dir/pg.log" >&2; return 1; }
    sleep 0.1
  done
  pg_url="$(head -1 "$dir/pg.url")"
  [[ -n "$pg_url" ]] || { echo "PostgreSQL did not start" >&2; return 1; }
  pg_port="${pg_url##*:}"
  pg_port="${pg_port%%/*}"
}

pg_cluster_stop() {
  [[ -n "$pg_cluster_pid" ]] || return 0
  kill "$pg_cluster_pid" 2>/dev/null || true
  wait "$pg_cluster_pid" 2>/dev/null || true
  pg_cluster_pid=""
}
