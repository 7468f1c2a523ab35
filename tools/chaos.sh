#!/usr/bin/env bash
# Plays the game headless with bursts of random pointer input mixed into the
# autoplay (presses, drags and releases anywhere, on the bottle, the strip and
# the buttons, in the middle of every routine), with the game's invariants
# checked after every frame. Prints the run's figures; fails on a crash or a
# broken invariant.
#
#   tools/chaos.sh [FRAMES] [SEED]          the build/ tree, 1,000,000 frames
#   tools/chaos.sh --asan [FRAMES] [SEED]   the build-asan/ tree (address and
#                                           undefined-behaviour sanitizers), 100,000 frames
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

tree=build
frames=1000000
if [ "${1:-}" = "--asan" ]; then
  tree=build-asan
  frames=100000
  shift
fi
frames="${1:-$frames}"
seed="${2:-1}"
name=chaos
. "$root/tools/long_run_prelude.sh"

echo "chaos: $frames frames, seed $seed, $tree"
start=$(date +%s)
status=0
"$program" --headless --content "$root/content" --save-dir "$save" --autoplay \
  --levels 1000000 --chaos "$seed" --frames "$frames" >"$save/out.txt" 2>"$save/err.txt" || status=$?
end=$(date +%s)
grep -E '^chaos:|^suntan: ran' "$save/out.txt" || true
grep -E 'autoplay:|ERROR|runtime error' "$save/err.txt" | head -20 || true
levels=$(grep -c '^level ' "$save/out.txt" || true)
echo "chaos: $levels levels finished in $((end - start)) s; exit status $status"
exit "$status"
