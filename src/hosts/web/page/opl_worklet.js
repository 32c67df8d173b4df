// The page's synthesiser: stamped register writes applied at their sample, rendered by the
// emulator in opl.wasm (AdPlug's Nuked OPL3, as on the desktop).
'use strict';

const pitHz = 1193182;

class OplProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const {wasm, latencyClocks} = options.processorOptions;
    // The module's one import: the exit of abort(), which only a failed allocation reaches.
    const imports = {wasi_snapshot_preview1: {proc_exit: (code) => { throw new Error('opl.wasm exited ' + code); }}};
    const instance = new WebAssembly.Instance(new WebAssembly.Module(wasm), imports);
    this.opl = instance.exports;
    if (this.opl._initialize) this.opl._initialize();
    this.memory = instance.exports.memory;
    this.latencyClocks = latencyClocks;
    this.rate = sampleRate;
    this.opl.opl_reset(this.rate);
    this.queue = [];  // [frame, reg, value, ...] in stamp order
    this.head = 0;
    this.baseFrame = null;  // the frame at which machine time baseClocks sounds
    this.baseClocks = 0;
    this.stats = {writesReceived: 0, writesApplied: 0, samples: 0, peak: 0, resyncs: 0};
    this.lastReport = 0;
    this.port.onmessage = (e) => this.take(e.data);
  }

  // The first frame whose stream time is at or after `clocks` of machine time plus the
  // latency; writes are placed on the sample they fall on.
  frameFor(clocks) {
    const after = clocks + this.latencyClocks - this.baseClocks;
    return this.baseFrame + Math.ceil(after * this.rate / pitHz);
  }

  take(message) {
    if (message.type === 'reset') {
      this.opl.opl_reset(this.rate);
      this.queue = [];
      this.head = 0;
      this.baseFrame = null;
      return;
    }
    if (message.type === 'sync') {
      this.baseFrame = currentFrame;
      this.baseClocks = message.clocks;
      const regs = message.registers;
      for (let i = 0; i < regs.length; i += 3) this.opl.opl_write(regs[i + 1], regs[i + 2]);
      return;
    }
    if (message.type === 'clock' && this.baseFrame !== null) {
      // Where the page's clock says machine time `clocks` should sound (now plus the
      // latency) against where the time line puts it. A difference beyond the jitter of the
      // messages is the drift of the two clocks: the time line starts again from here.
      const latencyFrames = Math.round(this.latencyClocks * this.rate / pitHz);
      const drift = this.frameFor(message.clocks) - (currentFrame + latencyFrames);
      if (Math.abs(drift) > this.rate / 50) {
        this.baseFrame = currentFrame;
        this.baseClocks = message.clocks;
        this.stats.resyncs += 1;
      }
      return;
    }
    if (message.type === 'writes' && this.baseFrame !== null) {
      const w = message.writes;
      for (let i = 0; i < w.length; i += 3) this.queue.push(this.frameFor(w[i]), w[i + 1], w[i + 2]);
      this.stats.writesReceived += w.length / 3;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const end = currentFrame + out.length;
    let frame = currentFrame;
    let offset = 0;
    let peak = this.stats.peak;
    while (offset < out.length) {
      // Every write due by now (a late one at once), then the samples up to the next one.
      while (this.head < this.queue.length && this.queue[this.head] <= frame) {
        this.opl.opl_write(this.queue[this.head + 1], this.queue[this.head + 2]);
        this.head += 3;
        this.stats.writesApplied += 1;
      }
      const next = this.head < this.queue.length ? Math.min(this.queue[this.head], end) : end;
      const count = next - frame;
      this.opl.opl_render(count);
      const samples = new Int16Array(this.memory.buffer, this.opl.opl_samples(), count);
      for (let i = 0; i < count; ++i) {
        const v = samples[i] / 32768;
        out[offset + i] = v;
        if (v > peak) peak = v;
        else if (-v > peak) peak = -v;
      }
      offset += count;
      frame = next;
    }
    if (this.head > 3 * 4096) {
      this.queue = this.queue.slice(this.head);
      this.head = 0;
    }
    this.stats.samples += out.length;
    this.stats.peak = peak;
    if (currentTime - this.lastReport >= 0.25) {
      this.lastReport = currentTime;
      this.port.postMessage(this.stats);
    }
    return true;
  }
}

registerProcessor('opl', OplProcessor);
