// Optimum common interval of a set of series, reported on the console.
#pragma once
#include <string>

// comint: ifyr(1..nser) first years, serid(1..nser) identifiers, nyrs(1..nser)
// numbers of years (all in, unchanged); writes the framed report of the set's
// span, the interval maximising series x years, and the longest and shortest
// series. maxser is not consulted. nser above 3000 stops the run (status 1);
// a record that cannot be read back writes " error reading sqc)" and returns.
void comint(int maxser, const int* ifyr, const std::string* serid, const int* nyrs, int nser);
