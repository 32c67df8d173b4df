// The page's audio worklet against the hosts' own sound files: the same stamped writes must
// make the same samples, so the worklet places each write as every host does and opl.wasm
// (the renderer and AdPlug compiled for the page) renders as the desktop's libadplug does.
// Runs the worklet in node with a stand-in for the browser's worklet scope.
//   node tests/web/worklet_test.js   (after the default and web builds; ./check runs it)
// Skips (exit code 77) where the web build is missing.
'use strict';

const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test, after} = require('node:test');
const vm = require('node:vm');

const root = path.resolve(__dirname, '../..');
const webDir = process.env.TARNBEL_WEB_DIR || path.join(root, 'build/web');
const nativeDir = process.env.TARNBEL_NATIVE_DIR || path.join(root, 'build/release');
const renderExe = path.join(nativeDir, 'tests/tarnbel-test-opl-render');
const tarnbelExe = path.join(nativeDir, 'src/app/tarnbel');

for (const need of [path.join(webDir, 'opl.wasm'), path.join(webDir, 'opl_worklet.js')]) {
  if (!fs.existsSync(need)) {
    console.log(`SKIPPED: no ${need} (cmake --preset web)`);
    process.exit(77);
  }
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnbel-worklet-'));
after(() => fs.rmSync(scratch, {recursive: true, force: true}));

const chipRate = 49716;
const tickClocks = 11931;
const latencyClocks = 95455;  // any latency: the time line is set so that it cancels out

// The worklet's processor class, loaded as the browser would load opl_worklet.js.
function loadProcessor(rate) {
  let processor = null;
  const scope = {
    sampleRate: rate, currentFrame: 0, currentTime: 0, WebAssembly, Math, Float32Array,
    Float64Array, Int16Array, Uint8Array, String, Error, Array,
    AudioWorkletProcessor: class {
      constructor() {
        this.port = {postMessage: () => {}, onmessage: null};
      }
    },
    registerProcessor: (name, cls) => { processor = cls; },
  };
  vm.createContext(scope);
  vm.runInContext(fs.readFileSync(path.join(webDir, 'opl_worklet.js'), 'utf8'), scope);
  return {processor, scope};
}

// The game's own music for 250 frames, stamped at its ticks, each write of a tick a few
// clocks after the one before so that the stamps fall between samples as well.
function gameWrites() {
  const log = path.join(scratch, 'music.log');
  const run = spawnSync(tarnbelExe, ['--data', path.join(nativeDir, 'data'), '--headless',
                                     '--frames', '250', '--opl-log', log], {encoding: 'utf8'});
  assert.equal(run.status, 0, run.stderr);
  const writes = [];
  let lastTick = -1, inTick = 0;
  for (const line of fs.readFileSync(log, 'utf8').split('\n')) {
    if (!line) continue;
    const [tick, reg, value] = line.split(' ');
    inTick = Number(tick) === lastTick ? inTick + 1 : 0;
    lastTick = Number(tick);
    writes.push(Number(tick) * tickClocks + 37 * inTick, parseInt(reg, 16), parseInt(value, 16));
  }
  assert.ok(writes.length > 300, 'the game wrote the synthesiser ' + writes.length / 3 + ' times');
  return writes;
}

function nativeSamples(emulator, writes, endClocks) {
  const lines = [];
  for (let i = 0; i < writes.length; i += 3) lines.push(`${writes[i]} ${writes[i + 1]} ${writes[i + 2]}`);
  const wav = path.join(scratch, emulator + '.wav');
  const run = spawnSync(renderExe, [emulator, String(endClocks), wav],
                        {input: lines.join('\n') + '\n', encoding: 'utf8'});
  assert.equal(run.status, 0, run.stderr);
  const bytes = fs.readFileSync(wav);
  assert.equal(bytes.toString('latin1', 36, 40), 'data');
  return new Int16Array(bytes.buffer.slice(bytes.byteOffset + 44, bytes.byteOffset + bytes.length));
}

function workletSamples(emulator, writes, count) {
  const {processor: Processor, scope} = loadProcessor(chipRate);
  const node = new Processor({processorOptions: {
    wasm: fs.readFileSync(path.join(webDir, 'opl.wasm')), latencyClocks, emulator}});
  // Machine time 0 sounds a latency after the sync message: with the sync stamped at the
  // latency, the worklet's first sample is machine time's first sample.
  node.port.onmessage({data: {type: 'sync', clocks: latencyClocks, registers: new Float64Array(0)}});
  node.port.onmessage({data: {type: 'writes', writes: new Float64Array(writes)}});
  const out = new Int16Array(count);
  const block = new Float32Array(128);
  for (let done = 0; done < count; done += block.length) {
    node.process([], [[block]]);
    for (let i = 0; i < block.length && done + i < count; ++i) out[done + i] = Math.round(block[i] * 32768);
    scope.currentFrame += block.length;
    scope.currentTime = scope.currentFrame / chipRate;
  }
  return out;
}

const writes = gameWrites();
const endClocks = writes[writes.length - 3] + 2 * tickClocks;

// The emulators the page offers (page.js). The Woody core and Ken's emulator are left out
// there because these comparisons fail for them (the C library's maths, the width of long).
for (const emulator of ['nuked', 'mame', 'satoh']) {
  test(`the worklet's samples are the hosts' samples for the same writes (${emulator})`, () => {
    if (!fs.existsSync(renderExe)) return assert.fail(`no ${renderExe}`);
    const expected = nativeSamples(emulator, writes, endClocks);
    const got = workletSamples(emulator, writes, expected.length);
    let first = -1;
    for (let i = 0; i < expected.length && first < 0; ++i) if (got[i] !== expected[i]) first = i;
    assert.equal(first, -1, first < 0 ? '' :
                 `sample ${first}: the worklet ${got[first]}, the hosts ${expected[first]}`);
    assert.ok(expected.some((v) => Math.abs(v) > 1000), 'the music is heard');
  });
}
