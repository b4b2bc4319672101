#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and any named
# on the command line (make bench-peers names its peers); does nothing when
# they are all present.
set -eu
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev)
packages+=(console-setup-linux)  # the PSF console font the built-in 8x16 font is generated from
packages+=(libncurses-dev)  # terminfo (libtinfo): what the terminal's Backspace sends
packages+=(libvterm-dev)    # the screen of a host command run on a pseudo-terminal (dosc)
packages+=(libpng-dev nlohmann-json3-dev)  # run reports: the graphics screen as PNG, JSON
packages+=(chromium)        # the grader's HTML report opened in a test (skipped without it)
packages+=(python3 clang-format-14)  # make check: the rooms' includes and the format
packages+=(tmux)            # tests that play a real terminal (skipped without it)
packages+=(clang libclang-rt-14-dev gcovr)  # make fuzz (libFuzzer), make coverage
packages+=(ccache)  # the build trees share their objects across runs and clones
packages+=(libsdl2-dev)  # the window frontend and its sound
packages+=(xvfb xauth xdotool x11-xkb-utils x11-apps xclip)  # the window test under a real X server, typed into as a person would
packages+=(librsvg2-bin dpkg-dev fakeroot file lintian)  # make deb: the icons, the package and its checks
packages+=(desktop-file-utils appstream man-db)  # make package-test: the menu entry, the metainfo, the man page
packages+=(emscripten nodejs chromium)  # make web and its tests (Chromium driven by playwright-core)
command -v npm >/dev/null || packages+=(npm)  # some Node.js packages carry their own npm
packages+=("$@")            # what a make target asks for besides (bench-peers: lua5.4 yabasic)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}"
fi
# The web build's browser tests drive Chromium with playwright-core, from
# the npm registry as its lock file pins it (it downloads no browser).
web_tests="$(dirname "$0")/../tests/web"
if [ ! -d "$web_tests/node_modules/playwright-core" ] || [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules" ]; then
  (cd "$web_tests" && npm ci --no-audit --no-fund --silent)
fi
