# torva: set-up, build, run and test in one place.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# WERROR=ON turns every warning into an error (CI builds so).
WERROR ?= OFF
# ccache (when installed) keeps the objects of every build tree in the
# user's ~/.cache/ccache: a build in another folder, a fresh clone's too,
# takes what an earlier one compiled.
CCACHE := $(shell command -v ccache 2>/dev/null)
ifneq ($(CCACHE),)
LAUNCHER := -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
endif
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
CMAKE_FLAGS += -DTORVA_WERROR=$(WERROR) $(LAUNCHER)

.PHONY: setup check build run test asan asan-build both-ways fuzz fuzz-build coverage bench bench-peers install deb \
        package-test web web-serve web-test clean

setup:
	@bash scripts/setup.sh

# The rooms of src/ include only the rooms below them, and the code keeps its
# format (.clang-format).
check: setup
	python3 scripts/check_layers.py
	clang-format-14 --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/torva $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Address and undefined-behaviour sanitizers over the whole test suite, at
# -O1 (asserts kept), the usual level for them. There GCC warns of values
# "maybe uninitialized" inside libstdc++'s regex, wrongly: the optimized
# build keeps that warning.
asan: asan-build
	cd build-asan && ctest --output-on-failure -j $(JOBS)

asan-build: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1 -Wno-maybe-uninitialized" \
	  -DTORVA_SANITIZE=ON \
	  -DTORVA_WERROR=$(WERROR) $(LAUNCHER)
	cmake --build build-asan -j $(JOBS)

# The whole test suite of build/ with every pre-scanned line also run from
# its text and the two outcomes compared (TORVA_BOTH_WAYS=1); any
# difference ends the test that met it.
both-ways: build
	cd $(BUILD) && TORVA_BOTH_WAYS=1 ctest --output-on-failure -j $(JOBS)

# Every libFuzzer target (clang, address and undefined-behaviour checks) for
# FUZZ_TIME seconds each over its seed corpus; fails on any finding.
FUZZ_TIME ?= 20
fuzz: fuzz-build
	scripts/fuzz.sh $(FUZZ_TIME)

fuzz-build: setup
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTORVA_FUZZ=ON \
	  -DTORVA_WERROR=$(WERROR) $(LAUNCHER)
	cmake --build build-fuzz -j $(JOBS)

# Line and branch coverage of each folder of src/ over the whole test suite
# (gcov through gcovr), in build-cov/; the per-file report is
# build-cov/coverage.txt.
coverage: setup
	cmake -S . -B build-cov -DCMAKE_BUILD_TYPE=Debug -DTORVA_COVERAGE=ON
	cmake --build build-cov -j $(JOBS)
	find build-cov -name '*.gcda' -delete
	cd build-cov && ctest -j $(JOBS) --output-on-failure
	gcovr -r . --object-directory build-cov --filter src/ -j $(JOBS) --exclude-unreachable-branches \
	  --exclude-throw-branches --json-summary build-cov/coverage.json --txt build-cov/coverage.txt
	@python3 scripts/coverage.py build-cov/coverage.json

bench: build
	./$(BUILD)/torva_bench

# The same work in Mirtel, Lua 5.4 and yabasic (bench/peers/), side by side.
bench-peers: build
	bash scripts/bench_peers.sh ./$(BUILD)/torva

# The web build (build-web/): the page, and torva.js for Node. Debian's
# emscripten; its tools find Debian's Node modules (acorn) through NODE_PATH.
# The font generator is the native build's.
WEB_PORT ?= 8080
web: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target torva_make_font
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
	  -DTORVA_WERROR=$(WERROR) -DTORVA_MAKE_FONT=$(abspath $(BUILD))/torva_make_font
	NODE_PATH=/usr/share/nodejs cmake --build build-web -j $(JOBS)

# Any plain static server will do; this is Python's.
web-serve: web
	@echo "http://localhost:$(WEB_PORT)/"
	cd build-web && python3 -m http.server $(WEB_PORT)

# The suite's headless cases run by torva.js under Node, then the page in
# Chromium (playwright-core).
web-test: web build
	bash scripts/web_scenarios.sh
	bash scripts/web_browser_test.sh

# An install under PREFIX (GNU dirs: bin/, lib/torva/, share/torva/, ...),
# and the Debian package of the same files in $(BUILD)/package/, which the
# package test installs into a fresh root and runs as a user would.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

deb: build
	cd $(BUILD) && cpack -G DEB

package-test: deb
	bash scripts/package_test.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-fuzz build-cov build-ci build-web
