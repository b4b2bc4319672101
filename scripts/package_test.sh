#!/usr/bin/env bash
# The .deb as a user meets it: checked by lintian, unpacked into a fresh
# root, and run from there by an ordinary user with an empty home: the
# version, a headless run of the sample with a dump, a program saved and
# found again after a restart, a window under SDL's offscreen driver, the
# man page, the menu entry and the metainfo. The user's folder must be made
# and the install left as it was.
# Usage: scripts/package_test.sh BUILD_DIR   (after make deb)
set -eu
build=$(cd "${1:-build}" && pwd)
debs=("$build"/package/torva_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "no package in $build/package: run make deb first"; exit 1; }
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
pass() { echo "ok: $*"; }

echo "== lintian $(basename "$deb")"
status=0
said=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
grep -v 'running with root privileges' <<<"$said" || true
[ "$status" -eq 0 ] && pass "lintian: no errors or warnings" || fail "lintian"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
root=$work/root home=$work/home
dpkg -x "$deb" "$root"
mkdir -p "$home"
fingerprint() { (cd "$root" && find . -printf '%p %m %s\n' | sort && find . -type f -exec md5sum {} + | sort); }
fingerprint >"$work/before"

# Every run: an ordinary user (nobody, when we are root), nothing of our
# environment but what a login gives.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$home"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
run() {
  (cd "$home" && "${as_user[@]}" env -i HOME="$home" PATH="$root/usr/bin:/usr/bin:/bin" LANG=C.UTF-8 "$@")
}
torva=$root/usr/bin/torva
version=$(sed -n 's/^Version: //p' <(dpkg-deb -f "$deb"))

out=$(run torva --version) && [ "$out" = "torva $version" ] && pass "torva --version: $out" ||
  fail "torva --version said '$out', not 'torva $version'"
run torva --help | grep -q -- '--version' && pass "--help mentions --version" || fail "--help lacks --version"

mine=$home/.local/share/torva
# First start: the sample is seeded before the command line is read, so /R
# finds it there.
printf 'Ann<Enter>7<Enter>' >"$work/keys" && chmod 644 "$work/keys"
status=0
run torva --screen=headless --keys="$work/keys" --dump="$home/dump" --time-limit=20 \
  /R .local/share/torva/USER/SAMPLE.MRT 2>"$work/err" || status=$?
[ "$status" -eq 3 ] && grep -q 'Здравствуйте, Ann!' "$home/dump" && pass "the sample ran headless (dump written)" ||
  fail "sample run: status $status, $(cat "$work/err")"
[ -d "$mine" ] && [ "$(stat -c %a "$mine")" = 700 ] && pass "per-user folder $mine made, 0700" ||
  fail "no per-user folder $mine"
cmp -s "$mine/USER/SAMPLE.MRT" "$root/usr/share/torva/USER/SAMPLE.MRT" && pass "USER seeded with the sample" ||
  fail "USER not seeded"

# A program typed, saved into the USER folder, and found there by F3
# after a restart.
printf "<F5>list 'mine'<F10><F2><Esc>.local/share/torva/USER/MINE.MRT<Enter><F10><Enter>" >"$work/keys"
run torva --screen=headless --keys="$work/keys" --time-limit=20 >/dev/null 2>"$work/err" || true
[ -f "$mine/USER/MINE.MRT" ] && pass "a program saved in the USER folder" ||
  fail "nothing saved: $(ls "$mine/USER") $(cat "$work/err")"
printf '<F3><Enter>' >"$work/keys"
run torva --screen=headless --keys="$work/keys" --dump="$home/dump" --time-limit=20 2>"$work/err" || true
offer=$(awk '/^page 0$/{p=1;n=0;next} p&&n<25{n++; print} n==25{p=0}' "$home/dump")
grep -q 'SHARE\\TORVA\\USER\\\*\.mrt' <<<"$offer" && grep -qi 'mine\.mrt' <<<"$offer" &&
  pass "after a restart F3 offers the per-user USER folder and lists the saved program" ||
  fail "F3 after a restart showed: $offer"

# A home given on purpose wins, and the help is still the install's.
printf '<F1>' >"$work/keys"
run env TORVA_HOME="$home/stick" torva --screen=headless --keys="$work/keys" --dump="$home/dump" \
  --time-limit=20 2>"$work/err" || true
[ -f "$home/stick/USER/SAMPLE.MRT" ] && pass "TORVA_HOME made and seeded" || fail "TORVA_HOME not used"
grep -q '^shown 2$' "$home/dump" && grep -q 'Справочное руководство' "$home/dump" &&
  pass "F1 shows the install's help" || fail "no help under TORVA_HOME: $(cat "$work/err")"

# A window under SDL's offscreen driver: it opens (no fallback line) and a
# program that ends ends it.
printf 'exit\r\n' >"$home/E.MRT" && chmod 666 "$home/E.MRT"
status=0
run env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy torva --screen=window --mute E.MRT 2>"$work/err" ||
  status=$?
[ "$status" -eq 0 ] && ! grep -q 'не открылось' "$work/err" && pass "window start under SDL offscreen" ||
  fail "window start: status $status, $(cat "$work/err")"

man_out=$(run man --warnings -l "$root/usr/share/man/man1/torva.1.gz" 2>"$work/err" | col -b) || true
grep -q 'torva --version' <<<"$man_out" && [ ! -s "$work/err" ] && pass "man -l torva.1.gz" ||
  fail "man page: $(cat "$work/err")"
desktop-file-validate "$root/usr/share/applications/torva.desktop" && pass "desktop-file-validate" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >"$work/err" 2>&1 &&
  pass "appstreamcli validate" || fail "appstreamcli validate: $(cat "$work/err")"
grep -q "^Exec=torva " "$root/usr/share/applications/torva.desktop" && [ -x "$torva" ] &&
  pass "the menu entry runs the installed torva" || fail "menu entry Exec"

# make install under a prefix, the prefix then moved: the binary still
# finds its help (F1) and its window module.
cmake --install "$build" --prefix "$work/opt" >/dev/null
mv "$work/opt" "$work/moved"
chmod -R a+rX "$work/moved"
printf '<F1>' >"$work/keys"
run "$work/moved/bin/torva" --screen=headless --keys="$work/keys" --dump="$home/dump" --time-limit=20 \
  2>"$work/err" || true
grep -q 'Справочное руководство' "$home/dump" && pass "a moved install prefix finds its help" ||
  fail "moved prefix: no help: $(cat "$work/err")"
status=0
run env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$work/moved/bin/torva" --screen=window --mute E.MRT \
  2>"$work/err" || status=$?
[ "$status" -eq 0 ] && [ ! -s "$work/err" ] && pass "a moved install prefix finds its window module" ||
  fail "moved prefix window: status $status, $(cat "$work/err")"

fingerprint >"$work/after"
diff "$work/before" "$work/after" >"$work/diff" && pass "the install is untouched" ||
  fail "the install changed: $(cat "$work/diff")"

[ "$fails" -eq 0 ] && echo "package test passed" || echo "package test: $fails failure(s)"
[ "$fails" -eq 0 ]
