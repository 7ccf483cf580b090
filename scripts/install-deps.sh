#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Safe to run again: only missing packages are fetched.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev nlohmann-json3-dev libpq-dev zlib1g-dev libssl-dev
  libglfw3-dev libgles2-mesa-dev libegl1-mesa-dev libgl1-mesa-dri xvfb xauth
  libopenal-dev libstb-dev libcli11-dev fonts-dejavu-core fonts-noto-core fonts-noto-cjk fonts-symbola libxtst-dev
  postgresql curl
  clang-14 libclang-rt-14-dev libfuzzer-14-dev clang-format-14
  wrk nginx-light python3 libboost-dev
  emscripten node-acorn fonttools pngquant brotli python3-pil chromium
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  echo "installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The browser test's one npm package (playwright-core drives Debian's chromium; it downloads no browser).
web_tests="$(dirname "$0")/../tests/web"
if [[ ! -d "$web_tests/node_modules" ]] && command -v npm >/dev/null; then
  (cd "$web_tests" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
