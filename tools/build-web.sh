#!/usr/bin/env bash
# Builds the browser page into build-web/ (index.html, suntan.js, suntan.wasm,
# suntan.data with the content, the icons and the manifest) with Debian's
# Emscripten, and prints its size against the budget: wasm + js + data under
# 1.5 MB with gzip -9. Exits 1 when the page is over the budget.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

tools/install-web-deps.sh
# Emscripten's optimiser loads Debian's acorn from here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build build-web -j "$jobs" --target suntan_web

budget=1500000
total=0
report=""
for file in suntan.wasm suntan.js suntan.data; do
  size=$(gzip -9 -c "build-web/$file" | wc -c)
  total=$((total + size))
  report+="${file#suntan.} $((size / 1000)) KB, "
done
echo "web page size (gzip -9): ${report}total $((total / 1000)) KB of the $((budget / 1000)) KB budget"
if [ "$total" -gt "$budget" ]; then
  echo "web page: over the size budget by $(((total - budget) / 1000)) KB" >&2
  exit 1
fi
