// The main program: one console dialogue of a run, from the banner to the
// termination message. It never returns normally: every run ends in stop().
#pragma once

[[noreturn]] void tarvenhold();
