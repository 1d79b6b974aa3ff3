# The two set-up commands: `make run` and `make test`. See README.md.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
FUZZ_BUILD_DIR ?= build-fuzz
# Seconds each parser harness runs in `make fuzz` (tests/fuzz/README.md has a longer run).
FUZZ_SECONDS ?= 20
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test deps configure build unit e2e asan bench clean fuzz lint deb

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR)

run: build
	./scripts/run-demo.sh $(BUILD_DIR)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -L unit -j$$(nproc)
	./scripts/run-e2e.sh $(BUILD_DIR)

unit: build
	cd $(BUILD_DIR) && ctest --output-on-failure -L unit -j$$(nproc)

e2e: build
	./scripts/run-e2e.sh $(BUILD_DIR)

# Built with clang, so that both compilers build the code in CI (the main build is GCC's).
asan: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-14 \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DTANWICK_SANITIZE=ON -DTANWICK_WITH_GTK=OFF -DTANWICK_WITH_BENCH=OFF
	cmake --build $(ASAN_BUILD_DIR)
	cd $(ASAN_BUILD_DIR) && ctest --output-on-failure -L unit -j$$(nproc)

# The runtime's Debian package: $(BUILD_DIR)/tanwick_<version>_<arch>.deb (docs/packaging.md).
deb: build
	cmake --build $(BUILD_DIR) --target deb

bench: build
	./scripts/run-bench.sh $(BUILD_DIR)

fuzz: deps
	cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DTANWICK_FUZZ=ON -DTANWICK_WITH_GTK=OFF -DTANWICK_WITH_BENCH=OFF
	cmake --build $(FUZZ_BUILD_DIR) --target fuzzers
	./tests/fuzz/run.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

lint: configure
	./scripts/lint.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(FUZZ_BUILD_DIR)
