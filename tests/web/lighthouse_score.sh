#!/usr/bin/env bash
# Prints the lighthouse accessibility score of the built site, served as
# ./play --web serves it, in Debian's Chromium:
#   tests/web/lighthouse_score.sh [SITE_DIR]
# Lighthouse (npm, pinned) is installed into build-web/lighthouse on first
# use. A score is a figure, not a check: when lighthouse cannot be installed
# or cannot drive the browser, the script says so and exits 0.
set -euo pipefail
cd "$(dirname "$0")/../.."
site=${1:-dist/web}
dir=build-web/lighthouse
mkdir -p "$dir"
if [ ! -x "$dir/node_modules/.bin/lighthouse" ] &&
  ! (cd "$dir" && npm i -E lighthouse@12.2.3 --no-audit --no-fund --loglevel=error >/dev/null); then
  echo "lighthouse: could not be installed; no accessibility score"
  exit 0
fi

python3 tools/serve_site.py "$site" 0 >"$dir/server.log" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
url=""
for _ in $(seq 50); do
  url=$(grep -o 'http://127.0.0.1:[0-9]*/' "$dir/server.log" || true)
  [ -n "$url" ] && break
  sleep 0.1
done
flags="--headless=new --use-angle=swiftshader --enable-unsafe-swiftshader --mute-audio"
if [ "$(id -u)" -eq 0 ]; then flags+=" --no-sandbox"; fi
if ! CHROME_PATH=/usr/bin/chromium "$dir/node_modules/.bin/lighthouse" "$url" --quiet \
  --only-categories=accessibility --form-factor=mobile --chrome-flags="$flags" \
  --output=json --output-path="$dir/report.json" >"$dir/run.log" 2>&1; then
  echo "lighthouse: the run failed (see $dir/run.log); no accessibility score"
  exit 0
fi
node -e '
const report = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
const failed = Object.values(report.audits).filter((a) => a.score === 0).map((a) => a.id);
console.log(`lighthouse accessibility score: ${Math.round(100 * report.categories.accessibility.score)}` +
  (failed.length ? ` (failing: ${failed.join(", ")})` : ""));
' "$dir/report.json"
