// CPU cost of the web page playing in Debian's Chromium (headless), beside which
// bench/desktop_cpu.sh gives the desktop game's: 10 seconds of play (250 frames), once
// silent and once with the sound started by a key (the page's Gamepad off, as it starts on a
// first visit), and silent with the Gamepad on and a pad announced, measured two
// ways: the CPU time of all of Chromium's processes (from /proc, by process type) and the
// page's own main-thread task time (Chromium's performance counters); and whether Chromium's
// gamepad polling thread runs, with its wake-ups.
//
//   node bench/web_cpu.js [build/web]     (after ./play --web or the web preset's build)
//
// Needs playwright-core (npm ci in tests/web) and chromium.
'use strict';

const {spawn} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const readline = require('node:readline');

const root = path.resolve(__dirname, '..');
const {chromium} = require(path.join(root, 'tests/web/node_modules/playwright-core'));
const {descendants, gamepadPolling, ticksPerSecond} = require(path.join(root, 'tests/web/gamepad_polling.js'));
const webDir = path.resolve(process.argv[2] || path.join(root, 'build/web'));
const seconds = 10;

// CPU seconds (user + system) of every process below `pid`, by Chromium process type.
function cpuByType(pid) {
  const byType = {};
  for (const child of descendants(pid)) {
    try {
      const stat = fs.readFileSync(`/proc/${child}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cpu = (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
      const cmdline = fs.readFileSync(`/proc/${child}/cmdline`, 'utf8');
      const type = (/--type=([\w-]+)/.exec(cmdline) || [, 'browser'])[1];
      const utility = (/--utility-sub-type=([\w.]+)/.exec(cmdline) || [, ''])[1];
      const name = utility ? `${type} (${utility})` : type;
      byType[name] = (byType[name] || 0) + cpu;
    } catch (e) {
      // The process ended meanwhile.
    }
  }
  return byType;
}

// The page's Gamepad switched on, and a pad it hears of as it loads (Playwright cannot plug
// one): the browser's own getGamepads is kept, so its polling thread runs as for a real pad,
// and the page's asks go to a stand-in that answers with the pad.
function announcePad() {
  try {
    localStorage.setItem('tarnbel.gamepad', '1');
  } catch (e) {
    // Not the page's own document (the blank page before it).
  }
  const pad = {id: 'bench pad', index: 0, connected: true, axes: [0, 0, 0, 0],
               buttons: Array.from({length: 16}, () => ({pressed: false, value: 0}))};
  const own = navigator.getGamepads.bind(navigator);
  navigator.getGamepads = () => {
    own();
    return [pad, null, null, null];
  };
  document.addEventListener('DOMContentLoaded', () => {
    window.dispatchEvent(Object.assign(new Event('gamepadconnected'), {gamepad: pad}));
  });
}

async function measure(browser, address, withSound, withPad = false) {
  const context = await browser.newContext({viewport: {width: 1000, height: 800}});
  if (withPad) await context.addInitScript(announcePad);
  const page = await context.newPage();
  await page.goto(address);
  await page.waitForFunction(() => window.tarnbel && window.tarnbel.frame >= 2);
  await page.focus('#screen');
  if (withSound) {
    await page.keyboard.down('KeyA');
    await page.keyboard.up('KeyA');
    await page.waitForFunction(() => window.tarnbel.audio.state === 'running');
  }
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async (name) =>
    (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
  const padBefore = gamepadPolling(process.pid);
  const before = cpuByType(process.pid);
  const taskBefore = await metric('TaskDuration');
  const scriptBefore = await metric('ScriptDuration');
  const frameBefore = await page.evaluate(() => window.tarnbel.frame);
  const start = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const wall = (Date.now() - start) / 1000;
  const after = cpuByType(process.pid);
  const padAfter = gamepadPolling(process.pid);
  const task = await metric('TaskDuration') - taskBefore;
  const script = await metric('ScriptDuration') - scriptBefore;
  const frames = await page.evaluate(() => window.tarnbel.frame) - frameBefore;
  const joystick = await page.evaluate(() => /joystick present/.test(window.tarnbel.recording()));
  await context.close();
  let total = 0;
  const parts = [];
  for (const type of Object.keys(after).sort()) {
    const used = after[type] - (before[type] || 0);
    total += used;
    if (used >= 0.005) parts.push(`${type} ${(100 * used / wall).toFixed(1)}%`);
  }
  // Chromium keeps the thread once it has started, asleep while no page wants the pads.
  const wakeUps = padAfter.wakeUps - padBefore.wakeUps;
  const polling = padAfter.threads === 0 ? 'no gamepad polling thread'
    : wakeUps === 0 ? 'the gamepad polling thread asleep (0 wake-ups)'
    : `gamepad polling thread ${(wakeUps / wall).toFixed(0)} wake-ups a second, ` +
      `${(100 * (padAfter.cpu - padBefore.cpu) / wall).toFixed(2)}%`;
  const label = (withSound ? 'with sound' : 'silent    ') +
                (withPad ? ', Gamepad on, a pad announced' : ', Gamepad off');
  console.log(`${label}: ${frames} frames in ${wall.toFixed(1)}s; ` +
              `all of Chromium ${(100 * total / wall).toFixed(1)}% of one core (${parts.join(', ')}); ` +
              `the page's main thread busy ${(100 * task / wall).toFixed(1)}% ` +
              `(script ${(100 * script / wall).toFixed(1)}%); ${polling}` +
              (withPad ? `; the pad ${joystick ? 'on' : 'NOT on'} the game port` : ''));
  return {chromium: 100 * total / wall, mainThread: 100 * task / wall,
          pollingWakeUps: wakeUps / wall,
          pollingCpu: padAfter.threads ? 100 * (padAfter.cpu - padBefore.cpu) / wall : 0};
}

(async () => {
  const server = spawn('python3', [path.join(root, 'scripts/serve_web.py'), webDir, '--port', '0'],
                       {stdio: ['ignore', 'pipe', 'inherit']});
  const address = await new Promise((resolve) =>
    readline.createInterface({input: server.stdout}).once('line', resolve));
  const browser = await chromium.launch({
    executablePath: process.env.TARNBEL_CHROMIUM || '/usr/bin/chromium',
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--no-first-run', '--disable-quic'],
  });
  try {
    const idle = cpuByType(process.pid);
    await new Promise((r) => setTimeout(r, 2000));
    const idleAfter = cpuByType(process.pid);
    let idleTotal = 0;
    for (const t of Object.keys(idleAfter)) idleTotal += idleAfter[t] - (idle[t] || 0);
    console.log(`Chromium with no page: ${(100 * idleTotal / 2).toFixed(1)}% of one core`);
    const silent = await measure(browser, address, false);
    const sound = await measure(browser, address, true);
    const pad = await measure(browser, address, false, true);
    // For bench/performance.sh: each run's share of a core for all of Chromium and for the
    // page's main thread, and the polling thread's wake-ups a second and share.
    const f = (r) => [r.chromium.toFixed(2), r.mainThread.toFixed(2), r.pollingWakeUps.toFixed(0),
                      r.pollingCpu.toFixed(2)].join(' ');
    console.log(`figures: ${f(silent)} ${f(sound)} ${f(pad)}`);
  } finally {
    await browser.close();
    server.kill();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
