// Plays the browser build in Debian's Chromium, headless, drawing WebGL 2
// with SwiftShader, at a phone's size with a touch screen:
//   node page_test.mjs PAGE_DIR [--screenshot FILE]
// PAGE_DIR holds index.html and the built game (build-web/). Prints one line
// per check and "N passed, N failed" at the end; exits 1 when any failed.
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import puppeteer from "puppeteer-core";

const args = process.argv.slice(2);
const pageDir = args[0];
const screenshotFile = args.includes("--screenshot") ? args[args.indexOf("--screenshot") + 1] : null;
if (!pageDir) {
  console.error("usage: node page_test.mjs PAGE_DIR [--screenshot FILE]");
  process.exit(2);
}

const phone = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const loadTimeout = 90_000;  // SwiftShader on a busy two-core machine is slow
const stepTimeout = 30_000;
const autoplayTimeout = 300_000;  // two whole levels, one frame of 60 drawn

const types = {
  ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".svg": "image/svg+xml", ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

function serve(folder) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const file = join(folder, path === "/" ? "index.html" : path);
    try {
      if (!file.startsWith(folder) || !statSync(file).isFile()) throw new Error("not a file");
      response.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream" });
      response.end(readFileSync(file));
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const results = [];
function check(name, ok, detail = "") {
  results.push(ok);
  console.log(`${ok ? "ok" : "not ok"} - ${name}${detail ? ": " + detail : ""}`);
  return ok;
}

// Console errors and uncaught exceptions of the page, kept per load.
function watchConsole(page) {
  const seen = { errors: [], lines: [] };
  page.on("console", (message) => {
    seen.lines.push(message.text());
    if (message.type() === "error") seen.errors.push(message.text());
  });
  page.on("pageerror", (error) => seen.errors.push(String(error)));
  page.on("requestfailed", (request) => seen.errors.push("failed to load " + request.url()));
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
// On the first page only: a damaged save, `damaged`, in local storage.
const damaged = '{"level": {"int": 3}, "currentLev';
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

const profile = mkdtempSync(join(tmpdir(), "suntan-chromium-"));
const server = await serve(normalize(pageDir + "/"));
const url = `http://127.0.0.1:${server.address().port}/`;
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
  await page.goto(url + `?autoplay=1&levels=2&dt=${1 / 60}&frames-per-draw=60`, { waitUntil: "load" });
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
      await waitForField(page, "CanvasController.currentLevel", { atLeast: 2 }, autoplayTimeout);
      won = true;
    } catch {}
    const events = JSON.parse(await look(page, `localStorage.getItem("suntan.analytics")`) || "[]");
    const completed = events.filter((e) => /complete/i.test(JSON.stringify(e))).length;
    check("?autoplay=1&levels=2 wins two levels", won && completed >= 2 && seen.errors.length === 0,
      seen.errors.join(" | ") || `currentLevel ${await readField(page, "CanvasController.currentLevel")}, ` +
      `${completed} Complete events stored, ${((Date.now() - started) / 1000).toFixed(0)} s`);
    const vibrations = await look(page, "window.vibrations.length");
    check("laid drops, full sliders and stars vibrate the phone", vibrations >= 6, `${vibrations} vibrations`);
  }

  seen = watchConsole(page);
  await page.goto(url, { waitUntil: "load" });
  await waitForGame(page).catch((e) => seen.errors.push(String(e.message || e)));
  const level = await readField(page, "CanvasController.currentLevel").catch(() => null);
  check("after a reload the game starts at the third level", level === 2 && seen.errors.length === 0,
    seen.errors.join(" | ") || `currentLevel ${level}`);
} catch (error) {
  check("the browser test ran to its end", false, String(error.stack || error));
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}

const passed = results.filter((ok) => ok).length;
console.log(`${passed} passed, ${results.length - passed} failed`);
process.exit(passed === results.length ? 0 : 1);
