#!/usr/bin/env bash
# Installs what the browser build and its test need, when any is missing:
# Debian's Emscripten with the JavaScript parser its optimiser loads, the
# closure compiler it shrinks the page's script with (npm, tools/closure),
# Node.js, npm, Chromium, the SVG converter for the page's icons and brotli for the
# site's compressed copies. With --test it also installs the test's npm
# packages (tests/web: the browser driver and the glTF validator). Run by ./check and by
# ./play --web; safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

# A command, or the file a package leaves, for each package.
declare -A provides=(
  [emscripten]=/usr/bin/em++
  [node-acorn]=/usr/share/nodejs/acorn/package.json
  [nodejs]=/usr/bin/node
  [npm]=/usr/bin/npm
  [chromium]=/usr/bin/chromium
  [librsvg2-bin]=/usr/bin/rsvg-convert
  [gzip]=/usr/bin/gzip
  [brotli]=/usr/bin/brotli
)
missing=()
for package in "${!provides[@]}"; do
  [ -e "${provides[$package]}" ] || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "${1:-}" = "--test" ] && { [ ! -d tests/web/node_modules/puppeteer-core ] ||
  [ ! -d tests/web/node_modules/gltf-validator ]; }; then
  # The browser comes from Debian; puppeteer-core downloads none.
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi

# Debian's Emscripten comes without the closure compiler; the npm package
# brings its native build.
if [ ! -d tools/closure/node_modules/google-closure-compiler ]; then
  (cd tools/closure && npm ci --no-audit --no-fund --loglevel=error)
fi
