// The user's folder: USER in the browser's IndexedDB (emscripten's IDBFS),
// read before the module starts and written back a moment after each
// change; upload of .MRT files into it and download of the current program.
"use strict";
var TorvaFiles = (function () {
  const HOME = "/torva", USER = "/torva/USER";
  let module = null, busy = false, again = false, waiting = [];

  function status(text) { document.getElementById("status").textContent = text; }

  // Writes the folder back to IndexedDB; `done` once what is there now is stored.
  function store(done) {
    if (done) waiting.push(done);
    if (busy) { again = true; return; }
    busy = true;
    const those = waiting;
    waiting = [];
    module.FS.syncfs(false, (err) => {
      busy = false;
      if (err) status("не удалось сохранить папку в браузере: " + err);
      those.forEach((f) => f(err));
      if (again) { again = false; store(); }
    });
  }

  function cString(text) {
    const n = module.lengthBytesUTF8(text) + 1, p = module._malloc(n);
    module.stringToUTF8(text, p, n);
    return p;
  }

  async function upload(files) {
    for (const file of files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const name = cString(file.name), data = module._malloc(Math.max(1, bytes.length));
      module.HEAPU8.set(bytes, data);
      const why = module.UTF8ToString(module._torva_web_upload(name, data, bytes.length));
      module._free(name);
      module._free(data);
      status(why ? file.name + ": " + why : file.name + " загружен в папку USER");
    }
    store();
  }

  function download() {
    const size = module._malloc(4);
    const p = module._torva_web_program(size);
    const bytes = module.HEAPU8.slice(p, p + module.HEAP32[size >> 2]);
    module._free(size);
    const name = module.UTF8ToString(module._torva_web_program_name());
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }

  return {
    HOME, USER,
    // Before the module runs: the folder from IndexedDB, its working directory there.
    mount(m) {
      module = m;
      const FS = m.FS;
      for (const d of [HOME, USER]) { try { FS.mkdir(d); } catch (e) { /* there already */ } }
      FS.mount(m.IDBFS, {}, USER);
      m.addRunDependency("torva-user-folder");
      FS.syncfs(true, (err) => {
        if (err) status("папка в браузере не прочитана: " + err);
        m.removeRunDependency("torva-user-folder");
      });
    },
    // The sample program the first time the folder is made.
    started() {
      const FS = module.FS;
      if (!localStorage.getItem("torva-sample-given") && FS.readdir(USER).length <= 2) {
        FS.writeFile(USER + "/SAMPLE.MRT", FS.readFile(HOME + "/SAMPLE.MRT"));
        store();
      }
      localStorage.setItem("torva-sample-given", "1");
      FS.chdir(USER);
      setInterval(store, 1000);
      addEventListener("pagehide", () => store());
      document.getElementById("upload").addEventListener("change", (e) => {
        upload(Array.from(e.target.files)).finally(() => { e.target.value = ""; TorvaKeys.focus(); });
      });
      document.getElementById("download").addEventListener("click", () => { download(); TorvaKeys.focus(); });
    },
    store,
    status,
  };
})();
