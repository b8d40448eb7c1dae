#include "driver/tarvenhold.h"

#include "platform/console.h"

// Placeholder until the dialogue lands: the first prompt, then the normal stop.
void tarvenhold() {
  con_prompt("Enter data file name to process (/ to exit)");
  std::string ans = con_read();
  stop("", 0);
}
