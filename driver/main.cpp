// Start-up: point PLplot at its font files, run the main program once, and
// turn its stop into the exit status.
#include <csignal>
#include <cstdlib>

#include "driver/tarvenhold.h"
#include "tarvenhold_config.h"
#include "platform/console.h"

int main() {
  setenv("PLPLOT_LIB", TARVENHOLD_PLPLOT_LIB, 1);
  // A write past a file-size limit then fails like one on a full disk and is
  // said, instead of ending the run by a signal with its files cut.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    tarvenhold();
  } catch (const RunStop& s) {
    return s.status;
  }
}
