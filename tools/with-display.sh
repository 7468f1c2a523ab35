#!/usr/bin/env bash
# Runs a command with an X display: the one there is, or a private Xvfb that
# is stopped again afterwards. Mesa's llvmpipe draws GL without a GPU.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-display: no display and no Xvfb; render tests will skip" >&2
  exec "$@"
fi
# Xvfb picks a free display itself and writes its number: runs started side
# by side (parallel checks on one machine) cannot pick the same one.
number_file=$(mktemp)
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$number_file" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$number_file"' EXIT
for _ in $(seq 100); do
  [ -s "$number_file" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$number_file" ]; then
  echo "with-display: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
