# Lumivex — the two set-up commands are `make run` and `make test`.
# Both install what they need (Debian packages) through scripts/install-deps.

JOBS      ?= $(shell nproc)
BUILD     ?= build
TESTBUILD ?= build-test
BENCHBUILD?= build-bench
FUZZBUILD ?= build-fuzz
QUICK     ?=
FUZZ_SECONDS ?= 600
PREFIX    ?= /usr/local
DESTDIR   ?=

.PHONY: all deps build run test test-fast bench fuzz install uninstall clean

all: build

deps:
	@./scripts/install-deps

# Release build of the program.
build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLVX_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found. Run the program under a virtual display:"; \
	  echo "  xvfb-run -a -s '-screen 0 1280x800x24' $(BUILD)/lumivex"; \
	else \
	  ./$(BUILD)/lumivex; \
	fi

# The program, its metafile helper, help file, menu entry, icon and AppStream
# metadata below $(PREFIX) (DESTDIR honoured); the files are listed in
# desktop/installed-files.txt. An installed program keeps its data in
# $XDG_DATA_HOME/lumivex/.
install: build
	@DESTDIR="$(DESTDIR)" ./scripts/install $(BUILD) "$(PREFIX)"

uninstall:
	@DESTDIR="$(DESTDIR)" ./scripts/uninstall "$(PREFIX)"

# The test run uses one build with AddressSanitizer and UndefinedBehaviorSanitizer,
# so every test (and the replay of the fuzz corpora) also checks memory safety.
# The benchmarks are compiled too (not run), so that they keep up with the code.
test: deps
	@cmake -S . -B $(TESTBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLVX_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DLVX_BUILD_BENCH=ON >/dev/null
	@cmake --build $(TESTBUILD) -j $(JOBS)
	@QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
	  ctest --test-dir $(TESTBUILD) --output-on-failure -j $(JOBS)

# Every benchmark beside its anchor in one run; ends with RATIO lines.
bench: deps
	@cmake -S . -B $(BENCHBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DLVX_BUILD_TESTS=OFF -DLVX_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BENCHBUILD) -j $(JOBS)
	@QUICK=$(QUICK) ./bench/run-all $(BENCHBUILD)

# Long fuzzing of our own decoders with libFuzzer (clang); not part of CI.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZBUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLVX_BUILD_FUZZ=ON -DLVX_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(FUZZBUILD) -j $(JOBS) --target fuzz_all
	@FUZZ_SECONDS=$(FUZZ_SECONDS) ./fuzz/run-all $(FUZZBUILD)

clean:
	rm -rf $(BUILD) $(TESTBUILD) $(BENCHBUILD) $(FUZZBUILD)
