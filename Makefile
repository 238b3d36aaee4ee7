# The two commands a newcomer needs: `make run` and `make test`.
# Everything else here is a helper for them.

BUILD   ?= build
PREFIX  ?= /usr/local
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
# CI builds with warnings as errors.
WERROR  := $(if $(CI),ON,OFF)

# Debian packages the build and the tests need (strace stops the program at an
# exact system call in the event file tests, and counts calls in the benchmark).
PACKAGES := cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libvterm-dev tmux \
            clang libclang-rt-14-dev libncurses-dev strace g++-mingw-w64-x86-64-posix googletest \
            wine64

.PHONY: all build run test deps install clean bench fuzz fuzz-build test-sanitize windows \
        test-windows

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" -eq 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	  else \
	    echo "Missing packages. Run:"; \
	    echo "  sudo apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	fi

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DSKEDWIZ_WERROR=$(WERROR) -DSKEDWIZ_BENCH=ON

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/skedwiz

# `build` also builds the benchmark (not run here), so it cannot rot.
test: build fuzz-build windows
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)
	$(call run-fuzzers,$(FUZZ_TEST_SECONDS))

# Windows: cross-built with MinGW-w64 (cmake/mingw-w64.cmake), statically
# linked, into $(WINDOWS_BUILD); its tests run under Wine, in a Wine prefix of
# that folder's own that the build creates once.
WINDOWS_BUILD ?= build-windows

$(WINDOWS_BUILD)/build.ninja: CMakeLists.txt cmake/mingw-w64.cmake
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DSKEDWIZ_WERROR=$(WERROR) \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake

windows: deps $(WINDOWS_BUILD)/build.ninja
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

test-windows: windows
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

clean:
	rm -rf $(BUILD)

# The performance benchmark: measures and prints (see README, Performance).
# strace counts the program's write calls and the event file's reads.
BENCH_BUILD ?= build-bench

bench:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) strace"
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DSKEDWIZ_WERROR=$(WERROR) -DSKEDWIZ_TESTS=OFF -DSKEDWIZ_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/skedwiz_bench $(BENCH_BUILD)/skedwiz

# The fuzz targets (fuzz/), built with clang in a folder of their own. `make
# test` runs each for FUZZ_TEST_SECONDS; `make fuzz` for FUZZ_SECONDS. New
# inputs go to $(FUZZ_BUILD)/corpus, crashing ones to $(FUZZ_BUILD)/artifacts;
# the committed seeds in fuzz/corpus are only read.
FUZZ_BUILD        ?= $(BUILD)/fuzz
FUZZ_TARGETS      := answer_reader_fuzz ask_fuzz screen_fuzz event_reader_fuzz reports_fuzz
FUZZ_SECONDS      ?= 600
FUZZ_TEST_SECONDS ?= 20

$(FUZZ_BUILD)/build.ninja: fuzz/CMakeLists.txt
	cmake -S fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++

fuzz-build: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# $(1): seconds per target. Quiet unless a target fails.
define run-fuzzers
	@mkdir -p $(FUZZ_BUILD)/artifacts
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  log=$(FUZZ_BUILD)/$$t.log; \
	  echo "Fuzzing $$t for $(1) s"; \
	  if ! $(FUZZ_BUILD)/$$t -max_total_time=$(1) -timeout=10 -print_final_stats=1 \
	      -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$t- \
	      $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t >$$log 2>&1; then \
	    tail -n 80 $$log; echo "$$t failed; the input is in $(FUZZ_BUILD)/artifacts"; exit 1; \
	  fi; \
	  grep -h 'number_of_executed_units' $$log; \
	done
endef

fuzz: fuzz-build
	$(call run-fuzzers,$(FUZZ_SECONDS))

# The whole test suite with the program and the tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_BUILD ?= build-sanitize

$(SANITIZE_BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DSKEDWIZ_WERROR=$(WERROR) -DSKEDWIZ_SANITIZE=address,undefined

test-sanitize: deps $(SANITIZE_BUILD)/build.ninja
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
