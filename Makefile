# Thin wrapper over the CMake presets: `make play` and `make test` are all a newcomer needs.
PRESET ?= dev
ARGS ?=
PREFIX ?= /usr/local

.PHONY: build play test install clean

build:
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET)

play: build
	./build/$(PRESET)/tarn $(ARGS)

test: build
	ctest --preset $(PRESET)

install: build
	cmake --install build/$(PRESET) --prefix $(PREFIX)

clean:
	rm -rf build
