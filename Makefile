# Front door: `make run` and `make test` install what is missing, build and go.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CTEST_FLAGS ?= --output-on-failure --timeout 300 -j $(JOBS)

.PHONY: all deps configure build run test asan test-asan test-clang bench fuzz fuzz-build soak install deb test-deb clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

# The working folder is also the data root and holds the user's images, Velmora.cfg and the logs; it
# lives outside the build folder so that `make clean` never touches anyone's art. Shipped data is
# copied in without replacing files there (palettes, for one, are saved by the program).
RUN_DIR ?= workspace

run: build
	@mkdir -p $(RUN_DIR)
	@cp -rn data vok $(RUN_DIR)/
	cd $(RUN_DIR) && $(CURDIR)/$(BUILD)/velmora -basedir:$(CURDIR)/$(RUN_DIR)/ $(ARGS)

# The Debian package check (label "package") builds, lints, installs and removes the package: `make test-deb`.
test: build
	cd $(BUILD) && ctest $(CTEST_FLAGS) -LE package

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF

test-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		ctest $(CTEST_FLAGS) -LE package

# The second compiler: the whole tree (tests and benchmarks included) with Debian's clang 14, every
# warning an error, then the suites but the long ones (the random-input soak and the real-window runs,
# which the gcc builds cover).
CLANG_BUILD ?= build-clang
CLANG_SKIP ?= ^(RandomInputSoak|RealWindow)

$(CLANG_BUILD)/CMakeCache.txt: | deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON

test-clang: deps $(CLANG_BUILD)/CMakeCache.txt
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	cd $(CLANG_BUILD) && ctest $(CTEST_FLAGS) -LE package -E '$(CLANG_SKIP)'

# libFuzzer harnesses (fuzz/), built with clang in their own folder; `make fuzz` runs every one over its
# seed corpus and then on new inputs for FUZZ_SECONDS seconds each, all at once.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600

$(FUZZ_BUILD)/CMakeCache.txt: | deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON \
		-DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF

fuzz-build: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

fuzz: fuzz-build
	fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# A million random events through the whole program under the sanitizer build (ctest runs 100,000).
SOAK_EVENTS ?= 1000000
SOAK_SEED ?= 20261221

soak: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target soak_tests
	cd $(ASAN_BUILD) && VELMORA_SOAK_EVENTS=$(SOAK_EVENTS) VELMORA_SOAK_SEED=$(SOAK_SEED) ASAN_OPTIONS=detect_leaks=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ./tests/soak_tests
# The editor with its data under $(PREFIX)/lib/velmora, bin/velmora linking to it, the converter in
# $(PREFIX)/bin, and under $(PREFIX)/share the menu entry, icons, metadata, file types, manual pages,
# bash completion and documentation; DESTDIR stages the tree for a package.
PREFIX ?= /usr/local

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# velmora_VERSION_ARCH.deb in the build folder, made by CPack's DEB generator from the normal build.
deb: build
	cd $(BUILD) && cpack -G DEB

# The package built, linted, installed into a scratch root, run and removed (scripts/check-deb.sh).
test-deb: build
	cd $(BUILD) && ctest --output-on-failure -L package

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD) $(FUZZ_BUILD)
