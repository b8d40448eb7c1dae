// A private X server for the tests of graph windows.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

// A private X server on a free display number, killed at the end. The
// number is drawn at random from 200-999, not the lowest free one that a
// server finds by itself: servers started that way, by this suite or any
// other on the machine, would take the number of a server just killed.
struct Xvfb {
  pid_t pid = -1;
  std::string display;
  explicit Xvfb(const std::string& screen) {
    std::mt19937 pick(std::random_device{}());
    for (int attempt = 0; attempt < 50 && display.empty(); ++attempt)
      start(std::to_string(200 + pick() % 800), screen);
  }
  // One try on display number num: the server writes it to the pipe once it
  // accepts clients, and exits at once when the number is in use.
  void start(const std::string& num, const std::string& screen) {
    int fd[2];
    if (pipe(fd) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fd[0]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::string dfd = std::to_string(fd[1]);
      const std::string dpy = ":" + num;
      // -noreset: without it the server resets when its last client goes, and
      // a test connecting again at that moment is refused.
      execlp("Xvfb", "Xvfb", dpy.c_str(), "-displayfd", dfd.c_str(), "-screen", "0", screen.c_str(),
             "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fd[1]);
    char c;
    std::string got;
    while (read(fd[0], &c, 1) == 1 && c != '\n') got += c;
    close(fd[0]);
    if (got == num) {
      display = ":" + num;
    } else {
      stop();
    }
  }
  // Killed mid-run, the server frees its display number while the run still
  // tries to open that display for every later graph: a server started on
  // that number meanwhile would get the orphaned graphs, and its test would
  // see windows not its own. The number is held by binding the server's
  // socket name until the test ends; a client connecting to it is refused.
  // While the name is still in use (the socket of the dead server not yet
  // released) the bind is tried again.
  void kill() {
    if (pid <= 0) return;
    stop();
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + display.substr(1);  // abstract: leading NUL
    name.copy(a.sun_path + 1, sizeof a.sun_path - 2);
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    held = socket(AF_UNIX, SOCK_STREAM, 0);
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (held >= 0 && bind(held, reinterpret_cast<sockaddr*>(&a), len) != 0) {
      if (errno != EADDRINUSE || std::chrono::steady_clock::now() > give_up) {
        ADD_FAILURE() << "display " << display << " could not be held: " << std::strerror(errno);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The end of a server: killed (a display lost), or asked to end, so that it
  // removes its socket file.
  void stop(int sig = SIGKILL) {
    if (pid <= 0) return;
    ::kill(pid, sig);
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > give_up) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid = -1;
  }
  ~Xvfb() {
    stop(SIGTERM);
    if (held >= 0) {
      close(held);
      std::error_code ec;  // the socket file the kill left
      std::filesystem::remove("/tmp/.X11-unix/X" + display.substr(1), ec);
    }
  }
  int held = -1;  // the socket holding a killed server's display number
};
