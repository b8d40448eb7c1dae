// Friedman's variable-span super smoother: local straight lines whose span is
// chosen along the series by cross-validation among three fixed spans, pushed
// toward the largest by the bass control alpha.
#pragma once

// The program-wide spans (small, middle, large) and constants (a value above
// any residual, the smallest ratio of the bass control, the relative tolerance
// of the position spread).
inline constexpr float spans[3] = {0.05f, 0.2f, 0.5f};
inline constexpr float consts[3] = {1e20f, 1e-7f, 1e-3f};

// supsmu: smooths y(1..n) at ascending positions x(1..n) with weights w(1..n)
// (all in) into smo(1..n) (out). iper 1 = not periodic, 2 = periodic with
// positions in [0, 1] (any other value, or 2 with positions outside, acts as
// 1). span > 0 a fixed span (fraction of n), <= 0 chosen by cross-validation;
// alpha the bass control, acting when 0 < alpha <= 10. sc (work) holds at
// least 7 n values, column k at sc + (k-1) n. Never fails: x(n) <= x(1) gives
// the weighted mean; a series shorter than a window is fitted with the one
// least-squares line through all its points.
void supsmu(int n, const float* x, const float* y, const float* w, int iper, float span,
            float alpha, float* smo, float* sc);

// smooth: running-lines smooth of y (in) with the given span into smo(1..n)
// (out); with iper > 0 also acvr(1..n) (out), the cross-validated absolute
// residuals; iper < 0 smooths without residuals (acvr not touched, may be
// null); |iper| = 2 wraps the window around. vsmlsq: the sum of squared
// position deviations at or below which the local mean is used, no slope.
void smooth(int n, const float* x, const float* y, const float* w, float span, int iper,
            float vsmlsq, float* smo, float* acvr);
