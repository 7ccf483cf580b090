#!/usr/bin/env bash
# Runs a command on a virtual 1080x1920 X screen, for tests and CI: tools/run_xvfb.sh COMMAND [ARGS...]
# Mesa's software renderer draws there, and screenshots read back what was drawn.
set -euo pipefail
if [[ $# -eq 0 ]]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
command -v xvfb-run >/dev/null || { echo "$0: xvfb-run is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
exec xvfb-run -a -s "-screen 0 1080x1920x24" "$@"
