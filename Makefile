# torva: set-up, build, run and test in one place.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# WERROR=ON turns every warning into an error (CI builds so).
WERROR ?= OFF
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
CMAKE_FLAGS += -DTORVA_WERROR=$(WERROR)

.PHONY: setup check build run test asan both-ways fuzz coverage bench bench-peers web web-serve web-test clean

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

# Address and undefined-behaviour sanitizers over the whole test suite.
asan: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTORVA_SANITIZE=ON -DTORVA_WERROR=$(WERROR)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# The whole test suite with every pre-scanned line also run from its text
# and the two outcomes compared; any difference ends the test that met it.
both-ways: setup
	cmake -S . -B build-both -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVA_BOTH_WAYS=ON -DTORVA_WERROR=$(WERROR)
	cmake --build build-both -j $(JOBS)
	cd build-both && ctest --output-on-failure -j $(JOBS)

# Every libFuzzer target (clang, address and undefined-behaviour checks) for
# FUZZ_TIME seconds each over its seed corpus; fails on any finding.
FUZZ_TIME ?= 20
fuzz: setup
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTORVA_FUZZ=ON -DTORVA_WERROR=$(WERROR)
	cmake --build build-fuzz -j $(JOBS)
	scripts/fuzz.sh $(FUZZ_TIME)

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

clean:
	rm -rf $(BUILD) build-asan build-both build-fuzz build-cov build-web
