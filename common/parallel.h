// A small pool of threads for loops whose parts write disjoint data. Results
// must never depend on how parts are spread over threads: a part computes
// exactly what it would compute alone, and sums across parts are added by the
// caller in a fixed order afterwards. Parts never draw graphs or write
// files: a graph forks its own process, which must not copy locks that busy
// threads hold, and a lost write stops the run from the main thread.
#pragma once
#include <functional>
#include <memory>

// Threads the parallel loops use: the processors the run may use
// (cpus_available: the affinity mask, lowered by a CPU quota), or fewer when
// the environment variable TARVENHOLD_THREADS holds a smaller positive whole
// number. Read once, at the first call.
int thread_count();

// The thread count for a value of TARVENHOLD_THREADS (nullptr when unset)
// with the given processors (0 when unknown, taken as 1): a whole number
// from 1 up to the processors lowers the count, anything else is ignored.
int threads_wanted(const char* value, int cpus);

// The size of the data set in values: from then on a loop uses no more
// threads than the set has work for (one per few thousand values), so that a
// small set does not pay every thread's work storage.
void fit_threads_to(long values);

// Runs f(k) for every k in [0, nparts) on the pool (the calling thread, the
// program's main thread, takes parts too) and returns when every part has
// finished. With one thread, or from inside a part, the parts run one after
// another on the calling thread; so do those of a loop whose earlier rounds
// (the same f's type) took less time than waking the workers costs. When
// parts throw, the exception of the lowest-numbered one that threw is
// rethrown here once the others ended (with one thread or inside a part, the
// first throw ends the loop).
void parallel_parts(int nparts, const std::function<void(int)>& f);

// [0, n) cut into contiguous ranges of near-equal length, f(lo, hi) for each
// range [lo, hi); the cut depends on n and thread_count() only.
void parallel_for(int n, const std::function<void(int, int)>& f);

// Work on items 1..n apart from the console: work(i) runs for every item on
// the pool with the item's console lines kept aside (ConsoleAside); then, in
// item order, each item's lines are shown, or, when its work needed the
// console (a pause, a stop), redo(i) runs on the console in its turn; after(i)
// follows each. work and redo must compute the same.
void parallel_apart(int n, const std::function<void(int)>& work, const std::function<void(int)>& redo,
                    const std::function<void(int)>& after);

// One thread's work storage of type T, made at the thread's first call and
// default-initialised (arrays of numbers are not cleared): a thread pays only
// for the pages it writes, where a thread_local array is cleared whole when
// each thread starts.
template <typename T>
T& thread_work() {
  thread_local std::unique_ptr<T> p;
  if (!p) p.reset(new T);
  return *p;
}
