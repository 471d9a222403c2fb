// Kage's web build in headless Chromium, as a phone held sideways: the page
// shows the first scene; the sound waits for the first touch; a tap on the
// jump control lifts the ninja; after the death, Restart by touch; what the
// run saved is there at the next page load; the reachability check answers
// through the browser's fetch.
//   node tests/web/browser_test.mjs SITE_DIR
// Chromium is KAGE_CHROMIUM, else the first chromium on PATH. Exits 0 when
// every check passes, 1 when one fails, 77 when there is no Chromium.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.argv[2] || join(here, '../../build-web/site'));
const SKIPPED = 77;
// A phone's screen, sideways.
const PHONE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const CANVAS = { width: 1280, height: 720 };  // the game's reference canvas
const SEED = 1;
const STEP_TIMEOUT = 20000;  // ms for any one thing the page must do

function findChromium() {
  if (process.env.KAGE_CHROMIUM) return process.env.KAGE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* not this one */ }
  }
  return '';
}

// The page's server, on a free loopback port.
function serve() {
  return new Promise((done, fail) => {
    const server = spawn('python3', [join(here, '../../scripts/web-serve.py'), '--directory', site,
      '--bind', '127.0.0.1', '--port', '0', '--quiet'], { stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', fail);
    server.on('exit', (code) => fail(new Error(`the server stopped (${code})`)));
    server.stdout.on('data', (chunk) => {
      const m = String(chunk).match(/listening on (http:\/\/\S+)/);
      if (m) done({ server, url: m[1] });
    });
  });
}

// A loopback port nothing listens on.
function closedPort() {
  return new Promise((done) => {
    const probe = createServer();
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
  return ok;
}

const snapshot = (page) => page.evaluate(() => JSON.parse(Module.ccall('kage_snapshot', 'string', [], [])));
const find = (snap, name) => snap.objects.find((o) => o.name === name);
const component = (object, type) => {
  const c = object && object.components.find((x) => x.type === type);
  return c ? c.fields : null;
};

// Opens the game and waits for its first frame; returns the page, its log
// lines, the milliseconds from the start of navigation to that frame and the
// state of the sound then. Nothing is evaluated in the page until the caller
// does: Playwright's evaluations count as a user's gesture, which lets the
// sound start.
async function openGame(context, url, query) {
  const page = await context.newPage();
  // Mouse presses the browser makes up from touches would press the game's
  // buttons a second time; the page must stop them.
  await page.addInitScript(() => {
    window.mousePresses = 0;
    document.addEventListener('mousedown', () => { window.mousePresses++; }, true);
  });
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  const firstFrame = page.waitForEvent('console', {
    predicate: (m) => m.text().startsWith('[page] first frame'), timeout: STEP_TIMEOUT });
  await page.goto(url + query);
  const m = (await firstFrame).text().match(/after (\d+) ms, sound (\w+)/);
  return { page, log, firstFrame: Number(m[1]), sound: m[2] };
}

// Counts the colours of a screenshot in the page itself (no image library
// needed here): a blank or single-colour picture has one or two.
async function colourCount(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }, png.toString('base64'));
}

// Where a point of the game's canvas is on the page: the canvas is
// letterboxed into the page at its own aspect.
function toPage([x, y], viewport) {
  const scale = Math.min(viewport.width / CANVAS.width, viewport.height / CANVAS.height);
  return [(viewport.width - CANVAS.width * scale) / 2 + x * scale,
          (viewport.height - CANVAS.height * scale) / 2 + y * scale];
}

async function waitFor(page, what, test) {
  const end = Date.now() + STEP_TIMEOUT;
  for (;;) {
    const snap = await snapshot(page);
    const found = test(snap);
    if (found) return found;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await page.waitForTimeout(50);
  }
}

async function main() {
  if (!existsSync(join(site, 'index.html'))) {
    console.error(`browser test: no web build in ${site} (scripts/web --build-only makes it)`);
    return 1;
  }
  const executablePath = findChromium();
  if (!executablePath || !existsSync(executablePath)) {
    console.log('browser test: SKIPPED, no Chromium found (install Debian\'s chromium, or set KAGE_CHROMIUM)');
    return SKIPPED;
  }
  const { server, url } = await serve();
  // Chromium reaches out to Google's services unless told not to; this
  // machine's network refuses them.
  const browser = await chromium.launch({
    executablePath,
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync',
      // As on a phone: no sound before the player touches the page.
      '--autoplay-policy=document-user-activation-required'],
  });
  try {
    const context = await browser.newContext(PHONE);

    // 1. The page shows the game's first scene, the splash.
    const start = await openGame(context, url, '');
    const loaded = start.log.find((l) => /^\[info\] Scene ".*" loaded$/.test(l));
    check(loaded !== undefined, 'the game logs that its first scene loaded', loaded);
    const shot = await start.page.screenshot({ path: join(site, '..', 'browser-first-scene.png') });
    const colours = await colourCount(start.page, shot);
    check(colours > 20, 'the first scene is drawn', `${colours} colours in the screenshot`);
    const hidden = await start.page.evaluate(() => getComputedStyle(document.getElementById('loading')).display);
    check(hidden === 'none', 'the loading screen gives way to the game');
    console.log(`info time to the first frame: ${start.firstFrame} ms`);
    await start.page.close();

    const first = await openGame(context, url, `?scene=game&seed=${SEED}`);
    const { page } = first;
    check(first.log.includes('[info] Scene "game" loaded'), 'the run\'s scene loads by name from the address');

    // 2. The sound waits for the first touch (a tap where the game has no
    // control), then a tap on the jump control makes the ninja leave the
    // ground.
    check(first.sound === 'suspended', 'no sound before the first touch', `sound ${first.sound}`);
    const resumed = page.waitForEvent('console', {
      predicate: (msg) => msg.text() === '[page] sound running', timeout: STEP_TIMEOUT }).catch(() => null);
    await page.touchscreen.tap(PHONE.viewport.width / 2, PHONE.viewport.height / 2);
    check((await resumed) !== null, 'the sound starts at the first touch');

    const grounded = await waitFor(page, 'the ninja on the ground', (s) => {
      const p = component(find(s, 'Player'), 'Player');
      return p && p.IsGrounded && !p.dead ? s : null;
    });
    const jump = component(find(grounded, 'Jump'), 'Widget');
    const [rx, ry, rw, rh] = jump.rect;
    const [tx, ty] = toPage([rx + rw / 2, ry + rh / 2], PHONE.viewport);
    const groundY = find(grounded, 'Player').position[1];
    await page.touchscreen.tap(tx, ty);
    let airborne = null;
    try {
      airborne = await waitFor(page, 'the ninja in the air', (s) => {
        const o = find(s, 'Player');
        const p = component(o, 'Player');
        return p && !p.IsGrounded && o.position[1] > groundY + 0.3 ? o : null;
      });
    } catch (e) { /* reported below */ }
    check(airborne !== null, 'a tap on the jump control lifts the ninja',
      airborne ? `from y ${groundY.toFixed(2)} to ${airborne.position[1].toFixed(2)}` : 'it stayed on the ground');

    const presses = await page.evaluate(() => window.mousePresses);
    check(presses === 0, 'touches are not doubled into mouse presses', `${presses} mouse presses after two taps`);

    // 3. The ninja runs into the first obstacle on this seed; its death
    // saves the record and the coins, and the death screen's Restart,
    // tapped, starts the run again. What the run saved is there at the next
    // load: the page is closed as soon as the restarted run shows, since a
    // save must survive the tab going at once.
    const saved = await waitFor(page, 'the run\'s record saved', (s) => (s.files && s.files['recorde'] ? s.files : null));
    // The stored form starts with a byte-order mark.
    const value = (name) => JSON.parse(saved[name].replace(/^\uFEFF/, ''));
    const record = value('recorde');
    const coins = saved['Moedas'] ? value('Moedas') : 0;
    const death = await waitFor(page, 'the death screen', (s) =>
      s.objects.find((o) => o.name === 'Restart' && o.path.includes('MyMenuDeath') && o.shown) || null);
    const [bx, by, bw, bh] = component(death, 'Widget').rect;
    await page.touchscreen.tap(...toPage([bx + bw / 2, by + bh / 2], PHONE.viewport));
    const loads = () => first.log.filter((l) => l === '[info] Scene "game" loaded').length;
    const deadline = Date.now() + STEP_TIMEOUT;
    while (loads() < 2 && Date.now() < deadline) await page.waitForTimeout(50);
    check(loads() === 2, 'a tap on Restart starts the run again');
    await page.close();
    const second = await openGame(context, url, `?scene=game&seed=${SEED}`);
    const manager = component(find(await snapshot(second.page), 'GameManager'), 'gameManager');
    check(record > 0 && manager && manager.DistanciaRecorde === record, 'the record saved in one load is read in the next',
      `saved ${record}, read ${manager ? manager.DistanciaRecorde : 'nothing'}`);
    check(manager && manager.QuantidadeCoins === coins, 'so are the coins',
      `saved ${coins}, read ${manager ? manager.QuantidadeCoins : 'nothing'}`);
    check(!second.log.some((l) => l.includes('no value saved under "recorde"')), 'the second load finds the record');
    await second.page.close();

    // 4. The reachability check goes through the browser's fetch: the
    // menu's video button asks it, and the log says what it found.
    const closed = `http://127.0.0.1:${await closedPort()}/`;
    for (const [target, line] of [[url + 'manifest.webmanifest', '[info] Connected'], [closed, '[info] Not Connected']]) {
      const menu = await openGame(context, url, `?scene=menu&reachability-url=${encodeURIComponent(target)}`);
      const video = component(find(await snapshot(menu.page), 'Video'), 'Widget');
      const [vx, vy, vw, vh] = video.rect;
      const answered = menu.page.waitForEvent('console', {
        predicate: (msg) => /^\[info\] (Not )?Connected$/.test(msg.text()), timeout: STEP_TIMEOUT }).catch(() => null);
      await menu.page.touchscreen.tap(...toPage([vx + vw / 2, vy + vh / 2], PHONE.viewport));
      const heard = await answered;
      check(heard !== null && heard.text() === line, `the reachability check of ${target}`, heard ? heard.text() : 'no answer');
      await menu.page.close();
    }
  } finally {
    await browser.close();
    server.kill();
  }
  console.log(failures ? `browser test: ${failures} check(s) failed` : 'browser test: all checks passed');
  return failures ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => {
  console.error('browser test: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
