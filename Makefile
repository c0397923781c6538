# The front door: make deps | build | demo | test | bench
JOBS     ?= $(shell nproc)
BUILD    ?= build
ASAN     ?= build-asan
GENERATOR = -G Ninja
LAUNCHER  = $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

.PHONY: deps build build-asan demo test unit-asan bench clean

deps:
	@scripts/deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(GENERATOR) $(LAUNCHER) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j$(JOBS)

$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) $(GENERATOR) $(LAUNCHER) -DCMAKE_BUILD_TYPE=Debug -DORVIK_SANITIZE=ON

# Every test again under AddressSanitizer, LeakSanitizer and UBSan.
build-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j$(JOBS)

demo: build
	@scripts/demo $(BUILD)

test: build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	ctest --test-dir $(ASAN) --output-on-failure -j$(JOBS)

bench: build
	@bench/run $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN)
