// What the page's Chromium tests share: where the builds are, skipping where a part is missing,
// the browser on a closed network, a local server for a folder, and the headless engine's
// frames to compare the page's canvas with.
'use strict';

const assert = require('node:assert/strict');
const {spawn, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const readline = require('node:readline');
const zlib = require('node:zlib');

const root = path.resolve(__dirname, '../..');
const webDir = process.env.TARNBEL_WEB_DIR || path.join(root, 'build/web');
const nativeDir = process.env.TARNBEL_NATIVE_DIR || path.join(root, 'build/release');
const tarnbelExe = path.join(nativeDir, 'src/app/tarnbel');
const chromiumPath = process.env.TARNBEL_CHROMIUM || '/usr/bin/chromium';

// Ends the test file as skipped (exit code 77, which ./check reports as a skip).
function skip(why) {
  console.log('SKIPPED: ' + why);
  process.exit(77);
}

// Playwright's Chromium, once Chromium, the web build and each of `executables` are there.
function requireChromium(executables) {
  if (!fs.existsSync(chromiumPath)) skip(`no Chromium at ${chromiumPath} (apt-get install chromium)`);
  if (!fs.existsSync(path.join(webDir, 'tarnbel.wasm'))) skip(`no web build in ${webDir} (cmake --preset web)`);
  for (const exe of executables)
    if (!fs.existsSync(exe)) skip(`no native build at ${exe}`);
  try {
    return require('playwright-core').chromium;
  } catch (e) {
    skip('playwright-core is not installed (npm ci in tests/web)');
  }
}

// The browser on a closed network: nothing of Chromium's own may reach out.
function launchBrowser(chromium, autoplayPolicy) {
  return chromium.launch({
    executablePath: chromiumPath,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--no-first-run', '--disable-quic', '--autoplay-policy=' + autoplayPolicy],
  });
}

// A local server for `dir` on a port of its own: {server, address}.
function serve(dir) {
  const server = spawn('python3', [path.join(root, 'scripts/serve_web.py'), dir, '--port', '0'],
                       {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve, reject) => {
    server.once('exit', (code) => reject(new Error('the server ended with ' + code)));
    readline.createInterface({input: server.stdout}).once('line', (address) => resolve({server, address}));
  });
}

// An indexed PNG (as the headless host writes its screenshots) as 32-bit RGBA pixels.
function decodeIndexedPng(file) {
  const png = fs.readFileSync(file);
  let offset = 8;
  let width, height, palette;
  const idat = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('latin1', offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'bit depth');
      assert.equal(body[9], 3, 'colour type (indexed)');
      assert.equal(body[12], 0, 'interlace');
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const rows = Buffer.alloc(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const line = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    const out = rows.subarray(y * width, (y + 1) * width);
    const up = y > 0 ? rows.subarray((y - 1) * width, y * width) : Buffer.alloc(width);
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? out[x - 1] : 0, b = up[x], c = x > 0 ? up[x - 1] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[x] = (line[x] + predictor) & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    palette.copy(rgba, 4 * i, 3 * rows[i], 3 * rows[i] + 3);
    rgba[4 * i + 3] = 255;
  }
  return {width, height, rgba};
}

// Frame `frame` of the headless engine replaying `recordingText` on the world `worldArgs` names
// (['--data', DIR] or ['--world', MAP]), as RGBA; its files are kept in `scratch` under `name`.
function headlessReplayFrame(worldArgs, scratch, recordingText, frame, name) {
  const recording = path.join(scratch, name + '.rec');
  const shot = path.join(scratch, name + '.png');
  fs.writeFileSync(recording, recordingText);
  const run = spawnSync(tarnbelExe, [...worldArgs, '--headless', '--replay', recording,
                                     '--frames', String(frame), '--screenshot', `${frame}:${shot}`],
                        {encoding: 'utf8'});
  assert.equal(run.status, 0, run.stderr);
  return decodeIndexedPng(shot);
}

// How many pixels of two RGBA pictures differ in colour.
function differingPixels(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++n;
  return n;
}

// The saves a page's browser keeps in its storage, by key.
const keptSaves = (page) => page.evaluate(() => Object.fromEntries(
  Object.keys(localStorage).filter((k) => k.startsWith('tarnbel.save.'))
    .map((k) => [k, localStorage.getItem(k)])));

module.exports = {root, webDir, nativeDir, tarnbelExe, chromiumPath, skip, requireChromium,
                  launchBrowser, serve, decodeIndexedPng, headlessReplayFrame, differingPixels,
                  keptSaves};
