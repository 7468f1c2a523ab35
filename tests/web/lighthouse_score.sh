#!/usr/bin/env bash
# Prints the lighthouse performance and accessibility scores of the built
# site on a phone (its slow network and CPU simulated), served as ./play --web
# serves it, in Debian's Chromium, with the largest paint and the longest
# main-thread task they come from:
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
  echo "lighthouse: could not be installed; no scores"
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
  --only-categories=performance,accessibility --form-factor=mobile --chrome-flags="$flags" \
  --output=json --output-path="$dir/report.json" >"$dir/run.log" 2>&1; then
  echo "lighthouse: the run failed (see $dir/run.log); no scores"
  exit 0
fi
node -e '
const report = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
const score = (category) => report.categories[category].score === null ? "none" :
  Math.round(100 * report.categories[category].score);
const audit = (id) => report.audits[id] || {};
const failed = report.categories.accessibility.auditRefs.map((r) => audit(r.id))
  .filter((a) => a.score === 0).map((a) => a.id);
const lcp = audit("largest-contentful-paint");
const figure = (id) => audit(id).displayValue || audit(id).errorMessage || "none";
console.log(`lighthouse performance score: ${score("performance")}, accessibility score: ` +
  `${score("accessibility")}` + (failed.length ? ` (failing: ${failed.join(", ")})` : ""));
console.log(`lighthouse figures: largest paint ${lcp.numericValue ? figure("largest-contentful-paint") : "none (" +
  (lcp.errorMessage || "not recorded") + ")"}, first paint ${figure("first-contentful-paint")}, ` +
  `speed index ${figure("speed-index")}, blocking time ${figure("total-blocking-time")}, ` +
  `longest task ${figure("max-potential-fid")} (goal under 200 ms), layout shift ${figure("cumulative-layout-shift")}`);
// The tasks the blocking time is made of, as the audit times them (its CPU
// slowdown included), in the order they ran; tests/web/start_tasks.mjs names them.
const tasks = (audit("long-tasks").details?.items || []).slice().sort((a, b) => a.startTime - b.startTime);
if (tasks.length) {
  console.log(`lighthouse long tasks (ms, at: took): ` +
    tasks.map((t) => `${Math.round(t.startTime)}: ${Math.round(t.duration)}`).join(", "));
}
' "$dir/report.json"
