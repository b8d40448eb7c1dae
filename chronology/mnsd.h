// Mean and standard deviation of a vector, in single precision.
#pragma once

// mnsd: x(1..n) in (unchanged); mean = sum / n, sd = sqrt(sum of squared
// deviations / (n - 1)), both out. No error: n = 1 gives an sd of 0/0 (NaN),
// n <= 0 a mean of 0/n.
void mnsd(const float* x, int n, float& mean, float& sd);
