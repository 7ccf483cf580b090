#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (FROG_FUZZ_SECONDS, default 15),
# then replays every seed and regression case. A crash leaves its input in build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FROG_FUZZ_SECONDS:-15}
build=${FROG_FUZZ_BUILD:-build/fuzz}
cov="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g -O1"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFROG_FUZZ=ON \
  -DFROG_BUILD_TESTS=OFF -DFROG_BUILD_NATIVE=OFF \
  -DCMAKE_C_FLAGS="$cov" -DCMAKE_CXX_FLAGS="$cov" >/dev/null
targets=$(cd "$build" && ninja -t targets all | grep -o '^fuzz_[a-z_]*' | sort -u)
cmake --build "$build" -j "$(nproc)" --target $targets
mkdir -p "$build/findings"
status=0
for t in $targets; do
  work="$build/corpus/$t"
  mkdir -p "$work"
  seeds=tests/fuzz/corpus/$t
  echo "fuzzing $t for ${seconds}s"
  if ! "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/findings/$t-" -print_final_stats=0 "$work" $( [[ -d $seeds ]] && echo "$seeds" ) \
      >"$build/findings/$t.log" 2>&1; then
    echo "$t found a crash: see $build/findings/"; tail -30 "$build/findings/$t.log"; status=1
  fi
done
ctest --test-dir "$build" --output-on-failure
exit $status
