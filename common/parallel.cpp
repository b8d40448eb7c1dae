#include "common/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/console.h"

namespace {

thread_local bool in_part = false;  // this thread is running a part

std::atomic<int> thread_cap{0};  // threads the data set has work for, 0 when not set

// Jobs come in quick succession (a fit loop, then a chronology, then RBAR
// rows): a thread that has just finished one waits a little on the spot
// before it sleeps, since waking a sleeping thread takes a system call and a
// pass of the scheduler, which on small data sets costs more than the job.
constexpr int spin_rounds = 4000;
inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Workers sleep between jobs; a job is a generation number, its function, its
// part count and the workers that take parts, parts being taken from a shared
// counter. Workers are started as jobs first need them.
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

  void run(int nparts, const std::function<void(int)>& f, int nworkers) {
    while (static_cast<int>(workers_.size()) < nworkers) {
      const int w = static_cast<int>(workers_.size());
      std::lock_guard<std::mutex> lk(m_);
      const unsigned long seen = gen_;  // it waits for the next job
      workers_.emplace_back([this, w, seen] { work(w, seen); });
    }
    {
      std::lock_guard<std::mutex> lk(m_);
      job_ = &f;
      nparts_ = nparts;
      nworkers_ = nworkers;
      next_.store(0);
      busy_.store(static_cast<int>(workers_.size()));
      err_part_ = nparts;
      err_ = nullptr;
      ++gen_;
    }
    wake_.notify_all();
    take_parts();
    for (int i = 0; i < spin_rounds && busy_.load() != 0; ++i) cpu_relax();
    std::unique_lock<std::mutex> lk(m_);
    done_.wait(lk, [this] { return busy_.load() == 0; });
    job_ = nullptr;
    if (err_) std::rethrow_exception(err_);
  }

 private:
  void take_parts() {
    in_part = true;
    for (int k; (k = next_.fetch_add(1)) < nparts_;) {
      try {
        (*job_)(k);
      } catch (...) {
        std::lock_guard<std::mutex> lk(m_);
        if (k < err_part_) {
          err_part_ = k;
          err_ = std::current_exception();
        }
      }
    }
    in_part = false;
  }

  void work(int w, unsigned long seen) {
    for (;;) {
      bool takes;
      for (int i = 0; i < spin_rounds && gen_.load() == seen && !quit_.load(); ++i) cpu_relax();
      {
        std::unique_lock<std::mutex> lk(m_);
        wake_.wait(lk, [&] { return quit_ || gen_ != seen; });
        if (quit_) return;
        seen = gen_;
        takes = w < nworkers_;
      }
      if (takes) take_parts();
      if (busy_.fetch_sub(1) == 1) {
        // Under the lock, so the caller cannot miss it between its test and its wait.
        std::lock_guard<std::mutex> lk(m_);
        done_.notify_one();
      }
    }
  }

  std::vector<std::thread> workers_;
  std::mutex m_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  int nparts_ = 0;
  int nworkers_ = 0;
  std::atomic<int> next_{0};
  std::atomic<int> busy_{0};
  std::atomic<unsigned long> gen_{0};
  std::atomic<bool> quit_{false};
  int err_part_ = 0;
  std::exception_ptr err_;
};

Pool& pool() {
  static Pool p;
  return p;
}

}  // namespace

int threads_wanted(const char* value, int cores) {
  int n = cores > 0 ? cores : 1;
  if (value) {
    char* end = nullptr;
    const long v = std::strtol(value, &end, 10);
    if (end != value && *end == '\0' && v >= 1 && v < n) n = static_cast<int>(v);
  }
  return n;
}

int thread_count() {
  static const int n = threads_wanted(std::getenv("TARVENHOLD_THREADS"),
                                      static_cast<int>(std::thread::hardware_concurrency()));
  return n;
}

void fit_threads_to(long values) {
  // Below this a thread's own work storage outweighs what it saves.
  constexpr long values_per_thread = 4000;
  thread_cap.store(static_cast<int>(std::clamp(values / values_per_thread, 1L, 4096L)));
}

void parallel_parts(int nparts, const std::function<void(int)>& f) {
  if (nparts <= 0) return;
  const int cap = thread_cap.load();
  const int threads = std::min({thread_count(), nparts, cap > 0 ? cap : nparts});
  if (threads <= 1 || in_part) {
    for (int k = 0; k < nparts; ++k) f(k);
    return;
  }
  pool().run(nparts, f, threads - 1);
}

void parallel_for(int n, const std::function<void(int, int)>& f) {
  if (n <= 0) return;
  const int parts = std::min(n, thread_count());
  parallel_parts(parts, [&](int k) {
    const int lo = static_cast<int>(static_cast<long long>(n) * k / parts);
    const int hi = static_cast<int>(static_cast<long long>(n) * (k + 1) / parts);
    f(lo, hi);
  });
}

void parallel_apart(int n, const std::function<void(int)>& work, const std::function<void(int)>& redo,
                    const std::function<void(int)>& after) {
  std::vector<std::string> text(n > 0 ? n : 0);
  std::vector<char> done(text.size(), 0);
  parallel_parts(n, [&](int k) {
    ConsoleAside aside(text[k]);
    try {
      work(k + 1);
      done[k] = 1;
    } catch (const ConsoleNeeded&) {
    }
  });
  for (int i = 1; i <= n; ++i) {
    if (done[i - 1]) {
      if (!text[i - 1].empty()) con_text(text[i - 1]);
    } else {
      redo(i);
    }
    after(i);
  }
}
