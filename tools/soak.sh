#!/usr/bin/env bash
# The soak: 200 levels of the autoplay in one process, every 7th laid with
# wrong stencils and restarted. Checks that every level ends as planned and
# that the resident memory grows by less than 1 MB from level 100 to 200.
#
#   tools/soak.sh            the build/ tree
#   tools/soak.sh --asan     the build-asan/ tree: the same soak under the address
#                            sanitizer, whose leak check runs at exit; its resident
#                            memory is printed but not judged, as the sanitizer
#                            keeps freed blocks in its quarantine
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

tree=build
if [ "${1:-}" = "--asan" ]; then
  tree=build-asan
  shift
fi
levels="${1:-200}"
name=soak
. "$root/tools/long_run_prelude.sh"

echo "soak: $levels levels, --fail-every 7, $tree"
start=$(date +%s)
status=0
"$program" --headless --content "$root/content" --save-dir "$save" --autoplay --levels "$levels" \
  --fail-every 7 --report-memory >"$save/out.txt" 2>"$save/err.txt" || status=$?
end=$(date +%s)
grep -E '^memory|^suntan: ran' "$save/out.txt" || true
grep -E 'autoplay:|ERROR|LeakSanitizer|runtime error' "$save/err.txt" | head -20 || true
played=$(grep -c '^level ' "$save/out.txt" || true)
failed=$(grep -c '^level .*: failed' "$save/out.txt" || true)
unexpected=$(grep -c '(expected ' "$save/out.txt" || true)
echo "soak: $played levels played ($failed failed as planned, $unexpected unexpected) in $((end - start)) s"

resident() { sed -n "s/^memory at level $1: resident .* (\([0-9]*\) bytes)$/\1/p" "$save/out.txt"; }
at100=$(resident 100)
at200=$(resident 200)
if [ -n "$at100" ] && [ -n "$at200" ]; then
  growth=$((at200 - at100))
  echo "soak: resident memory from level 100 to 200: $growth bytes"
  if [ "$tree" = build ] && [ "$growth" -ge 1000000 ]; then
    echo "soak: resident memory grew by 1 MB or more" >&2
    status=1
  fi
fi
if [ "$played" -ne "$levels" ] || [ "$unexpected" -ne 0 ]; then status=1; fi
echo "soak: exit status $status"
exit "$status"
