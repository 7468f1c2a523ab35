#!/bin/sh
# The closure compiler for Emscripten's --closure 1 (EM_CLOSURE_COMPILER):
# the npm package's native build, installed by tools/install-web-deps.sh.
exec node "$(dirname "$0")/node_modules/google-closure-compiler/cli.js" "$@"
