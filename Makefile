# Front door: `make run` and `make test` install what is missing, build and go.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CTEST_FLAGS ?= --output-on-failure --timeout 300 -j $(JOBS)

.PHONY: all deps configure build run test asan test-asan bench install clean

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

test: build
	cd $(BUILD) && ctest $(CTEST_FLAGS)

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF

test-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		ctest $(CTEST_FLAGS)

# The editor with its data under $(PREFIX)/lib/velmora, bin/velmora linking to it, the converter in
# $(PREFIX)/bin and its manual page; DESTDIR stages the tree for a package.
PREFIX ?= /usr/local

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
