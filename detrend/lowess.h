// Robust locally weighted straight-line smoothing (LOWESS) at the equally
// spaced positions x(i) = i, single precision.
#pragma once

// lowess: smooths y(1..n) into ys(1..n) with the smoothing fraction f: one
// plain local fit per position and two robust refits. nmax (the capacity) is
// accepted and not used. Never fails: a position whose weights all vanish
// keeps its own value.
void lowess(int nmax, const float* y, float* ys, int n, float f);

// lowest: one local weighted straight line at position xs over the points
// nleft..nright (and any further point within the bandwidth) of x, y (in).
// Writes the fitted value ys, the weights w(1..n) (work/out) and ok
// (1 = fitted, 0 = all weights zero, ys then untouched). userw not 0
// multiplies the distance weights by the robustness weights rw (in).
void lowest(const float* x, const float* y, int n, float xs, float& ys, int nleft, int nright,
            float* w, int userw, const float* rw, int& ok);
