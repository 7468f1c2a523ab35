#!/usr/bin/env bash
# Serves build-web/ on 127.0.0.1 with Python's http.server and prints the URL:
# the first free port from 8000 up, or the one given.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-}
if [ -z "$port" ]; then
  port=$(python3 -c '
import socket
for port in range(8000, 8100):
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            continue
        print(port)
        break
')
fi
echo "Suntan in the browser: http://127.0.0.1:$port/  (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
