# make run: install what is missing, build, start tarvenhold in this folder.
# make test: install what is missing, build the test and sanitizer builds, run every test.
JOBS ?= $(shell nproc)
CMAKE ?= cmake
BENCH_RUNS ?= 1
BASELINE ?=
PIN ?=
BUSY ?=

.PHONY: run test deps build build-test build-asan bench clean

deps:
	@bash scripts/deps.sh

build: deps
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVENHOLD_TESTS=OFF
	$(CMAKE) --build build -j $(JOBS) --target tarvenhold

run: build
	./build/driver/tarvenhold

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
