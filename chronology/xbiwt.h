// Tukey biweight location and scale of the statistics routines (single
// precision, constants 6 for the location and 9 for the scale, eleven passes).
// Not the per-year biweight of the mean chronology (robsum's biwgt).
#pragma once

// xbiwt: x(1..n) in, sorted ascending on return. Outputs: bloc, bscale (after
// eleven passes) and bloc1, bscale1 (the one-step estimates of pass 1, centred
// on the median). With n <= 5 or a MAD at or below 0.0001 all four come from
// the median M and the MAD alone: locations M, scales 1.5 MAD. n must be 1 to
// maxyrs (the MAD's work vector; more values stop the run with status 1).
void xbiwt(float* x, int n, float& bloc, float& bscale, float& bloc1, float& bscale1);
