#!/usr/bin/env bash
# Plays the desktop game at 1080x1920 under Xvfb for a number of minutes: frog_session's player starts
# rounds, jumps, misses, goes back to the title, opens and closes the boards and plays the bonus game, its
# taps going through the X server. Figures only: prints frog_session's JSON line.
# usage: bench/session/session.sh FROG_SESSION [--minutes N]
# "exit" in the line is the game's exit status; FROG_SESSION_LOG=FILE keeps the game's log.
set -euo pipefail
player=${1:?usage: $0 FROG_SESSION [--minutes N]}
shift
minutes=2
while (($#)); do
  case $1 in
    --minutes) minutes=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# Port 9 on loopback refuses: the ranking boards and uploads fail fast and say so, as offline.
"$here/../../tools/run_xvfb.sh" "$player" --play session --minutes "$minutes" --size 1080x1920 --scene 0 \
  --fps-cap 60 --data "$data" --server http://127.0.0.1:9 2>"$data/game.log"
[[ -n "${FROG_SESSION_LOG:-}" ]] && cp "$data/game.log" "$FROG_SESSION_LOG"
exit 0
