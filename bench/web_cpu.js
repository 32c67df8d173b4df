// CPU cost of the web page playing in Debian's Chromium (headless), beside which
// bench/desktop_cpu.sh gives the desktop game's: 10 seconds of play (250 frames), once
// silent and once with the sound started by a key, measured two ways: the CPU time of all of
// Chromium's processes (from /proc, by process type) and the page's own main-thread task time
// (Chromium's performance counters).
//
//   node bench/web_cpu.js [build/web]     (after ./play --web or the web preset's build)
//
// Needs playwright-core (npm ci in tests/web) and chromium.
'use strict';

const {spawn, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const readline = require('node:readline');

const root = path.resolve(__dirname, '..');
const {chromium} = require(path.join(root, 'tests/web/node_modules/playwright-core'));
const webDir = path.resolve(process.argv[2] || path.join(root, 'build/web'));
const seconds = 10;
// The unit of the CPU times in /proc/PID/stat.
const ticksPerSecond = Number(spawnSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}).stdout) || 100;

// CPU seconds (user + system) of every process below `pid`, by Chromium process type.
function cpuByType(pid) {
  const children = new Map();
  const stats = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const ppid = Number(fields[1]);
      const cpu = (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
      const cmdline = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      const type = (/--type=([\w-]+)/.exec(cmdline) || [, 'browser'])[1];
      const utility = (/--utility-sub-type=([\w.]+)/.exec(cmdline) || [, ''])[1];
      stats.set(Number(entry), {cpu, type: utility ? `${type} (${utility})` : type});
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch (e) {
      // The process ended meanwhile.
    }
  }
  const byType = {};
  const walk = (p) => {
    for (const child of children.get(p) || []) {
      const s = stats.get(child);
      if (s) byType[s.type] = (byType[s.type] || 0) + s.cpu;
      walk(child);
    }
  };
  walk(pid);
  return byType;
}

async function measure(browser, address, withSound) {
  const page = await browser.newPage({viewport: {width: 1000, height: 800}});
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
  const before = cpuByType(process.pid);
  const taskBefore = await metric('TaskDuration');
  const scriptBefore = await metric('ScriptDuration');
  const frameBefore = await page.evaluate(() => window.tarnbel.frame);
  const start = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const wall = (Date.now() - start) / 1000;
  const after = cpuByType(process.pid);
  const task = await metric('TaskDuration') - taskBefore;
  const script = await metric('ScriptDuration') - scriptBefore;
  const frames = await page.evaluate(() => window.tarnbel.frame) - frameBefore;
  await page.close();
  let total = 0;
  const parts = [];
  for (const type of Object.keys(after).sort()) {
    const used = after[type] - (before[type] || 0);
    total += used;
    if (used >= 0.005) parts.push(`${type} ${(100 * used / wall).toFixed(1)}%`);
  }
  console.log(`${withSound ? 'with sound' : 'silent    '}: ${frames} frames in ${wall.toFixed(1)}s; ` +
              `all of Chromium ${(100 * total / wall).toFixed(1)}% of one core (${parts.join(', ')}); ` +
              `the page's main thread busy ${(100 * task / wall).toFixed(1)}% ` +
              `(script ${(100 * script / wall).toFixed(1)}%)`);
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
    await measure(browser, address, false);
    await measure(browser, address, true);
  } finally {
    await browser.close();
    server.kill();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
