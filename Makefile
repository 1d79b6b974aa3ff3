# The two set-up commands: `make run` and `make test`. See README.md.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test deps build unit e2e asan bench clean

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR)

run: build
	./scripts/run-demo.sh $(BUILD_DIR)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -L unit
	./scripts/run-e2e.sh $(BUILD_DIR)

unit: build
	cd $(BUILD_DIR) && ctest --output-on-failure -L unit

e2e: build
	./scripts/run-e2e.sh $(BUILD_DIR)

asan: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTANWICK_SANITIZE=ON -DTANWICK_WITH_GTK=OFF -DTANWICK_WITH_BENCH=OFF
	cmake --build $(ASAN_BUILD_DIR)
	cd $(ASAN_BUILD_DIR) && ctest --output-on-failure -L unit

bench: build
	./scripts/run-bench.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR)
