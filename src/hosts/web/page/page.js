// The page's side of the web host: the canvas, the game's loop, keys, gamepad, sound, files.
'use strict';

(() => {
  const params = new URLSearchParams(location.search);
  // ?pause=N holds the machine after frame N until tarnbel.resume(), for a look at that frame.
  const pauseFrame = Math.max(0, parseInt(params.get('pause') || '0', 10) || 0);
  // ?start=COL,ROW starts the hero on that map cell, as --start does on the desktop.
  const startMatch = /^(\d{1,5}),(\d{1,5})$/.exec(params.get('start') || '');
  const startCell = startMatch ? [parseInt(startMatch[1], 10), parseInt(startMatch[2], 10)] : [-1, -1];
  if (params.get('start') !== null && !startMatch)
    console.warn(`tarnbel: ?start= needs COL,ROW, a cell of the map, not "${params.get('start')}"; the world's own start plays`);
  // ?aspect=0 shows the frame's pixels square instead of at the 4:3 of a monitor of the time.
  const aspect = params.get('aspect') !== '0';

  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const statusLine = document.getElementById('status');
  const consoleBox = document.getElementById('console');
  const restartButton = document.getElementById('restart');
  const fileInput = document.getElementById('files');
  const context2d = canvas.getContext('2d', {alpha: false});
  const picture = context2d.createImageData(320, 200);

  // A page exported with a world (tarnbel-assets export-html) carries every file it needs,
  // gzipped in window.tarnbelExport: it asks nothing of the network, so that it plays from a
  // disk and inside a game-hosting site's sandboxed frame.
  const exported = window.tarnbelExport || null;
  let exportedParts = null;
  function unpackExport() {
    exportedParts = exportedParts || (async () => {
      const text = atob(exported.packed);
      const packed = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) packed[i] = text.charCodeAt(i);
      const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
      const all = new Uint8Array(await new Response(stream).arrayBuffer());
      const parts = {};
      let at = 0;
      for (const [name, size] of exported.parts) {
        parts[name] = all.subarray(at, at + size);
        at += size;
      }
      return parts;
    })();
    return exportedParts;
  }

  // ?opl=NAME renders with another of the renderer's emulators, as --opl does on the desktop.
  // Only those built for the page sample for sample as on the desktop are offered: the Woody
  // core's tables come from the C library's maths, which differs here, and Ken's emulator reads
  // its floats through longs, which are twice as wide on the desktop.
  const pageEmulators = ['nuked', 'mame', 'satoh'];
  let emulator = params.get('opl') || 'nuked';
  if (!pageEmulators.includes(emulator)) {
    console.warn(`tarnbel: the page has no OPL emulator "${emulator}" (it has ${pageEmulators.join(', ')}); nuked plays`);
    emulator = 'nuked';
  }

  // Machine time as the game's module keeps it (PIT clocks a second, the chip's sample rate),
  // known once the first module is loaded; no sound starts before.
  let pitHz = null;
  let chipRateHz = null;
  // The sound runs this far behind the machine: more than the lateness of an animation frame
  // (the machine's writes are sent once a frame) plus the worklet's quantum.
  let latencyClocks = null;

  // What the test and anyone curious can read; see tests/web.
  const tarnbel = window.tarnbel = {
    frame: 0, paused: false, ended: false, exitCode: null, output: '',
    explanation: null, explanations: [], volume: null, touchControls: false,
    resume() {},
    recording() { return module ? module.UTF8ToString(module._tarnbel_recording()) : ''; },
    storage: 'kept', storageKey: null,
    // The saves kept by this visit, the tick of the last, and whether Continue was offered.
    saves: {made: 0, tick: null, offered: false, continued: false},
    audio: {state: 'off', gameWrites: 0, writesSent: 0, writesReceived: 0, writesApplied: 0,
            samples: 0, peak: 0},
    // Games set up, and how many were ever in play at once (a module set up and not ended).
    games: {started: 0, inPlay: 0, mostAtOnce: 0},
  };

  let module = null;
  let running = null;  // the promise of the game's exit code while it runs
  let padAtStart = false;  // whether the game port of the run has a pad on it
  let keyIndex = new Map();
  let lineBuffer = '';
  let givenFiles = null;  // the names of the world builder's files the next game plays
  let playingFiles = null;  // and those of the game set up last
  const demoFiles = {};
  const userFiles = {};

  // ---- Layout: the desktop window's rule (hosts/common/picture/viewport.cpp): whole multiples of
  // 320 x 200, or of 320 x 240 with the 4:3 correction, in the screen's own pixels (CSS
  // pixels are those over devicePixelRatio).
  function layout() {
    if (!module) return;
    const ratio = window.devicePixelRatio || 1;
    const w = Math.floor(stage.clientWidth * ratio), h = Math.floor(stage.clientHeight * ratio);
    const at = module._tarnbel_frame_viewport(w, h, aspect ? 1 : 0) >> 2;
    const rect = module.HEAP32.subarray(at, at + 4);
    canvas.style.width = (rect[2] / ratio) + 'px';
    canvas.style.height = (rect[3] / ratio) + 'px';
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }
  document.getElementById('fullscreen').addEventListener('click', () => {
    toggleFullscreen();
    canvas.focus();
  });

  // ---- Focus: the game's keys reach it only while the canvas has the focus.
  function showFocus() {
    const focused = document.hasFocus() && document.activeElement === canvas;
    if (tarnbel.ended || asking) return;
    // Held by ?pause=N, the machine plays nothing until it is resumed, whatever the focus.
    if (tarnbel.paused) {
      statusLine.classList.remove('prompt');
      statusLine.textContent = 'Paused after frame ' + pauseFrame + ': tarnbel.resume() plays on.';
      return;
    }
    statusLine.classList.toggle('prompt', !focused);
    if (touchScreen && !focused) {
      statusLine.classList.remove('prompt');
      statusLine.textContent = 'Playing: the pad moves, Throw throws, End ends.';
      return;
    }
    statusLine.textContent = focused ? 'Playing: arrows move, Ctrl throws, Escape ends.'
                                     : 'Click the game to play.';
  }
  canvas.addEventListener('pointerdown', () => {
    canvas.focus();
    startAudio();
  });
  canvas.addEventListener('focus', showFocus);
  canvas.addEventListener('blur', () => {
    if (module && running) module._tarnbel_release_keys();
    showFocus();
  });
  window.addEventListener('blur', () => {
    if (module && running) module._tarnbel_release_keys();
    showFocus();
  });
  window.addEventListener('focus', showFocus);

  function onKey(event, down) {
    if (down && event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      // Alt+Enter belongs to the page, not to the game.
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (event.code === 'Backspace') {
      // Backspace belongs to the page: it steps the game back five seconds.
      event.preventDefault();
      if (down && !event.repeat && module && running) play(takeUp(true));
      return;
    }
    if (down) startAudio();
    const index = keyIndex.get(event.code);
    if (index === undefined) return;
    // The game's keys do nothing else on the page (no scrolling, no moving the focus); the
    // function keys and the system key's combinations still reach the browser as well.
    if (!/^F\d+$/.test(event.code) && !event.metaKey) event.preventDefault();
    if (module && running) module._tarnbel_key(index, down ? 1 : 0);
  }
  canvas.addEventListener('keydown', (e) => onKey(e, true));
  canvas.addEventListener('keyup', (e) => onKey(e, false));

  // ---- Touch: on a touch screen, a direction pad and two buttons over the picture press the
  // game's own keys (the arrows, Ctrl, Escape) for as long as a finger is on them.
  const touchControls = document.getElementById('touch');
  const touchScreen = navigator.maxTouchPoints > 0 || 'ontouchstart' in window;
  touchControls.hidden = !touchScreen;
  tarnbel.touchControls = touchScreen;
  for (const button of touchControls.querySelectorAll('button[data-key]')) {
    const code = button.dataset.key;
    const fingers = new Set();  // the pointers on the button
    const press = (down) => {
      button.classList.toggle('held', down);
      const index = keyIndex.get(code);
      if (module && running && index !== undefined) module._tarnbel_key(index, down ? 1 : 0);
    };
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      button.setPointerCapture(e.pointerId);
      startAudio();
      fingers.add(e.pointerId);
      if (fingers.size === 1) press(true);
    });
    const lift = (e) => {
      if (!fingers.delete(e.pointerId)) return;
      if (fingers.size === 0) press(false);
    };
    button.addEventListener('pointerup', lift);
    button.addEventListener('pointercancel', lift);
    button.addEventListener('lostpointercapture', lift);
    // No long-press menu on the game's buttons.
    button.addEventListener('contextmenu', (e) => e.preventDefault());
  }

  // ---- Time: the game plays the frames due on each animation frame, or on a timer at the next
  // frame's due time while the page is hidden and has no animation frames.
  let pendingStep = null;  // {timer, frame}
  let machineSync = null;  // {clocks, atMs}: the machine's time line, for the sound
  let gameEnded = null;  // resolves `running` with the exit code
  function stepGame() {
    pendingStep = null;
    if (!module || !running) return;
    const code = module._tarnbel_step(performance.now());
    if (code >= 0) {
      gameEnded(code);
      return;
    }
    flushAudio();
    if (!tarnbel.paused) scheduleStep();
  }
  function scheduleStep() {
    const step = pendingStep = {timer: 0, frame: 0};
    if (document.hidden) {
      const dueMs = module._tarnbel_next_due_ms();
      step.timer = setTimeout(stepGame, Math.max(0, dueMs - performance.now()));
    } else {
      step.frame = requestAnimationFrame(stepGame);
    }
  }
  function cancelStep() {
    if (!pendingStep) return;
    clearTimeout(pendingStep.timer);
    cancelAnimationFrame(pendingStep.frame);
    pendingStep = null;
  }
  document.addEventListener('visibilitychange', () => {
    if (!pendingStep) return;
    cancelStep();
    scheduleStep();
  });

  // ---- Volume: a mute button and a slider, kept across visits, scaling the worklet's output.
  const muteButton = document.getElementById('mute');
  const volumeSlider = document.getElementById('volume');
  // The settings' names in the browser's storage: an exported world's are its own (a hash of
  // its files), so that two exported worlds opened from one place never share them.
  const storagePrefix = exported ? 'tarnbel.' + exported.key + '.' : 'tarnbel.';
  tarnbel.storageKey = storagePrefix;
  const keep = (key, value) => {
    try {
      localStorage.setItem(storagePrefix + key, value);
    } catch (e) { /* kept for this visit only */ }
  };
  // A frame without an origin of its own (a sandbox) has no storage: reading it throws.
  try {
    void window.localStorage.length;
  } catch (e) {
    tarnbel.storage = 'none';
  }
  const stored = (key, fallback) => {
    try {
      const v = localStorage.getItem(storagePrefix + key);
      return v === null ? fallback : v;
    } catch (e) {
      return fallback;  // storage refused (a private window's settings): the defaults play
    }
  };
  let volumePercent = Math.max(0, Math.min(100, parseInt(stored('volume', '100'), 10) || 0));
  let muted = stored('muted', '0') === '1';
  const outputGain = () => (muted ? 0 : volumePercent / 100);
  function showVolume() {
    volumeSlider.value = String(volumePercent);
    muteButton.textContent = muted ? 'Unmute' : 'Mute';
    muteButton.setAttribute('aria-pressed', muted ? 'true' : 'false');
    tarnbel.volume = {percent: volumePercent, muted, gain: outputGain()};
  }
  function setVolume(percent, mute) {
    volumePercent = percent;
    muted = mute;
    keep('volume', String(volumePercent));
    keep('muted', muted ? '1' : '0');
    showVolume();
    if (audio && audio.node) audio.node.port.postMessage({type: 'gain', gain: outputGain()});
  }
  muteButton.addEventListener('click', () => {
    setVolume(volumePercent, !muted);
    canvas.focus();
  });
  volumeSlider.addEventListener('input', () => {
    // Moving the slider is asking to hear it.
    setVolume(parseInt(volumeSlider.value, 10), false);
  });
  volumeSlider.addEventListener('change', () => canvas.focus());

  // ---- Saves: a save per world, the game's input so far with the world it was made on and its
  // tick, in the desktop's save format (app/saves.h), under the world's key. Each place a world
  // is played from (this page's demo, the files given to it, an exported page) names the world
  // it saved last, so that a world changed since is told and starts anew. A save is one
  // setItem of its whole text, which either replaces the one before or leaves it as it was.
  // It is made while the page waits for a frame: every few seconds when the browser is idle,
  // when the page is hidden or left, and as a game ends well. A game that has reached its
  // world's ending keeps none: the world's save is removed then, so that the next visit starts
  // anew instead of replaying straight to the end.
  const saveEveryMs = 5000;
  const saveKeyOf = (world) => 'tarnbel.save.' + world;
  const placeKeyOf = (place) => 'tarnbel.place.' + place;
  // The place of a game of `files` (the names given, or null for the page's own world).
  const placeOf = (files) => location.pathname + (exported ? '' : ' ' + (files || 'the demo'));
  let saving = null;  // {world, place} of the game set up last
  let saveRefused = false;  // said once
  let saveTimer = null;
  const whenIdle = window.requestIdleCallback ? (f) => requestIdleCallback(f, {timeout: 1000})
                                              : (f) => setTimeout(f, 0);

  function keepSave() {
    if (tarnbel.storage === 'none' || !module || !saving) return false;
    if (module._tarnbel_world_ended()) {
      try {
        localStorage.removeItem(saveKeyOf(saving.world));
      } catch (e) { /* tried again at the next save */ }
      return false;
    }
    const text = module.UTF8ToString(module._tarnbel_save());
    if (!text) return false;
    const {world, place} = saving;
    let last = null;
    try {
      last = localStorage.getItem(placeKeyOf(place));
      localStorage.setItem(saveKeyOf(world), text);
      localStorage.setItem(placeKeyOf(place), world);
    } catch (e) {
      if (!saveRefused) page.output('The game could not be saved (' + e.name + '): the save before stays.\n');
      saveRefused = true;
      return false;
    }
    // The save of the world played here before, unless another place still names it.
    if (last && last !== world) {
      try {
        let named = false;
        for (let i = 0; i < localStorage.length && !named; ++i) {
          const k = localStorage.key(i);
          named = k.startsWith('tarnbel.place.') && localStorage.getItem(k) === last;
        }
        if (!named) localStorage.removeItem(saveKeyOf(last));
      } catch (e) { /* left for a later save */ }
    }
    ++tarnbel.saves.made;
    tarnbel.saves.tick = Number(/^tick (\d+)$/m.exec(text)[1]);
    return true;
  }
  function startSaving() {
    if (tarnbel.storage === 'none' || saveTimer) return;
    saveTimer = setInterval(() => whenIdle(() => { if (running) keepSave(); }), saveEveryMs);
  }
  function stopSaving() {
    clearInterval(saveTimer);
    saveTimer = null;
  }
  window.addEventListener('pagehide', keepSave);
  document.addEventListener('visibilitychange', () => { if (document.hidden) keepSave(); });

  // The save of world `world` kept at `place`: {text, same}, same false when it is the save of
  // another world the place played last; null without one.
  function savedFor(world, place) {
    if (tarnbel.storage === 'none') return null;
    try {
      const text = localStorage.getItem(saveKeyOf(world));
      if (text !== null) return {text, same: true};
      const last = localStorage.getItem(placeKeyOf(place));
      const before = last && last !== world ? localStorage.getItem(saveKeyOf(last)) : null;
      return before !== null ? {text: before, same: false} : null;
    } catch (e) {
      return null;
    }
  }

  // The page's question when a save of the world exists: resolves with true (Continue), false
  // (a new game), or null when another game was asked for meanwhile.
  const choice = document.getElementById('choice');
  let asking = null;  // resolves the question being asked
  function askContinue(text) {
    const ticks = Number((/^tick (\d+)$/m.exec(text) || [0, 0])[1]);
    const seconds = Math.floor(ticks / 100);
    const played = seconds >= 60 ? Math.floor(seconds / 60) + ' min ' + (seconds % 60) + ' s'
                                 : seconds + ' s';
    document.getElementById('choice-text').textContent =
      'A save of this world is kept, after ' + played + ' of play.';
    statusLine.classList.remove('prompt');
    statusLine.textContent = 'Continue where the save was made, or play a new game.';
    choice.hidden = false;
    tarnbel.saves.offered = true;
    const answered = new Promise((resolve) => {
      asking = (answer) => {
        asking = null;
        choice.hidden = true;
        resolve(answer);
      };
    });
    document.getElementById('continue').focus();
    return answered;
  }
  document.getElementById('continue').addEventListener('click', () => asking && asking(true));
  document.getElementById('new-game').addEventListener('click', () => asking && asking(false));

  // ---- Gamepad: off until the player turns it on, and kept across visits. Chromium polls the
  // pads on a thread of its own (a wake-up every 4 ms) from the moment a page listens for their
  // connection or asks for them, and stops only once the page's listeners are gone; so while
  // the gamepad is off the page does neither. While it is on, the page listens, and asks for the
  // pads only once the browser has said one is connected. The game port is plugged or not for a
  // whole run, as on a PC: a pad that comes later plays from the next start, and one turned off
  // during a run reads as unplugged, centred. (Browsers show a pad to a page only once one of
  // its buttons is pressed.)
  const gamepad = (() => {
    const button = document.getElementById('gamepad');
    const connected = new Set();  // the indexes of the pads the browser has said are there
    let on = false;
    const padIndex = (event) => (event.gamepad ? event.gamepad.index : 0);
    const onConnected = (event) => {
      connected.add(padIndex(event));
      if (running && !padAtStart) page.output('A gamepad is connected: it plays from the next start.\n');
    };
    const onDisconnected = (event) => connected.delete(padIndex(event));
    function turn(wanted) {
      on = wanted;
      if (on) {
        window.addEventListener('gamepadconnected', onConnected);
        window.addEventListener('gamepaddisconnected', onDisconnected);
      } else {
        window.removeEventListener('gamepadconnected', onConnected);
        window.removeEventListener('gamepaddisconnected', onDisconnected);
        connected.clear();  // unheard from now on: a pad is announced again once turned on
      }
      button.textContent = on ? 'Gamepad: on' : 'Gamepad: off';
      button.setAttribute('aria-pressed', on ? 'true' : 'false');
    }
    turn(stored('gamepad', '0') === '1');
    button.addEventListener('click', () => {
      turn(!on);
      keep('gamepad', on ? '1' : '0');
      page.output(on ? 'Gamepad on: press a button on the pad so that the browser shows it to the page.\n'
                     : 'Gamepad off: the page no longer listens for pads.\n');
      canvas.focus();
    });
    return {
      // The first connected pad's left stick (-32768 to 32767) and south and east buttons, or
      // null without one.
      read() {
        if (connected.size === 0 || !navigator.getGamepads) return null;
        for (const pad of navigator.getGamepads()) {
          if (!pad || !pad.connected) continue;
          const axis = (v) => {
            const a = Math.max(-1, Math.min(1, v || 0));
            return Math.round(a < 0 ? a * 32768 : a * 32767);
          };
          const pressed = (b) => !!(b && b.pressed);
          return {x: axis(pad.axes[0]), y: axis(pad.axes[1]),
                  south: pressed(pad.buttons[0]), east: pressed(pad.buttons[1])};
        }
        return null;
      },
    };
  })();

  // ---- Sound: register writes to the worklet, which renders them with the emulator.
  const registers = new Int16Array(256).fill(-1);  // the chip as the writes left it
  let audio = null;  // {context, node}
  let outgoing = [];
  let syncPending = false;
  let lastClockMs = 0;

  function startAudio() {
    if (audio || !pitHz || !window.AudioContext || !window.AudioWorkletNode) return;
    let context;
    try {
      context = new AudioContext({sampleRate: chipRateHz, latencyHint: 'interactive'});
    } catch (e) {
      context = new AudioContext({latencyHint: 'interactive'});
    }
    audio = {context, node: null};
    tarnbel.audio.state = 'starting';
    // An exported page gives the worklet its script from its own bytes, as a data: URL: a page
    // opened from file:// has an opaque origin, and Chromium refuses it a blob: module.
    const worklet = exported
      ? unpackExport().then((parts) => {
        let text = '';
        for (const b of parts['opl_worklet.js']) text += String.fromCharCode(b);
        return context.audioWorklet.addModule('data:text/javascript;base64,' + btoa(text));
      })
      : context.audioWorklet.addModule('opl_worklet.js');
    const oplWasm = exported ? unpackExport().then((parts) => parts['opl.wasm'].slice().buffer)
                             : fetch('opl.wasm').then((r) => r.arrayBuffer());
    Promise.all([worklet, oplWasm])
      .then(([, wasm]) => {
        const node = new AudioWorkletNode(context, 'opl', {
          numberOfInputs: 0, outputChannelCount: [1],
          processorOptions: {wasm, latencyClocks, emulator, gain: outputGain()},
        });
        node.port.onmessage = (e) => Object.assign(tarnbel.audio, e.data);
        node.connect(context.destination);
        audio.node = node;
        tarnbel.audio.state = context.state;
        context.onstatechange = () => { tarnbel.audio.state = context.state; };
        syncPending = true;  // the chip as it stands now, at the next wait
        if (context.state !== 'running') context.resume();
      })
      .catch((e) => {
        tarnbel.audio.state = 'failed: ' + e;
        console.warn('tarnbel: no sound:', e);
      });
  }

  function queueWrite(clocks, reg, value) {
    registers[reg] = value;
    if (audio && audio.node && !syncPending) outgoing.push(clocks, reg, value);
  }

  function machineNowClocks() {
    return machineSync.clocks + Math.round((performance.now() - machineSync.atMs) * pitHz / 1000);
  }

  function flushAudio() {
    if (!audio || !audio.node || !machineSync) return;
    if (syncPending) {
      // The sound starts now: the chip is given its registers as the writes so far left
      // them (key-on last), and its time line is set to the machine's.
      syncPending = false;
      const start = [];
      const put = (reg) => { if (registers[reg] >= 0) start.push(0, reg, registers[reg]); };
      for (let reg = 0; reg < 256; ++reg) if (reg < 0xB0 || reg > 0xB8) put(reg);
      for (let reg = 0xB0; reg <= 0xB8; ++reg) put(reg);
      audio.node.port.postMessage({type: 'sync', clocks: machineNowClocks(),
                                   registers: new Float64Array(start)});
      outgoing = [];
      return;
    }
    const now = performance.now();
    if (now - lastClockMs >= 1000) {
      // The audio device's clock and the page's drift apart: the worklet compares them.
      lastClockMs = now;
      audio.node.port.postMessage({type: 'clock', clocks: machineNowClocks()});
    }
    if (outgoing.length === 0) return;
    const writes = new Float64Array(outgoing);
    tarnbel.audio.writesSent += writes.length / 3;
    audio.node.port.postMessage({type: 'writes', writes}, [writes.buffer]);
    outgoing = [];
  }

  // ---- The module's side of the host (hosts/web/web_host.cpp calls these).
  const page = {
    present(rgba) {
      picture.data.set(rgba);
      context2d.putImageData(picture, 0, 0);
    },
    sync(atMs, clocks) {
      machineSync = {clocks, atMs};
    },
    paused() {
      tarnbel.paused = true;
      showFocus();
      tarnbel.resume = () => {
        tarnbel.paused = false;
        tarnbel.resume = () => {};
        showFocus();
        if (!module || !running) return;
        module._tarnbel_resume();
        if (!pendingStep) scheduleStep();
      };
    },
    gamepad() {
      return gamepad.read();
    },
    oplWrite(clocks, reg, value) {
      ++tarnbel.audio.gameWrites;
      queueWrite(clocks, reg, value);
    },
    output(text) {
      tarnbel.output += text;
      consoleBox.textContent += text.replace(/\r/g, '');
      lineBuffer += text;
      let end;
      while ((end = lineBuffer.indexOf('\n')) >= 0) {
        console.log(lineBuffer.slice(0, end).replace(/\r$/, ''));
        lineBuffer = lineBuffer.slice(end + 1);
      }
    },
    frameShown(frame) {
      tarnbel.frame = frame;
      if (frame === 1 && playingFiles) page.output('Playing your ' + playingFiles + '.\n');
    },
    // What the desktop says on standard error, in its words: a warning about the world's files
    // before the game starts, or what its end means.
    explain(line, ending) {
      consoleBox.textContent += line + '\n';
      console.warn(line);
      tarnbel.explanations.push(line);
      if (ending) tarnbel.explanation = line;
    },
  };

  // ---- Data: the demo's two files, or the world builder's own. WORLD.DAT (the actors and the
  // music) is optional: the demo has none, and without one the game plays its own.
  const worldFileNames = ['EDITOR.DAT', 'SPRITELIB.DAT', 'WORLD.DAT'];
  async function loadDemo() {
    if (exported) {
      // The exported world is this page's demo: its own files, and Play the demo plays it.
      const parts = await unpackExport();
      for (const name of worldFileNames) if (parts[name]) demoFiles[name] = parts[name];
      return;
    }
    for (const name of ['EDITOR.DAT', 'SPRITELIB.DAT']) {
      if (demoFiles[name]) continue;
      const response = await fetch('data/' + name);
      if (!response.ok) throw new Error('data/' + name + ': ' + response.status);
      demoFiles[name] = new Uint8Array(await response.arrayBuffer());
    }
  }

  // A pick or a drop is a whole world: the files it holds replace every file given before, and
  // any it does not hold is the demo's.
  // `how`: 'given' (a pick or a drop), 'fresh' (a folder's first look, from power-on) or
  // 'again' (the watched folder saved).
  async function takeFiles(files, how = 'given') {
    const picked = {};
    for (const file of files) {
      const name = file.name.toUpperCase();
      if (!worldFileNames.includes(name)) continue;
      picked[name] = new Uint8Array(await file.arrayBuffer());
    }
    const taken = Object.keys(picked);
    if (taken.length === 0) {
      statusLine.textContent = 'Give the page EDITOR.DAT, SPRITELIB.DAT or WORLD.DAT.';
      return;
    }
    for (const name of worldFileNames) delete userFiles[name];
    Object.assign(userFiles, picked);
    const listed = taken.length > 1 ? taken.slice(0, -1).join(', ') + ' and ' + taken.at(-1)
                                    : taken[0];
    // Said once the world shows its first frame: one that cannot be played is said so instead.
    // The world given again while it plays (the same files, edited) takes up the game at the
    // tick it was at; another world starts from power-on.
    const again = how === 'again' || (how === 'given' && listed === playingFiles);
    givenFiles = listed;
    await play(again ? takeUp(false) : null);
  }

  // ---- A watched folder, where the browser lets a page read one: its world files' times are
  // read once a second, and a change takes up the game in the world saved, as a drop does.
  const watchButton = document.getElementById('watch');
  let watched = null;  // {folder, stamps}: the folder's handle, and its files' names and times
  let watchBusy = false;  // a look at the folder still going
  let watchTimer = null;
  watchButton.hidden = typeof window.showDirectoryPicker !== 'function';
  async function watchedFiles(folder) {
    const files = [];
    for await (const entry of folder.values()) {
      if (entry.kind === 'file' && worldFileNames.includes(entry.name.toUpperCase()))
        files.push(await entry.getFile());
    }
    return files;
  }
  const stampsOf = (files) => files.map((f) => f.name + ' ' + f.lastModified + ' ' + f.size)
    .sort().join('\n');
  async function lookAtWatched(fresh) {
    if (!watched || watchBusy) return;
    watchBusy = true;
    try {
      const folder = watched.folder;
      const files = await watchedFiles(folder);
      const stamps = stampsOf(files);
      if (watched && watched.folder === folder && (fresh || stamps !== watched.stamps)) {
        watched.stamps = stamps;
        if (!fresh) page.output('The folder ' + folder.name + ' changed: its world is taken up again.\n');
        await takeFiles(files, fresh ? 'fresh' : 'again');
      }
    } catch (e) {
      page.output('The folder can no longer be read (' + e.message + '): it is watched no more.\n');
      watched = null;
      clearInterval(watchTimer);
      watchTimer = null;
    } finally {
      watchBusy = false;
    }
  }
  watchButton.addEventListener('click', async () => {
    let folder;
    try {
      folder = await window.showDirectoryPicker();
    } catch (e) {
      return;  // the player chose none
    }
    watched = {folder, stamps: ''};
    page.output('Watching the folder ' + folder.name + '.\n');
    // A timer only while a folder is watched: a page without one wakes for nothing.
    if (!watchTimer) watchTimer = setInterval(() => lookAtWatched(false), 1000);
    await lookAtWatched(true);
  });
  fileInput.addEventListener('change', () => {
    const files = [...fileInput.files];
    // Emptied, so that the same files picked again after a save are a change too.
    fileInput.value = '';
    takeFiles(files);
  });
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    stage.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => stage.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    stage.classList.remove('dragging');
    if (e.dataTransfer && e.dataTransfer.files) takeFiles(e.dataTransfer.files);
  });

  // ---- A game: a fresh module each time, so that every run starts from power-on, and one at a
  // time: a request to play ends the game running (or waits for the one being set up, then
  // ends it) before the next is set up, and of requests made meanwhile only the last plays.
  let launching = null;  // the promise of a game being set up, until it runs
  let requests = 0;
  let offeringDemo = false;  // the restart button plays the demo, the given world having failed

  async function stop() {
    if (!running) return;
    module._tarnbel_quit();
    tarnbel.resume();
    await running;
  }

  // The game running now, to take up again in the next: its input so far and its tick, and
  // whether to step back from there. Null when none runs.
  function takeUp(stepBack) {
    if (!module || !running || tarnbel.ended) return null;
    return {recording: module.UTF8ToString(module._tarnbel_recording()),
            tick: module._tarnbel_ticks(), stepBack, held: tarnbel.paused};
  }

  // `offer`: whether a save of the world is offered (not when the player asked to play again).
  async function play(resume = null, offer = true) {
    const request = ++requests;
    if (asking) asking(null);
    while (launching) await launching.catch(() => {});
    if (request !== requests) return;
    await stop();
    if (request !== requests || launching) return;
    launching = launch(resume, offer);
    try {
      await launching;
    } finally {
      launching = null;
    }
  }

  async function launch(resume, offer) {
    restartButton.hidden = true;
    tarnbel.ended = false;
    tarnbel.exitCode = null;
    tarnbel.explanation = null;
    tarnbel.explanations = [];
    tarnbel.frame = 0;
    registers.fill(-1);
    // A world that never shows a frame leaves no picture of the last one.
    context2d.fillStyle = '#000';
    context2d.fillRect(0, 0, canvas.width, canvas.height);
    if (audio && audio.node) {
      audio.node.port.postMessage({type: 'reset'});
      syncPending = true;
    }
    await loadDemo();
    ++tarnbel.games.started;
    tarnbel.games.mostAtOnce = Math.max(tarnbel.games.mostAtOnce, ++tarnbel.games.inPlay);
    const options = {page, print: page.output, printErr: console.warn};
    // The module instantiates from these bytes instead of fetching tarnbel.wasm.
    if (exported) options.wasmBinary = (await unpackExport())['tarnbel.wasm'];
    module = await createTarnbel(options);
    pitHz = module._tarnbel_pit_clock_hz();
    chipRateHz = module._tarnbel_opl_chip_rate_hz();
    latencyClocks = Math.round(pitHz * 0.08);
    keyIndex = new Map();
    for (let i = 0; i < module._tarnbel_key_count(); ++i) {
      const code = module.UTF8ToString(module._tarnbel_key_web_code(i));
      if (code) keyIndex.set(code, i);
    }
    module.FS.mkdir('/world');
    for (const name of worldFileNames) {
      const bytes = userFiles[name] || demoFiles[name];
      if (bytes) module.FS.writeFile('/world/' + name, bytes);
    }
    const played = playingFiles = givenFiles;
    const world = module.UTF8ToString(module._tarnbel_world_key());
    const place = placeOf(played);
    // A game taken up again plays on; otherwise a save of this world is offered, and a save of
    // another world played here is given to the game, which says that the world has changed.
    let fromSave = null;
    const found = !resume && offer ? savedFor(world, place) : null;
    if (found && found.same) {
      const answer = await askContinue(found.text);
      if (answer === null) {
        --tarnbel.games.inPlay;  // another game was asked for: this one never starts
        return;
      }
      if (answer) fromSave = found.text;
    } else if (found) {
      fromSave = found.text;
    }
    tarnbel.saves.continued = fromSave !== null && found.same;
    saving = {world, place};
    layout();
    showFocus();
    canvas.focus();
    padAtStart = page.gamepad() !== null;
    running = new Promise((resolve) => { gameEnded = resolve; });
    if (fromSave !== null) module.FS.writeFile('/resume.txt', fromSave);
    else if (resume) module.FS.writeFile('/resume.txt', resume.recording);
    const flags = fromSave !== null ? 4
                                    : resume ? (resume.stepBack ? 1 : 0) | (resume.held ? 2 : 0) : 0;
    module._tarnbel_start(pauseFrame, startCell[0], startCell[1],
                          fromSave !== null ? 0 : resume ? resume.tick : -1, flags);
    startSaving();
    scheduleStep();
    // Before anyone else waits for it, so that a stop() returns with the game's end all done.
    running.then((code) => ended(code, played));
  }

  function ended(code, played) {
    --tarnbel.games.inPlay;
    running = null;
    cancelStep();
    stopSaving();
    // Kept only when it ended well (the module keeps nothing else): what came before the quit.
    if (code === 0) keepSave();
    tarnbel.ended = true;
    tarnbel.exitCode = code;
    statusLine.classList.remove('prompt');
    if (tarnbel.frame === 0 && played && code !== 0)
      page.output('Your ' + played + ' could not be played.\n');
    const why = tarnbel.explanation ? ': ' + tarnbel.explanation.replace(/^tarnbel: /, '') : '';
    statusLine.textContent = code === 0 ? 'The game has ended.'
                                        : 'The game has ended with exit code ' + code + why + '.';
    // Playing a world that failed again would only fail again: the page offers the demo.
    offeringDemo = code !== 0 && played !== null;
    restartButton.textContent = offeringDemo ? 'Play the demo' : 'Play again';
    restartButton.hidden = false;
    restartButton.focus();
  }

  restartButton.addEventListener('click', () => {
    if (offeringDemo) {
      for (const name of worldFileNames) delete userFiles[name];
      givenFiles = null;
      offeringDemo = false;
      play();
      return;
    }
    // Playing again is a new game, whatever was saved.
    play(null, false);
  });

  showVolume();
  layout();
  if (tarnbel.storage === 'none')
    page.output('This page has no storage here: it plays, but nothing will be kept after it is closed.\n');
  play().catch((e) => {
    statusLine.textContent = 'The game could not start: ' + e;
    console.error(e);
  });
})();
