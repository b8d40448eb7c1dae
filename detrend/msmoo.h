// Running medians of odd width, once (msmoo) or repeated until the series no
// longer changes (msmoor).
#pragma once

// msmoor: repeats the running median of width k on y(1..n) until the sum of
// the absolute changes falls below 1e-6; ys (out) the smooth; y (in/out) is
// overwritten by the intermediate smooths; k (in/out) an even width is lowered
// by one and written back (a width of 0 or below is lowered by one, whatever
// its parity); work (work) at least k values; passes (out) the
// passes made; ier (out) 0, 1..3 an input error (line and pause), 10 + the
// code of msmoo, 20 after ten passes without convergence. nmax the capacity.
void msmoor(float* y, float* ys, float* work, int n, int& k, int& passes, int& ier, int nmax);

// msmoo: one running median of odd width k of y(1..n) into ys(1..n), both
// ends flat at the first and last full-window medians. ier (out) 0, or on an
// input error 3 (k not odd), 2 (k above nmax), 1 (n below k or above nmax),
// after a console line and a pause, ys untouched. passes is not used.
void msmoo(const float* y, float* ys, float* work, int n, int k, int& passes, int& ier, int nmax);
