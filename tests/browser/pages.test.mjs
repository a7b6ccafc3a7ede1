// The three pages as the library writes them for the demo game, opened in
// a real headless Chromium: every image loads, the send page posts a
// Data1 value that the portal-side check accepts and whose scores are the
// table the demo built, and the buttons of the other two pages lead to the
// portal's redirect address. Every request that is not a local file is
// answered here, so nothing leaves the machine.
//
// Set by the build: RUVOREVIV_DEMO, RUVOREVIV_LIBRARY, RUVOREVIV_ARTWORK,
// RUVOREVIV_TOOL, RUVOREVIV_CHROMIUM, RUVOREVIV_PORTAL_ORIGIN and
// RUVOREVIV_SCREENSHOTS (where the screenshots go, for people to look at).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { chromium } from 'playwright-core';

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run this test through ctest`);
  return value;
};

const IMAGES = ['bg.gif', 'btn_green2.gif', 'btn_green2-o.gif', 'top.jpg',
  'null.gif', 'gameprv.gif'];

// Flags that keep the browser off the network and out of the user's
// profile; Playwright gives every launch a fresh temporary profile.
const FLAGS = ['--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--disable-gpu', '--disable-quic',
  '--disable-default-apps', '--disable-extensions', '--no-default-browser-check'];

const MARK = 'partner-42';

let root;
let game;  // the folder that plays the game's install folder

// The distribution mark, as an installer leaves it in the machine's
// registry store: the value DMark, a string (type 1), as one file.
function writeMark(mark) {
  const key = path.join(root, 'system', 'ruvoreviv', 'registry', 'software',
    'zuzodezavar', 'dirozizer');
  fs.mkdirSync(key, { recursive: true });
  fs.writeFileSync(path.join(key, '=dmark'),
    Buffer.concat([Buffer.from([1, 0, 0, 0]), Buffer.from(`${mark}\0`, 'latin1')]));
}
let browser;
let screenshots;

before(async () => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'ruvoreviv-browser-'));
  game = path.join(root, 'Puzzle Demo');
  fs.mkdirSync(game);
  fs.copyFileSync(env('RUVOREVIV_LIBRARY'),
    path.join(game, path.basename(env('RUVOREVIV_LIBRARY'))));
  fs.cpSync(env('RUVOREVIV_ARTWORK'), path.join(game, 'RIDORuveza'),
    { recursive: true });
  // The library opens its page with xdg-open; this one only records.
  const bin = path.join(root, 'bin');
  fs.mkdirSync(bin);
  fs.writeFileSync(path.join(bin, 'xdg-open'),
    `#!/bin/sh\nprintf '%s\\n' "$1" >> '${root}/opened'\n`, { mode: 0o755 });
  for (const folder of ['runtime', 'config', 'system', 'home']) {
    fs.mkdirSync(path.join(root, folder), { mode: 0o700 });
  }
  writeMark(MARK);
  screenshots = env('RUVOREVIV_SCREENSHOTS');
  fs.mkdirSync(screenshots, { recursive: true });

  browser = await chromium.launch({
    executablePath: env('RUVOREVIV_CHROMIUM'),
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    args: FLAGS,
  });
});

after(async () => {
  await browser?.close();
  if (root) fs.rmSync(root, { recursive: true, force: true });
});

function run(program, args, input, cwd) {
  const result = spawnSync(program, args, {
    input,
    cwd,
    encoding: 'utf8',
    env: {
      ...process.env,
      PATH: `${path.join(root, 'bin')}:${process.env.PATH}`,
      XDG_RUNTIME_DIR: path.join(root, 'runtime'),
      XDG_CONFIG_HOME: path.join(root, 'config'),
      RUVOREVIV_SYSTEM_CONFIG_DIR: path.join(root, 'system'),
      HOME: path.join(root, 'home'),
    },
  });
  if (result.error) throw result.error;
  return result;
}

// Runs the demo for one page, with the library in folder (the game's by
// default); returns the address the library opened. The library takes a
// configuration in the current directory, cwd, over the one the demo
// writes beside it.
function demo(page, cwd, folder = game) {
  fs.rmSync(path.join(root, 'opened'), { force: true });
  const result = run(env('RUVOREVIV_DEMO'), ['--page', page, '--library',
    path.join(folder, path.basename(env('RUVOREVIV_LIBRARY')))], undefined, cwd);
  assert.equal(result.status, 0, result.stderr);
  const opened = fs.readFileSync(path.join(root, 'opened'), 'utf8').trim();
  const expected = `file://${path.join(root, 'runtime', 'kv_vovora.html')}`;
  assert.equal(opened, expected);
  assert.ok(result.stdout.includes(expected), result.stdout);
  return opened;
}

function setting(key) {
  const text = fs.readFileSync(path.join(game, 'RUvoreViv.ini'), 'latin1');
  const line = text.split(/\r?\n/).find((l) => l.startsWith(`${key} `));
  assert.ok(line, `the demo's configuration has no ${key}`);
  return line.slice(line.indexOf('=') + 1).trim();
}

// A page in a context whose every request beyond local files is caught.
async function open(address) {
  const context = await browser.newContext({ viewport: { width: 800, height: 720 } });
  const caught = [];
  const waiting = [];
  await context.route((url) => url.protocol !== 'file:', async (route) => {
    const request = route.request();
    const entry = { url: request.url(), method: request.method(),
      body: request.postData(), type: request.headers()['content-type'] };
    caught.push(entry);
    await route.fulfill({ status: 200, contentType: 'text/html',
      body: '<html><body>caught by the test</body></html>' });
    for (const resolve of waiting.splice(0)) resolve(entry);
  });
  // The next caught request, once it has been answered; a click that
  // sends nothing fails here rather than at the test's time limit.
  const next = () => new Promise((resolve, reject) => {
    waiting.push(resolve);
    setTimeout(() => reject(new Error('no request left the page within 15 s')),
      15000).unref();
  });
  const failed = [];
  const page = await context.newPage();
  page.on('requestfailed', (r) => failed.push(r.url()));
  await page.goto(address);
  await page.waitForLoadState('load');
  return { context, page, caught, failed, next };
}

// Every image the page shows or its style sheet names, loaded and of the
// size the page gives it (null.gif is a 1-pixel spacer shown at any size).
async function checkImages(page, failed, folder = game) {
  const report = await page.evaluate(async () => {
    const sheetUrls = [];
    for (const sheet of document.styleSheets) {
      for (const rule of sheet.cssRules) {
        for (const match of rule.cssText.matchAll(/url\("?([^")]+)"?\)/g)) {
          sheetUrls.push(match[1]);
        }
      }
    }
    const load = (src) => new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve({ src, width: image.naturalWidth, height: image.naturalHeight });
      image.onerror = () => resolve({ src, width: 0, height: 0 });
      image.src = src;
    });
    const shown = [...document.images].map((image) => ({
      src: image.src, complete: image.complete, width: image.naturalWidth,
      height: image.naturalHeight, givenWidth: image.getAttribute('width'),
      givenHeight: image.getAttribute('height'),
    }));
    return { shown, sheets: await Promise.all(sheetUrls.map(load)) };
  });
  assert.deepEqual(failed, []);
  const names = new Set();
  for (const image of [...report.shown, ...report.sheets]) {
    const [where, name] = decodeURIComponent(image.src).split('/RIDORuveza/');
    assert.ok(name, `${image.src} is not in RIDORuveza beside the library`);
    assert.equal(where.replace(/\/+$/, ''), `file://${folder}`);
    assert.ok(image.width > 0 && image.height > 0, `${image.src} did not load`);
    names.add(name);
  }
  for (const image of report.shown) {
    if (image.src.endsWith('/null.gif')) continue;
    assert.equal(String(image.width), image.givenWidth, image.src);
    assert.equal(String(image.height), image.givenHeight, image.src);
  }
  assert.deepEqual([...names].sort(), [...IMAGES].sort());
}

async function screenshot(page, name) {
  await page.screenshot({ path: path.join(screenshots, name), fullPage: true });
}

test('the send page shows the table and posts a valid Data1 of it', async () => {
  const address = demo('send');
  const { context, page, caught, failed, next } = await open(address);
  try {
    await checkImages(page, failed);
    await screenshot(page, 'send.png');

    const shown = JSON.parse(run(env('RUVOREVIV_TOOL'),
      ['show', '--json', path.join(game, 'RUvoreViv.sav')]).stdout);
    assert.equal(shown.valid, true);
    const table = [];
    shown.levels.forEach((row, level) => {
      for (const entry of row.filter((e) => !e.empty)) {
        table.push({ level, name: entry.name, score: entry.score,
          playTimeMs: entry.playTimeMs, mouseClickCount: entry.mouseClickCount,
          keyboardCount: entry.keyboardCount,
          mousePathLength: entry.mousePathLength });
      }
    });
    assert.ok(table.length >= 3, 'the demo should place several games');

    // The page's own table: one row per entry, with its caption and score.
    const captions = [setting('VOvoraLvl0'), setting('VOvoraLvl1'), setting('VOvoraLvl2')];
    const rows = await page.$$eval('table[width="558"] tr', (trs) => trs
      .map((tr) => [...tr.querySelectorAll('td.hsitem')].map((td) => td.textContent.trim()))
      .filter((cells) => cells.length === 3));
    assert.deepEqual(rows, table.map((e) => [e.name, captions[e.level], String(e.score)]));

    await page.hover('a.buttongreen2');
    const hover = await page.$eval('a.buttongreen2', (a) => getComputedStyle(a).backgroundImage);
    assert.match(hover, /btn_green2-o\.gif/);

    const posted = next();
    await page.click('a.buttongreen2:has-text("Versenden")');
    const post = await posted;
    await page.waitForURL((url) => url.protocol !== 'file:');
    assert.equal(await page.textContent('body'), 'caught by the test');
    assert.equal(caught.length, 1, JSON.stringify(caught));
    assert.equal(post.method, 'POST');
    assert.equal(post.type, 'application/x-www-form-urlencoded');
    const action = new URL(post.url);
    assert.equal(action.origin, env('RUVOREVIV_PORTAL_ORIGIN'));
    assert.equal(action.pathname, setting('VOvoraPostUrl'));
    assert.equal(action.searchParams.get('event2'), 'post');
    assert.equal(action.searchParams.get('event1'), `vovora_${setting('GName')}`);
    assert.equal(action.searchParams.get('referer2'), 'ruvoreviv');
    assert.equal(action.searchParams.get('kvp'), MARK);

    // The posted body, checked by the portal's side as it arrived.
    const checked = run(env('RUVOREVIV_TOOL'), ['verify-payload', '--json'], post.body);
    assert.equal(checked.status, 0, checked.stderr);
    const document = JSON.parse(checked.stdout);
    assert.equal(document.status, 'valid');
    assert.equal(document.gameVersion, setting('GameVer'));
    assert.match(document.machineId, /^[0-9A-F]{32}$/);
    assert.deepEqual(document.scores, table);

    // The same body changed by one character is refused.
    const data1 = new URLSearchParams(post.body).get('Data1');
    const index = data1.length - 8;
    const changed = data1.slice(0, index) + (data1[index] === 'A' ? 'B' : 'A') +
      data1.slice(index + 1);
    assert.equal(run(env('RUVOREVIV_TOOL'), ['verify-payload', changed]).status, 1);
  } finally {
    await context.close();
  }
});

// The go-online and the no-scores pages: one button to the redirect
// address, with the event of the page and goto = the VOvoraUrl value.
for (const [page, file, button, event, text] of [
  ['look', 'go-online.png', 'Fortsetzen', 'look_game', 'INTERNET-VERBINDUNG HERSTELLEN'],
  ['empty', 'no-scores.png', 'Zu TOP', 'look_game_empty', 'MINDESTENS EINMAL DAS SPIEL SPIELEN'],
]) {
  test(`the ${file.replace('.png', '')} page leads to the portal with ${event}`, async () => {
    const address = demo(page);
    const opened = await open(address);
    try {
      await checkImages(opened.page, opened.failed);
      assert.ok((await opened.page.textContent('body')).includes(text));
      assert.equal(await opened.page.$('input[name="Data1"]'), null);
      await screenshot(opened.page, file);

      const leaving = opened.next();
      await opened.page.click(`a.buttongreen2:has-text("${button}")`);
      const request = await leaving;
      await opened.page.waitForURL((url) => url.protocol !== 'file:');
      assert.equal(await opened.page.textContent('body'), 'caught by the test');
      assert.equal(opened.caught.length, 1, JSON.stringify(opened.caught));
      const target = new URL(request.url);
      assert.equal(request.method, 'GET');
      assert.equal(target.origin, env('RUVOREVIV_PORTAL_ORIGIN'));
      assert.equal(target.pathname, '/bitrix/redirect.php');
      assert.equal(target.searchParams.get('event2'), event);
      assert.equal(target.searchParams.get('goto'), setting('VOvoraUrl'));
      assert.equal(target.searchParams.get('referer2'), 'ruvoreviv');
      assert.equal(target.searchParams.get('kvp'), MARK);
      assert.equal(target.searchParams.get('event1'), `vovora_${setting('GName')}`);
    } finally {
      await opened.context.close();
    }
  });
}

// Every quote, angle bracket and ampersand, and an element that would run
// script, in every value of a configuration (put in the game's working
// directory, which the library reads first) and in the distribution mark,
// and a library folder whose name holds them and the parentheses of
// "Program Files (x86)". The addresses may hold only the apostrophe and the
// ampersand: with the others they count as missing. Each page must be made
// of exactly the elements and attributes of the demo's own page, run no
// script, show every image from that folder, and carry the values whole as
// text and attribute values.
const HOSTILE = '"\'<>&"><img src=x onerror=alert(1)>';
const HOSTILE_SCORE_URL = "/scores.php?g='7'&h=1";
const HOSTILE_POST_URL = "/games/post'&x.php";

function quoted(text) {
  return `"${text.replace(/["/\\]/g, (c) => `\\${c}`)}"`;
}

// A copy of the game's folder under a name that holds markup.
function hostileGame() {
  const folder = path.join(root, 'Games "\'<>&%#? (x86)');
  fs.mkdirSync(folder, { recursive: true });
  fs.copyFileSync(env('RUVOREVIV_LIBRARY'),
    path.join(folder, path.basename(env('RUVOREVIV_LIBRARY'))));
  fs.cpSync(env('RUVOREVIV_ARTWORK'), path.join(folder, 'RIDORuveza'),
    { recursive: true });
  return folder;
}

function hostileFolder() {
  const folder = path.join(root, 'hostile');
  fs.mkdirSync(folder, { recursive: true });
  const ini = path.join(folder, 'RUvoreViv.ini');
  fs.writeFileSync(ini, [
    `VOvoraUrl=${HOSTILE_SCORE_URL}`, `VOvoraPostUrl=${HOSTILE_POST_URL}`,
    `GName=${quoted(HOSTILE)}`, `GameVer=${quoted('"\'<>&')}`,
    `VOvoraLvl0=${quoted(`0${HOSTILE}`)}`, `VOvoraLvl1=${quoted(`1${HOSTILE}`)}`,
    `VOvoraLvl2=${quoted(`2${HOSTILE}`)}`, ''].join('\r\n'), 'latin1');
  const signed = run(env('RUVOREVIV_TOOL'), ['sign-config', ini]);
  assert.equal(signed.status, 0, signed.stderr);
  return folder;
}

// Tag and attribute names of every element in document order, and the
// number of comments.
async function skeleton(page) {
  return page.evaluate(() => {
    const elements = [...document.querySelectorAll('*')].map((e) =>
      `${e.tagName}(${[...e.attributes].map((a) => a.name).sort().join(' ')})`);
    const walker = document.createTreeWalker(document, NodeFilter.SHOW_COMMENT);
    let comments = 0;
    while (walker.nextNode()) comments += 1;
    return { elements, comments };
  });
}

test('a configuration whose every value holds markup changes no element', async () => {
  const folder = hostileFolder();
  const library = hostileGame();
  for (const kind of ['send', 'look', 'empty']) {
    const plain = await open(demo(kind));
    const expected = await skeleton(plain.page);
    await plain.context.close();

    writeMark(HOSTILE);
    let hostile;
    try {
      hostile = await open(demo(kind, folder, library));
    } finally {
      writeMark(MARK);
    }
    const dialogs = [];
    hostile.page.on('dialog', async (dialog) => {
      dialogs.push(dialog.message());
      await dialog.dismiss();
    });
    try {
      assert.deepEqual(await skeleton(hostile.page), expected, kind);
      await checkImages(hostile.page, hostile.failed, library);
      const query = (url) => Object.fromEntries(new URL(url).searchParams);
      if (kind === 'send') {
        const action = await hostile.page.$eval('form', (f) => f.action);
        assert.equal(decodeURIComponent(new URL(action).pathname), HOSTILE_POST_URL);
        assert.deepEqual(query(action), { kvp: HOSTILE, referer2: 'ruvoreviv',
          event1: `vovora_${HOSTILE}`, event2: 'post' });
        const captions = await hostile.page.$$eval('table[width="558"] tr', (trs) => trs
          .map((tr) => [...tr.querySelectorAll('td.hsitem')])
          .filter((cells) => cells.length === 3)
          .map((cells) => cells[1].textContent));
        assert.ok(captions.length > 0);
        for (const caption of captions) {
          assert.match(caption, /^[012]"'<>&"><img src=x onerror=alert\(1\)>$/);
        }
      } else {
        const href = await hostile.page.$eval('a.buttongreen2', (a) => a.href);
        assert.deepEqual(query(href), { kvp: HOSTILE, referer2: 'ruvoreviv',
          event1: `vovora_${HOSTILE}`,
          event2: kind === 'look' ? 'look_game' : 'look_game_empty',
          goto: HOSTILE_SCORE_URL });
      }
      assert.deepEqual(dialogs, []);
      assert.deepEqual(hostile.failed, []);
    } finally {
      await hostile.context.close();
    }
  }
});
