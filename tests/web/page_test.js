// The web page in Debian's Chromium, driven by Playwright: what it shows against the headless
// engine on the same input, its ending, and its sound.
//   node tests/web/page_test.js   (after the default and web builds; ./check runs it)
// Skips (exit code 77) where Chromium or the web build is missing.
'use strict';

const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test, before, after} = require('node:test');
const {gamepadPolling} = require('./gamepad_polling.js');
const {webDir, nativeDir, tarnbelExe, requireChromium, launchBrowser, serve, headlessReplayFrame,
       differingPixels, keptSaves} = require('./web_support.js');

const dataDir = path.join(nativeDir, 'data');
const chromium = requireChromium([tarnbelExe]);

// The frame the page holds at, long enough after start for both keys to have been taken.
const pauseFrame = 60;

let server;
let address;
let browser;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnbel-web-'));

before(async () => {
  ({server, address} = await serve(webDir));
  browser = await launchBrowser(chromium, 'user-gesture-required');
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  fs.rmSync(scratch, {recursive: true, force: true});
});

async function canvasFrame(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let text = '';
    for (let i = 0; i < pixels.data.length; ++i) text += String.fromCharCode(pixels.data[i]);
    return {width: canvas.width, height: canvas.height, frame: window.tarnbel.frame,
            rgba: btoa(text), recording: window.tarnbel.recording()};
  });
}

async function openPage(query) {
  const page = await browser.newPage({viewport: {width: 1000, height: 800}});
  const consoleLines = [];
  const errors = [];
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(address + query);
  await page.waitForFunction(() => window.tarnbel && window.tarnbel.frame >= 2, null,
                             {timeout: 15000});
  return {page, consoleLines, errors};
}

// A visit after a game was played is asked whether to continue its save: a new game, for tests
// of what else a visit keeps.
async function newGameIfAsked(page) {
  await page.waitForFunction(() => window.tarnbel && (window.tarnbel.frame >= 1 ||
    !document.getElementById('choice').hidden), null, {timeout: 15000});
  if (await page.isVisible('#choice')) await page.click('#new-game');
}

const waitFrame = (page, n) => page.waitForFunction((f) => window.tarnbel.frame >= f, n,
                                                     {timeout: 15000});

// Frame `frame` of the headless engine for a recording, as RGBA.
function headlessFrame(recordingText, frame, name, data = dataDir) {
  return headlessReplayFrame(['--data', data], scratch, recordingText, frame, name);
}

test('the page shows the headless engine\'s frame for the same input, and ends as the game does',
     async () => {
  const {page, consoleLines, errors} = await openPage(`?pause=${pauseFrame}`);
  // Focus without a click, so that the keys are the first gesture.
  await page.focus('#screen');
  await page.keyboard.down('ArrowRight');
  await waitFrame(page, 20);
  await page.keyboard.down('ControlLeft');
  await waitFrame(page, 26);
  await page.keyboard.up('ControlLeft');
  await page.waitForFunction(() => window.tarnbel.paused, null, {timeout: 15000});
  // The status bar says the game is held, not played, and says so still when the focus moves.
  const held = `Paused after frame ${pauseFrame}: tarnbel.resume() plays on.`;
  assert.equal(await page.textContent('#status'), held);
  await page.focus('#fullscreen');
  assert.equal(await page.textContent('#status'), held);
  await page.focus('#screen');

  const shown = await canvasFrame(page);
  assert.equal(shown.frame, pauseFrame);
  assert.deepEqual([shown.width, shown.height], [320, 200]);
  // Right (extended block) and the left Ctrl went in as their set-1 bytes.
  assert.match(shown.recording, /^tarnbel-input 1\n/);
  assert.match(shown.recording, /\n\d+ key 0xE0\n\d+ key 0x4D\n/);
  assert.match(shown.recording, /\n\d+ key 0x1D\n/);
  assert.match(shown.recording, /\n\d+ key 0x9D\n/);

  const canvasPixels = Buffer.from(shown.rgba, 'base64');
  const replayed = headlessFrame(shown.recording, pauseFrame, 'played');
  assert.deepEqual([replayed.width, replayed.height], [320, 200]);
  assert.equal(differingPixels(canvasPixels, replayed.rgba), 0,
               'pixels differing from the headless frame');
  // The keys changed what is shown: without them the frame is another.
  const idle = headlessFrame('tarnbel-input 1\n', pauseFrame, 'idle');
  assert.ok(differingPixels(canvasPixels, idle.rgba) > 0, 'the keys left no trace');

  await page.evaluate(() => window.tarnbel.resume());
  assert.match(await page.textContent('#status'), /^Playing: arrows move/);
  await page.keyboard.up('ArrowRight');
  // Held across a frame, as a player does: a tap within one frame is not seen.
  await page.keyboard.down('Escape');
  await page.waitForFunction(() => window.tarnbel.ended, null, {timeout: 15000});
  await page.keyboard.up('Escape');
  const end = await page.evaluate(() => ({
    code: window.tarnbel.exitCode,
    console: document.getElementById('console').textContent,
    restart: !document.getElementById('restart').hidden,
  }));
  assert.equal(end.code, 0);
  assert.match(end.console, /Thank you for using Tarnbel\n$/);
  assert.ok(consoleLines.includes('Thank you for using Tarnbel'), consoleLines.join('\n'));
  assert.ok(end.restart, 'the page offers to start again');
  assert.deepEqual(errors, []);

  // Starting again plays from power-on.
  await page.click('#restart');
  await page.waitForFunction(() => !window.tarnbel.ended && window.tarnbel.frame >= 3, null,
                             {timeout: 15000});
  await page.close();
});

test('?start=COL,ROW starts the hero on that cell as --start does, and a wall is refused', async () => {
  // Cell (29, 3): a floor cell of room (26, 0), the room right of the demo's start.
  const {page, errors} = await openPage('?pause=3&start=29,3');
  await page.waitForFunction(() => window.tarnbel.paused, null, {timeout: 15000});
  const shown = await canvasFrame(page);
  assert.equal(shown.frame, 3);
  // The recording the page offers keeps the start, so that its replay starts there too.
  assert.match(shown.recording, /^tarnbel-input 1\nstart 29,3\n/);
  const canvasPixels = Buffer.from(shown.rgba, 'base64');
  assert.equal(differingPixels(canvasPixels, headlessFrame(shown.recording, 3, 'started').rgba), 0,
               'pixels differing from the headless frame of the same start');
  assert.ok(differingPixels(canvasPixels, headlessFrame('tarnbel-input 1\n', 3, 'unstarted').rgba) > 0,
            'the start changed nothing');
  assert.deepEqual(errors, []);
  await page.close();

  // A start the map refuses shows no frame: the page is opened without waiting for one.
  const wall = await browser.newPage({viewport: {width: 1000, height: 800}});
  await wall.goto(address + '?start=26,0');
  await wall.waitForFunction(() => window.tarnbel && window.tarnbel.ended, null, {timeout: 15000});
  const end = await wall.evaluate(() => ({
    code: window.tarnbel.exitCode,
    console: document.getElementById('console').textContent,
  }));
  assert.equal(end.code, 2);
  assert.match(end.console, /tarnbel: \?start=26,0: cell \(26, 0\) is a wall \(tile \d+\); the hero starts on a floor cell/);
  await wall.close();
});

test('a world builder\'s own EDITOR.DAT, picked on the page, is the world played', async () => {
  // The generated test level with the demo's sprites.
  const world = path.join(scratch, 'world');
  fs.mkdirSync(world);
  const made = spawnSync(path.join(nativeDir, 'tests/tarnbel-test-level'), [world], {encoding: 'utf8'});
  assert.equal(made.status, 0, made.stderr);
  fs.copyFileSync(path.join(dataDir, 'SPRITELIB.DAT'), path.join(world, 'SPRITELIB.DAT'));
  const {page, errors} = await openPage('?pause=5');
  await page.waitForFunction(() => window.tarnbel.paused, null, {timeout: 15000});
  const demo = await canvasFrame(page);
  await page.setInputFiles('#files', path.join(world, 'EDITOR.DAT'));
  // The demo's game ends, and the new one holds at the same frame.
  await page.waitForFunction(() => window.tarnbel.paused && /your EDITOR.DAT/.test(
    document.getElementById('console').textContent), null, {timeout: 15000});
  const own = await canvasFrame(page);
  assert.equal(own.frame, 5);
  const expected = headlessFrame(own.recording, 5, 'own', world);
  const canvasPixels = Buffer.from(own.rgba, 'base64');
  assert.equal(differingPixels(canvasPixels, expected.rgba), 0);
  assert.ok(differingPixels(canvasPixels, Buffer.from(demo.rgba, 'base64')) > 0,
            'the page still shows the demo world');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a broken world dropped on the page is explained as on the desktop, its picture cleared', async () => {
  // The sprite library given as the level, as a world builder mixes the two files up.
  const world = path.join(scratch, 'broken');
  fs.mkdirSync(world);
  fs.copyFileSync(path.join(dataDir, 'SPRITELIB.DAT'), path.join(world, 'EDITOR.DAT'));
  fs.copyFileSync(path.join(dataDir, 'SPRITELIB.DAT'), path.join(world, 'SPRITELIB.DAT'));
  const desktop = spawnSync(tarnbelExe, ['--headless', '--frames', '3'], {cwd: world, encoding: 'utf8'});
  assert.equal(desktop.status, 100, desktop.stderr);
  const said = desktop.stderr.trim().split('\n').at(-1);
  assert.match(said, /^tarnbel: EDITOR.DAT in the current folder is a sprite library/);

  const {page, consoleLines, errors} = await openPage('');
  await page.setInputFiles('#files', path.join(world, 'EDITOR.DAT'));
  await page.waitForFunction(() => window.tarnbel.ended && window.tarnbel.exitCode === 100, null,
                             {timeout: 15000});
  const explained = said.replace('the current folder', 'the page\'s world');
  assert.equal(await page.evaluate(() => window.tarnbel.explanation), explained);
  assert.ok(consoleLines.includes(explained), consoleLines.join('\n'));
  const status = await page.textContent('#status');
  assert.ok(status.includes(explained.replace(/^tarnbel: /, '')), status);
  // The console tells of a world that never started, not of one that played and ended.
  const text = await page.textContent('#console');
  assert.doesNotMatch(text, /Playing your/);
  assert.match(text, /Your EDITOR.DAT could not be played/);
  // No picture of the demo is left: every pixel is black.
  const frame = Buffer.from((await canvasFrame(page)).rgba, 'base64');
  let lit = 0;
  for (let i = 0; i < frame.length; i += 4) lit += frame[i] | frame[i + 1] | frame[i + 2] ? 1 : 0;
  assert.equal(lit, 0);
  assert.deepEqual(errors, []);
  await page.close();
});

// The test level's EDITOR.DAT and the demo's SPRITELIB.DAT, each in a folder of its own, so
// that each can be picked alone.
function ownLevelAndDemoSprites(name) {
  const level = path.join(scratch, name, 'level');
  const sprites = path.join(scratch, name, 'sprites');
  fs.mkdirSync(level, {recursive: true});
  fs.mkdirSync(sprites, {recursive: true});
  const made = spawnSync(path.join(nativeDir, 'tests/tarnbel-test-level'), [level], {encoding: 'utf8'});
  assert.equal(made.status, 0, made.stderr);
  fs.copyFileSync(path.join(dataDir, 'SPRITELIB.DAT'), path.join(sprites, 'SPRITELIB.DAT'));
  return {level: path.join(level, 'EDITOR.DAT'), sprites: path.join(sprites, 'SPRITELIB.DAT')};
}

const pausedPlaying = (page, files) => page.waitForFunction(
  (f) => window.tarnbel.paused &&
         document.getElementById('console').textContent.includes('Playing your ' + f + '.'),
  files, {timeout: 15000});

test('a pick is a whole world: a file it does not hold is the demo\'s, whatever came before', async () => {
  const files = ownLevelAndDemoSprites('whole');
  const {page, errors} = await openPage('?pause=5');
  await page.waitForFunction(() => window.tarnbel.paused, null, {timeout: 15000});
  const demo = Buffer.from((await canvasFrame(page)).rgba, 'base64');
  await page.setInputFiles('#files', files.level);
  await pausedPlaying(page, 'EDITOR.DAT');
  const own = Buffer.from((await canvasFrame(page)).rgba, 'base64');
  assert.ok(differingPixels(own, demo) > 0, 'the level picked is not played');
  // The sprites alone: the level is the demo's again, not the one picked before.
  await page.setInputFiles('#files', files.sprites);
  await pausedPlaying(page, 'SPRITELIB.DAT');
  const again = await canvasFrame(page);
  assert.equal(again.frame, 5);
  assert.equal(differingPixels(Buffer.from(again.rgba, 'base64'), demo), 0);
  assert.deepEqual(errors, []);
  await page.close();
});

test('after a world that fails, the page offers the demo, and plays it', async () => {
  const world = path.join(scratch, 'fails');
  fs.mkdirSync(world);
  fs.copyFileSync(path.join(dataDir, 'SPRITELIB.DAT'), path.join(world, 'EDITOR.DAT'));
  const {page, errors} = await openPage('?pause=5');
  await page.waitForFunction(() => window.tarnbel.paused, null, {timeout: 15000});
  const demo = Buffer.from((await canvasFrame(page)).rgba, 'base64');
  await page.setInputFiles('#files', path.join(world, 'EDITOR.DAT'));
  await page.waitForFunction(() => window.tarnbel.ended && window.tarnbel.exitCode === 100, null,
                             {timeout: 15000});
  assert.equal(await page.textContent('#restart'), 'Play the demo');
  await page.click('#restart');
  await page.waitForFunction(() => window.tarnbel.paused, null, {timeout: 15000});
  const played = await canvasFrame(page);
  assert.equal(played.frame, 5);
  assert.equal(differingPixels(Buffer.from(played.rgba, 'base64'), demo), 0);
  assert.equal(await page.evaluate(() => window.tarnbel.explanation), null);
  assert.deepEqual(errors, []);
  await page.close();
});

test('two picks in quick succession play one game at a time, the last one picked', async () => {
  const files = ownLevelAndDemoSprites('quick');
  const {page, errors} = await openPage('?pause=5');
  await page.waitForFunction(() => window.tarnbel.paused, null, {timeout: 15000});
  const demo = Buffer.from((await canvasFrame(page)).rgba, 'base64');
  // Both picks' handlers run at once: neither waits for the other's game.
  await Promise.all([page.setInputFiles('#files', files.level),
                     page.setInputFiles('#files', files.sprites)]);
  await pausedPlaying(page, 'SPRITELIB.DAT');
  await new Promise((resolve) => setTimeout(resolve, 500));  // any second game would be up
  const games = await page.evaluate(() => window.tarnbel.games);
  assert.equal(games.mostAtOnce, 1, JSON.stringify(games));
  assert.equal(games.inPlay, 1, JSON.stringify(games));
  const shown = await canvasFrame(page);
  assert.equal(shown.frame, 5);
  assert.equal(differingPixels(Buffer.from(shown.rgba, 'base64'), demo), 0);
  assert.deepEqual(errors, []);
  await page.close();
});

// A world file of two actors and no music, as docs/world-file.md lays it out: the hero, with a
// line of its own, in the demo's start room, and the boomerang.
function twoActorWorld(speech, heroSprites = 1) {
  const bytes = [...Buffer.from('TBWORLD'), 0x1A, 1, 0, 2];
  const i16 = (v) => [v & 0xFF, (v >> 8) & 0xFF];
  const str = (t) => [t.length, ...Buffer.from(t, 'latin1')];
  bytes.push(1, ...i16(heroSprites), ...i16(13), ...i16(0), ...i16(96), ...i16(80), 14,
             ...str('hero'), ...str(speech), ...str(''));
  bytes.push(0, ...i16(25), ...i16(0), ...i16(0), ...i16(0), ...i16(0), 15,
             ...str('boomerang'), ...str(''), ...str(''));
  bytes.push(0);
  return Buffer.from(bytes);
}

test('a WORLD.DAT dropped alone on the page plays on the demo\'s map and sprites', async () => {
  const world = path.join(scratch, 'actors');
  fs.mkdirSync(world);
  for (const name of ['EDITOR.DAT', 'SPRITELIB.DAT'])
    fs.copyFileSync(path.join(dataDir, name), path.join(world, name));
  fs.writeFileSync(path.join(world, 'world.dat'), twoActorWorld('From the page'));
  const {page, errors} = await openPage('?pause=5');
  await page.waitForFunction(() => window.tarnbel.paused, null, {timeout: 15000});
  const demo = await canvasFrame(page);
  // Picked under another case of its name, as a DOS name is matched.
  await page.setInputFiles('#files', path.join(world, 'world.dat'));
  await page.waitForFunction(() => window.tarnbel.paused && /your WORLD.DAT/.test(
    document.getElementById('console').textContent), null, {timeout: 15000});
  const own = await canvasFrame(page);
  assert.equal(own.frame, 5);
  const expected = headlessFrame(own.recording, 5, 'actors', world);
  const canvasPixels = Buffer.from(own.rgba, 'base64');
  assert.equal(differingPixels(canvasPixels, expected.rgba), 0);
  assert.ok(differingPixels(canvasPixels, Buffer.from(demo.rgba, 'base64')) > 0,
            'the page still shows the demo\'s actors');
  assert.deepEqual(errors, []);
  await page.close();
});

// The key lines of a recording: [tick, byte].
const recordedKeys = (text) => [...text.matchAll(/^(\d+) key (0x[0-9A-F]{2})$/gm)]
  .map((m) => [Number(m[1]), m[2]]);

test('a world given again while it plays is taken up at the tick it was at, on the same input',
     async () => {
  const world = path.join(scratch, 'again');
  fs.mkdirSync(world);
  for (const name of ['EDITOR.DAT', 'SPRITELIB.DAT'])
    fs.copyFileSync(path.join(dataDir, name), path.join(world, name));
  fs.writeFileSync(path.join(world, 'WORLD.DAT'), twoActorWorld('First given'));
  const {page, errors} = await openPage('?pause=40');
  // Another world than the one playing starts from power-on.
  await page.setInputFiles('#files', path.join(world, 'WORLD.DAT'));
  await page.waitForFunction(() =>
    /your WORLD.DAT/.test(document.getElementById('console').textContent), null,
                             {timeout: 15000});
  // Saved again, where the builder packs it.
  const saved = path.join(world, 'saved');
  fs.mkdirSync(saved);
  fs.writeFileSync(path.join(saved, 'WORLD.DAT'), twoActorWorld('Given again'));
  await page.focus('#screen');
  await page.keyboard.down('ArrowRight');
  await waitFrame(page, 20);
  await page.keyboard.up('ArrowRight');
  await page.waitForFunction(() => window.tarnbel.paused, null, {timeout: 15000});
  const before = await canvasFrame(page);
  assert.equal(before.frame, 40);
  await page.setInputFiles('#files', path.join(saved, 'WORLD.DAT'));
  await page.waitForFunction(() => window.tarnbel.paused && window.tarnbel.frame > 40 &&
    /your WORLD.DAT/.test(document.getElementById('console').textContent), null,
                             {timeout: 15000});
  const after = await canvasFrame(page);
  // The frame after the one held, on the same keys at the same ticks, in the new world.
  assert.equal(after.frame, 41);
  assert.deepEqual(recordedKeys(after.recording), recordedKeys(before.recording));
  assert.equal(recordedKeys(after.recording).length, 4);
  const canvasPixels = Buffer.from(after.rgba, 'base64');
  fs.copyFileSync(path.join(saved, 'WORLD.DAT'), path.join(world, 'WORLD.DAT'));
  assert.equal(differingPixels(canvasPixels, headlessFrame(after.recording, 41, 'again', world).rgba), 0);
  // Not from power-on: without the walk the frame is another.
  assert.ok(differingPixels(canvasPixels,
                            headlessFrame('tarnbel-input 1\n', 41, 'again-idle', world).rgba) > 0,
            'the walk was not replayed');
  assert.deepEqual(errors, []);
  await page.close();
});

test('Backspace steps back five seconds: the keys then held let go, the frame a replay\'s',
     async () => {
  const {page, errors} = await openPage('?pause=160');
  await page.focus('#screen');
  // Right held from the start to past the pause at tick 640, so held at the tick stepped back to.
  await page.keyboard.down('ArrowRight');
  await page.waitForFunction(() => window.tarnbel.paused, null, {timeout: 15000});
  const before = await canvasFrame(page);
  assert.equal(before.frame, 160);
  await page.keyboard.press('Backspace');
  await page.waitForFunction(() => window.tarnbel.paused && window.tarnbel.frame < 160, null,
                             {timeout: 15000});
  await page.keyboard.up('ArrowRight');
  const after = await canvasFrame(page);
  // Tick 640 less 500: live from 141, in frame 36 (ticks 141 to 144).
  assert.equal(after.frame, 36);
  const keys = recordedKeys(after.recording);
  assert.deepEqual(keys.map((k) => k[1]), ['0xE0', '0x4D', '0xE0', '0xCD']);
  assert.ok(keys[1][0] < 141, after.recording);
  assert.deepEqual([keys[2][0], keys[3][0]], [141, 141]);
  assert.doesNotMatch(after.recording, / key 0x0E\n/);  // Backspace is the page's
  assert.equal(differingPixels(Buffer.from(after.rgba, 'base64'),
                               headlessFrame(after.recording, 36, 'stepped').rgba), 0);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the page keeps its save when left: the next visit offers Continue, which plays on from its tick, or a new game',
     async () => {
  const page = await browser.newPage({viewport: {width: 1000, height: 800}});
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(address + '?pause=60');
  await waitFrame(page, 2);
  assert.equal(await page.isHidden('#choice'), true, 'a save offered before any was made');
  await page.focus('#screen');
  await page.keyboard.down('ArrowRight');
  await waitFrame(page, 30);
  await page.keyboard.up('ArrowRight');
  await page.waitForFunction(() => window.tarnbel.paused, null, {timeout: 15000});
  const before = await canvasFrame(page);
  // Leaving the page keeps the game as it stands, in the desktop's save format.
  await page.goto(address + '?pause=100');
  const saves = await keptSaves(page);
  assert.equal(Object.keys(saves).length, 1, JSON.stringify(saves));
  const [key, text] = Object.entries(saves)[0];
  const header = /^tarnbel-save 1\nworld ([0-9a-f]{16})\ntick (\d+)\n/.exec(text);
  assert.ok(header, text);
  assert.equal(key, 'tarnbel.save.' + header[1]);
  assert.equal(text.slice(header[0].length), before.recording);
  assert.equal(Number(header[2]), 4 * 60, 'the tick of frame 60');

  await page.waitForSelector('#choice', {state: 'visible', timeout: 15000});
  assert.equal(await page.textContent('#choice-text'), 'A save of this world is kept, after 2 s of play.');
  assert.equal(await page.evaluate(() => window.tarnbel.frame), 0, 'the game started before the choice');
  await page.click('#continue');
  await page.waitForFunction(() => window.tarnbel.paused && window.tarnbel.frame === 100, null,
                             {timeout: 15000});
  const after = await canvasFrame(page);
  assert.deepEqual(await page.evaluate(() => window.tarnbel.saves),
                   {made: 0, tick: null, offered: true, continued: true});
  // The input is the save's, nothing added, and the frame is the replay's of it.
  assert.equal(after.recording, before.recording);
  const pixels = Buffer.from(after.rgba, 'base64');
  assert.equal(differingPixels(pixels, headlessFrame(after.recording, 100, 'continued').rgba), 0);
  assert.ok(differingPixels(pixels, headlessFrame('tarnbel-input 1\n', 100, 'continued-idle').rgba) > 0,
            'the save\'s walk was not replayed');
  // While it plays, the page saves it every few seconds, without being left.
  await page.evaluate(() => window.tarnbel.resume());
  await page.waitForFunction(() => window.tarnbel.saves.made >= 1, null, {timeout: 15000});
  const playing = (await keptSaves(page))[key];
  assert.ok(Number(/\ntick (\d+)\n/.exec(playing)[1]) > 400, playing.slice(0, 60));

  // A new game, asked for on the next visit, plays from power-on. Its save replaces the old
  // once it is played, not before: a game nobody played is not kept.
  await page.goto(address + '?pause=40');
  await page.waitForSelector('#choice', {state: 'visible', timeout: 15000});
  const left = (await keptSaves(page))[key];  // kept as the page was left
  assert.ok(Number(/\ntick (\d+)\n/.exec(left)[1]) >= Number(/\ntick (\d+)\n/.exec(playing)[1]));
  await page.click('#new-game');
  await waitFrame(page, 2);
  assert.equal(await page.evaluate(() => window.tarnbel.saves.continued), false);
  const hide = () => page.evaluate(() => {
    document.dispatchEvent(new Event('visibilitychange'));
    window.dispatchEvent(new PageTransitionEvent('pagehide'));
  });
  await hide();
  assert.equal((await keptSaves(page))[key], left);
  await page.focus('#screen');
  await page.keyboard.down('ArrowLeft');
  await waitFrame(page, 15);
  await page.keyboard.up('ArrowLeft');
  await page.waitForFunction(() => window.tarnbel.paused && window.tarnbel.frame === 40, null,
                             {timeout: 15000});
  const fresh = await canvasFrame(page);
  assert.equal(recordedKeys(fresh.recording).length, 4);
  assert.equal(differingPixels(Buffer.from(fresh.rgba, 'base64'),
                               headlessFrame(fresh.recording, 40, 'new-game').rgba), 0);
  await hide();
  assert.deepEqual(Object.keys(await keptSaves(page)), [key]);
  assert.equal((await keptSaves(page))[key], header[0].replace(/tick \d+/, 'tick 160') + fresh.recording);
  assert.deepEqual(errors, []);
  await page.close();
});

test('Watch a folder plays the folder\'s world, takes it up again on a save, and not without one',
     async () => {
  const world = path.join(scratch, 'watched');
  fs.mkdirSync(world);
  for (const name of ['EDITOR.DAT', 'SPRITELIB.DAT'])
    fs.copyFileSync(path.join(dataDir, name), path.join(world, name));
  fs.writeFileSync(path.join(world, 'WORLD.DAT'), twoActorWorld('First save'));
  const {page, errors} = await openPage('?pause=30');
  // The browser's picker is a dialog of its own: a folder in its place, read as the page
  // reads one, whose files the test saves.
  const saveFiles = (stamp) => page.evaluate(([files, stamp]) => {
    window.testFiles = {files, stamp};
    window.showDirectoryPicker = async () => ({
      name: 'watched',
      async * values() {
        const saved = window.testFiles;
        for (const [name, base64] of Object.entries(saved.files)) {
          const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
          yield {kind: 'file', name,
                 getFile: async () => new File([bytes], name, {lastModified: saved.stamp})};
        }
        yield {kind: 'directory', name: 'WORLD.DAT'};
      },
    });
  }, [Object.fromEntries(['EDITOR.DAT', 'SPRITELIB.DAT', 'WORLD.DAT'].map(
    (n) => [n, fs.readFileSync(path.join(world, n)).toString('base64')])), stamp]);
  await saveFiles(1000);
  await page.waitForFunction(() => window.tarnbel.paused, null, {timeout: 15000});
  const started = await page.evaluate(() => window.tarnbel.games.started);
  assert.equal(await page.isHidden('#watch'), false);
  await page.click('#watch');
  // The first look plays the folder's world from power-on.
  await page.waitForFunction((n) => window.tarnbel.games.started === n + 1 &&
    window.tarnbel.paused && window.tarnbel.frame === 30, started, {timeout: 15000});
  // A save while it plays: the game is taken up where it was, not from power-on.
  fs.writeFileSync(path.join(world, 'WORLD.DAT'), twoActorWorld('Second save'));
  await page.evaluate(() => {
    window.tarnbel.resume();
  });
  await waitFrame(page, 50);
  await saveFiles(2000);
  await page.waitForFunction((n) => window.tarnbel.games.started === n + 2 &&
    window.tarnbel.frame > 0, started, {timeout: 5000});
  const after = await canvasFrame(page);
  const said = await page.textContent('#console');
  assert.match(said, /Watching the folder watched\./);
  assert.match(said, /The folder watched changed: its world is taken up again\./);
  assert.ok(after.frame > 50, 'taken up from power-on: frame ' + after.frame);
  // Nothing saved, nothing taken up.
  await new Promise((resolve) => setTimeout(resolve, 2500));
  assert.equal(await page.evaluate(() => window.tarnbel.games.started), started + 2);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a world whose hero is drawn from sprites the library lacks is told, and plays on', async () => {
  const world = path.join(scratch, 'unseen');
  fs.mkdirSync(world);
  for (const name of ['EDITOR.DAT', 'SPRITELIB.DAT'])
    fs.copyFileSync(path.join(dataDir, name), path.join(world, name));
  fs.writeFileSync(path.join(world, 'WORLD.DAT'), twoActorWorld('Unseen', 2000));
  const desktop = spawnSync(tarnbelExe, ['--data', world, '--headless', '--frames', '3'],
                            {encoding: 'utf8'});
  assert.equal(desktop.status, 0, desktop.stderr);
  const said = desktop.stderr.split('\n').filter((l) => / is drawn from sprites /.test(l));
  assert.equal(said.length, 1, desktop.stderr);
  assert.match(said[0], /actor 1 "hero" is drawn from sprites 2000 to 2011, which SPRITELIB.DAT lacks/);

  const {page, consoleLines, errors} = await openPage('?pause=5');
  await page.waitForFunction(() => window.tarnbel.paused, null, {timeout: 15000});
  await page.setInputFiles('#files', path.join(world, 'WORLD.DAT'));
  await page.waitForFunction(() => window.tarnbel.paused && /your WORLD.DAT/.test(
    document.getElementById('console').textContent), null, {timeout: 15000});
  const explained = said[0].replace('the folder ' + world, 'the page\'s world');
  assert.deepEqual(await page.evaluate(() => window.tarnbel.explanations), [explained]);
  assert.ok(consoleLines.includes(explained), consoleLines.join('\n'));
  assert.ok((await page.textContent('#console')).includes(explained));
  // A warning, not an end: the game is at the frame it pauses after.
  assert.equal(await page.evaluate(() => window.tarnbel.explanation), null);
  assert.equal((await canvasFrame(page)).frame, 5);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the page keeps its own keys, and releases the game\'s when the focus goes', async () => {
  const {page, errors} = await openPage('');
  await page.focus('#screen');
  assert.match(await page.textContent('#status'), /Playing/);
  await page.keyboard.down('ArrowRight');
  await waitFrame(page, 10);
  await page.focus('#fullscreen');
  assert.match(await page.textContent('#status'), /Click the game to play/);
  let frame = await page.evaluate(() => window.tarnbel.frame);
  await waitFrame(page, frame + 3);
  await page.focus('#screen');
  // Alt+Enter is the page's full screen, not Enter for the game.
  await page.keyboard.down('AltLeft');
  await page.keyboard.press('Enter');
  await page.keyboard.up('AltLeft');
  await page.waitForFunction(() => document.fullscreenElement === document.getElementById('stage'),
                             null, {timeout: 5000});
  frame = await page.evaluate(() => window.tarnbel.frame);
  await waitFrame(page, frame + 3);
  const recording = await page.evaluate(() => window.tarnbel.recording());
  const bytes = recording.split('\n').filter((l) => / key /.test(l)).map((l) => l.split(' ')[2]);
  // Right down, then released when the canvas lost the focus though its key was never let
  // go; then Alt down and up, and no Enter.
  assert.deepEqual(bytes, ['0xE0', '0x4D', '0xE0', '0xCD', '0x38', '0xB8']);
  await page.keyboard.up('ArrowRight');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the picture is the largest whole multiple that fits, at 4:3 unless asked otherwise',
     async () => {
  const cases = [
    {query: '', viewport: {width: 1000, height: 860}, css: ['960px', '720px']},
    {query: '?aspect=0', viewport: {width: 1000, height: 860}, css: ['960px', '600px']},
    {query: '', viewport: {width: 700, height: 600}, css: ['640px', '480px']},
  ];
  for (const c of cases) {
    const page = await browser.newPage({viewport: c.viewport});
    await page.goto(address + c.query);
    await page.waitForFunction(() => window.tarnbel && window.tarnbel.frame >= 2);
    const size = await page.evaluate(() => {
      const style = getComputedStyle(document.getElementById('screen'));
      return [style.width, style.height, style.imageRendering];
    });
    assert.deepEqual(size, [...c.css, 'pixelated'], JSON.stringify(c));
    await page.close();
  }
});

test('a hidden page, which gets no animation frames, keeps the clock on a timer', async () => {
  const {page, errors} = await openPage('');
  await waitFrame(page, 5);
  await page.evaluate(() => {
    // As a browser does for a tab in the background.
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
    window.requestAnimationFrame = () => 0;
    document.dispatchEvent(new Event('visibilitychange'));
  });
  const frame = await page.evaluate(() => window.tarnbel.frame);
  // 25 frames a second on the machine's clock, whatever wakes it.
  await page.waitForTimeout(1000);
  const later = await page.evaluate(() => window.tarnbel.frame);
  assert.ok(later - frame >= 20 && later - frame <= 27, `${later - frame} frames in a second`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the first gamepad plays on the game port as the desktop\'s first controller', async () => {
  const context = await browser.newContext({viewport: {width: 1000, height: 800}});
  // The Gamepad on, and a pad the page finds at start: the test moves its left stick and
  // presses its buttons.
  await context.addInitScript(() => {
    try {
      localStorage.setItem('tarnbel.gamepad', '1');
    } catch (e) {
      // The blank page before the page's own has no storage.
    }
    const pad = {id: 'test pad', index: 0, connected: true, axes: [0, 0, 0, 0],
                 buttons: Array.from({length: 16}, () => ({pressed: false, value: 0}))};
    window.testPad = pad;
    navigator.getGamepads = () => [pad, null, null, null];
    // The browser announces it as the page loads, before the game starts.
    document.addEventListener('DOMContentLoaded', () => {
      window.dispatchEvent(Object.assign(new Event('gamepadconnected'), {gamepad: pad}));
    });
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(address + '?pause=40');
  await waitFrame(page, 5);
  await page.evaluate(() => { window.testPad.axes[0] = 1; window.testPad.axes[1] = -0.5; });
  await waitFrame(page, 15);
  await page.evaluate(() => { window.testPad.buttons[0].pressed = true; });
  await waitFrame(page, 20);
  await page.evaluate(() => { window.testPad.buttons[0].pressed = false; });
  await page.waitForFunction(() => window.tarnbel.paused, null, {timeout: 15000});
  const shown = await canvasFrame(page);
  assert.match(shown.recording, /^tarnbel-input 1\njoystick present\n/);
  assert.match(shown.recording, /\n\d+ stick 2000 500\n/);
  assert.match(shown.recording, /\n\d+ buttons 1 0\n/);
  const expected = headlessFrame(shown.recording, 40, 'pad');
  assert.equal(differingPixels(Buffer.from(shown.rgba, 'base64'), expected.rgba), 0);
  // The east button is button 2, which ends the game.
  await page.evaluate(() => { window.testPad.buttons[1].pressed = true; window.tarnbel.resume(); });
  await page.waitForFunction(() => window.tarnbel.ended, null, {timeout: 15000});
  assert.equal(await page.evaluate(() => window.tarnbel.exitCode), 0);
  assert.match(await page.textContent('#console'), /Thank you for using Tarnbel/);
  assert.deepEqual(errors, []);
  await context.close();
});

// Chromium's gamepad polling thread's wake-ups over the next `ms` milliseconds.
async function pollingWakeUps(ms) {
  const before = gamepadPolling(process.pid).wakeUps;
  await new Promise((resolve) => setTimeout(resolve, ms));
  return gamepadPolling(process.pid).wakeUps - before;
}

// Chromium polls the pads on a thread of its own while a page listens for their connection or
// has asked for them. The page does neither until the player turns its Gamepad on; then it
// listens, asks for the pads only while one is connected, and turned off, stops listening.
test('the Gamepad switch: off, no listener, no ask and no polling; on, pads asked for while one is there; kept',
     async () => {
  const context = await browser.newContext({viewport: {width: 1000, height: 800}});
  await context.addInitScript(() => {
    const pad = {id: 'test pad', index: 0, connected: true, axes: [0, 0, 0, 0],
                 buttons: Array.from({length: 16}, () => ({pressed: false, value: 0}))};
    // The page's asks, passed on to the browser's own getGamepads as a real page's are.
    window.padCalls = 0;
    window.padPlugged = false;
    const own = navigator.getGamepads.bind(navigator);
    navigator.getGamepads = () => {
      ++window.padCalls;
      own();
      return window.padPlugged ? [pad, null, null, null] : [null, null, null, null];
    };
    window.plugPad = (plugged) => {
      window.padPlugged = plugged;
      pad.connected = plugged;
      const type = plugged ? 'gamepadconnected' : 'gamepaddisconnected';
      window.dispatchEvent(Object.assign(new Event(type), {gamepad: pad}));
    };
    // The gamepad listeners the page holds on the window.
    const listeners = new Set();
    const add = window.addEventListener, remove = window.removeEventListener;
    window.addEventListener = function (type, listener, ...rest) {
      if (/^gamepad/.test(type)) listeners.add(listener);
      return add.call(this, type, listener, ...rest);
    };
    window.removeEventListener = function (type, listener, ...rest) {
      if (/^gamepad/.test(type)) listeners.delete(listener);
      return remove.call(this, type, listener, ...rest);
    };
    window.padListeners = () => listeners.size;
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const restart = async () => {
    await page.focus('#screen');
    await page.keyboard.down('Escape');
    await page.waitForFunction(() => window.tarnbel.ended, null, {timeout: 15000});
    await page.keyboard.up('Escape');
    await page.click('#restart');
    await page.waitForFunction(() => !window.tarnbel.ended && window.tarnbel.frame >= 3, null,
                               {timeout: 15000});
  };
  const calls = () => page.evaluate(() => window.padCalls);
  const listening = () => page.evaluate(() => window.padListeners());
  const switchShows = async (on) => {
    assert.equal(await page.textContent('#gamepad'), on ? 'Gamepad: on' : 'Gamepad: off');
    assert.equal(await page.getAttribute('#gamepad', 'aria-pressed'), on ? 'true' : 'false');
  };

  // Off on a first visit: a pad announced is not heard, and not asked for at the next start.
  await page.goto(address);
  await waitFrame(page, 10);
  await switchShows(false);
  assert.equal(await listening(), 0);
  await page.evaluate(() => window.plugPad(true));
  await restart();
  await waitFrame(page, 20);
  assert.equal(await calls(), 0, 'asked for pads with the Gamepad off');
  assert.doesNotMatch(await page.textContent('#console'), /A gamepad is connected/);
  assert.equal(await pollingWakeUps(2000), 0, 'Chromium polls the pads with the Gamepad off');

  // On: the page listens (so Chromium polls) and says what to do, but asks for no pad until
  // one is announced.
  await page.click('#gamepad');
  await switchShows(true);
  assert.match(await page.textContent('#console'), /Gamepad on: press a button on the pad/);
  assert.equal(await listening(), 2);
  assert.ok(await pollingWakeUps(1000) > 50, 'Chromium does not poll the pads the page listens for');
  assert.equal(await calls(), 0, 'asked for pads with none announced');

  // A pad announced during a run plays from the next start, which asks for it and then reads
  // it at every tick.
  await page.evaluate(() => window.plugPad(true));
  assert.match(await page.textContent('#console'), /A gamepad is connected: it plays from the next start/);
  await restart();
  const atStart = await calls();
  assert.ok(atStart > 0, 'the pad was never asked for');
  await waitFrame(page, 20);
  assert.ok(await calls() > atStart, 'the pad on the game port is not read');
  assert.match(await page.evaluate(() => window.tarnbel.recording()), /^tarnbel-input 1\njoystick present\n/);

  // Unplugged: the run plays on with the stick centred; from the next start it is not asked for.
  await page.evaluate(() => window.plugPad(false));
  await restart();
  const afterUnplug = await calls();
  await waitFrame(page, 30);
  assert.equal(await calls(), afterUnplug, 'asked for pads after the last one went');

  // The switch is kept for the next visit: on, the page listens from the start.
  await page.reload();
  await newGameIfAsked(page);
  await waitFrame(page, 3);
  await switchShows(true);
  assert.equal(await listening(), 2);

  // Off again, the page stops listening, and Chromium's polling stops with it, even after a
  // pad was asked for.
  await page.evaluate(() => window.plugPad(true));
  await restart();
  assert.ok(await calls() > 0, 'the pad was never asked for');
  await page.click('#gamepad');
  await switchShows(false);
  assert.match(await page.textContent('#console'), /Gamepad off: the page no longer listens for pads/);
  assert.equal(await listening(), 0);
  const whenOff = await calls();
  await restart();
  await waitFrame(page, 10);
  assert.equal(await calls(), whenOff, 'asked for pads after the Gamepad was turned off');
  assert.equal(await pollingWakeUps(2000), 0, 'Chromium polls the pads after the Gamepad was turned off');
  await page.reload();
  await newGameIfAsked(page);
  await waitFrame(page, 3);
  await switchShows(false);
  assert.equal(await listening(), 0);
  assert.deepEqual(errors, []);
  await context.close();
});

for (const [query, emulator] of [['', 'nuked'], ['?opl=mame', 'mame']]) {
  test(`sound starts on the first key, and the game's music sounds in the worklet (${emulator})`,
       async () => {
    const {page, errors} = await openPage(query);
    await waitFrame(page, 10);
    assert.equal(await page.evaluate(() => window.tarnbel.audio.state), 'off');
    await page.focus('#screen');
    await page.keyboard.down('KeyA');
    await page.keyboard.up('KeyA');
    await page.waitForFunction(() => window.tarnbel.audio.state === 'running', null,
                               {timeout: 15000});
    // The tune's first notes, from the sequencer through the host, the page and the worklet.
    await page.waitForFunction(() => window.tarnbel.audio.writesApplied > 20 &&
                               window.tarnbel.audio.peak > 0.01, null, {timeout: 15000});
    const audio = await page.evaluate(() => ({...window.tarnbel.audio}));
    assert.equal(audio.emulator, emulator);
    assert.ok(audio.gameWrites >= audio.writesReceived, JSON.stringify(audio));
    assert.deepEqual(errors, []);
    await page.close();
  });
}

test('the mute button and the volume slider set the worklet\'s gain, kept across visits', async () => {
  const context = await browser.newContext({viewport: {width: 1000, height: 800}});
  const visit = async () => {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(address);
    await newGameIfAsked(page);
    await page.waitForFunction(() => window.tarnbel && window.tarnbel.frame >= 2, null,
                               {timeout: 15000});
    // Sound starts on the first key; the worklet reports the gain it applies.
    await page.focus('#screen');
    await page.keyboard.press('KeyA');
    await page.waitForFunction(() => window.tarnbel.audio.state === 'running' &&
                               window.tarnbel.audio.gain !== undefined, null, {timeout: 15000});
    return {page, errors};
  };
  // The worklet's own report of its gain and of the loudest sample it sent out lately.
  const heard = (page, gain, loud) => page.waitForFunction(([g, l]) => {
    const a = window.tarnbel.audio;
    return Math.abs(a.gain - g) < 1e-9 && (l ? a.heardPeak > 0.005 : a.heardPeak === 0);
  }, [gain, loud], {timeout: 15000});

  let {page, errors} = await visit();
  await heard(page, 1, true);
  await page.click('#mute');
  await heard(page, 0, false);
  assert.equal(await page.textContent('#mute'), 'Unmute');
  await page.click('#mute');
  await heard(page, 1, true);
  await page.fill('#volume', '40');  // the slider's own input event
  await heard(page, 0.4, true);
  await page.click('#mute');
  await heard(page, 0, false);
  assert.deepEqual(errors, []);
  await page.close();

  // The next visit starts where this one left: muted, at 40.
  ({page, errors} = await visit());
  assert.equal(await page.inputValue('#volume'), '40');
  assert.equal(await page.textContent('#mute'), 'Unmute');
  await heard(page, 0, false);
  // Moving the slider unmutes.
  await page.fill('#volume', '70');
  await heard(page, 0.7, true);
  assert.equal(await page.textContent('#mute'), 'Mute');
  assert.deepEqual(errors, []);
  await context.close();
});

test('on a touch screen, a pad and two buttons over the picture press the game\'s keys', async () => {
  // Without a touch screen the controls stay hidden.
  const plain = await openPage('');
  assert.equal(await plain.page.isVisible('#touch'), false);
  await plain.page.close();

  const context = await browser.newContext({viewport: {width: 900, height: 700}, hasTouch: true});
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(address + `?pause=${pauseFrame}`);
  await page.waitForFunction(() => window.tarnbel && window.tarnbel.frame >= 2, null,
                             {timeout: 15000});
  assert.equal(await page.isVisible('#touch .pad'), true);
  // A finger held on the pad's right arrow for about a second, as the touch screen sends it.
  const box = await page.locator('#touch .right').boundingBox();
  const finger = {x: box.x + box.width / 2, y: box.y + box.height / 2};
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [finger]});
  await waitFrame(page, 30);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await page.waitForFunction(() => window.tarnbel.paused, null, {timeout: 15000});
  const shown = await canvasFrame(page);
  // The arrow's own bytes reached the game: Right pressed and released, extended.
  const bytes = shown.recording.split('\n').filter((l) => / key /.test(l))
    .map((l) => l.split(' ')[2]);
  assert.deepEqual(bytes, ['0xE0', '0x4D', '0xE0', '0xCD']);
  // The hero walked: the frame is the headless engine's on that input, not the one without it.
  const walked = headlessFrame(shown.recording, pauseFrame, 'touch');
  const still = headlessFrame('tarnbel-input 1\n', pauseFrame, 'still');
  const canvasPixels = Buffer.from(shown.rgba, 'base64');
  assert.equal(differingPixels(canvasPixels, walked.rgba), 0);
  assert.ok(differingPixels(walked.rgba, still.rgba) > 0, 'the touch did not move the hero');
  // End is Escape: held, it ends the game as the key does.
  await page.evaluate(() => window.tarnbel.resume());
  const end = await page.locator('#touch .end').boundingBox();
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart',
    touchPoints: [{x: end.x + end.width / 2, y: end.y + end.height / 2}]});
  await page.waitForFunction(() => window.tarnbel.ended, null, {timeout: 15000});
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  assert.equal(await page.evaluate(() => window.tarnbel.exitCode), 0);
  assert.match(await page.textContent('#console'), /Thank you for using Tarnbel/);
  assert.deepEqual(errors, []);
  await context.close();
});
