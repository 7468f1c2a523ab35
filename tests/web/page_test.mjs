// Plays the browser build in Debian's Chromium, headless, drawing WebGL 2
// with SwiftShader, at a phone's size with a touch screen:
//   node page_test.mjs SITE_DIR [--screenshot FILE] [--collector PROGRAM]
// SITE_DIR is the built site (dist/web), served by tools/serve_site.py as
// ./play --web serves it. The autoplayed levels send their events to the
// collector (PROGRAM, build/tools/suntan-collector by default) with a
// PostgreSQL server of the test's own behind it. Prints one line per check and "N passed, N failed"
// at the end; exits 1 when any failed.
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { request as httpRequest } from "node:http";
import { createServer } from "node:net";
import { chmodSync, chownSync, cpSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync,
  writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, normalize } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const args = process.argv.slice(2);
const pageDir = args[0];
const screenshotFile = args.includes("--screenshot") ? args[args.indexOf("--screenshot") + 1] : null;
const collectorProgram = args.includes("--collector") ? args[args.indexOf("--collector") + 1]
  : fileURLToPath(new URL("../../build/tools/suntan-collector", import.meta.url));
if (!pageDir) {
  console.error("usage: node page_test.mjs SITE_DIR [--screenshot FILE]");
  process.exit(2);
}

const phone = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const loadTimeout = 90_000;  // SwiftShader on a busy two-core machine is slow
const stepTimeout = 30_000;
const autoplayTimeout = 300_000;  // two whole levels, one frame of 60 drawn

// The site's own server, on a free port; resolves once it listens.
function serve(folder, port = 0) {
  const script = fileURLToPath(new URL("../../tools/serve_site.py", import.meta.url));
  const child = spawn("python3", [script, folder, String(port)], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let text = "";
    child.on("exit", (code) => reject(new Error(`the site's server stopped (${code})`)));
    child.stdout.on("data", (chunk) => {
      text += chunk;
      const found = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (found) resolve({ url: found[0], port: Number(found[1]), close: () => child.kill() });
    });
  });
}
// ---- A PostgreSQL server in a scratch folder and the collector before it ----

// PostgreSQL will not run as root: as root the cluster belongs to the
// system's postgres user. Gives {url, psql(sql), stop()}.
async function startPostgres() {
  const bin = readdirSync("/usr/lib/postgresql").map((v) => `/usr/lib/postgresql/${v}/bin`)
    .filter((b) => existsSync(b + "/initdb")).sort().pop();
  if (!bin) throw new Error("no PostgreSQL server in /usr/lib/postgresql (tools/install-deps.sh installs it)");
  const folder = mkdtempSync(join(tmpdir(), "suntan-page-pg-"));
  const asRoot = process.getuid && process.getuid() === 0;
  const run = (program, programArgs) => asRoot
    ? execFileSync("runuser", ["-u", "postgres", "--", program, ...programArgs], { stdio: "pipe" })
    : execFileSync(program, programArgs, { stdio: "pipe" });
  if (asRoot) {
    const ids = execFileSync("id", ["-u", "postgres"]).toString().trim();
    const group = execFileSync("id", ["-g", "postgres"]).toString().trim();
    chownSync(folder, Number(ids), Number(group));
    chmodSync(folder, 0o700);
  }
  // A port that nothing listened on a moment ago.
  const port = await new Promise((resolve) => {
    const probe = createServer().listen(0, "127.0.0.1", () => {
      const { port: free } = probe.address();
      probe.close(() => resolve(free));
    });
  });
  run(bin + "/initdb", ["-D", folder + "/data", "-U", "postgres", "-A", "trust", "--no-sync", "-E", "UTF8"]);
  run(bin + "/pg_ctl", ["-D", folder + "/data", "-w", "-t", "60", "-l", folder + "/server.log", "-o",
    `-p ${port} -k ${folder} -c listen_addresses=127.0.0.1 -c fsync=off`, "start"]);
  const url = `postgresql://postgres@127.0.0.1:${port}/postgres`;
  return {
    url,
    psql: (sql) => execFileSync("psql", [url, "-At", "-c", sql]).toString().trim(),
    stop: () => {
      try { run(bin + "/pg_ctl", ["-D", folder + "/data", "-w", "-m", "fast", "stop"]); } catch {}
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

// The collector on 127.0.0.1 (a free port, or `port`); resolves once it listens.
function startCollector(db, port = 0) {
  const child = spawn(collectorProgram, ["serve", "--listen", `127.0.0.1:${port}`],
    { stdio: ["ignore", "pipe", "inherit"], env: { ...process.env, SUNTAN_COLLECTOR_DB: db } });
  return new Promise((resolve, reject) => {
    let text = "";
    child.on("exit", (code) => reject(new Error(`the collector stopped (${code})`)));
    child.stdout.on("data", (chunk) => {
      text += chunk;
      const found = /listening on (http:\/\/127\.0\.0\.1:(\d+)\/events)/.exec(text);
      if (found) {
        resolve({
          url: found[1], port: Number(found[2]),
          stop: () => new Promise((done) => {
            child.removeAllListeners("exit");
            child.on("exit", done);
            child.kill("SIGTERM");
          }),
        });
      }
    });
  });
}

const results = [];
function check(name, ok, detail = "") {
  results.push(ok);
  console.log(`${ok ? "ok" : "not ok"} - ${name}${detail ? ": " + detail : ""}`);
  return ok;
}

// Addresses whose failed requests are expected: the collector while the
// test has stopped it.
const expectedFailures = [];
const expected = (url) => expectedFailures.some((prefix) => url && url.startsWith(prefix));

// Console errors and uncaught exceptions of the page, kept per load.
function watchConsole(page) {
  const seen = { errors: [], lines: [] };
  page.on("console", (message) => {
    seen.lines.push(message.text());
    if (message.type() === "error" && !expected(message.location()?.url)) seen.errors.push(message.text());
  });
  page.on("pageerror", (error) => seen.errors.push(String(error)));
  page.on("requestfailed", (request) => {
    if (!expected(request.url())) seen.errors.push("failed to load " + request.url());
  });
  return seen;
}

// Runs `expression` in the page and gives its value. Unlike page.evaluate,
// which acts as a user gesture, this leaves the page as if nobody had touched
// it, so the sound's wait for the first touch is what a player meets.
async function look(page, expression) {
  page.lookSession ??= await page.createCDPSession();
  const { result, exceptionDetails } = await page.lookSession.send("Runtime.evaluate",
    { expression, returnByValue: true, awaitPromise: true, userGesture: false });
  if (exceptionDetails) throw new Error(exceptionDetails.exception?.description || exceptionDetails.text);
  return result.value;
}

async function waitFor(page, expression, timeout = stepTimeout) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await look(page, expression).catch(() => false)) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${expression}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const readField = (page, field) => look(page, `window.suntan.read(${JSON.stringify(field)})`);
const readAudio = (page) => look(page, "window.suntan.audio()");

// On every page: records the calls of navigator.vibrate in window.vibrations.
// On the first page only: a damaged save, `damaged` (a NUL in it, which the
// copy kept aside must keep), and stored analytics nested 10,000 deep, in
// local storage.
const damaged = '{"level": {"int": 3}, "curr\u0000entLev';
const prepareDocuments = (page) => page.evaluateOnNewDocument((text) => {
  window.vibrations = [];
  navigator.vibrate = (pattern) => {
    window.vibrations.push(pattern);
    return true;
  };
  try {
    if (location.protocol === "http:" && !sessionStorage.getItem("seeded")) {
      sessionStorage.setItem("seeded", "1");
      localStorage.setItem("suntan.prefs", text);
      localStorage.setItem("suntan.analytics", "[".repeat(10000) + "]".repeat(10000));
    }
  } catch {}
}, damaged);

// `wanted`: {equals: value}, {atLeast: number} or {present: true}.
async function waitForField(page, field, wanted, timeout = stepTimeout) {
  const value = `window.suntan.read(${JSON.stringify(field)})`;
  const test = "equals" in wanted ? `${value} === ${JSON.stringify(wanted.equals)}`
    : "atLeast" in wanted ? `${value} >= ${wanted.atLeast}` : `${value} !== null`;
  await waitFor(page, test, timeout);
}

async function waitForGame(page) {
  await waitFor(page, `document.body.classList.contains("running") ||
    document.body.classList.contains("failed")`, loadTimeout);
  if (await look(page, `document.body.classList.contains("failed")`)) {
    throw new Error(await look(page, `document.getElementById("message").textContent`));
  }
  await waitForField(page, "LevelController.currentGameState", { present: true }, loadTimeout);
}

// A finger on the canvas, in CSS pixels from the top-left, moved in steps one
// animation frame apart, as a player's swipe.
async function swipe(page, from, to, steps = 12) {
  const session = await page.createCDPSession();
  const frame = () => look(page, "new Promise((r) => requestAnimationFrame(() => r()))");
  const point = (p) => [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point(from) });
  for (let i = 0; i < 3; ++i) await frame();
  for (let i = 1; i <= steps; ++i) {
    const p = { x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps };
    await session.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: point(p) });
    await frame();
  }
  await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await frame();
  await session.detach();
}

// Distinct colours of the screenshot, and for each HUD text of the last
// frame how much of its box shows the text's colour.
async function inspectScreenshot(page, png) {
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = "data:image/png;base64," + base64;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const colours = new Set();
    for (let i = 0; i < pixels.length; i += 4) {
      colours.add((pixels[i] >> 3) << 10 | (pixels[i + 1] >> 3) << 5 | (pixels[i + 2] >> 3));
    }
    const game = document.getElementById("canvas");
    const box = game.getBoundingClientRect();
    const scale = image.width / window.innerWidth;
    const texts = window.suntan.texts().filter((t) => t.text.trim() !== "" && t.color[3] > 0.5);
    const shown = texts.map((t) => {
      // Framebuffer pixels from the bottom-left to screenshot pixels.
      const toCss = box.width / game.width;
      const left = Math.max(0, Math.floor((box.left + t.rect[0] * toCss) * scale));
      const top = Math.max(0, Math.floor((box.top + (game.height - t.rect[1] - t.rect[3]) * toCss) * scale));
      const right = Math.min(image.width, Math.ceil((box.left + (t.rect[0] + t.rect[2]) * toCss) * scale));
      const bottom = Math.min(image.height, Math.ceil((box.top + (game.height - t.rect[1]) * toCss) * scale));
      let near = 0, all = 0;
      for (let y = top; y < bottom; ++y) {
        for (let x = left; x < right; ++x) {
          const i = (y * image.width + x) * 4;
          const d = Math.abs(pixels[i] - 255 * t.color[0]) + Math.abs(pixels[i + 1] - 255 * t.color[1]) +
                    Math.abs(pixels[i + 2] - 255 * t.color[2]);
          if (d < 60) ++near;
          ++all;
        }
      }
      return { text: t.text, share: all ? near / all : 0 };
    });
    return { colours: colours.size, texts: shown };
  }, png);
}

// ---- The site as a static host serves it, and visits on a slow network ----

// One plain HTTP request: {status, headers, size}.
function fetchRaw(port, path, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = httpRequest({ host: "127.0.0.1", port, path, headers }, (response) => {
      let size = 0;
      response.on("data", (chunk) => { size += chunk.length; });
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, size }));
    });
    req.on("error", reject);
    req.end();
  });
}

// The hashed names the built page loads, from its own list.
async function siteFiles(base) {
  const page = await (await fetch(base)).text();
  return JSON.parse(/<script id="site-files" type="application\/json">(.*?)<\/script>/.exec(page)[1]);
}

async function checkSite(site) {
  // The build folder's files and paths that climb out of the site.
  const outside = ["/CMakeCache.txt", "/build.ninja", "/../README.md", "/%2e%2e/check", "/..%2fcheck",
    "/.git/HEAD", "//etc/passwd", "/index.html.br"];
  const answers = await Promise.all(outside.map((path) => fetchRaw(site.port, path)));
  check("the server answers 404 outside the site", answers.every((a) => a.status === 404),
    outside.map((path, i) => `${path} ${answers[i].status}`).join(", "));

  const files = await siteFiles(site.url);
  const asked = [files["suntan.wasm"], files["suntan.data"], files["suntan.js"]];
  const encodings = [];
  for (const name of asked) {
    const br = await fetchRaw(site.port, "/" + name, { "Accept-Encoding": "gzip, deflate, br" });
    const gz = await fetchRaw(site.port, "/" + name, { "Accept-Encoding": "gzip" });
    const plain = await fetchRaw(site.port, "/" + name);
    encodings.push({ name, br, gz, plain });
  }
  check("the wasm, the JavaScript and the content come compressed when asked",
    encodings.every((e) => e.br.headers["content-encoding"] === "br" && e.gz.headers["content-encoding"] === "gzip" &&
      !e.plain.headers["content-encoding"] && e.br.size < e.gz.size && e.gz.size < e.plain.size),
    encodings.map((e) => `${e.name.replace(/\.[0-9a-f]{12}/, "")} ${e.plain.size} B, gzip ${e.gz.size}, br ${e.br.size}`)
      .join("; "));
  const page = await fetchRaw(site.port, "/");
  const wasm = encodings[0].br;
  check("hashed files are kept a year, the page is checked on every visit",
    /immutable/.test(wasm.headers["cache-control"]) && page.headers["cache-control"] === "no-cache" &&
      wasm.headers["content-type"] === "application/wasm" && /^text\/html/.test(page.headers["content-type"]),
    `wasm "${wasm.headers["cache-control"]}", page "${page.headers["cache-control"]}"`);
}

// A phone on a slow network: 1.6 Mbit/s down, 150 ms there and back.
const slowNetwork = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };

// Opens the site in `context` and gives the bytes received (the browser's own
// network events) by the game's first frame and in all, once the content that
// comes after the first frame is in too, and the time of the first frame.
// With `swipe`, a finger swipes the swimsuit off as soon as the first frame is
// drawn, and `answer` says when the game took the swipe.
async function visit(context, base, network, { swipe = false, complete = true } = {}) {
  const page = await context.newPage();
  await page.setViewport({ ...phone, deviceScaleFactor: 1 });
  const session = await page.createCDPSession();
  await session.send("Network.enable");
  if (network) await session.send("Network.emulateNetworkConditions", network);
  let bytes = 0;
  session.on("Network.loadingFinished", (event) => { bytes += event.encodedDataLength; });
  await page.goto(base, { waitUntil: "domcontentloaded", timeout: loadTimeout });
  // Polled in the page, so that the finger comes within a few milliseconds
  // of the frame.
  await look(page, `new Promise((resolve, reject) => {
    const poll = setInterval(() => {
      if (typeof window.suntanFirstFrame === "number") { clearInterval(poll); resolve(); }
    }, 2);
    setTimeout(() => reject(new Error("no first frame in ${loadTimeout / 1000} s")), ${loadTimeout});
  })`);
  const firstFrame = await look(page, "window.suntanFirstFrame");
  const bytesByFirstFrame = bytes;
  let answer = null;
  if (swipe) answer = await swipeAtOnce(page, session);
  if (complete) await waitFor(page, "window.suntanContentComplete === true", loadTimeout);
  return { page, bytes, bytesByFirstFrame, firstFrame, answer };
}

// A downward swipe over the body from the frame it is first seen: the game
// takes it when the finger lifts (it sets the swipe's direction then). Gives
// when the finger came down and lifted, and when the first look found the
// swipe taken (looks 1 ms apart).
async function swipeAtOnce(page, session) {
  await look(page, `(() => {
    window.swipeTaken = null;
    document.getElementById("canvas").addEventListener("touchstart", () => {
      window.fingerDown = performance.now();
    }, { once: true });
    document.getElementById("canvas").addEventListener("touchend", () => {
      window.fingerLifted = performance.now();
      const poll = setInterval(() => {
        const swipe = window.suntan.read("InteractionController.currentSwipe");
        if (swipe && swipe[1] < 0) { window.swipeTaken = performance.now(); clearInterval(poll); }
      }, 1);
    }, { once: true });
  })()`);
  const frame = () => look(page, "new Promise((r) => requestAnimationFrame(() => r()))");
  const point = (y) => [{ x: phone.width / 2, y: phone.height * y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point(0.35) });
  await frame();
  await session.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: point(0.55) });
  await frame();
  await session.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: point(0.75) });
  await frame();
  await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await waitFor(page, "window.swipeTaken !== null", stepTimeout).catch(() => {});
  return look(page, `window.swipeTaken === null ? null : {
    afterLift: window.swipeTaken - window.fingerLifted,
    downAfterFirstFrame: window.fingerDown - window.suntanFirstFrame,
    liftAfterDown: window.fingerLifted - window.fingerDown }`);
}

// The smallest WebGL 2 page of the same toolchain (tests/web/hello), built
// here into a site of its own with brotli copies as the game's site has.
function buildHelloPage() {
  const source = fileURLToPath(new URL("hello/", import.meta.url));
  const folder = mkdtempSync(join(tmpdir(), "suntan-hello-"));
  const built = spawnSync(process.env.EMCC || "emcc", [join(source, "hello.c"), "-Oz", "-sENVIRONMENT=web",
    "-sMIN_WEBGL_VERSION=2", "-sMAX_WEBGL_VERSION=2", "-o", join(folder, "hello.js")],
  { encoding: "utf8", env: { ...process.env, NODE_PATH: "/usr/share/nodejs" } });
  if (built.status !== 0) {
    rmSync(folder, { recursive: true, force: true });
    console.log(`# the hello-triangle page could not be built: ${(built.stderr || built.error || "").toString().trim()}`);
    return null;
  }
  cpSync(join(source, "index.html"), join(folder, "index.html"));
  for (const name of readdirSync(folder)) spawnSync("brotli", ["-q", "11", "-k", join(folder, name)]);
  return folder;
}

async function checkVisits(browser) {
  // A game left running in another tab would draw on the same processors
  // and slow the timed starts.
  for (const open of await browser.pages()) await open.close();
  // The floor a first visit cannot go under, measured in the same run.
  let hello = null;
  const helloFolder = buildHelloPage();
  if (helloFolder) {
    const helloSite = await serve(helloFolder);
    const helloContext = await browser.createBrowserContext();
    try {
      const visited = await visit(helloContext, helloSite.url, slowNetwork, { complete: false });
      hello = visited.firstFrame;
      await visited.page.close();
    } finally {
      await helloContext.close();
      helloSite.close();
      rmSync(helloFolder, { recursive: true, force: true });
    }
  }
  const site = await serve(normalize(pageDir + "/"));
  const context = await browser.createBrowserContext();
  try {
    const first = await visit(context, site.url, slowNetwork, { swipe: true });
    // The site's budget, as tools/build-web.sh holds the built files to it.
    const mb = first.bytes / 1e6;
    check("a first visit moves at most 1.0 MB", mb <= 1.0,
      `${mb.toFixed(3)} MB received, ${(first.bytesByFirstFrame / 1e6).toFixed(3)} MB of it by the first frame`);
    check("a swipe from the first frame is taken", first.answer !== null,
      first.answer ? `taken ${first.answer.afterLift.toFixed(0)} ms after the finger lifted` : "not taken");
    const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;
    console.log(`# first visit at 1.6 Mbit/s and 150 ms: the game's first frame ${seconds(first.firstFrame)} ` +
      `(goal 3.0 s), a hello-triangle page's ${hello === null ? "not measured" : seconds(hello) +
      ` (the game ${(first.firstFrame / hello).toFixed(1)}x)`}; ` +
      `${(first.bytesByFirstFrame / 1e3).toFixed(1)} KB received before the first frame (goal 450 KB), ` +
      `${(first.bytes / 1e3).toFixed(1)} KB in all`);
    if (first.answer) {
      console.log(`# the first swipe, begun at the first frame: the finger down ` +
        `${first.answer.downAfterFirstFrame.toFixed(0)} ms after it and lifted ` +
        `${first.answer.liftAfterDown.toFixed(0)} ms later (the test's own steps, a frame apart), ` +
        `the game took the swipe ${first.answer.afterLift.toFixed(0)} ms after the lift (goal 100 ms)`);
    }
    // The service worker has the site once it is active.
    await waitFor(first.page, `navigator.serviceWorker.ready.then((r) => !!r.active)`, stepTimeout);
    await waitFor(first.page, `caches.keys().then((k) => k.some((n) => n.startsWith("suntan-")))`, stepTimeout);
    await first.page.close();
    const second = await visit(context, site.url, slowNetwork);
    console.log(`# second visit on the same network: first game frame ${seconds(second.firstFrame)} ` +
      `(goal 1.5 s); ${(second.bytes / 1e3).toFixed(1)} KB received`);
    await second.page.close();

    // No network at all: the server is gone.
    site.close();
    const offline = await visit(context, site.url, null);
    let state = null;
    try {
      await waitForField(offline.page, "LevelController.currentGameState", { equals: "TakingOfShirt" });
      await swipe(offline.page, { x: phone.width / 2, y: phone.height * 0.35 },
        { x: phone.width / 2, y: phone.height * 0.75 });
      await waitForField(offline.page, "LevelController.currentGameState", { equals: "StencilPuzzle" });
    } catch {}
    state = await readField(offline.page, "LevelController.currentGameState").catch(() => null);
    check("a second visit with no network starts and plays to the stencils by touch", state === "StencilPuzzle",
      `state ${state}`);
    const before = await look(offline.page, "caches.keys()").catch(() => null);
    await offline.page.close();

    // A new build (here: the same files under a new service worker version)
    // on the same address: its worker fills a cache of its own and drops the
    // old one.
    const next = mkdtempSync(join(tmpdir(), "suntan-next-site-"));
    cpSync(pageDir, next, { recursive: true });
    const worker = readFileSync(join(next, "sw.js"), "utf8");
    const version = /const version = "([^"]+)"/.exec(worker)[1];
    writeFileSync(join(next, "sw.js"), worker.replace(version, version + "0next"));
    rmSync(join(next, "sw.js.br"));
    rmSync(join(next, "sw.js.gz"));
    const rebuilt = await serve(next, site.port);
    try {
      const updated = await visit(context, rebuilt.url, null);
      const wanted = `suntan-${version}0next`;
      let names = null;
      try {
        await waitFor(updated.page, `caches.keys().then((k) => k.length === 1 && k[0] === ${JSON.stringify(wanted)})`);
      } catch {}
      names = await look(updated.page, "caches.keys()");
      const kept = await look(updated.page, `caches.open(${JSON.stringify(wanted)}).then((c) => c.keys())
        .then((r) => r.map((q) => new URL(q.url).pathname))`);
      const listed = JSON.parse(/const files = (\[.*\]);/.exec(worker)[1]).length;
      check("a new build's service worker replaces the old cache whole", names.length === 1 &&
        names[0] === wanted && kept.length === listed, `caches ${JSON.stringify(names)}, ` +
        `${kept.length} of ${listed} files in the new one (before: ${JSON.stringify(before)})`);
      await updated.page.close();
    } finally {
      rebuilt.close();
      rmSync(next, { recursive: true, force: true });
    }
  } finally {
    site.close();
    await context.close();
  }
}

// A save that resumes at a level of the second character, whose files the
// page fetches only after the first frame: the game holds its first frame
// until they are in, rather than draw an empty body, and the page fetches
// them at once, again after a failed try.
async function checkLateCharacter(browser) {
  const site = await serve(normalize(pageDir + "/"));
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ ...phone, deviceScaleFactor: 1 });
    await page.evaluateOnNewDocument(() => {
      if (location.protocol === "http:" && !sessionStorage.getItem("seeded")) {
        sessionStorage.setItem("seeded", "1");
        localStorage.setItem("suntan.prefs", JSON.stringify({ level: { int: 4 }, currentLevel: { int: 4 } }));
      }
    });
    let refused = 0;
    let holdLate = true;
    await page.setRequestInterception(true);
    page.on("request", (request) => {
      if (holdLate && request.url().includes("suntan-late")) {
        ++refused;
        request.abort();
      } else {
        request.continue();
      }
    });
    await page.goto(site.url, { waitUntil: "load", timeout: loadTimeout });
    await waitFor(page, "window.suntan && window.suntan.read('CanvasController.currentLevel') === 4", loadTimeout);
    await new Promise((r) => setTimeout(r, 3000));
    const drawnEarly = await look(page, "typeof window.suntanFirstFrame === 'number'");
    holdLate = false;
    let played = false;
    try {
      await waitFor(page, "typeof window.suntanFirstFrame === 'number'", loadTimeout);
      await waitFor(page, "window.suntanContentComplete === true", loadTimeout);
      played = true;
    } catch {}
    const state = await readField(page, "LevelController.currentGameState").catch(() => null);
    check("a save at a level of the second character waits for its late files, then plays",
      !drawnEarly && refused > 0 && played && state !== null,
      `drawn before the files came: ${drawnEarly}, late requests refused ${refused}, state ${state}`);
    await page.close();
  } finally {
    await context.close();
    site.close();
  }
}

// A save whose "level" is a float where the game reads an int: the read keeps
// the save aside, as a damaged one, before the game writes the key anew.
async function checkWrongTypeSave(browser) {
  const site = await serve(normalize(pageDir + "/"));
  const context = await browser.createBrowserContext();
  const wrong = JSON.stringify({ level: { float: 3.0 }, currentLevel: { int: 2 } });
  try {
    const page = await context.newPage();
    await page.setViewport({ ...phone, deviceScaleFactor: 1 });
    const seen = watchConsole(page);
    await page.evaluateOnNewDocument((text) => {
      if (location.protocol === "http:" && !sessionStorage.getItem("seeded")) {
        sessionStorage.setItem("seeded", "1");
        localStorage.setItem("suntan.prefs", text);
      }
    }, wrong);
    await page.goto(site.url, { waitUntil: "load", timeout: loadTimeout });
    await waitFor(page, "window.suntan && window.suntan.read('CanvasController.currentLevel') === 2", loadTimeout);
    const aside = await look(page, `localStorage.getItem("suntan.prefs.damaged-1")`);
    check("a save value of the wrong type is kept aside, reported, and the rest plays on",
      aside === wrong && seen.lines.some((l) => /"level" holds a float where an int is read/.test(l)),
      `kept aside: ${JSON.stringify(aside)}`);
    await page.close();
  } finally {
    await context.close();
    site.close();
  }
}
let postgres = null, collector = null;
// With the collector out of reach the queue outlives a reload and holds the
// latest 1000 events: past that the oldest go, with a warning.
async function checkOutboxBound(browser) {
  const site = await serve(normalize(pageDir + "/"));
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ ...phone, deviceScaleFactor: 1 });
    const warnings = [];
    page.on("console", (message) => { if (/dropped/.test(message.text())) warnings.push(message.text()); });
    // Nothing listens on port 9 of 127.0.0.1.
    const address = site.url + "?collector=" + encodeURIComponent("http://127.0.0.1:9/events");
    await page.goto(address, { waitUntil: "load", timeout: loadTimeout });
    await waitForGame(page);
    await look(page, `for (let i = 0; i < 1005; ++i) window.Module.onProgressionEvent("Start", "7")`);
    await page.goto(address, { waitUntil: "load", timeout: loadTimeout });
    await waitForGame(page);
    const queue = JSON.parse(await look(page, `localStorage.getItem("suntan.outbox")`));
    const numbered = Number(await look(page, `localStorage.getItem("suntan.outbox.seq")`));
    const seqs = queue.map((e) => e.seq);
    check("offline, the queue outlives a reload and keeps the latest 1000 events",
      queue.length === 1000 && numbered === 1007 && seqs[0] === 8 && seqs[999] === 1007 &&
      seqs.every((seq, i) => i === 0 || seq === seqs[i - 1] + 1) && warnings.length > 0,
      `${queue.length} queued of ${numbered} numbered, seq ${seqs[0]}..${seqs[seqs.length - 1]}; ` +
      (warnings[0] || "no warning"));
    await page.close();
  } finally {
    await context.close();
    site.close();
  }
}

// When the page is hidden a beacon carries the queue: here the page's
// fetches never reach the collector, and leaving the page still delivers.
async function checkBeacon(browser) {
  const folder = mkdtempSync(join(tmpdir(), "suntan-beacon-"));
  const site = await serve(normalize(pageDir + "/"));
  const beaconCollector = await startCollector("sqlite:" + join(folder, "events.sqlite"));
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ ...phone, deviceScaleFactor: 1 });
    await page.setRequestInterception(true);
    const kinds = [];
    page.on("request", (request) => {
      if (!request.url().startsWith(beaconCollector.url)) return request.continue();
      kinds.push(request.resourceType());
      return request.resourceType() === "fetch" ? request.abort() : request.continue();
    });
    await page.goto(site.url + "?collector=" + encodeURIComponent(beaconCollector.url),
      { waitUntil: "load", timeout: loadTimeout });
    await waitForGame(page);
    await waitFor(page, `JSON.parse(localStorage.getItem("suntan.outbox") || "[]").length > 0`);
    const player = await look(page, `localStorage.getItem("suntan.player")`);
    await page.goto("about:blank");
    const stored = () => execFileSync("sqlite3", [join(folder, "events.sqlite"),
      "SELECT player || ' ' || seq || ' ' || status || ' ' || text FROM events"]).toString().trim();
    const end = Date.now() + stepTimeout;
    while (!stored() && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
    check("leaving the page sends the queue by beacon", stored() === `${player} 1 Start 1` && kinds.some((k) => k !== "fetch"),
      `stored "${stored()}"; requests to the collector: ${kinds.join(", ")}`);
    await page.close();
  } finally {
    await context.close();
    await beaconCollector.stop();
    site.close();
    rmSync(folder, { recursive: true, force: true });
  }
}

const profile = mkdtempSync(join(tmpdir(), "suntan-chromium-"));
const server = await serve(normalize(pageDir + "/"));
const url = server.url;
const browserArgs = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--mute-audio",
  "--no-first-run", "--no-default-browser-check", "--disable-gpu-sandbox"];
if (process.getuid && process.getuid() === 0) browserArgs.push("--no-sandbox");
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true, args: browserArgs, userDataDir: profile, defaultViewport: phone,
  protocolTimeout: 180_000,
});

try {
  const page = await browser.newPage();
  await prepareDocuments(page);
  let seen = watchConsole(page);

  // Load: the game runs, the page shows no error.
  await page.goto(url, { waitUntil: "load" });
  await waitForGame(page).catch((e) => seen.errors.push(String(e.message || e)));
  const state = await readField(page, "LevelController.currentGameState").catch(() => null);
  check("the page loads and the game runs with no console error", seen.errors.length === 0 && state !== null,
    seen.errors.join(" | ") || `state ${state}`);
  check("the game draws with WebGL 2", seen.lines.some((l) => l.startsWith("GL: OpenGL ES 3.0")),
    seen.lines.find((l) => l.startsWith("GL:")) || "no GL line");
  const aside = await look(page, `localStorage.getItem("suntan.prefs.damaged-1")`);
  check("a damaged save is kept aside, reported, and the game starts afresh",
    aside === damaged && state === "TakingOfShirt" &&
    seen.lines.some((l) => /suntan\.prefs.*cannot be read/.test(l)),
    `kept aside: ${JSON.stringify(aside)}, state ${state}`);

  // A downward swipe over the character takes the swimsuit off on level 0;
  // that first touch lets the sound start.
  const soundBefore = await readAudio(page);
  let swiped = false;
  try {
    await waitForField(page, "LevelController.currentGameState", { equals: "TakingOfShirt" });
    await swipe(page, { x: phone.width / 2, y: phone.height * 0.35 }, { x: phone.width / 2, y: phone.height * 0.75 });
    await waitForField(page, "LevelController.currentGameState", { equals: "StencilPuzzle" });
    swiped = true;
  } catch {}
  check("a touch swipe takes the swimsuit off", swiped,
    `state ${await readField(page, "LevelController.currentGameState")}`);
  await waitFor(page, `window.suntan.audio()?.state === "running"`, 5000).catch(() => {});
  const soundAfter = await readAudio(page);
  check("the sound waits for the first touch, then plays", soundBefore?.state === "suspended" &&
    soundAfter?.state === "running" && soundAfter.playing > 0,
    `before ${JSON.stringify(soundBefore)}, after ${JSON.stringify(soundAfter)}`);
  // Let the stencil stage settle in before the picture.
  await new Promise((r) => setTimeout(r, 1500));

  // The screenshot shows the scene and the HUD's text.
  const png = await page.screenshot({ encoding: "base64" });
  if (screenshotFile) writeFileSync(screenshotFile, Buffer.from(png, "base64"));
  const picture = await inspectScreenshot(page, png);
  check("the screenshot is not blank", picture.colours >= 64, `${picture.colours} colours`);
  const drawnTexts = picture.texts.filter((t) => t.share > 0.01);
  check("the HUD text shows in the screenshot", drawnTexts.length > 0,
    picture.texts.map((t) => `"${t.text}" ${(100 * t.share).toFixed(1)}%`).join(", ") || "no text drawn");

  // The page's side of the win page's Share: a browser that cannot share
  // files (this one) downloads the picture as a PNG.
  const shared = await page.evaluate(() => new Promise((resolve) => {
    const pixels = new Uint8ClampedArray(108 * 135 * 4).map((_, i) => (i % 4 === 3 ? 255 : (i * 7) % 256));
    window.Module.onSharePicture(new ImageData(pixels, 108, 135), "suntan-level-1.png", "My tan");
    const wait = () => (window.suntanShared?.how ? resolve(window.suntanShared) : setTimeout(wait, 50));
    wait();
  }));
  check("a shared picture is offered to the share sheet or downloaded as a PNG",
    ["shared", "downloaded"].includes(shared.how) && shared.width === 108 && shared.height === 135 && shared.size > 1000, JSON.stringify(shared));

  // Progress kept over a reload: the game's own saves are in local storage,
  // and what is stored there is where the game starts after a reload.
  const stored = await page.evaluate(() => window.localStorage.getItem("suntan.prefs"));
  let prefs = null;
  try { prefs = JSON.parse(stored); } catch {}
  check("the game saves its preferences in local storage", prefs !== null && "SwipeSwimSuit" in prefs,
    stored === null ? "nothing stored" : Object.keys(prefs || {}).join(", "));

  // The autoplay plays two whole levels. The run checks the game, not the
  // pictures, which the checks above have seen: at one device pixel per CSS
  // pixel SwiftShader draws a quarter of the pixels, and the page draws one
  // frame of every 60 (a second of the game), each a fixed step of the
  // game's own frame rate, so that the levels play as the headless autoplay
  // plays them.
  await page.setViewport({ ...phone, deviceScaleFactor: 1 });
  seen = watchConsole(page);
  // The levels' events go to a collector with PostgreSQL behind it; it is
  // stopped once it has the first event and started again after the second
  // level is won.
  postgres = await startPostgres();
  collector = await startCollector(postgres.url);
  expectedFailures.push(collector.url);
  const collectorQuery = "collector=" + encodeURIComponent(collector.url);
  const storedCount = () => Number(postgres.psql("SELECT count(*) FROM events"));
  await page.goto(url + `?autoplay=1&levels=2&dt=${1 / 60}&frames-per-draw=60&${collectorQuery}`,
    { waitUntil: "load" });
  let reachedBeforeStop = 0, queuedWhileDown = 0;
  const loaded = await waitForGame(page).then(() => true, (e) => seen.errors.push(String(e.message || e)) && false);
  const noAutoplay = seen.errors.some((e) => /autoplay/.test(e));
  if (!loaded && !noAutoplay) {
    check("?autoplay=1&levels=2 wins two levels", false, seen.errors.join(" | "));
  } else if (noAutoplay) {
    console.log("# this build has no --autoplay: its progress is written by the test instead");
    await page.evaluate(() => {
      const prefs = JSON.parse(window.localStorage.getItem("suntan.prefs") || "{}");
      prefs.level = { int: 2 };
      prefs.currentLevel = { int: 2 };
      window.localStorage.setItem("suntan.prefs", JSON.stringify(prefs));
    });
  } else {
    // A key press (which the game ignores) is the gesture that lets the page
    // sound and vibrate while the autoplay has the pointer.
    await page.keyboard.press("KeyX");
    const started = Date.now();
    let won = false;
    try {
      // The first level's Start is stored: the collector goes at once, while
      // the levels play on.
      const end = Date.now() + loadTimeout;
      while (storedCount() === 0 && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
      await collector.stop();
      reachedBeforeStop = storedCount();
      await waitForField(page, "CanvasController.currentLevel", { atLeast: 2 }, autoplayTimeout);
      won = true;
      queuedWhileDown = await look(page, `JSON.parse(localStorage.getItem("suntan.outbox")).length`);
    } catch {}
    collector = await startCollector(postgres.url, collector.port);
    const events = JSON.parse(await look(page, `localStorage.getItem("suntan.analytics")`) || "[]");
    const completed = events.filter((e) => /complete/i.test(JSON.stringify(e))).length;
    check("?autoplay=1&levels=2 wins two levels", won && completed >= 2 && seen.errors.length === 0,
      seen.errors.join(" | ") || `currentLevel ${await readField(page, "CanvasController.currentLevel")}, ` +
      `${completed} Complete events stored, ${((Date.now() - started) / 1000).toFixed(0)} s`);
    const vibrations = await look(page, "window.vibrations.length");
    check("laid drops, full sliders and stars vibrate the phone", vibrations >= 6, `${vibrations} vibrations`);
  }

  seen = watchConsole(page);
  await page.goto(url + "?" + collectorQuery, { waitUntil: "load" });
  await waitForGame(page).catch((e) => seen.errors.push(String(e.message || e)));
  const level = await readField(page, "CanvasController.currentLevel").catch(() => null);
  check("after a reload the game starts at the third level", level === 2 && seen.errors.length === 0,
    seen.errors.join(" | ") || `currentLevel ${level}`);

  // Every event of the autoplayed levels and the reload is in PostgreSQL
  // once: the ids are the player's and 1..N, as many as the page numbered,
  // in the game's own order, whatever the collector's stop held back.
  await waitFor(page, `localStorage.getItem("suntan.outbox") === "[]"`, 60_000).catch(() => {});
  const numbered = Number(await look(page, `localStorage.getItem("suntan.outbox.seq")`));
  const player = await look(page, `localStorage.getItem("suntan.player")`);
  const rows = postgres.psql("SELECT player || ' ' || seq || ' ' || status || ' ' || text FROM events ORDER BY seq")
    .split("\n").filter((line) => line);
  const game = JSON.parse(await look(page, `localStorage.getItem("suntan.analytics")`)).slice(-numbered)
    .map((e, i) => `${player} ${i + 1} ${e.status} ${e.text}`);
  check("a player's events reach the collector and PostgreSQL, each once, through the collector's stop",
    numbered >= 5 && reachedBeforeStop >= 1 && queuedWhileDown >= 1 && JSON.stringify(rows) === JSON.stringify(game),
    `${numbered} numbered, ${rows.length} stored (${reachedBeforeStop} before the stop, ` +
    `${queuedWhileDown} queued while it was down): ${rows.map((r) => r.split(" ").slice(1).join(" ")).join(", ")}`);
  // The same batch posted twice from the page, as a retry after a lost
  // answer would: stored the first time only.
  const batch = ["Start", "Complete", "Start"].map((status, i) =>
    ({ player: "resent", seq: i + 1, time: Date.now(), status, text: String(i < 2 ? 1 : 2) }));
  const post = (body) => look(page, `fetch(${JSON.stringify(collector.url)}, { method: "POST",
    body: ${JSON.stringify(body)} }).then(async (r) => ({ status: r.status, body: await r.json() }))`);
  const first = await post(JSON.stringify({ events: batch }));
  const second = await post(JSON.stringify({ events: batch }));
  const empty = await post(JSON.stringify({ events: [] }));
  const resent = Number(postgres.psql("SELECT count(*) FROM events WHERE player = 'resent'"));
  check("a batch sent twice stores once, and a bad batch is refused",
    first.body.stored === 3 && second.body.stored === 0 && second.body.duplicates === 3 && resent === 3 &&
    empty.status === 400, `answers ${JSON.stringify(first.body)}, ${JSON.stringify(second.body)}; ` +
    `an empty batch ${empty.status} ${JSON.stringify(empty.body)}; ${resent} stored`);
  // Progress kept at the win: the third level played by the autoplay and the
  // page reloaded on its win page (the first star up, Next not pressed yet)
  // comes back at the fourth level, the third's stars in the total once.
  if (!noAutoplay) {
    const storedPrefs = async () => JSON.parse(await look(page, `localStorage.getItem("suntan.prefs")`) || "{}");
    const starsOf = (p) => p.Stars?.int ?? 0;
    const before = await storedPrefs();
    seen = watchConsole(page);
    await page.goto(url + `?autoplay=1&levels=1&dt=${1 / 60}&frames-per-draw=5`, { waitUntil: "load" });
    let onWinPage = false;
    try {
      await waitForGame(page);
      await waitFor(page, `window.suntan.read("Canvas/FinishPanel/WinPanel/StarGroup/Star1:Star.animDone") === true`,
        autoplayTimeout);
      onWinPage = (await readField(page, "CanvasController.currentLevel")) === 2;
    } catch (e) {
      seen.errors.push(String(e.message || e));
    }
    const atWin = await storedPrefs();
    await page.goto(url, { waitUntil: "load" });
    await waitForGame(page).catch((e) => seen.errors.push(String(e.message || e)));
    const resumed = await readField(page, "CanvasController.currentLevel").catch(() => null);
    const total = await readField(page, "CanvasController.starTotal").catch(() => null);
    const after = await storedPrefs();
    const won = atWin.BestStarsLevel?.int === 2 ? atWin.BestStars?.int ?? 0 : 0;
    check("a reload on the win page resumes at the next level with its stars counted once",
      onWinPage && resumed === 3 && won > 0 && starsOf(after) === starsOf(before) + won && total === starsOf(after) &&
      seen.errors.length === 0,
      seen.errors.join(" | ") || `on the win page ${onWinPage}, currentLevel ${resumed}, stars ${starsOf(before)} ` +
      `then ${starsOf(after)} (shown ${total}), the level's ${won}`);
  }
} catch (error) {
  check("the browser test ran to its end", false, String(error.stack || error));
} finally {
  if (collector) await collector.stop();
  if (postgres) postgres.stop();
}
try {
  await checkSite(server);
  await checkVisits(browser);
  await checkLateCharacter(browser);
  await checkWrongTypeSave(browser);
  await checkOutboxBound(browser);
  await checkBeacon(browser);
} catch (error) {
  check("the site's checks ran to their end", false, String(error.stack || error));
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}

const passed = results.filter((ok) => ok).length;
console.log(`${passed} passed, ${results.length - passed} failed`);
process.exit(passed === results.length ? 0 : 1);
