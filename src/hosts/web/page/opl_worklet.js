// The page's synthesiser: stamped register writes applied at the chip sample they fall on,
// rendered by the hosts' OPL renderer in opl.wasm (AdPlug's Nuked OPL3 by default, as on the
// desktop) at the chip's own rate, and resampled only where the audio context runs at another.
'use strict';

// The first sample at `rateHz` whose time is at or after `clocks` of machine time (`pitHz`
// clocks a second, from opl.wasm): ceil(clocks * rateHz / pitHz), as every host places a write
// (hosts/common/time/machine_time.h).
function sampleAt(clocks, rateHz, pitHz) {
  const whole = Math.floor(clocks / pitHz);
  const rest = clocks - whole * pitHz;
  return whole * rateHz + Math.ceil(rest * rateHz / pitHz);
}

class OplProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const {wasm, latencyClocks, emulator, gain} = options.processorOptions;
    // The module's imports: the exit of abort() (a failed allocation or an emulator that is
    // not in its list) and the news that its memory grew, which needs nothing here.
    const imports = {
      wasi_snapshot_preview1: {proc_exit: (code) => { throw new Error('opl.wasm exited ' + code); }},
      env: {emscripten_notify_memory_growth: () => {}},
    };
    const instance = new WebAssembly.Instance(new WebAssembly.Module(wasm), imports);
    this.opl = instance.exports;
    if (this.opl._initialize) this.opl._initialize();
    this.pitHz = this.opl.opl_pit_clock_hz();
    this.emulator = 0;
    const names = [];
    for (let i = 0; i < this.opl.opl_emulator_count(); ++i) {
      names.push(this.cString(this.opl.opl_emulator_name(i)));
      if (names[i] === emulator) this.emulator = i;
    }
    this.latencyClocks = latencyClocks;
    // The page's volume: every output sample is scaled by it (0 mutes). `peak` is the chip's
    // loudest sample before it, `heardPeak` the loudest sent out since the last report.
    this.gain = gain === undefined ? 1 : gain;
    this.stats = {emulator: names[this.emulator], writesReceived: 0, writesApplied: 0,
                  lateWrites: 0, samples: 0, peak: 0, resyncs: 0, gain: this.gain, heardPeak: 0};
    this.heardPeak = 0;
    this.reset();
    this.lastReport = 0;
    this.port.onmessage = (e) => this.take(e.data);
  }

  cString(pointer) {
    const bytes = new Uint8Array(this.opl.memory.buffer, pointer);
    let s = '';
    for (let i = 0; bytes[i] !== 0; ++i) s += String.fromCharCode(bytes[i]);
    return s;
  }

  reset() {
    this.chipRate = this.opl.opl_reset(this.emulator);
    this.step = this.chipRate / sampleRate;  // chip samples per output frame
    this.queue = [];  // [chip sample, reg, value, ...] in stamp order
    this.head = 0;
    this.rendered = 0;  // chip samples rendered so far
    // Chip sample = machine time's own sample (sampleAt) + offset; null until the first sync.
    this.offset = null;
    // Two chip samples around the output position, for the resampling.
    this.previous = 0;
    this.current = 0;
    this.phase = 1;
  }

  // The chip sample on which a write stamped `clocks` falls.
  sampleFor(clocks) {
    return sampleAt(clocks, this.chipRate, this.pitHz) + this.offset;
  }

  // Machine time `clocks` is now: it sounds a latency from the next sample rendered.
  setTimeLine(clocks) {
    this.offset = this.rendered + sampleAt(this.latencyClocks, this.chipRate, this.pitHz) -
                  sampleAt(clocks, this.chipRate, this.pitHz);
  }

  take(message) {
    if (message.type === 'gain') {
      this.gain = Math.max(0, Math.min(1, message.gain));
      this.stats.gain = this.gain;
      return;
    }
    if (message.type === 'reset') {
      this.reset();
      return;
    }
    if (message.type === 'sync') {
      this.setTimeLine(message.clocks);
      const regs = message.registers;
      for (let i = 0; i < regs.length; i += 3) this.opl.opl_write(regs[i + 1], regs[i + 2]);
      return;
    }
    if (message.type === 'clock' && this.offset !== null) {
      // Where the page's clock says machine time `clocks` sounds (a latency from now) against
      // where the time line puts it. A difference beyond the jitter of the messages is the
      // drift between the audio device's clock and the page's: the line starts again here.
      const latency = sampleAt(this.latencyClocks, this.chipRate, this.pitHz);
      const drift = this.sampleFor(message.clocks) - (this.rendered + latency);
      if (Math.abs(drift) > this.chipRate / 50) {
        this.setTimeLine(message.clocks);
        this.stats.resyncs += 1;
      }
      return;
    }
    if (message.type === 'writes' && this.offset !== null) {
      const w = message.writes;
      for (let i = 0; i < w.length; i += 3) this.queue.push(this.sampleFor(w[i]), w[i + 1], w[i + 2]);
      this.stats.writesReceived += w.length / 3;
    }
  }

  // The next `count` chip samples into `out` from `offset`, each write applied just before
  // the first sample at or after its place; a write whose sample has passed, at once.
  renderChip(out, offset, count) {
    const end = this.rendered + count;
    while (this.rendered < end) {
      while (this.head < this.queue.length && this.queue[this.head] <= this.rendered) {
        if (this.queue[this.head] < this.rendered) this.stats.lateWrites += 1;
        this.opl.opl_write(this.queue[this.head + 1], this.queue[this.head + 2]);
        this.head += 3;
        this.stats.writesApplied += 1;
      }
      const next = this.head < this.queue.length ? Math.min(this.queue[this.head], end) : end;
      const n = Math.min(next - this.rendered, 1024);
      this.opl.opl_render(n);
      const samples = new Int16Array(this.opl.memory.buffer, this.opl.opl_samples(), n);
      for (let i = 0; i < n; ++i) out[offset++] = samples[i] / 32768;
      this.rendered += n;
    }
    if (this.head > 3 * 4096) {
      this.queue = this.queue.slice(this.head);
      this.head = 0;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (this.step === 1) {
      this.renderChip(out, 0, out.length);
    } else {
      // Linear between the two chip samples around each output frame.
      const one = new Float32Array(1);
      for (let i = 0; i < out.length; ++i) {
        while (this.phase >= 1) {
          this.renderChip(one, 0, 1);
          this.previous = this.current;
          this.current = one[0];
          this.phase -= 1;
        }
        out[i] = this.previous + (this.current - this.previous) * this.phase;
        this.phase += this.step;
      }
    }
    let peak = this.stats.peak;
    for (let i = 0; i < out.length; ++i) peak = Math.max(peak, Math.abs(out[i]));
    this.stats.peak = peak;
    if (this.gain !== 1) {
      for (let i = 0; i < out.length; ++i) out[i] *= this.gain;
    }
    let heard = this.heardPeak;
    for (let i = 0; i < out.length; ++i) heard = Math.max(heard, Math.abs(out[i]));
    this.heardPeak = heard;
    this.stats.samples += out.length;
    if (currentTime - this.lastReport >= 0.25) {
      this.lastReport = currentTime;
      this.stats.heardPeak = this.heardPeak;
      this.heardPeak = 0;
      this.port.postMessage(this.stats);
    }
    return true;
  }
}

registerProcessor('opl', OplProcessor);
