#include "common/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "common/cpus.h"
#include "platform/console.h"

namespace {

thread_local bool in_part = false;  // this thread is running a part

std::atomic<int> thread_cap{0};  // threads the data set has work for, 0 when not set

// Jobs come in quick succession (a fit loop, then a chronology, then RBAR
// rows): a thread that has just finished one waits a little on the spot
// before it sleeps, since waking a sleeping thread takes a system call and a
// pass of the scheduler, which on small data sets costs more than the job.
// That wait is bounded in time, and is not made when the machine has no
// processor to spare: it would take the processor from other work, and from
// the run's own threads.
using Clock = std::chrono::steady_clock;
constexpr auto spin_limit = std::chrono::microseconds(200);
// A gap this long between two looks at the clock while spinning means the
// thread was taken off its processor: others want it.
constexpr auto descheduled = std::chrono::microseconds(500);
// How often the machine's load is looked at again.
constexpr auto load_period = std::chrono::milliseconds(20);

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Below this the work of a job is not worth waking workers for, per thread
// that would take part: a wake-up and its wait cost a few microseconds on a
// machine with processors to spare, and far more on a busy one, where a woken
// thread may wait for a processor while the job waits for it.
constexpr double wake_cost_spare = 10e-6, wake_cost_busy = 100e-6;

// Threads the system has ready to run or running right now (the fourth
// field of /proc/loadavg, "running/total"), or -1 when it cannot be read.
int runnable_now() {
  std::FILE* f = std::fopen("/proc/loadavg", "r");
  if (!f) return -1;
  double a, b, c;
  int running = -1, total;
  if (std::fscanf(f, "%lf %lf %lf %d/%d", &a, &b, &c, &running, &total) != 5) running = -1;
  std::fclose(f);
  return running;
}

// Workers sleep between jobs; a job is a generation number, its function, its
// part count and the workers that take parts, parts being taken from a
// counter shared with the caller. The caller returns once every part has
// finished, not once every worker has woken: a worker that wakes late (the
// machine busy) finds no part left and sleeps again. Workers are started as
// jobs first need them.
class Pool {
 public:
  Pool() {
#if defined(__GLIBC__)
    // Every thread allocates from the one arena: memory one thread frees is
    // then free for all, and goes back to the system when trimmed, where an
    // arena per thread would each keep their own at the peak.
    mallopt(M_ARENA_MAX, 1);
#endif
  }
  ~Pool() {
    {
      std::lock_guard<std::mutex> lk(m_);
      quit_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
  }

  // Runs parts 0..nparts-1 of f on the caller and nworkers workers, or on
  // the caller alone when the earlier jobs of the same call site (site) say
  // the job costs less than waking the workers.
  void run(int nparts, const std::function<void(int)>& f, int nworkers, const std::type_info& site) {
    look_at_load(nworkers + 1);
    double& cost = part_cost_[&site];  // seconds per part, 0 until measured
    const double wake = (spin_ok_.load() ? wake_cost_spare : wake_cost_busy) * (nworkers + 1);
    if (cost > 0.0 && cost * nparts < wake) {
      run_alone(nparts, f, cost);
      return;
    }
    while (static_cast<int>(workers_.size()) < nworkers) {
      const int w = static_cast<int>(workers_.size());
      std::lock_guard<std::mutex> lk(m_);
      const unsigned seen = gen_;  // it waits for the next job
      ++awake_;
      workers_.emplace_back([this, w, seen] { work(w, seen); });
    }
    unsigned g;
    {
      std::lock_guard<std::mutex> lk(m_);
      g = ++gen_;
      job_ = &f;
      nparts_ = nparts;
      nworkers_ = nworkers;
      finished_.store(0);
      err_part_ = nparts;
      err_ = nullptr;
      next_.store(static_cast<unsigned long long>(g) << 32);
    }
    wake_.notify_all();
    const Clock::time_point t0 = Clock::now();
    const int mine = take_parts(g, f, nparts);
    if (mine > 0) measured(cost, std::chrono::duration<double>(Clock::now() - t0).count() / mine);
    spin_until([&] { return finished_.load() == nparts; });
    std::unique_lock<std::mutex> lk(m_);
    --awake_;
    done_.wait(lk, [&] { return finished_.load() == nparts; });
    ++awake_;
    job_ = nullptr;
    if (err_) std::rethrow_exception(err_);
  }

 private:
  static void measured(double& cost, double per_part) {
    cost = cost > 0.0 ? 0.75 * cost + 0.25 * per_part : per_part;
  }

  // A small job on the caller, with the same outcome as on the pool: every
  // part runs, and the lowest-numbered part that threw is rethrown.
  void run_alone(int nparts, const std::function<void(int)>& f, double& cost) {
    const Clock::time_point t0 = Clock::now();
    std::exception_ptr err;
    in_part = true;
    for (int k = 0; k < nparts; ++k) {
      try {
        f(k);
      } catch (...) {
        if (!err) err = std::current_exception();
      }
    }
    in_part = false;
    measured(cost, std::chrono::duration<double>(Clock::now() - t0).count() / nparts);
    if (err) std::rethrow_exception(err);
  }

  // Waits on the spot until done() holds, for spin_limit at most, and not at
  // all while the machine has no processor to spare. Returns done().
  template <typename Done>
  bool spin_until(Done done) {
    if (!spin_ok_.load(std::memory_order_relaxed)) return done();
    const Clock::time_point t0 = Clock::now();
    Clock::time_point last = t0;
    for (;;) {
      for (int i = 0; i < 64; ++i) {
        if (done()) return true;
        cpu_relax();
      }
      const Clock::time_point t = Clock::now();
      if (t - last > descheduled) {
        spin_ok_.store(false, std::memory_order_relaxed);
        return done();
      }
      if (t - t0 > spin_limit) return done();
      last = t;
    }
  }

  // From the caller, at most every load_period: spinning is allowed while the
  // threads of other work ready to run, with all of this pool's, fit on the
  // machine's processors (a descheduled spinner forbids it until then).
  void look_at_load(int threads) {
    const Clock::time_point t = Clock::now();
    if (t - load_seen_ < load_period) return;
    load_seen_ = t;
    const int running = runnable_now();
    const int others = std::max(0, running - awake_.load());
    spin_ok_.store(running < 0 || others + threads <= online_, std::memory_order_relaxed);
  }

  // Parts of job g while it is the current job: the counter holds the
  // generation above the next part, so a part is only ever taken from the job
  // it belongs to, and the job's function lives until its parts are done.
  // Returns the parts this thread took.
  int take_parts(unsigned g, const std::function<void(int)>& f, int nparts) {
    in_part = true;
    int taken = 0;
    unsigned long long cur = next_.load();
    while ((cur >> 32) == g && static_cast<int>(cur & 0xffffffffu) < nparts) {
      if (!next_.compare_exchange_weak(cur, cur + 1)) continue;
      const int k = static_cast<int>(cur & 0xffffffffu);
      ++taken;
      try {
        f(k);
      } catch (...) {
        std::lock_guard<std::mutex> lk(m_);
        if (k < err_part_) {
          err_part_ = k;
          err_ = std::current_exception();
        }
      }
      if (finished_.fetch_add(1) + 1 == nparts) {
        // Under the lock, so the caller cannot miss it between its test and its wait.
        std::lock_guard<std::mutex> lk(m_);
        done_.notify_one();
      }
      cur = next_.load();
    }
    in_part = false;
    return taken;
  }

  void work(int w, unsigned seen) {
    for (;;) {
      spin_until([&] { return gen_.load() != seen || quit_.load(); });
      const std::function<void(int)>* job;
      int nparts;
      bool takes;
      {
        std::unique_lock<std::mutex> lk(m_);
        --awake_;
        wake_.wait(lk, [&] { return quit_ || gen_ != seen; });
        ++awake_;
        if (quit_) return;
        seen = gen_;
        job = job_;
        nparts = nparts_;
        takes = job && w < nworkers_;
      }
      if (takes) take_parts(seen, *job, nparts);
    }
  }

  std::vector<std::thread> workers_;
  std::mutex m_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;  // the current job, under m_
  int nparts_ = 0;
  int nworkers_ = 0;
  std::atomic<unsigned long long> next_{0};  // generation << 32 | next part
  std::atomic<int> finished_{0};             // parts of the current job done
  std::atomic<unsigned> gen_{0};
  std::atomic<bool> quit_{false};
  std::atomic<bool> spin_ok_{true};
  std::atomic<int> awake_{1};  // threads of the pool (the caller's too) not asleep
  Clock::time_point load_seen_{};
  const int online_ = std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
  int err_part_ = 0;
  std::exception_ptr err_;
  std::unordered_map<const std::type_info*, double> part_cost_;  // by call site, the caller's only
};

Pool& pool() {
  static Pool p;
  return p;
}

}  // namespace

int threads_wanted(const char* value, int cpus) {
  int n = cpus > 0 ? cpus : 1;
  if (value) {
    char* end = nullptr;
    const long v = std::strtol(value, &end, 10);
    if (end != value && *end == '\0' && v >= 1 && v < n) n = static_cast<int>(v);
  }
  return n;
}

int thread_count() {
  static const int n = threads_wanted(std::getenv("TARVENHOLD_THREADS"), cpus_available());
  return n;
}

void fit_threads_to(long values) {
  // Below this a thread's own work storage outweighs what it saves.
  constexpr long values_per_thread = 4000;
  thread_cap.store(static_cast<int>(std::clamp(values / values_per_thread, 1L, 4096L)));
}

namespace {

// site: the type of the caller's own function, which tells one loop of the
// program from another.
void run_parts(int nparts, const std::function<void(int)>& f, const std::type_info& site) {
  if (nparts <= 0) return;
  const int cap = thread_cap.load();
  const int threads = std::min({thread_count(), nparts, cap > 0 ? cap : nparts});
  if (threads <= 1 || in_part) {
    for (int k = 0; k < nparts; ++k) f(k);
    return;
  }
  pool().run(nparts, f, threads - 1, site);
}

}  // namespace

void parallel_parts(int nparts, const std::function<void(int)>& f) { run_parts(nparts, f, f.target_type()); }

void parallel_for(int n, const std::function<void(int, int)>& f) {
  if (n <= 0) return;
  const int parts = std::min(n, thread_count());
  run_parts(parts, [&](int k) {
    const int lo = static_cast<int>(static_cast<long long>(n) * k / parts);
    const int hi = static_cast<int>(static_cast<long long>(n) * (k + 1) / parts);
    f(lo, hi);
  }, f.target_type());
}

void parallel_apart(int n, const std::function<void(int)>& work, const std::function<void(int)>& redo,
                    const std::function<void(int)>& after) {
  std::vector<std::string> text(n > 0 ? n : 0);
  std::vector<char> done(text.size(), 0);
  run_parts(n, [&](int k) {
    ConsoleAside aside(text[k]);
    try {
      work(k + 1);
      done[k] = 1;
    } catch (const ConsoleNeeded&) {
    }
  }, work.target_type());
  for (int i = 1; i <= n; ++i) {
    if (done[i - 1]) {
      if (!text[i - 1].empty()) con_text(text[i - 1]);
    } else {
      redo(i);
    }
    after(i);
  }
}
