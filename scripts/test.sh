#!/usr/bin/env bash
# The one test command: installs what is missing, builds everything, runs every test.
# Tests start the services they use themselves (PostgreSQL, the ranking server, Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# The house layout: every C and C++ file as .clang-format lays it out (scripts/check-format.sh --fix mends).
bash scripts/check-format.sh

jobs=$(nproc)
build=${FROG_TEST_BUILD:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600

# Every test once more under AddressSanitizer and UndefinedBehaviourSanitizer, the desktop backends and the
# game's window included; then every ranking server test under ThreadSanitizer (tests/server/tsan.supp holds
# the reports proven false). A report stops the program that made it, so it fails its test, and the tests that
# start a program look for reports in its output too.
if [[ "${FROG_SKIP_SANITIZERS:-0}" != 1 ]]; then
  san=${FROG_SANITIZER_BUILD:-build/sanitizers}
  cmake --preset sanitizers -B "$san" >/dev/null
  cmake --build "$san" -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$san" -j "$jobs" --output-on-failure --timeout 900

  tsan=${FROG_TSAN_BUILD:-build/tsan}
  cmake --preset tsan -B "$tsan" >/dev/null
  cmake --build "$tsan" -j "$jobs" --target frog-rank frog_rank_tests frog_rank_e2e frog_rank_replay_tests \
    robustness_server_tests
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/server/tsan.supp" \
    ctest --test-dir "$tsan" -R '^(server_|robustness_server$)' -j "$jobs" --output-on-failure --timeout 600
fi

# Bounded fuzzing of every parser that reads outside data, then its seeds and regression cases.
if [[ "${FROG_SKIP_FUZZ:-0}" != 1 ]]; then
  FROG_FUZZ_SECONDS=${FROG_FUZZ_SECONDS:-15} bash scripts/fuzz.sh
fi

# --- The browser game: built with emscripten, served by the ranking server built above, played in
# Debian's chromium as a phone (tests/web). FROG_SKIP_WEB=1 leaves it out.
if [[ "${FROG_SKIP_WEB:-0}" != 1 ]]; then
  FROG_SKIP_DEPS=1 FROG_HOST_BUILD="$build" FROG_WEB_BUILD="${FROG_WEB_BUILD:-build/web}" FROG_WEB_TEST=1 \
    bash scripts/build-web.sh "$build/web"
  # Paths are read from the top of the repo.
  (cd tests/web && FROG_WEB_DIR="$build/web" FROG_RANK_BIN="$build/server/frog-rank" \
    FROG_WEB_SHOTS="$build/web-shots" node --test --test-concurrency=1 .)
fi
