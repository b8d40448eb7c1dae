// Descriptive statistics of one series and its mean, in single precision.
#pragma once

// moment: mean, mean absolute deviation, standard deviation, variance,
// skewness, kurtosis (no 3 subtracted), mean sensitivity and lag-1
// autocorrelation of x(1..n) (x: in/out, changed only by rounding while the
// autocorrelation standardises it in place; all others out). A statistic that
// is undefined (n 0 or 1, or all values equal) is -99.0; never fails.
void moment(float* x, int n, float& mean, float& adev, float& sd, float& var, float& skew,
            float& kurt, float& ms, float& ac1);

// xmean2: arithmetic mean of y(1..n) (y in, mean out), summed in single
// precision. n <= 0 is an impossible call: message, pause, stop of the run.
void xmean2(const float* y, int n, float& mean);
