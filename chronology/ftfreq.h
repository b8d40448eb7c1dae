// Smoothed power spectrum of one series by the lagged-autocovariance method.
#pragma once

// Status codes of ftfreq.
enum {
  ftfreq_ok = 0,
  ftfreq_too_few = 129,   // n < 4, m >= n or m < 3: nothing computed
  ftfreq_bad_dt = 130,    // sampling interval <= 0: nothing computed
  ftfreq_not_built = 131  // two-series, prewhitening, trend removal or a negative
                          // compute flag were asked for: these options do not exist
};

// ftfreq: removes the mean of x(1..n) in place, forms the autocovariances up to
// m lags, their cosine transform at the m+1 frequencies 0 .. 1/(2 dt) and the
// three-point Hamming smoothing of those estimates.
//   x      in/out  the series, n = ispec[1] values; its mean is subtracted
//   ispec  in      6 controls: two-series flag (0), n, compute flag (>= 0), m, prewhitening
//                  flag (0), trend-removal flag (0)
//   rspec  in      2 settings: sampling interval dt, prewhitening coefficient (unused)
//   stats  out     stats[0] mean, stats[1] variance (divisor n) of x
//   acov   out     acov(1..m), the autocovariance at lag j with divisor n - j
//   freq   out     freq(1..m+1), cycles per unit of dt
//   spec   out     spec(1..m+1), the smoothed estimates
//   ierr   out     ftfreq_ok, or one of the codes above, with every output left untouched
// Sums are accumulated in double precision and stored in single precision.
void ftfreq(float* x, const int* ispec, const float* rspec, float* stats, float* acov,
            float* freq, float* spec, int& ierr);

// ftauto: mean, variance and autocovariances of x(1..n).
//   x, n   in   the series
//   m      in   number of lags (iwhat >= 2)
//   k      in   unused (the order of partial autocorrelations, never requested)
//   iwhat  in   odd: compute mean (sum / n) and variance (sum of squares / n) first;
//               1 stops there; >= 2: acov(j) = sum_{t=1..n-j} (x(t+j)-mean)(x(t)-mean) / n,
//               j = 1..m, about mean as passed in (or just computed for an odd iwhat)
//   mean, var  in/out
//   acov   out  acov(1..m)
// No error is reported; the caller guarantees 1 <= m < n.
void ftauto(const float* x, int n, int m, int k, int iwhat, float& mean, float& var,
            float* acov);

// nlowfreq: the number of frequencies freq(1..nfreq) not above 0.1 cycles per year
// (periods of 10 years or more), compared in single precision.
int nlowfreq(const float* freq, int nfreq);
