// The web build's page in Chromium, as a student uses it: type a program,
// run it, read the screen back; save, reload, load; a circle drawn on the
// canvas against the native build's picture of the same program; upload
// and download. Screenshots go to build-web/artifacts/.
//   node page_test.mjs BUILD_WEB_DIR NATIVE_TORVA
import { chromium } from "playwright-core";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const webDir = path.resolve(process.argv[2] || "build-web");
const native = path.resolve(process.argv[3] || "build/torva");
const artifacts = path.join(webDir, "artifacts");
fs.mkdirSync(artifacts, { recursive: true });

function onPath(name) {
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    const p = path.join(dir, name);
    if (fs.existsSync(p)) return p;
  }
  return null;
}
const browserPath = process.env.TORVA_CHROMIUM || onPath("chromium") || onPath("chromium-browser");
if (!browserPath) throw new Error("no chromium on PATH (or set TORVA_CHROMIUM)");

let failures = 0;
function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures++;
}

// A plain static server: what a teacher would put the folder on.
async function serve(dir) {
  const port = 8000 + Math.floor(Math.random() * 1000);
  const server = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1"], {
    cwd: dir, stdio: "ignore" });
  for (let i = 0; i < 50; i++) {
    try {
      const r = await fetch(`http://127.0.0.1:${port}/index.html`);
      if (r.ok) return { server, url: `http://127.0.0.1:${port}/` };
    } catch { /* not up yet */ }
    await new Promise((r) => setTimeout(r, 100));
  }
  server.kill();
  throw new Error("the static server did not start");
}

// The native build's picture of a program: its 4-bit BMP as 0xRRGGBB a pixel,
// each palette entry's 6-bit component driven to 8 bits as the VGA DAC does.
function nativePicture(program) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "torva-web-"));
  fs.writeFileSync(path.join(dir, "PROG.MRT"), program);
  fs.writeFileSync(path.join(dir, "keys"), "");
  try {
    execFileSync(native, ["--screen=headless", "--keys=keys", "--dump=dump", "/R", "PROG"], { cwd: dir });
  } catch (e) { if (e.status !== 3) throw e; }
  const bmp = fs.readFileSync(path.join(dir, "dump.bmp"));
  fs.rmSync(dir, { recursive: true });
  const dac8 = (byte) => { const v = (byte - 3) >> 2; return (v << 2) | (v >> 4); };
  const colours = [];
  for (let i = 0; i < 16; i++) {
    const e = 54 + 4 * i;
    colours.push((dac8(bmp[e + 2]) << 16) | (dac8(bmp[e + 1]) << 8) | dac8(bmp[e]));
  }
  const w = bmp.readInt32LE(18), h = bmp.readInt32LE(22), offset = bmp.readUInt32LE(10), stride = w / 2;
  const out = new Uint32Array(w * Math.abs(h));
  for (let y = 0; y < Math.abs(h); y++) {
    const row = h > 0 ? Math.abs(h) - 1 - y : y;  // bottom-up unless the height is negative
    for (let x = 0; x < w; x++) {
      const b = bmp[offset + row * stride + (x >> 1)];
      out[y * w + x] = colours[x & 1 ? b & 15 : b >> 4];
    }
  }
  return { width: w, height: Math.abs(h), pixels: out };
}

const { server, url } = await serve(webDir);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "torva-chromium-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: browserPath,
  headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
  acceptDownloads: true,
});
const page = context.pages()[0] || (await context.newPage());
page.on("pageerror", (e) => console.log("page error: " + e.message));

const screenText = () => page.evaluate(() => window.torvaTest.text());
async function waitForText(text, ms = 15000) {
  try {
    await page.waitForFunction((t) => window.torvaTest && window.torvaTest.ready &&
                                      window.torvaTest.text().includes(t), text, { timeout: ms });
    return true;
  } catch {
    console.log("screen was:\n" + (await screenText().catch(() => "(none)")));
    return false;
  }
}
async function keys(...list) {
  for (const k of list) await page.keyboard.press(k);
}
// A file name typed into a dialog's input line, over what it offers.
async function fileName(name) {
  for (let i = 0; i < 40; i++) await page.keyboard.press("Backspace");
  await page.keyboard.type(name);
  await page.keyboard.press("Enter");
}
const menu = "<F5> - редактор", editor = "<F10>-выход";
// F3 with a name: the dialog lists what matches, Enter takes it.
async function load(name) {
  await keys("F3");
  await page.waitForTimeout(200);
  // A program changed since it was read is offered for saving first.
  if ((await screenText()).includes("для записи")) await keys("Enter");
  await waitForText("для чтения");
  await fileName(name);
  await page.waitForTimeout(300);
  if (!(await screenText()).includes(menu)) await keys("Enter");
  return waitForText(menu);
}

try {
  await page.goto(url);
  check(await waitForText(menu), "the page starts at the menu from a plain static server");
  await page.locator("#screen").screenshot({ path: path.join(artifacts, "text-menu.png") });

  // A program typed in the editor and run.
  await keys("F5");
  await waitForText(editor);  // keys typed before a screen is up may be flushed, as on the PC
  await page.keyboard.type("list 'Привет из браузера'");
  await keys("Enter");
  await page.keyboard.type("vvod A");
  await keys("F10", "F7");
  check(await waitForText("Привет из браузера"), "a program typed in the editor runs and writes on the screen");
  await page.locator("#screen").screenshot({ path: path.join(artifacts, "text-run.png") });
  await page.keyboard.type("5");
  await keys("Enter");
  check(await waitForText(menu), "the run ends back at the menu");

  // Unsaved work: leaving asks first.
  let asked = false;
  page.once("dialog", async (d) => { asked = d.type() === "beforeunload"; await d.dismiss(); });
  await page.reload().catch(() => {});
  await page.waitForTimeout(500);
  check(asked, "a reload asks before an unsaved program is lost");

  // Saved, reloaded, loaded again.
  await keys("F2");
  await fileName("WEBTEST.MRT");
  check(await waitForText(menu), "F2 saves and comes back to the menu");
  await page.evaluate(() => window.torvaTest.stored());
  check((await page.evaluate(() => window.torvaTest.files())).includes("WEBTEST.MRT"),
        "the saved file is in the user's folder");
  await page.reload();
  check(await waitForText(menu), "the page comes back after a reload (nothing unsaved, nothing asked)");
  await keys("F3");
  check(await waitForText("\\USER\\*.mrt"), "the load dialog offers the user's folder");
  await keys("Enter");
  check(await waitForText("webtest.mrt"), "the load dialog lists the file saved before the reload");
  await page.locator("#screen").screenshot({ path: path.join(artifacts, "text-load-dialog.png") });
  await keys("Escape");
  await page.waitForTimeout(200);
  if (!(await screenText()).includes(menu)) await keys("Escape");
  await waitForText(menu);
  check(await load("WEBTEST.MRT"), "F3 loads the file");
  await keys("F5");
  check(await waitForText("list 'Привет из браузера'"), "the program loaded after the reload is the one saved");
  await keys("F10");
  await waitForText(menu);

  // Upload: a UTF-8 program that draws, run and compared with the native picture.
  const circle = "graf\r\ncvet 3;63;10;0\r\ncsim 3\r\nkrug 320;240;100;1\r\nlist 'Круг'\r\nvvod A\r\n";
  const circleFile = path.join(artifacts, "CIRCLE.MRT");
  fs.writeFileSync(circleFile, circle);
  await page.setInputFiles("#upload", circleFile);
  await page.waitForFunction(() => document.getElementById("status").textContent.includes("CIRCLE.MRT"));
  check((await page.evaluate(() => window.torvaTest.files())).includes("CIRCLE.MRT"),
        "an uploaded UTF-8 file lands in the user's folder");
  await load("CIRCLE.MRT");
  await keys("F7");
  await page.waitForFunction(() => document.getElementById("screen").width === 640);
  await page.waitForTimeout(300);
  const shown = await page.evaluate(() => window.torvaTest.picture());
  const expected = nativePicture(circle);
  let differ = 0;
  if (shown.width !== expected.width || shown.height !== expected.height) differ = -1;
  for (let i = 0; differ >= 0 && i < expected.pixels.length; i++) {
    const rgb = (shown.data[4 * i] << 16) | (shown.data[4 * i + 1] << 8) | shown.data[4 * i + 2];
    if (rgb !== expected.pixels[i]) differ++;
  }
  check(differ === 0, `the circle on the canvas is the native build's picture pixel for pixel (${differ} differ)`);
  await page.locator("#screen").screenshot({ path: path.join(artifacts, "graphics-circle.png") });

  // Download: the program in memory, as its file holds it.
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
  const got = fs.readFileSync(await download.path(), "utf8");
  check(download.suggestedFilename().toUpperCase() === "CIRCLE.MRT" && got === circle,
        `the current program downloads as its file (${download.suggestedFilename()}, ${JSON.stringify(got)})`);
  await page.keyboard.type("1");
  await keys("Enter");
  check(await waitForText(menu), "the drawing run ends back at the menu");

  // Upload of CP866 bytes, and a file that is no program is refused.
  const cp866 = Buffer.from([0x6c, 0x69, 0x73, 0x74, 0x20, 0x27, 0x92, 0xa5, 0xe1, 0xe2, 0x27, 0x0d, 0x0a,
                             ...Buffer.from("vvod A\r\n")]);
  const dosFile = path.join(artifacts, "DOSTEXT.MRT");
  fs.writeFileSync(dosFile, cp866);
  await page.setInputFiles("#upload", dosFile);
  await page.waitForFunction(() => document.getElementById("status").textContent.includes("DOSTEXT.MRT"));
  await load("DOSTEXT.MRT");
  await keys("F7");
  check(await waitForText("Тест"), "an uploaded CP866 program runs with its Russian text");
  await keys("Enter");
  await waitForText(menu);

  // A run that never waits still leaves the page alive: it answers, and the
  // interrupt key from the on-screen row stops the run.
  await keys("F5");
  await waitForText(editor);
  for (let i = 0; i < 3; i++) await keys("Control+KeyY");  // the lines before are deleted
  await page.keyboard.type("@a");
  await keys("Enter");
  await page.keyboard.type("A=A+1");
  await keys("Enter");
  await page.keyboard.type("goto @a");
  await keys("F10", "F7");
  await page.waitForTimeout(1000);
  const alive = await Promise.race([page.evaluate(() => "answers"),
                                    new Promise((r) => setTimeout(() => r("frozen"), 3000))]);
  check(alive === "answers", "the page answers while a program runs without waiting");
  await page.click("#keys button[data-code=Backspace]");
  check(await waitForText("прервана"), "the on-screen Ctrl+Bksp stops the endless run");
  await page.locator("#screen").screenshot({ path: path.join(artifacts, "text-interrupted.png") });

  const badFile = path.join(artifacts, "notes.txt");
  fs.writeFileSync(badFile, "hello");
  await page.setInputFiles("#upload", badFile);
  await page.waitForFunction(() => document.getElementById("status").textContent.includes("notes.txt"));
  check(!(await page.evaluate(() => window.torvaTest.files())).includes("notes.txt"),
        "a file that is no .MRT program is refused");
} catch (e) {
  console.log("FAIL " + (e.stack || e));
  failures++;
} finally {
  await page.screenshot({ path: path.join(artifacts, "page.png") }).catch(() => {});
  await context.close();
  server.kill();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(failures ? `${failures} check(s) failed` : "all page checks passed");
process.exit(failures ? 1 : 0);
