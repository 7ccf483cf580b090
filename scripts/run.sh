#!/usr/bin/env bash
# Installs what is missing, builds, and starts a local ranking server on SQLite that also serves the
# phone page. With a display the desktop game opens too; the page stays up after its window closes.
# Runs until Ctrl-C.
#   FROG_PORT=N       the port (default 8080; when 8080 is taken the next free one is used)
#   FROG_LISTEN=ADDR  0.0.0.0 lets a phone on the same network open the page (default: this machine only)
#   FROG_RUN_WEB=0    no phone page (desktop game only)
set -euo pipefail
cd "$(dirname "$0")/.."

say() { echo "frogpond: $*"; }
bash scripts/install-deps.sh
build=${FROG_RUN_BUILD:-build/release}
say "building the game and the server in $build (the first build takes a few minutes)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"
web=0
if [[ "${FROG_RUN_WEB:-1}" == 1 ]]; then
  say "building the phone page"
  FROG_SKIP_DEPS=1 FROG_HOST_BUILD="$build" bash scripts/build-web.sh "$build/web"
  web=1
fi

data=${XDG_DATA_HOME:-$HOME/.local/share}/frogpond
mkdir -p "$data"
log=$data/server.log
listen=${FROG_LISTEN:-127.0.0.1}
server=

stop() { [[ -n "$server" ]] && kill "$server" 2>/dev/null; wait 2>/dev/null; true; }
trap stop EXIT
trap 'echo; say "stopped"; exit 0' INT TERM

# Starts the server on a port and waits until it answers; false when it could not listen there, with
# the server's reason in $why.
why=
start_server() {
  local port=$1 portfile=$data/server.port before
  before=$(stat -c %s "$log" 2>/dev/null || echo 0)
  rm -f "$portfile"
  local args=(--listen "$listen" --port "$port" --port-file "$portfile" --db "$data/ranking.db")
  ((web)) && args+=(--static "$build/web")
  "$build/server/frog-rank" "${args[@]}" >>"$log" 2>&1 &
  server=$!
  for _ in $(seq 100); do
    if ! kill -0 "$server" 2>/dev/null; then
      wait "$server" 2>/dev/null || true
      server=
      why=$(tail -c +$((before + 1)) "$log" | grep -o '"message":"[^"]*' | tail -n 1 | cut -d'"' -f4)
      return 1
    fi
    [[ -s "$portfile" ]] && curl -fsS -o /dev/null "http://127.0.0.1:$port/healthz" 2>/dev/null && return 0
    sleep 0.1
  done
  say "the server did not answer within 10 s; see $log"
  exit 1
}

if [[ -n "${FROG_PORT:-}" ]]; then
  port=$FROG_PORT
  if ! start_server "$port"; then
    say "the server cannot start: ${why:-see $log}"
    say "pick another port: FROG_PORT=8090 scripts/run.sh"
    exit 1
  fi
else
  port=8080
  until start_server "$port"; do
    if [[ "$why" != *"Address already in use"* ]] || ((port >= 8099)); then
      say "the server cannot start: ${why:-see $log}"
      exit 1
    fi
    say "port $port is taken; trying $((port + 1))"
    port=$((port + 1))
  done
fi
say "ranking server on port $port (log: $log)"

where() {
  if [[ "$listen" == 127.0.0.1 || "$listen" == localhost ]]; then
    echo "http://127.0.0.1:$port/"
  else
    local ips
    ips=$(hostname -I 2>/dev/null | tr ' ' '\n' | grep -v ':' | grep -v '^127\.' | grep . || true)
    if [[ -z "$ips" ]]; then echo "http://127.0.0.1:$port/"; else for ip in $ips; do echo "http://$ip:$port/"; done; fi
  fi
}
if ((web)); then
  if [[ "$listen" == 127.0.0.1 || "$listen" == localhost ]]; then
    say "(for a phone on the same network: FROG_LISTEN=0.0.0.0 scripts/run.sh)"
  else
    say "a phone plays over plain http; to install the page and start it offline the phone needs https (server/deploy/ has an nginx example)"
  fi
fi

game=$(find "$build/app" -maxdepth 1 -type f -executable -name 'frog*' | head -n 1)
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -n "$game" ]]; then
  ((web)) && say "open the game in a browser: $(where | head -n 1)"
  say "the desktop game opens in a window (its log: $data/game.log)"
  "$game" --server "http://127.0.0.1:$port" "$@" >"$data/game.log" 2>&1 || say "the desktop game ended with an error; see $data/game.log"
  if ((web)); then
    say "the window is closed; the page is still served until Ctrl-C"
  else
    exit 0
  fi
fi
if ((web)); then
  [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] && say "no display here, so no desktop window; the phone page is served until Ctrl-C"
  for url in $(where); do say "open $url in a browser (Ctrl-C stops the server)"; done
else
  say "no display and no phone page: nothing to show (FROG_RUN_WEB=1 serves the page)"
  exit 1
fi
while kill -0 "$server" 2>/dev/null; do sleep 1 & wait $! || true; done
say "the server stopped; see $log"
exit 1
