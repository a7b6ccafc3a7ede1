// The whole way of a result: the library's real send page, written by the
// demo game, opened in a real headless Chromium and its button pressed; the
// post reaches the portal's receiver, ruvoreviv-portal, started here on a
// loopback port. The browser's requests to the portal's origin are handed
// to the receiver by the test, as the portal's web server would (it ends
// TLS and adds X-Forwarded-For); nothing leaves the machine. The answer
// page says what was recorded, the leaderboard shows the players, pressing
// again records nothing new, and the go-online page's button reaches the
// leaderboard through the redirect link.
//
// The page is the Linux library's, or, with RUVOREVIV_WINE_DEMO set (a
// Windows build's demo program, RUvoreViv.dll and RIDORuveza beside it),
// the DLL's: the demo then plays under wine in a prefix of the test's
// own, where the browser that the shell starts is a recorder, and the page
// the DLL handed to the shell is the one opened here.
//
// Set by the build: RUVOREVIV_DEMO, RUVOREVIV_LIBRARY, RUVOREVIV_ARTWORK,
// RUVOREVIV_TOOL, RUVOREVIV_CHROMIUM, RUVOREVIV_PORTAL_ORIGIN,
// RUVOREVIV_PORTAL (the receiver), RUVOREVIV_SIGNING_HEX (the build's
// signing string, which the receiver must share) and RUVOREVIV_SCREENSHOTS;
// for the DLL, RUVOREVIV_WINE_DEMO in place of the first three, with
// RUVOREVIV_WINE_LOADER and RUVOREVIV_WINE_ARCH, the wine loader of that
// build's architecture and its prefix's architecture.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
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

const FLAGS = ['--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--disable-gpu', '--disable-quic',
  '--disable-default-apps', '--disable-extensions', '--no-default-browser-check'];
const GAME = 'puzzle_demo';
const MARK = 'partner-42';
const PLAYER_ADDRESS = '198.51.100.7';
const wineDemo = process.env.RUVOREVIV_WINE_DEMO;
const wine = wineDemo && env('RUVOREVIV_WINE_LOADER');

let root;
let game;
let settings;  // the folder with the configuration the library reads
let receiver;
let receiverLog = '';
let port;
let browser;
let screenshots;

function run(program, args, cwd) {
  const result = spawnSync(program, args, {
    cwd,
    encoding: 'utf8',
    env: {
      ...process.env,
      PATH: `${path.join(root, 'bin')}:${process.env.PATH}`,
      XDG_RUNTIME_DIR: path.join(root, 'runtime'),
      XDG_CONFIG_HOME: path.join(root, 'config'),
      RUVOREVIV_SYSTEM_CONFIG_DIR: path.join(root, 'system'),
      HOME: path.join(root, 'home'),
      WINEPREFIX: path.join(root, 'wineprefix'),
      ...(wineDemo && { WINEARCH: env('RUVOREVIV_WINE_ARCH'), WINELOADER: wine }),
      WINEDEBUG: '-all',
      WINEDLLOVERRIDES: 'mscoree,mshtml,winemenubuilder.exe=d',
    },
  });
  if (result.error) throw result.error;
  return result;
}

function succeed(program, args, cwd) {
  const result = run(program, args, cwd);
  assert.equal(result.status, 0, `${program} ${args.join(' ')}:\n${result.stderr}`);
  return result;
}

// The library as the game ships it, in the game's folder.
function installGame() {
  if (wineDemo) {
    const shipped = path.dirname(wineDemo);
    for (const name of [path.basename(wineDemo), 'RUvoreViv.dll', 'RIDORuveza']) {
      fs.cpSync(path.join(shipped, name), path.join(game, name), { recursive: true });
    }
  } else {
    fs.copyFileSync(env('RUVOREVIV_LIBRARY'), libraryInGame());
    fs.cpSync(env('RUVOREVIV_ARTWORK'), path.join(game, 'RIDORuveza'), { recursive: true });
  }
}

function libraryInGame() {
  return path.join(game, path.basename(env('RUVOREVIV_LIBRARY')));
}

// The distribution mark where the library reads it: the machine's registry,
// or on Linux its registry store.
function markMachine() {
  if (wineDemo) {
    succeed(wine, ['reg', 'add', 'HKLM\\Software\\zuzodezavar\\dirozizer', '/v', 'DMark',
      '/t', 'REG_SZ', '/d', MARK, '/f']);
    return;
  }
  const key = path.join(root, 'system', 'ruvoreviv', 'registry', 'software',
    'zuzodezavar', 'dirozizer');
  fs.mkdirSync(key, { recursive: true });
  fs.writeFileSync(path.join(key, '=dmark'),
    Buffer.concat([Buffer.from([1, 0, 0, 0]), Buffer.from(`${MARK}\0`, 'latin1')]));
}

// A fresh wine prefix in which an .html address goes to winebrowser and
// winebrowser hands it to the recorder.
function makeWinePrefix() {
  succeed(wine, ['wineboot', '-i']);
  for (const [key, name, value] of [
    ['HKCU\\Software\\Wine\\WineBrowser', 'Browsers', path.join(root, 'bin', 'xdg-open')],
    ['HKCR\\.html', null, 'htmlfile'], ['HKCR\\.htm', null, 'htmlfile']]) {
    succeed(wine, ['reg', 'add', key, ...(name ? ['/v', name] : ['/ve']), '/d', value, '/f']);
  }
}

// The receiver on a free loopback port; resolves once it listens.
function startReceiver() {
  const config = path.join(root, 'portal.json');
  fs.writeFileSync(config, JSON.stringify({
    listen: '127.0.0.1:0',
    trustedProxies: ['127.0.0.1'],
    games: [{
      name: GAME,
      signingString: Buffer.from(env('RUVOREVIV_SIGNING_HEX'), 'hex').toString('latin1'),
      postPath: '/vovora/score_post.php',
      levels: [{ level: 0, caption: 'Leicht' }, { level: 1, caption: 'Mittel' },
        { level: 2, caption: 'Schwer' }],
    }],
  }), { mode: 0o600 });
  receiver = spawn(env('RUVOREVIV_PORTAL'), ['serve', '--config', config],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(
      `the receiver did not start:\n${receiverLog}`)), 15000);
    receiver.stderr.setEncoding('utf8');
    receiver.stderr.on('data', (text) => {
      receiverLog += text;
      const listening = receiverLog.match(/listening on http:\/\/127\.0\.0\.1:(\d+)/);
      if (listening && !port) {
        port = Number(listening[1]);
        clearTimeout(timer);
        resolve();
      }
    });
    receiver.on('exit', (code) => reject(new Error(
      `the receiver ended (${code}):\n${receiverLog}`)));
  });
}

before(async () => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'ruvoreviv-portal-browser-'));
  game = path.join(root, 'Puzzle Demo');
  fs.mkdirSync(game);
  installGame();
  const bin = path.join(root, 'bin');
  fs.mkdirSync(bin);
  fs.writeFileSync(path.join(bin, 'xdg-open'),
    `#!/bin/sh\nprintf '%s\\n' "$1" >> '${root}/opened'\n`, { mode: 0o755 });
  for (const folder of ['runtime', 'config', 'system', 'home']) {
    fs.mkdirSync(path.join(root, folder), { mode: 0o700 });
  }
  if (wineDemo) makeWinePrefix();
  markMachine();
  // The game's settings, read from its working directory: the portal's
  // paths of this receiver.
  settings = path.join(root, 'settings');
  fs.mkdirSync(settings);
  const ini = path.join(settings, 'RUvoreViv.ini');
  fs.writeFileSync(ini, [`GName = ${GAME}`, 'GameVer = 1.0.3',
    `VOvoraUrl = /games/${GAME}`, 'VOvoraPostUrl = /vovora/score_post.php',
    'VOvoraLvl0 = Leicht', 'VOvoraLvl1 = Mittel', 'VOvoraLvl2 = Schwer', ''].join('\r\n'));
  succeed(env('RUVOREVIV_TOOL'), ['sign-config', ini]);
  screenshots = env('RUVOREVIV_SCREENSHOTS');
  fs.mkdirSync(screenshots, { recursive: true });

  await startReceiver();
  browser = await chromium.launch({
    executablePath: env('RUVOREVIV_CHROMIUM'),
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    args: FLAGS,
  });
});

after(async () => {
  await browser?.close();
  if (receiver && receiver.exitCode === null) {
    const ended = new Promise((resolve) => receiver.once('exit', resolve));
    receiver.kill('SIGTERM');
    await ended;
  }
  if (root && wineDemo) run('wineserver', ['-k']);
  if (root) fs.rmSync(root, { recursive: true, force: true });
});

// Runs the demo for one page; the address of the page the library handed
// to the system. Under wine the browser starts a little after the demo
// ends: the wait for the wine server's end waits for it too.
function demo(page) {
  fs.rmSync(path.join(root, 'opened'), { force: true });
  if (wineDemo) {
    succeed(wine, [path.join(game, path.basename(wineDemo)), '--page', page], settings);
    succeed('wineserver', ['-w']);
  } else {
    succeed(env('RUVOREVIV_DEMO'), ['--page', page, '--library', libraryInGame()], settings);
  }
  return fs.readFileSync(path.join(root, 'opened'), 'utf8').trim();
}

function screenshot(page, name) {
  const file = `${wineDemo ? 'dll-' : ''}${name}.png`;
  return page.screenshot({ path: path.join(screenshots, file), fullPage: true });
}

// A browser context whose requests to the portal's origin go to the
// receiver, as from the portal's web server; anything else is refused.
// Chromium does not hand the request that follows a fulfilled redirect
// back to the route, so a redirect is followed here, by the request that
// fetched it.
async function open(address) {
  const context = await browser.newContext({ viewport: { width: 800, height: 720 } });
  const origin = env('RUVOREVIV_PORTAL_ORIGIN');
  const forwarded = [];
  await context.route((url) => url.protocol !== 'file:', async (route) => {
    const url = new URL(route.request().url());
    if (url.origin !== origin) {
      await route.abort();
      return;
    }
    forwarded.push(`${route.request().method()} ${url.pathname}`);
    const response = await route.fetch({
      url: `http://127.0.0.1:${port}${url.pathname}${url.search}`,
      headers: { ...route.request().headers(), 'x-forwarded-for': PLAYER_ADDRESS },
    });
    await route.fulfill({ response });
  });
  const page = await context.newPage();
  await page.goto(address);
  return { context, page, forwarded };
}

function table() {
  const shown = JSON.parse(run(env('RUVOREVIV_TOOL'),
    ['show', '--json', path.join(game, 'RUvoreViv.sav')]).stdout);
  const entries = [];
  shown.levels.forEach((row, level) => {
    for (const entry of row.filter((e) => !e.empty)) entries.push({ level, ...entry });
  });
  return entries;
}

async function press(page, button) {
  const navigated = page.waitForURL((url) => url.protocol !== 'file:');
  await page.click(`a.buttongreen2:has-text("${button}")`);
  await navigated;
  await page.waitForLoadState('load');
}

test('the send page posts to the receiver, which records each entry once', async () => {
  const address = demo('send');
  const entries = table();
  assert.ok(entries.length >= 3, 'the demo should place several games');

  const first = await open(address);
  try {
    await press(first.page, 'Versenden');
    assert.equal(new URL(first.page.url()).pathname, '/vovora/score_post.php');
    assert.equal(await first.page.textContent('#summary'),
      `${entries.length} new, 0 already recorded, 0 held for review.`);
    const rows = await first.page.$$eval('#results tr', (trs) => trs.slice(1)
      .map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent)));
    const captions = ['Leicht', 'Mittel', 'Schwer'];
    assert.deepEqual(rows, entries.map((e) =>
      [captions[e.level], e.name, String(e.score), 'recorded']));
    await screenshot(first.page, 'portal-answer');

    // The answer's link to the first level's leaderboard.
    await first.page.click('a:has-text("Leicht")');
    await first.page.waitForLoadState('load');
    const board = await first.page.$$eval('#scores tr', (trs) => trs.slice(1)
      .map((tr) => tr.querySelectorAll('td')[1].textContent));
    const level0 = [...new Set(entries.filter((e) => e.level === 0).map((e) => e.name))];
    assert.deepEqual([...board].sort(), level0.sort());
    await screenshot(first.page, 'portal-leaderboard');
  } finally {
    await first.context.close();
  }

  // The same page pressed again adds nothing.
  const second = await open(address);
  try {
    await press(second.page, 'Versenden');
    assert.equal(await second.page.textContent('#summary'),
      `0 new, ${entries.length} already recorded, 0 held for review.`);
  } finally {
    await second.context.close();
  }
  assert.doesNotMatch(receiverLog, new RegExp(Buffer.from(
    env('RUVOREVIV_SIGNING_HEX'), 'hex').toString('latin1')));
  assert.doesNotMatch(receiverLog, /Data1/);
});

test('the go-online page leads to the leaderboard through the redirect link', async () => {
  const opened = await open(demo('look'));
  try {
    await press(opened.page, 'Fortsetzen');
    assert.deepEqual(opened.forwarded, ['GET /bitrix/redirect.php']);
    assert.match(receiverLog, /GET \/bitrix\/redirect\.php 302 [^\n]*\n[^\n]* GET \/games\/puzzle_demo 200 /);
    const levels = await opened.page.$$eval('#levels a', (links) =>
      links.map((a) => a.textContent));
    assert.deepEqual(levels, ['Leicht', 'Mittel', 'Schwer']);
    await screenshot(opened.page, 'portal-game');
  } finally {
    await opened.context.close();
  }
});
