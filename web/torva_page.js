// The page around the module: the canvas it draws on, scaled by whole
// numbers at 4:3; tones through WebAudio; the question before unsaved work
// is lost; and a hook for the page's tests (window.torvaTest).
"use strict";
var Module = (function () {
  const canvas = document.getElementById("screen");
  const ctx = canvas.getContext("2d");
  let image = ctx.createImageData(canvas.width, canvas.height);
  let audio = null, toneEnd = 0, ended = null;

  // The largest whole multiple of the 4:3 picture that fits (a fraction
  // only when even one does not).
  function fit() {
    const w = canvas.width, h = (canvas.width * 3) / 4;
    const side = document.getElementById("side").offsetHeight;
    const room_w = window.innerWidth - 16, room_h = window.innerHeight - side - 32;
    let s = Math.floor(Math.min(room_w / w, room_h / h));
    if (s < 1) s = Math.min(room_w / w, room_h / h);
    canvas.style.width = Math.floor(w * s) + "px";
    canvas.style.height = Math.floor(h * s) + "px";
  }
  addEventListener("resize", fit);

  const page = {
    // 0xFFRRGGBB pixels of the module's picture; only the damaged rectangle is copied.
    draw(heap, ptr, w, h, x, y, dw, dh) {
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
        image = ctx.createImageData(w, h);
        fit();
      }
      const src = new Uint32Array(heap.buffer, ptr, w * h), dst = image.data;
      for (let row = y; row < y + dh; row++) {
        for (let i = row * w + x, end = i + dw; i < end; i++) {
          const v = src[i], o = i * 4;
          dst[o] = (v >> 16) & 255;
          dst[o + 1] = (v >> 8) & 255;
          dst[o + 2] = v & 255;
          dst[o + 3] = 255;
        }
      }
      ctx.putImageData(image, 0, 0, x, y, dw, dh);
    },
    // A square wave, after the tones before it (the module waits each one's length).
    tone(freq, seconds) {
      if (!audio || audio.state !== "running") return;
      const start = Math.max(audio.currentTime, toneEnd);
      toneEnd = start + seconds;
      if (freq <= 0 || freq >= audio.sampleRate / 2 || seconds <= 0) return;
      const osc = audio.createOscillator(), gain = audio.createGain();
      osc.type = "square";
      osc.frequency.value = freq;
      gain.gain.value = 0.08;
      osc.connect(gain).connect(audio.destination);
      osc.start(start);
      osc.stop(toneEnd);
    },
    finished(status) {
      ended = status;
      const o = document.getElementById("overlay");
      o.textContent = "Работа закончена. Чтобы начать снова, обновите страницу.";
      o.hidden = false;
    },
  };

  // Browsers let sound start only after the user did something.
  TorvaKeys.onKey(() => {
    if (!audio && window.AudioContext) audio = new AudioContext();
    if (audio && audio.state === "suspended") audio.resume();
  });

  addEventListener("beforeunload", (e) => {
    if (ended === null && Module._torva_web_unsaved && Module._torva_web_unsaved()) {
      e.preventDefault();
      e.returnValue = "";  // the browser asks with words of its own
    }
  });

  const m = {
    torvaPage: page,
    torvaHome: "/torva",
    arguments: ["--screen=window"],
    preRun: [() => TorvaFiles.mount(m)],
    onRuntimeInitialized() {
      TorvaFiles.started();
      TorvaKeys.connect((code, character, mods) => {
        const n = m.lengthBytesUTF8(code) + 1, p = m._malloc(n);
        m.stringToUTF8(code, p, n);
        m._torva_web_key(p, character, mods);
        m._free(p);
      });
      TorvaKeys.focus();
      fit();
      window.torvaTest.ready = true;
    },
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  };

  // For the page's tests: the text page as the module holds it, the
  // canvas's pixels, the folder stored.
  window.torvaTest = {
    ready: false,
    text: () => m.UTF8ToString(m._torva_web_text()),
    picture: () => ({ width: canvas.width, height: canvas.height,
                      data: Array.from(ctx.getImageData(0, 0, canvas.width, canvas.height).data) }),
    stored: () => new Promise((resolve) => TorvaFiles.store(resolve)),
    files: () => m.FS.readdir(TorvaFiles.USER).filter((n) => n !== "." && n !== ".."),
    ended: () => ended,
  };
  return m;
})();
