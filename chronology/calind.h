// Tree-ring indices of one series against its fitted growth curve.
#pragma once

// calind: raw(1..n) and curve(1..n) in, idx(1..n) out. indtyp 2 gives
// residuals (raw - curve) brought to the mean and standard deviation of the
// ratios, any result below 0 set to 0; any other indtyp gives ratios
// raw / curve. When either standard deviation is undefined (a series exactly
// proportional to its curve, or n = 1) every residual index is the mean ratio.
// Relies on non-zero curve values; reports nothing.
void calind(const float* raw, const float* curve, float* idx, int n, int indtyp);
