# The two commands a newcomer needs: `make run` and `make test`.
# Everything else here is a helper for them.

BUILD   ?= build
PREFIX  ?= /usr/local
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
# CI builds with warnings as errors.
WERROR  := $(if $(CI),ON,OFF)

# Debian packages, by what needs them. The program alone:
RUN_PACKAGES     := cmake ninja-build g++ libncurses-dev
# The Debian package (dpkg-shlibdeps computes its dependencies):
DEB_PACKAGES     := dpkg-dev file
# The Windows download (the manual page rendered as text):
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix groff-base
# The tests and the rest (strace stops the program at an exact system call in
# the event file tests, and counts calls in the benchmark; lintian checks the
# Debian package; Wine runs the Windows build's tests):
TEST_PACKAGES    := pkg-config libgtest-dev libgmock-dev libvterm-dev tmux clang \
                    libclang-rt-14-dev strace googletest wine64 lintian bash-completion
PACKAGES := $(RUN_PACKAGES) $(DEB_PACKAGES) $(WINDOWS_PACKAGES) $(TEST_PACKAGES)

.PHONY: all build program run test deps deps-run deps-deb deps-windows install clean bench \
        fuzz fuzz-build test-sanitize windows windows-program windows-package test-windows deb

all: build

# $(1): the packages. Run as root, installs those missing; otherwise names them.
define install-packages
	@missing=""; \
	for p in $(1); do \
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
endef

deps-run:
	$(call install-packages,$(RUN_PACKAGES))
deps-deb:
	$(call install-packages,$(RUN_PACKAGES) $(DEB_PACKAGES))
deps-windows:
	$(call install-packages,$(RUN_PACKAGES) $(WINDOWS_PACKAGES))
deps:
	$(call install-packages,$(PACKAGES))

# The program alone. A build folder configured already (by `make test`, with
# the tests) is kept as it is; a new one is configured without the tests.
program: deps-run
	@[ -f $(BUILD)/build.ninja ] || \
	  cmake -S . -B $(BUILD) -G Ninja -DSKEDWIZ_WERROR=$(WERROR) -DSKEDWIZ_TESTS=OFF -DSKEDWIZ_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS) --target skedwiz skedwiz_docs

# The wizard's exit status is the run's: when a signal ended it (Ctrl+C), make
# ends by the same signal and prints nothing of its own (tools/run-program).
run: program
	@tools/run-program $(BUILD)/skedwiz

# Everything the tests need, with warnings as errors under CI.
build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DSKEDWIZ_WERROR=$(WERROR) -DSKEDWIZ_TESTS=ON -DSKEDWIZ_BENCH=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Every build, the Debian package and the Windows download, then every test:
# the Linux tests, the Windows tests under Wine, the fuzzers. A line of
# progress per stage, every failure in full, and one closing line
# `N passed, N failed` (tools/run-tests). `build` also builds the benchmark
# (not run here), so it cannot rot.
test: deps
	@BUILD=$(BUILD) WINDOWS_BUILD=$(WINDOWS_BUILD) FUZZ_BUILD=$(FUZZ_BUILD) JOBS=$(JOBS) \
	  FUZZ_TARGETS="$(FUZZ_TARGETS)" FUZZ_SECONDS=$(FUZZ_TEST_SECONDS) MAKE="$(MAKE)" \
	  tools/run-tests

# Windows: cross-built with MinGW-w64 (cmake/mingw-w64.cmake), statically
# linked, into $(WINDOWS_BUILD); its tests run under Wine, in a Wine prefix of
# that folder's own that the build creates once.
WINDOWS_BUILD ?= build-windows
WINDOWS_CONFIGURE = cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DSKEDWIZ_WERROR=$(WERROR) \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake

windows: deps
	@$(WINDOWS_CONFIGURE) -DSKEDWIZ_TESTS=ON >/dev/null
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

test-windows: windows
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)

# The Windows download: $(WINDOWS_BUILD)/skedwiz-<version>-windows-x86_64.zip,
# the program and its texts with CR LF line ends.
windows-package: deps-windows
	@[ -f $(WINDOWS_BUILD)/build.ninja ] || $(WINDOWS_CONFIGURE) -DSKEDWIZ_TESTS=OFF
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target windows_package

# The Debian package $(BUILD)/skedwiz_<version>_<arch>.deb, from a build of the
# program of its own that links the system's libraries as Debian's policy
# wants (the terminfo library shared, not embedded), with Debian's hardening
# flags.
DEB_BUILD := $(BUILD)/deb
DEB_FLAGS  = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
deb: deps-deb
	@mkdir -p $(BUILD)
	@cmake -S . -B $(DEB_BUILD) -G Ninja -DSKEDWIZ_WERROR=$(WERROR) -DSKEDWIZ_TESTS=OFF \
	  -DSKEDWIZ_BENCH=OFF -DSKEDWIZ_SHARED_TINFO=ON \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" >/dev/null
	cmake --build $(DEB_BUILD) -j $(JOBS) --target skedwiz skedwiz_docs
	cd $(DEB_BUILD) && cpack -B $(CURDIR)/$(BUILD) >/dev/null
	@rm -rf $(BUILD)/_CPack_Packages
	@ls $(BUILD)/skedwiz_*.deb

# The same files as the Debian package, under $(PREFIX).
install: program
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

fuzz: fuzz-build
	@BUILD=$(BUILD) FUZZ_BUILD=$(FUZZ_BUILD) FUZZ_TARGETS="$(FUZZ_TARGETS)" \
	  FUZZ_SECONDS=$(FUZZ_SECONDS) tools/run-tests --fuzz-only

# The whole test suite with the program and the tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_BUILD ?= build-sanitize

# Some of its tests check what the other builds make, not the sanitized
# program: the Debian package of $(BUILD) and the Windows program and download
# run under Wine. Those are built first, so that they are never older than the
# sources.
test-sanitize: deps deb windows windows-package
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DSKEDWIZ_WERROR=$(WERROR) \
	  -DSKEDWIZ_SANITIZE=address,undefined -DSKEDWIZ_PACKAGE_DIR=$(CURDIR)/$(BUILD) >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
