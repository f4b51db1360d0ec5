# Thin wrapper over the CMake presets: `make play` and `make test` are all a newcomer needs.
# CI builds the release preset; a newcomer the optimised one with debug information.
PRESET ?= $(if $(CI),ci,dev)
ARGS ?=
PREFIX ?= /usr/local
BENCH_ARGS ?=
# The build's own recursive makes would announce every directory they enter.
MAKEFLAGS += --no-print-directory

.PHONY: configure build play test install bench clean

build: configure
	@cmake --build --preset $(PRESET)

configure:
	@cmake --preset $(PRESET) >/dev/null

# Only the program: the tests and the benchmark are not needed to play.
play: configure
	@cmake --build --preset $(PRESET) --target tarn
	@./build/$(PRESET)/tarn $(ARGS)

# Installs what the tests need first when it is missing (scripts/deps).
test:
	@scripts/deps test
	@$(MAKE) build
	ctest --preset $(PRESET)

install: build
	cmake --install build/$(PRESET) --prefix $(PREFIX)

bench:
	@scripts/deps bench
	@$(MAKE) build
	./build/$(PRESET)/bench/tarn_bench $(BENCH_ARGS)

clean:
	rm -rf build
