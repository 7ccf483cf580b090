#!/usr/bin/env bash
# Installs what is missing, builds, starts a local ranking server on SQLite and runs the game.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build=${FROG_RUN_BUILD:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"
# The phone build too, into the folder the server serves; FROG_RUN_WEB=0 skips it.
if [[ "${FROG_RUN_WEB:-1}" == 1 ]]; then
  FROG_SKIP_DEPS=1 FROG_HOST_BUILD="$build" bash scripts/build-web.sh "$build/web"
fi

data=${XDG_DATA_HOME:-$HOME/.local/share}/frogpond
mkdir -p "$data"
port=${FROG_PORT:-8080}
# Loopback by default; FROG_LISTEN=0.0.0.0 lets a phone on the same network reach the page.
listen=${FROG_LISTEN:-127.0.0.1}
server_args=(--listen "$listen" --port "$port" --db "$data/ranking.db")
[[ -d "$build/web" ]] && server_args+=(--static "$build/web")
"$build/server/frog-rank" "${server_args[@]}" >"$data/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
echo "ranking server on http://127.0.0.1:$port (log: $data/server.log)"
if [[ -d "$build/web" ]]; then
  echo "web build: open http://127.0.0.1:$port/ in a browser"
  if [[ "$listen" == 127.0.0.1 ]]; then
    echo "  (for a phone: FROG_LISTEN=0.0.0.0 scripts/run.sh)"
  else
    for ip in $(hostname -I 2>/dev/null); do [[ "$ip" == *:* ]] || echo "  on a phone: http://$ip:$port/"; done
  fi
fi

game=$(find "$build/app" -maxdepth 1 -type f -executable -name 'frog*' | head -n 1)
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "no display: running under Xvfb"
  exec_prefix=(bash tools/run_xvfb.sh)
else
  exec_prefix=()
fi
"${exec_prefix[@]}" "$game" --server "http://127.0.0.1:$port" "$@"
