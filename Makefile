# make run: install what is missing, build, start tarvenhold in this folder.
# make test: install what is missing, build the test and sanitizer builds, run every test.
# make install [PREFIX=folder]: tarvenhold into PREFIX/bin; make uninstall [PREFIX=folder].
JOBS ?= $(shell nproc)
CMAKE ?= cmake
PREFIX ?= /usr/local
BENCH_RUNS ?= 1
BASELINE ?=
PIN ?=
BUSY ?=

.PHONY: run test deps build build-test build-asan bench clean install uninstall

deps:
	@bash scripts/deps.sh

# The program's own build, quiet: CMake's messages only when configuring fails,
# no directory or "Built target" lines, so an up-to-date build prints nothing
# and the banner comes first.
build: deps
	@out=$$($(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVENHOLD_TESTS=OFF \
	  -DCMAKE_TARGET_MESSAGES=OFF 2>&1) || { printf '%s\n' "$$out"; exit 1; }
	@MAKEFLAGS=--no-print-directory $(CMAKE) --build build -j $(JOBS) --target tarvenhold

run: build
	@./build/driver/tarvenhold

# The copy into PREFIX (and the removal) go through sudo when PREFIX is not
# writable by the user; the build stays the user's.
as_owner = d="$(1)"; while [ ! -e "$$d" ]; do d=$$(dirname "$$d"); done; \
  s=""; if [ ! -w "$$d" ] && [ "$$(id -u)" -ne 0 ]; then s=sudo; fi;

install: build
	@$(call as_owner,$(PREFIX)/bin) $$s $(CMAKE) --install build --strip --prefix "$(PREFIX)"

uninstall:
	@$(call as_owner,$(PREFIX)/bin) echo "-- Removing: $(PREFIX)/bin/tarvenhold"; $$s rm -f "$(PREFIX)/bin/tarvenhold"

build-test: deps
	$(CMAKE) -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVENHOLD_SCREEN_DEVICE=null
	$(CMAKE) --build build-test -j $(JOBS)

build-asan: deps
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTARVENHOLD_SCREEN_DEVICE=null -DTARVENHOLD_SANITIZE=ON
	$(CMAKE) --build build-asan -j $(JOBS)

test: build-test build-asan
	cd build-test && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

# make bench [BASELINE="earlier tarvenhold ..."] [BENCH_RUNS=n] [PIN=1,2,4] [BUSY=1]:
# the routine benches, then whole runs (median of n), side by side with each
# baseline given; PIN runs the small and dense sets pinned to that many
# processors, default threads against one; BUSY=1 does so with one spinning
# process per processor keeping the machine busy.
bench: build-test
	@for b in build-test/bench/bench_*; do [ -x "$$b" ] || continue; echo "== $$b"; \
	  case "$$b" in \
	    *wholerun) "$$b" -r $(BENCH_RUNS) $(foreach x,$(BASELINE),-b $(x)) $(if $(PIN),-p $(PIN)) $(if $(BUSY),-s) ;; \
	    *) "$$b" ;; \
	  esac; \
	done

clean:
	rm -rf build build-test build-asan
