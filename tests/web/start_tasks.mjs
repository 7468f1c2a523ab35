// Lists the main thread's long tasks of a first visit to the built site, as
// the page audit counts them: a Chromium performance trace of the page from
// its first byte to a few frames after the game's first frame, in the same
// headless Chromium with SwiftShader the page test uses, at the same phone
// size. Every task over the threshold is printed with when it began, how
// long it took and what it was made of (the longest events inside it, and
// the game's own start pieces, which the page marks with "suntan:" user
// timing marks).
//   node start_tasks.mjs SITE_DIR [--over MS] [--slow-network] [--trace FILE] [--profile]
//   node start_tasks.mjs --from-trace FILE [--over MS]
// --profile samples the main thread too and names the functions each task
// spent most in (a site linked with --profiling-funcs names the wasm's own).
// --over: the smallest task listed (12 ms: what the audit's fourfold CPU
// slowdown makes a 50 ms task of); --slow-network: 1.6 Mbit/s and 150 ms,
// as the page test's first visit; --trace: the trace itself, for Chromium's
// performance panel; --from-trace: the tasks of a trace made before (the
// page audit's own, for one: lighthouse --save-assets). A figure, not a check: it exits 0 whatever it finds.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const args = process.argv.slice(2);
const site = args[0];
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const over = Number(option("--over", "12"));
const traceFile = option("--trace", null);
const slowNetwork = args.includes("--slow-network");
const fromTrace = option("--from-trace", null);
const profiling = args.includes("--profile");
if (!site && !fromTrace) {
  console.error("usage: node start_tasks.mjs SITE_DIR [--over MS] [--slow-network] [--trace FILE]");
  process.exit(2);
}

function serve(folder) {
  const script = fileURLToPath(new URL("../../tools/serve_site.py", import.meta.url));
  const child = spawn("python3", [script, folder, "0"], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let text = "";
    child.on("exit", (code) => reject(new Error(`the site's server stopped (${code})`)));
    child.stdout.on("data", (chunk) => {
      text += chunk;
      const found = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (found) resolve({ url: found[0], close: () => child.kill() });
    });
  });
}

// Events that name what a task did; the rest (the scheduler's own) are
// left out of the description.
const named = new Set(["ParseHTML", "EvaluateScript", "v8.compile", "v8.evaluateModule", "FunctionCall",
  "TimerFire", "FireAnimationFrame", "EventDispatch", "XHRReadyStateChange", "XHRLoad", "Layout",
  "UpdateLayoutTree", "Paint", "PrePaint", "Layerize", "Commit", "v8.wasm.streamFromResponseCallback",
  "v8.wasm.compiledModule", "v8.wasm.moduleCacheHit", "wasm.CompileLazy", "v8.wasm.compileLazy",
  "V8.GCScavenger", "MajorGC", "MinorGC", "V8.GC_MC_BACKGROUND_MARKING", "ResourceReceivedData",
  "ResourceFinish", "v8.run", "V8.GCCompactor", "FireIdleCallback", "RunMicrotasks", "v8.callFunction",
  "V8.Execute", "v8.wasm.instantiate", "wasm.SyncInstantiate", "wasm.InstantiateModule"]);

function describe(task, inside) {
  const parts = [];
  for (const e of inside) {
    if (e.name.startsWith("suntan:")) continue;
    if (!named.has(e.name) && !/wasm|WebGL|GPU|Compile|Instantiate/i.test(e.name)) continue;
    if ((e.dur || 0) < 1000) continue;
    const data = e.args?.data || {};
    let what = e.name;
    if (data.functionName) what += ` ${data.functionName}`;
    else if (data.url) what += ` ${data.url.replace(/^.*\//, "").replace(/\.[0-9a-f]{12}\./, ".")}`;
    else if (data.type) what += ` ${data.type}`;
    parts.push({ what, ms: e.dur / 1000, depth: e.depth });
  }
  // The outermost events first, and at most a handful.
  parts.sort((a, b) => a.depth - b.depth || b.ms - a.ms);
  return parts.slice(0, 4).map((p) => `${p.what} ${p.ms.toFixed(0)}`).join(", ");
}

// The page's main thread: the renderer's main thread that ran the longest
// tasks (a trace holds the browser's and others' too).
function pageMainThread(events) {
  const busy = new Map();
  for (const e of events) {
    if (e.name !== "RunTask" || e.ph !== "X") continue;
    const key = `${e.pid}:${e.tid}`;
    busy.set(key, (busy.get(key) || 0) + e.dur);
  }
  const mains = events.filter((e) => e.ph === "M" && e.name === "thread_name" && e.args.name === "CrRendererMain");
  mains.sort((a, b) => (busy.get(`${b.pid}:${b.tid}`) || 0) - (busy.get(`${a.pid}:${a.tid}`) || 0));
  return mains[0];
}

// The main thread's CPU samples, [{ts, name}] with the sampled function
// (the innermost frame), when the trace has them.
function samplesOf(events, main) {
  const profiles = new Map();
  for (const e of events) {
    if (e.name === "Profile" && e.pid === main.pid && e.tid === main.tid) {
      profiles.set(`${e.pid}:${e.id}`, { ts: e.args.data.startTime, nodes: new Map() });
    }
  }
  const samples = [];
  for (const e of events) {
    // The chunks come from the sampling thread, under the profile's id.
    const profile = e.name === "ProfileChunk" && profiles.get(`${e.pid}:${e.id}`);
    if (!profile) continue;
    const data = e.args.data.cpuProfile || {};
    for (const node of data.nodes || []) profile.nodes.set(node.id, node.callFrame.functionName || "(anonymous)");
    const deltas = e.args.data.timeDeltas || [];
    (data.samples || []).forEach((id, i) => {
      profile.ts += deltas[i] || 0;
      samples.push({ ts: profile.ts, name: profile.nodes.get(id) || "?" });
    });
  }
  return samples;
}

function topFunctions(samples, from, to) {
  const counts = new Map();
  let all = 0;
  for (const s of samples) {
    if (s.ts < from || s.ts >= to) continue;
    counts.set(s.name, (counts.get(s.name) || 0) + 1);
    ++all;
  }
  return [...counts].sort((a, b) => b[1] - a[1]).slice(0, 5)
    .map(([name, n]) => `${name.replace(/\(.*$/, "").slice(0, 60)} ${Math.round((100 * n) / all)}%`).join(", ");
}

function printTasks(events, firstFrame) {
  const main = pageMainThread(events);
  const samples = samplesOf(events, main);
  const onMain = events.filter((e) => e.pid === main.pid && e.tid === main.tid);
  const start = onMain.find((e) => e.name === "navigationStart")?.ts ??
    Math.min(...onMain.filter((e) => e.ts > 0).map((e) => e.ts));
  const tasks = onMain.filter((e) => e.ph === "X" && e.name === "RunTask").sort((a, b) => a.ts - b.ts);
  const spans = onMain.filter((e) => e.ph === "X" && e.name !== "RunTask");
  const marks = onMain.filter((e) => e.name.startsWith("suntan:"));
  const long = [];
  let blocking = 0;
  for (const task of tasks) {
    const ms = task.dur / 1000;
    if (ms > over) blocking += ms - over;
    if (ms < over) continue;
    const end = task.ts + task.dur;
    const inside = spans.filter((e) => e.ts >= task.ts && e.ts < end).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
    // Each event's depth inside its task, so that the outermost describe it.
    const stack = [];
    for (const e of inside) {
      while (stack.length && stack[stack.length - 1] <= e.ts) stack.pop();
      e.depth = stack.length;
      stack.push(e.ts + (e.dur || 0));
    }
    const pieces = [...new Set(marks.filter((m) => m.ts >= task.ts && m.ts < end).map((m) => m.name.slice(7).trim()))];
    long.push({ at: (task.ts - start) / 1000, ms, pieces, what: describe(task, inside),
      top: samples.length ? topFunctions(samples, task.ts, end) : "" });
  }
  const first = marks.find((m) => m.name === "suntan: first frame");
  console.log(`# the start's main-thread tasks of ${over} ms or more: ${long.length}, ` +
    `the longest ${Math.max(0, ...long.map((t) => t.ms)).toFixed(0)} ms; their time over ${over} ms ` +
    `${blocking.toFixed(0)} ms; the game's first frame at ` +
    `${first ? ((first.ts - start) / 1000).toFixed(0) : firstFrame?.toFixed(0) ?? "?"} ms`);
  for (const t of long) {
    console.log(`#   at ${t.at.toFixed(0).padStart(5)} ms ${t.ms.toFixed(0).padStart(4)} ms` +
      `${t.pieces.length ? `  [${t.pieces.join(", ")}]` : ""}  ${t.what}`);
    if (t.top) console.log(`#            most in: ${t.top}`);
  }
}

if (fromTrace) {
  const trace = JSON.parse(readFileSync(fromTrace, "utf8"));
  printTasks(trace.traceEvents || trace, null);
  process.exit(0);
}

const profile = mkdtempSync(join(tmpdir(), "suntan-trace-"));
const server = await serve(site);
const browserArgs = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio",
  "--no-first-run", "--no-default-browser-check", "--disable-gpu-sandbox"];
if (process.getuid && process.getuid() === 0) browserArgs.push("--no-sandbox");
const phone = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true, args: browserArgs, userDataDir: profile, defaultViewport: phone, protocolTimeout: 180_000,
});
try {
  const page = await browser.newPage();
  const session = await page.createCDPSession();
  await session.send("Network.enable");
  if (slowNetwork) {
    await session.send("Network.emulateNetworkConditions",
      { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
  }
  await page.tracing.start({ categories: ["devtools.timeline", "disabled-by-default-devtools.timeline",
    "toplevel", "v8", "v8.execute", "v8.wasm", "blink.user_timing", "loading",
    ...(profiling ? ["disabled-by-default-v8.cpu_profiler"] : [])] });
  await page.goto(server.url, { waitUntil: "domcontentloaded", timeout: 120_000 });
  await page.waitForFunction("typeof window.suntanFirstFrame === 'number'", { timeout: 120_000, polling: 50 });
  // The frames after the first, and what comes after it (the late content).
  await page.evaluate(() => new Promise((resolve) => {
    let left = 30;
    const next = () => (--left > 0 ? requestAnimationFrame(next) : resolve());
    requestAnimationFrame(next);
  }));
  await new Promise((r) => setTimeout(r, 1500));
  const firstFrame = await page.evaluate("window.suntanFirstFrame");
  const trace = Buffer.from(await page.tracing.stop());
  if (traceFile) writeFileSync(traceFile, trace);
  printTasks(JSON.parse(trace.toString("utf8")).traceEvents, firstFrame);
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
