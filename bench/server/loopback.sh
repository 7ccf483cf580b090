# shellcheck shell=bash
# Sourced by the ranking server benchmarks: the loopback pieces they share. Everything they start ends with
# the script, and everything listens on 127.0.0.1.
#   loopback_begin PREFIX          makes $work (nginx workers read it) and ends pids, the cluster and $work on exit
#   stop_pids                      ends the processes in pids and forgets them
#   free_port                      prints a free port
#   start_rank LOG ARG...          frog-rank ($bin) on a free port with the bench settings; sets port
#   run_nginx DIR WORKERS BODY     nginx with logs and temp files in DIR, BODY inside its http block
#   measure URL SCRIPT [WRK_ARG...]  one wrk run of SCRIPT with report.lua; prints its JSON line
# measure reads DURATION, CONNECTIONS and WRK_THREADS.
loopback_lua="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../pg_cluster.sh
source "$loopback_lua/../pg_cluster.sh"
pids=()
rank_count=0

loopback_begin() {
  work="$(mktemp -d "/tmp/$1-XXXXXX")"
  chmod 755 "$work"
  trap loopback_end EXIT
}

loopback_end() {
  stop_pids
  pg_cluster_stop
  rm -rf "$work"
}

stop_pids() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'; }

# Not in a subshell, so the exit trap knows the pid.
start_rank() {
  local log=$1 port_file
  shift
  rank_count=$((rank_count + 1))
  port_file="$work/port-$rank_count"
  "$bin" --port 0 --port-file "$port_file" --write-rate 0 --access-log off --keep-alive-max 100000 "$@" \
    >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do [[ -s "$port_file" ]] && break; sleep 0.05; done
  port="$(cat "$port_file")"
}

run_nginx() {
  local dir=$1 workers=$2 body=$3
  mkdir -p "$dir/tmp"
  cat > "$dir/nginx.conf" <<EOF
worker_processes $workers;
daemon off;
pid $dir/nginx.pid;
error_log $dir/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $dir/tmp;
  proxy_temp_path $dir/tmp;
  fastcgi_temp_path $dir/tmp;
  uwsgi_temp_path $dir/tmp;
  scgi_temp_path $dir/tmp;
  keepalive_requests 100000;
$body
}
EOF
  nginx -c "$dir/nginx.conf" -p "$dir" &
  pids+=($!)
}

measure() {
  local url=$1 script=$2
  shift 2
  cat "$loopback_lua/$script" "$loopback_lua/report.lua" > "$work/run.lua"
  wrk -t "$WRK_THREADS" -c "$CONNECTIONS" -d "$DURATION" --timeout 5s "$@" -s "$work/run.lua" "$url" \
    | grep '^{"requests"'
}
