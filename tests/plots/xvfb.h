// A private X server for the tests of graph windows.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// A private X server on a free display number, killed at the end.
struct Xvfb {
  pid_t pid = -1;
  std::string display;
  explicit Xvfb(const std::string& screen) {
    int fd[2];
    if (pipe(fd) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fd[0]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::string dfd = std::to_string(fd[1]);
      // -noreset: without it the server resets when its last client goes, and
      // a test connecting again at that moment is refused.
      execlp("Xvfb", "Xvfb", "-displayfd", dfd.c_str(), "-screen", "0", screen.c_str(),
             "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fd[1]);
    // The server writes its display number once it accepts clients.
    char c;
    std::string num;
    while (read(fd[0], &c, 1) == 1 && c != '\n') num += c;
    close(fd[0]);
    if (!num.empty()) display = ":" + num;
  }
  void kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~Xvfb() { kill(); }
};
