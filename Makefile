# Thin wrapper over the CMake presets: `make play` and `make test` are all a newcomer needs.
PRESET ?= dev
ARGS ?=

.PHONY: build play test clean

build:
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET)

play: build
	./build/$(PRESET)/tarn $(ARGS)

test: build
	ctest --preset $(PRESET)

clean:
	rm -rf build
