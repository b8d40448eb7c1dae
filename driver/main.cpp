// Start-up: point PLplot at its font files, run the main program once, and
// turn its stop into the exit status.
#include <cstdlib>

#include "driver/tarvenhold.h"
#include "tarvenhold_config.h"
#include "platform/console.h"

int main() {
  setenv("PLPLOT_LIB", TARVENHOLD_PLPLOT_LIB, 1);
  try {
    tarvenhold();
  } catch (const RunStop& s) {
    return s.status;
  }
}
