# The two commands a newcomer needs: `make run` and `make test`.
# Everything else here is a helper for them.

BUILD   ?= build
PREFIX  ?= /usr/local
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
# CI builds with warnings as errors.
WERROR  := $(if $(CI),ON,OFF)

# Debian packages the build and the tests need.
PACKAGES := cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libvterm-dev tmux

.PHONY: all build run test deps install clean bench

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
	cmake -S . -B $(BUILD) -G Ninja -DSKEDWIZ_WERROR=$(WERROR)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/skedwiz

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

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
