// Chromium's gamepad polling thread, which runs (a wake-up every 4 ms) while a page listens for
// the pads' connection or has asked for them: found by its name among the threads of every
// process below a process id, as the test and bench/web_cpu.js watch it from /proc.
'use strict';

const fs = require('node:fs');
const {spawnSync} = require('node:child_process');

// The unit of the CPU times in /proc/PID/stat.
const ticksPerSecond = Number(spawnSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}).stdout) || 100;

// The processes below `pid`, children before their own children.
function descendants(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch (e) {
      // The process ended meanwhile.
    }
  }
  const found = [];
  const walk = (p) => {
    for (const child of children.get(p) || []) {
      found.push(child);
      walk(child);
    }
  };
  walk(pid);
  return found;
}

// The polling threads below `pid` (Chromium keeps one once started, asleep while no page wants
// it): how many, their CPU seconds and their wake-ups (voluntary switches) so far.
function gamepadPolling(pid) {
  const found = {threads: 0, cpu: 0, wakeUps: 0};
  for (const child of descendants(pid)) {
    try {
      for (const task of fs.readdirSync(`/proc/${child}/task`)) {
        const dir = `/proc/${child}/task/${task}`;
        if (fs.readFileSync(`${dir}/comm`, 'utf8').trim() !== 'Gamepad polling') continue;
        const stat = fs.readFileSync(`${dir}/stat`, 'utf8');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const status = fs.readFileSync(`${dir}/status`, 'utf8');
        found.threads += 1;
        found.cpu += (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
        found.wakeUps += Number(/voluntary_ctxt_switches:\s+(\d+)/.exec(status)[1]);
      }
    } catch (e) {
      // The process ended meanwhile.
    }
  }
  return found;
}

module.exports = {descendants, gamepadPolling, ticksPerSecond};
