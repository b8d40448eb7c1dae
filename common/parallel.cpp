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

// Workers sleep between jobs; a job is a generation number, its function and
// its part count, parts being taken from a shared counter.
class Pool {
 public:
  explicit Pool(int nworkers) {
#if defined(__GLIBC__)
    // Every thread allocates from the one arena: memory one thread frees is
    // then free for all, and goes back to the system when trimmed, where an
    // arena per thread would each keep their own at the peak.
    if (nworkers > 0) mallopt(M_ARENA_MAX, 1);
#endif
    for (int w = 0; w < nworkers; ++w) workers_.emplace_back([this] { work(); });
  }
  ~Pool() {
    {
      std::lock_guard<std::mutex> lk(m_);
      quit_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
  }

  void run(int nparts, const std::function<void(int)>& f) {
    {
      std::lock_guard<std::mutex> lk(m_);
      job_ = &f;
      nparts_ = nparts;
      next_.store(0);
      busy_ = static_cast<int>(workers_.size());
      err_part_ = nparts;
      err_ = nullptr;
      ++gen_;
    }
    wake_.notify_all();
    take_parts();
    std::unique_lock<std::mutex> lk(m_);
    done_.wait(lk, [this] { return busy_ == 0; });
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

  void work() {
    unsigned long seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lk(m_);
        wake_.wait(lk, [&] { return quit_ || gen_ != seen; });
        if (quit_) return;
        seen = gen_;
      }
      take_parts();
      std::lock_guard<std::mutex> lk(m_);
      if (--busy_ == 0) done_.notify_one();
    }
  }

  std::vector<std::thread> workers_;
  std::mutex m_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  int nparts_ = 0;
  std::atomic<int> next_{0};
  int busy_ = 0;
  unsigned long gen_ = 0;
  bool quit_ = false;
  int err_part_ = 0;
  std::exception_ptr err_;
};

Pool& pool() {
  static Pool p(thread_count() - 1);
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

void parallel_parts(int nparts, const std::function<void(int)>& f) {
  if (nparts <= 0) return;
  if (nparts == 1 || thread_count() == 1 || in_part) {
    for (int k = 0; k < nparts; ++k) f(k);
    return;
  }
  pool().run(nparts, f);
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
