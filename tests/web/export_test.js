// Worlds exported as one page (tarnbel-assets export-html) in Debian's Chromium, driven by
// Playwright: opened from file:// and inside a sandboxed frame of a page of another origin,
// with every request refused and counted; a golden recording's keys played through the page
// give the headless engine's frames, and the page's own worklet and synthesiser (unpacked from
// the page) give the desktop renderer's samples for the golden music.
//   node tests/web/export_test.js   (after the default and web builds; ./check runs it)
// Skips (exit code 77) where Chromium or the web build is missing.
'use strict';

const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test, before, after} = require('node:test');
const vm = require('node:vm');
const zlib = require('node:zlib');
const {root, webDir, nativeDir, tarnbelExe, requireChromium, launchBrowser, serve,
       decodeIndexedPng, headlessReplayFrame, differingPixels, keptSaves} = require('./web_support.js');

const assetsExe = path.join(nativeDir, 'tools/tarnbel-assets');
const renderExe = path.join(nativeDir, 'tests/tarnbel-test-opl-render');
const chromium = requireChromium([tarnbelExe, assetsExe, renderExe]);

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnbel-export-'));
const golden = path.join(root, 'tests/golden');

// The worlds, the golden recording each plays and the frame the page holds at to be compared.
const worlds = [
  {name: 'demo', data: path.join(nativeDir, 'data'), recording: 'demo-walk', pauseFrame: 130},
  {name: 'lanterns', data: path.join(nativeDir, 'worlds/lanterns'), recording: 'lanterns-walk',
   pauseFrame: 140},
  // Held once the key is taken and hidden.
  {name: 'quest', data: path.join(nativeDir, 'worlds/quest'), recording: 'quest-walk',
   pauseFrame: 300},
];

function exportWorld(world, extra) {
  const out = path.join(scratch, world.name + (extra.includes('--zip') ? '.zip' : '.html'));
  const run = spawnSync(assetsExe, ['export-html', world.source || world.data, '-o', out, '--page', webDir, ...extra],
                        {encoding: 'utf8'});
  assert.equal(run.status, 0, run.stderr + run.stdout);
  return {file: out, said: run.stdout};
}

// The one file of a zip archive (export-html --zip writes one deflated entry).
function unzipOne(file) {
  const zip = fs.readFileSync(file);
  assert.equal(zip.readUInt32LE(0), 0x04034b50, 'a local file header');
  const method = zip.readUInt16LE(8), packed = zip.readUInt32LE(18), size = zip.readUInt32LE(22);
  const nameLength = zip.readUInt16LE(26), extraLength = zip.readUInt16LE(28);
  const name = zip.toString('latin1', 30, 30 + nameLength);
  const start = 30 + nameLength + extraLength;
  assert.equal(method, 8);
  const bytes = zlib.inflateRawSync(zip.subarray(start, start + packed));
  assert.equal(bytes.length, size);
  assert.equal(zlib.crc32(bytes), zip.readUInt32LE(14), 'crc');
  // The end of central directory names one entry.
  const end = zip.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  assert.equal(zip.readUInt16LE(end + 10), 1, 'entries in the archive');
  return {name, bytes};
}

// The parts an exported page carries, unpacked as the page unpacks them.
function exportedParts(html) {
  const text = html.toString('utf8');
  const packed = /packed: "([A-Za-z0-9+/=]+)"/.exec(text)[1];
  const index = JSON.parse(/parts: (\[\[.*?\]\]),/.exec(text)[1]);
  const all = zlib.gunzipSync(Buffer.from(packed, 'base64'));
  const parts = {};
  let at = 0;
  for (const [name, size] of index) {
    parts[name] = all.subarray(at, at + size);
    at += size;
  }
  assert.equal(at, all.length);
  return parts;
}

let browser;
const servers = [];
before(async () => {
  browser = await launchBrowser(chromium, 'no-user-gesture-required');
});
after(async () => {
  if (browser) await browser.close();
  for (const s of servers) s.kill();
  fs.rmSync(scratch, {recursive: true, force: true});
});

// A browser context in which every request but the named documents is refused and counted.
async function closedContext(allowed) {
  const context = await browser.newContext({viewport: {width: 1000, height: 800}});
  const requests = [];
  const refused = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (allowed.includes(url)) return route.continue();
    refused.push(url);
    return route.abort();
  });
  context.on('request', (r) => requests.push(r.url()));
  return {context, requests, refused};
}

// The key bytes of a recording's event lines, in order; its comments may say "key" too.
const recordedKeys = (text) => text.split('\n').filter((l) => /^\d+ key /.test(l)).map((l) => l.split(' ')[2]);

// The golden recording's keys, in order, as the keys that make those set-1 bytes, each sent at
// its tick's time after the first frame (100 ticks a second); the schedule stops once the
// machine is held. The ticks the page takes them at are its own: the page's recording says.
async function playGoldenKeys(frame, recordingText) {
  const codes = {0x01: 'Escape', 0x1D: 'ControlLeft', 0x48: 'Numpad8', 0x4B: 'Numpad4',
                 0x4D: 'Numpad6', 0x50: 'Numpad2'};
  const events = [];
  for (const line of recordingText.split('\n')) {
    const m = /^(\d+) key 0x([0-9A-F]{2})$/i.exec(line);
    if (!m) continue;
    const byte = parseInt(m[2], 16);
    const code = codes[byte & 0x7F];
    assert.ok(code, 'a key byte the test cannot press: ' + m[2]);
    events.push({tick: Number(m[1]), code, down: byte < 0x80});
  }
  await frame.waitForFunction(() => window.tarnbel.frame >= 1, null, {timeout: 15000});
  await frame.evaluate((schedule) => new Promise((resolve) => {
    const canvas = document.getElementById('screen');
    const start = performance.now();
    let i = 0;
    const next = () => {
      if (window.tarnbel.paused || window.tarnbel.ended || i === schedule.length) return resolve(i);
      const e = schedule[i];
      const wait = start + e.tick * 10 - performance.now();
      if (wait > 0) return setTimeout(next, wait);
      canvas.dispatchEvent(new KeyboardEvent(e.down ? 'keydown' : 'keyup', {code: e.code, bubbles: true}));
      ++i;
      next();
    };
    next();
  }), events);
}

function headlessFrame(world, recordingText, frame, name) {
  return headlessReplayFrame(world.play || ['--data', world.data], scratch, recordingText, frame,
                             name).rgba;
}

// Plays the world's golden keys in `frame` (the page, or the page inside a frame) to its pause,
// then compares the picture with the headless replay of what the page recorded, and hears the
// worklet start.
async function playsAsHeadless(world, frame, name, refused) {
  // A page that asks for a part it should carry never starts: say which request was refused.
  await frame.waitForFunction(() => window.tarnbel && window.tarnbel.frame >= 1, null, {timeout: 15000})
    .catch((e) => { throw new Error(e.message + '; requests refused: ' + JSON.stringify(refused)); });
  await playGoldenKeys(frame, fs.readFileSync(path.join(golden, world.recording + '.txt'), 'utf8'));
  await frame.waitForFunction(() => window.tarnbel.paused, null, {timeout: 30000});
  const shown = await frame.evaluate(() => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let text = '';
    for (let i = 0; i < pixels.data.length; ++i) text += String.fromCharCode(pixels.data[i]);
    return {frame: window.tarnbel.frame, rgba: btoa(text), recording: window.tarnbel.recording()};
  });
  assert.equal(shown.frame, world.pauseFrame);
  // The keys went in as the golden recording has them, in its order, up to the pause.
  const goldenKeys = recordedKeys(fs.readFileSync(path.join(golden, world.recording + '.txt'), 'utf8'));
  const pageKeys = recordedKeys(shown.recording);
  assert.ok(pageKeys.length >= 2, 'the page took ' + pageKeys.length + ' keys');
  assert.deepEqual(pageKeys, goldenKeys.slice(0, pageKeys.length));
  const pixels = Buffer.from(shown.rgba, 'base64');
  const replayed = headlessFrame(world, shown.recording, world.pauseFrame, name);
  assert.equal(differingPixels(pixels, replayed), 0, 'pixels differing from the headless frame');
  const idle = headlessFrame(world, 'tarnbel-input 1\n', world.pauseFrame, name + '-idle');
  assert.ok(differingPixels(pixels, idle) > 0, 'the keys left no trace');
  // The music in the page's worklet, from the module's writes.
  await frame.evaluate(() => window.tarnbel.resume());
  await frame.waitForFunction(() => window.tarnbel.audio.state === 'running' &&
                              window.tarnbel.audio.writesApplied > 20 && window.tarnbel.audio.peak > 0.01,
                              null, {timeout: 15000});
}

for (const world of worlds) {
  test(`the exported ${world.name} plays from file:// with no request, as the headless engine does`,
       async () => {
    const {file} = exportWorld(world, []);
    const url = 'file://' + file + '?pause=' + world.pauseFrame;
    const {context, requests, refused} = await closedContext([url]);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(url);
    await playsAsHeadless(world, page, world.name + '-file', refused);
    // Escape ends it as the game does, and Play again plays the world again from the page.
    await page.evaluate(() => document.getElementById('screen').dispatchEvent(
      new KeyboardEvent('keydown', {code: 'Escape', bubbles: true})));
    await page.waitForFunction(() => window.tarnbel.ended, null, {timeout: 15000});
    assert.equal(await page.evaluate(() => window.tarnbel.exitCode), 0);
    assert.equal(await page.textContent('#restart'), 'Play again');
    await page.click('#restart');
    await page.waitForFunction(() => !window.tarnbel.ended && window.tarnbel.frame >= 3, null,
                               {timeout: 15000});
    // The document itself, and no other request of any kind.
    assert.deepEqual(refused, []);
    assert.deepEqual(requests.filter((u) => u !== url), []);
    assert.equal(await page.evaluate(() => window.tarnbel.storage), 'kept');
    assert.deepEqual(errors, []);
    await context.close();
  });
}

// The Silent Bell's golden keys, pressed in the page as a player would, play it to its ending:
// the closing text, then the game ends by itself with exit code 0. The page's last picture is
// the frame a headless replay of the page's own recording ends on, which reaches the ending too.
test('the exported quest plays to its ending in the page, as the headless engine does', async () => {
  const quest = worlds.find((w) => w.name === 'quest');
  const {file} = exportWorld(quest, []);
  const url = 'file://' + file;
  const {context, refused} = await closedContext([url]);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await page.waitForFunction(() => window.tarnbel && window.tarnbel.frame >= 1, null, {timeout: 15000});
  const keys = playGoldenKeys(page, fs.readFileSync(path.join(golden, quest.recording + '.txt'), 'utf8'));
  // Half-way through, the game has been saved as it plays.
  await page.waitForFunction(() => window.tarnbel.frame >= 400, null, {timeout: 30000});
  assert.equal(Object.keys(await keptSaves(page)).length, 1, 'no save kept as the quest plays');
  await keys;
  // The last key goes in at 34 s; the ending holds its text for 3 s more.
  await page.waitForFunction(() => window.tarnbel.ended, null, {timeout: 30000});
  // Won, the world keeps no save: the next visit starts anew rather than replaying the ending.
  assert.deepEqual(await keptSaves(page), {});
  const shown = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let text = '';
    for (let i = 0; i < pixels.data.length; ++i) text += String.fromCharCode(pixels.data[i]);
    return {frame: window.tarnbel.frame, exitCode: window.tarnbel.exitCode, rgba: btoa(text),
            recording: window.tarnbel.recording(), output: window.tarnbel.output};
  });
  assert.equal(shown.exitCode, 0);
  assert.match(shown.output, /Thank you for using Tarnbel/);
  // No Escape ended it: the recording holds the golden keys alone.
  const goldenKeys = recordedKeys(fs.readFileSync(path.join(golden, quest.recording + '.txt'), 'utf8'));
  assert.deepEqual(recordedKeys(shown.recording), goldenKeys);
  const recording = path.join(scratch, 'quest-ending.rec');
  const shot = path.join(scratch, 'quest-ending.png');
  fs.writeFileSync(recording, shown.recording);
  const run = spawnSync(tarnbelExe, ['--data', quest.data, '--headless', '--replay', recording,
                                     '--frames', '3000', '--screenshot', `${shown.frame}:${shot}`],
                        {encoding: 'utf8'});
  assert.equal(run.status, 0, run.stderr);
  const last = decodeIndexedPng(shot).rgba;
  assert.equal(differingPixels(Buffer.from(shown.rgba, 'base64'), last), 0,
               'pixels differing from the headless frame');
  // The picture is the closing text, white on black, as the golden run's own last frame is.
  const closing = decodeIndexedPng(path.join(golden, quest.recording, 'frame-0895.png')).rgba;
  assert.equal(differingPixels(last, closing), 0, 'the last frame is not the closing text');
  assert.deepEqual(refused, []);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the exported worlds inside a sandboxed frame of another origin: they play, and say that nothing is kept',
     async () => {
  for (const world of worlds) {
    const {file} = exportWorld(world, ['--zip']);
    const {name, bytes} = unzipOne(file);
    assert.equal(name, 'index.html');
    const site = path.join(scratch, world.name + '-site');
    const host = path.join(scratch, world.name + '-host');
    fs.mkdirSync(site);
    fs.mkdirSync(host);
    fs.writeFileSync(path.join(site, 'index.html'), bytes);
    const game = await serve(site);
    const outer = await serve(host);
    servers.push(game.server, outer.server);
    assert.notEqual(new URL(game.address).origin, new URL(outer.address).origin);
    const inner = game.address + 'index.html?pause=' + world.pauseFrame;
    fs.writeFileSync(path.join(host, 'index.html'),
                     `<!doctype html><iframe sandbox="allow-scripts" allow="autoplay" width="900" height="700" src="${inner}"></iframe>`);
    const {context, requests, refused} = await closedContext([outer.address, inner]);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(outer.address);
    const frame = await (await page.waitForSelector('iframe')).contentFrame();
    await playsAsHeadless(world, frame, world.name + '-frame', refused);
    assert.equal(await frame.evaluate(() => window.tarnbel.storage), 'none');
    assert.match(await frame.evaluate(() => document.getElementById('console').textContent),
                 /nothing will be kept/);
    assert.deepEqual(refused, []);
    assert.deepEqual(requests.filter((u) => u !== outer.address && u !== inner), []);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('two exported worlds opened from one place keep their settings apart', async () => {
  const files = worlds.map((w) => exportWorld(w, []).file);
  const context = await browser.newContext();
  const open = async (file) => {
    const page = await context.newPage();
    await page.goto('file://' + file);
    await page.waitForFunction(() => window.tarnbel.frame >= 2, null, {timeout: 15000});
    return page;
  };
  const demo = await open(files[0]);
  await demo.click('#mute');
  await demo.fill('#volume', '30');
  await demo.click('#mute');
  await demo.close();
  const lanterns = await open(files[1]);
  assert.equal(await lanterns.inputValue('#volume'), '100');
  assert.equal(await lanterns.textContent('#mute'), 'Mute');
  await lanterns.close();
  const again = await open(files[0]);
  assert.equal(await again.inputValue('#volume'), '30');
  assert.equal(await again.textContent('#mute'), 'Unmute');
  await context.close();
});

const saveInput = (text) => text.slice(text.indexOf('tarnbel-input 1\n'));

// Holds Right from the first frame to the page's pause, and gives back what the page recorded.
async function walkToPause(page) {
  await page.waitForFunction(() => window.tarnbel && window.tarnbel.frame >= 1, null, {timeout: 15000});
  await page.focus('#screen');
  await page.keyboard.down('ArrowRight');
  await page.waitForFunction(() => window.tarnbel.paused, null, {timeout: 15000});
  await page.keyboard.up('ArrowRight');
  const recording = await page.evaluate(() => window.tarnbel.recording());
  assert.match(recording, / key 0x4D\n/);
  return recording;
}

test('two exported worlds opened from one place keep their saves apart, each offered on its next visit',
     async () => {
  const [demo, lanterns] = worlds.map((w) => 'file://' + exportWorld(w, []).file + '?pause=30');
  const context = await browser.newContext({viewport: {width: 1000, height: 800}});
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(demo);
  const demoInput = await walkToPause(page);
  // Leaving the demo keeps it; the Lanterns have no save of theirs to offer.
  await page.goto(lanterns);
  await page.waitForFunction(() => window.tarnbel.frame >= 2, null, {timeout: 15000});
  assert.equal(await page.isHidden('#choice'), true, 'the Lanterns offered the demo\'s save');
  assert.equal(await page.evaluate(() => window.tarnbel.saves.offered), false);
  const lanternsInput = await walkToPause(page);
  await page.goto(demo);
  await page.waitForSelector('#choice', {state: 'visible', timeout: 15000});
  const saves = await keptSaves(page);
  assert.deepEqual(Object.values(saves).map(saveInput).sort(), [demoInput, lanternsInput].sort());
  // Each under its world's own key, the one its page keeps its settings under.
  const key = await page.evaluate(() => window.tarnbelExport.key);
  assert.equal(saveInput(saves['tarnbel.save.' + key]), demoInput);
  await page.click('#continue');
  await page.waitForFunction(() => window.tarnbel.frame >= 35, null, {timeout: 15000});
  assert.equal(await page.evaluate(() => window.tarnbel.recording()), demoInput);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a page exported from a world\'s sources plays from file:// as the headless engine plays the sources; '
     + 'exported again from them changed, its save is told to be of another world, and the game starts anew',
     async () => {
  const sources = path.join(scratch, 'sources');
  fs.mkdirSync(sources);
  for (const name of ['world.tmx', 'world.song', 'tiles.tsx', 'tiles.png', 'sprites.png'])
    fs.copyFileSync(path.join(root, 'assets', name), path.join(sources, name));
  const map = path.join(sources, 'world.tmx');
  const world = {name: 'from-sources', source: map, play: ['--world', map],
                 recording: 'demo-walk', pauseFrame: 130};
  const url = 'file://' + exportWorld(world, []).file + '?pause=' + world.pauseFrame;
  const {context, requests, refused} = await closedContext([url]);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await playsAsHeadless(world, page, 'from-sources', refused);
  assert.deepEqual(refused, []);
  assert.deepEqual(requests.filter((u) => u !== url), []);
  // The map saved with one floor cell of the start room another floor tile, and exported again
  // over the same page, which is then opened again: leaving it kept its game.
  const text = fs.readFileSync(map, 'utf8');
  const data = text.indexOf('<data encoding="csv">');
  let at = text.indexOf('\n', data) + 1;
  for (let row = 0; row < 9; ++row) at = text.indexOf('\n', at) + 1;
  const line = text.slice(at, text.indexOf('\n', at));
  const cells = line.split(',');
  assert.equal(cells[15], '1', line);
  cells[15] = '2';
  fs.writeFileSync(map, text.slice(0, at) + cells.join(',') + text.slice(at + line.length));
  exportWorld(world, []);
  await page.goto(url);
  await page.waitForFunction(() => window.tarnbel.frame >= 2, null, {timeout: 15000});
  assert.equal(await page.isHidden('#choice'), true, 'the save of the world before was offered');
  assert.match(await page.textContent('#console'),
               /tarnbel: the page's save: the world has changed since this save was made: the game starts anew\n/);
  assert.equal(await page.evaluate(() => window.tarnbel.recording()), 'tarnbel-input 1\n');
  // Once the changed world is played and left, its save is the only one kept.
  await page.focus('#screen');
  await page.keyboard.press('ArrowLeft');
  await page.waitForFunction(() => / key /.test(window.tarnbel.recording()), null, {timeout: 15000});
  await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide')));
  const key = await page.evaluate(() => window.tarnbelExport.key);
  assert.deepEqual(Object.keys(await keptSaves(page)), ['tarnbel.save.' + key]);
  assert.deepEqual(errors, []);
  await context.close();
});

// The worklet and the synthesiser the exported page carries, run as the browser runs them,
// render the golden music as the desktop renderer does.
test('the exported page\'s worklet renders the golden music as the desktop renderer does', () => {
  const parts = exportedParts(fs.readFileSync(exportWorld(worlds[0], []).file));
  const chipRate = 49716, tickClocks = 11931, latencyClocks = 95455;
  const writes = [];
  let lastTick = -1, inTick = 0;
  for (const line of fs.readFileSync(path.join(golden, 'demo-walk/opl.txt'), 'utf8').split('\n')) {
    if (!line) continue;
    const [tick, reg, value] = line.split(' ');
    inTick = Number(tick) === lastTick ? inTick + 1 : 0;
    lastTick = Number(tick);
    writes.push(Number(tick) * tickClocks + 37 * inTick, parseInt(reg, 16), parseInt(value, 16));
  }
  const endClocks = writes[writes.length - 3] + 2 * tickClocks;
  const lines = [];
  for (let i = 0; i < writes.length; i += 3) lines.push(`${writes[i]} ${writes[i + 1]} ${writes[i + 2]}`);
  const wav = path.join(scratch, 'golden.wav');
  const run = spawnSync(renderExe, ['nuked', String(endClocks), wav], {input: lines.join('\n') + '\n', encoding: 'utf8'});
  assert.equal(run.status, 0, run.stderr);
  const bytes = fs.readFileSync(wav);
  const expected = new Int16Array(bytes.buffer.slice(bytes.byteOffset + 44, bytes.byteOffset + bytes.length));

  let Processor = null;
  const scope = {
    sampleRate: chipRate, currentFrame: 0, currentTime: 0, WebAssembly, Math, Float32Array,
    Float64Array, Int16Array, Uint8Array, String, Error, Array,
    AudioWorkletProcessor: class { constructor() { this.port = {postMessage: () => {}, onmessage: null}; } },
    registerProcessor: (name, cls) => { Processor = cls; },
  };
  vm.createContext(scope);
  vm.runInContext(parts['opl_worklet.js'].toString('utf8'), scope);
  const node = new Processor({processorOptions: {wasm: parts['opl.wasm'], latencyClocks, emulator: 'nuked'}});
  node.port.onmessage({data: {type: 'sync', clocks: latencyClocks, registers: new Float64Array(0)}});
  node.port.onmessage({data: {type: 'writes', writes: new Float64Array(writes)}});
  const got = new Int16Array(expected.length);
  const block = new Float32Array(128);
  for (let done = 0; done < got.length; done += block.length) {
    node.process([], [[block]]);
    for (let i = 0; i < block.length && done + i < got.length; ++i) got[done + i] = Math.round(block[i] * 32768);
    scope.currentFrame += block.length;
    scope.currentTime = scope.currentFrame / chipRate;
  }
  let first = -1;
  for (let i = 0; i < expected.length && first < 0; ++i) if (got[i] !== expected[i]) first = i;
  assert.equal(first, -1, first < 0 ? '' : `sample ${first}: the page ${got[first]}, the desktop ${expected[first]}`);
  assert.ok(expected.some((v) => Math.abs(v) > 1000), 'the music is heard');
});
