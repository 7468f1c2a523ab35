#!/usr/bin/env bash
# Serves the built site (dist/web, or the folder given) on 127.0.0.1 and
# prints the URL: the first free port from 8000 up, or the one given.
#   tools/serve-web.sh [FOLDER] [PORT]
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 tools/serve_site.py "${1:-${SUNTAN_SITE:-dist/web}}" ${2:+"$2"}
