// The program with its graphs on the screen device named by the first
// argument (xcairo, xwin), for the tests of graph windows on a private X
// server; the test builds keep the null device.
#include <csignal>
#include <cstdlib>

#include "driver/tarvenhold.h"
#include "platform/console.h"
#include "plots/plotmenu.h"
#include "tarvenhold_config.h"

int main(int argc, char** argv) {
  if (argc > 1) plot_set_screen_device(argv[1]);
  setenv("PLPLOT_LIB", TARVENHOLD_PLPLOT_LIB, 1);
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    tarvenhold();
  } catch (const RunStop& s) {
    return s.status;
  }
}
