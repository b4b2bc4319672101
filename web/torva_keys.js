// The keyboard: key presses go to the module as the browser names them
// (the key's place, the character it types, the modifiers); the module
// turns them into PC keys. The on-screen row types the keys a browser
// keeps for itself, and Alt or Ctrl latched for the next key.
"use strict";
var TorvaKeys = (function () {
  const SHIFT = 1, CTRL = 2, ALT = 4, NUMLOCK = 8, ALTGRAPH = 16;
  let latched = 0;
  let send = null;  // set once the module runs
  const listeners = [];

  function mods(e) {
    const state = (name) => (e.getModifierState ? e.getModifierState(name) : false);
    return (e.shiftKey ? SHIFT : 0) | (e.ctrlKey ? CTRL : 0) | (e.altKey ? ALT : 0) |
           (state("NumLock") ? NUMLOCK : 0) | (state("AltGraph") ? ALTGRAPH : 0);
  }

  // The one character a key types, or 0.
  function typed(key) {
    if (!key) return 0;
    const cp = key.codePointAt(0);
    return key.length === String.fromCodePoint(cp).length ? cp : 0;
  }

  function press(code, character, m) {
    m |= latched;
    if (latched) release();
    listeners.forEach((f) => f());
    if (send) send(code, character, m);
  }

  function release() {
    latched = 0;
    document.querySelectorAll("#keys [data-latch]").forEach((b) => b.classList.remove("on"));
  }

  // Keys reach a hidden text field under the canvas, which keeps the focus.
  // A key the browser names goes over at once; text that comes without one
  // (an on-screen keyboard, an input method, a paste) arrives as input.
  const field = document.getElementById("typing");
  const focus = () => field.focus({ preventScroll: true });
  document.getElementById("frame").addEventListener("mousedown", (e) => { e.preventDefault(); focus(); });
  document.addEventListener("keydown", (e) => {
    if (["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock"].includes(e.key)) return;
    if (e.isComposing || e.key === "Unidentified" || e.key === "Process") return;  // text follows as input
    e.preventDefault();  // F1, F5, Tab, Backspace and the rest are the PC's
    press(e.code, typed(e.key), mods(e));
  });
  field.addEventListener("input", (e) => {
    if (e.isComposing) return;
    for (const ch of field.value) press("", ch.codePointAt(0), 0);
    field.value = "";
  });
  field.addEventListener("compositionend", () => {
    for (const ch of field.value) press("", ch.codePointAt(0), 0);
    field.value = "";
  });

  document.querySelectorAll("#keys button").forEach((b) => {
    b.addEventListener("mousedown", (e) => e.preventDefault());  // the screen keeps the focus
    b.addEventListener("click", () => {
      if (b.dataset.latch) {
        const bit = Number(b.dataset.latch);
        latched ^= bit;
        b.classList.toggle("on", (latched & bit) !== 0);
        return;
      }
      press(b.dataset.code, 0, Number(b.dataset.mods || 0));
    });
  });

  return {
    connect(f) { send = f; },
    focus,
    // Called at every key: sound may start only after one (browsers' rule).
    onKey(f) { listeners.push(f); },
    press,
  };
})();
