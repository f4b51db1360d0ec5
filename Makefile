# Thin wrapper over the CMake presets: `make play` and `make test` are all a newcomer needs.
PRESET ?= dev
ARGS ?=
PREFIX ?= /usr/local
BENCH_ARGS ?=

.PHONY: build play test install bench clean

build:
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET)

play: build
	./build/$(PRESET)/tarn $(ARGS)

test: build
	ctest --preset $(PRESET)

install: build
	cmake --install build/$(PRESET) --prefix $(PREFIX)

bench: build
	./build/$(PRESET)/bench/tarn_bench $(BENCH_ARGS)

clean:
	rm -rf build
