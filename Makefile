# The two commands of the README: `make run` and `make test`. Both install the
# Debian packages the build needs when they are missing.
BUILD ?= build
JOBS ?= $(shell nproc)
PACKAGES := cmake g++ make libsdl2-dev libpng-dev zlib1g-dev libgtest-dev libbenchmark-dev

.PHONY: all deps build run test sanitize fuzz clean

all: build

deps:
	@./tools/install-deps.sh $(PACKAGES)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Renders the showcase scene in a window; without a display, headless into
# $(BUILD)/showcase.png.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/retroray --dir scenes showcase.scn nogui; \
	else \
	  $(BUILD)/retroray --headless --dir scenes --screenshot $(BUILD)/showcase.png showcase.scn nogui && \
	  echo "$(abspath $(BUILD))/showcase.png"; \
	fi

# Every test, then the whole suite again built with the address and
# undefined-behaviour sanitizers (in build-asan), fuzz corpora included.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	JOBS=$(JOBS) ./tools/sanitize-test.sh

sanitize: deps
	JOBS=$(JOBS) ./tools/sanitize-test.sh

# Fuzzes every input the program reads, FUZZ_SECONDS (default 60) per target,
# with clang's libFuzzer in build-fuzz.
fuzz:
	@./tools/install-deps.sh $(PACKAGES) clang libclang-rt-14-dev
	JOBS=$(JOBS) ./tools/fuzz.sh

clean:
	rm -rf $(BUILD) build-asan build-fuzz
