// Least-squares fits of the growth-model family
//   f(t) = a exp(b ln(t + p) + c (t + p)) + d
// by the downhill simplex. Models: 1 general negative exponential (a, c, d;
// b = p = 0), 2 general exponential (a, c, p, d; b = 1), 3 Hugershoff
// (a, b, c, p, d). Vertices are single precision, the objective is summed in
// double precision.
#pragma once
#include "common/matrix.h"

// gamoeba: one fit. p (in/out, mp x np = 6 x 5): row 1 the start vertex on
// entry and the fitted parameters on return; vals (work/out) one objective
// per vertex; work (work) np values; nfunk (out) evaluations spent. Fits
// y(1..m) at abscissae x(1..m), writes curve(1..n) and fval, the objective of
// row 1. nmax the capacity. Reaching the evaluation limit pauses and keeps the
// best vertex; the objective's fatal checks stop the run.
void gamoeba(Matrix<float>& p, float* vals, float* work, int mp, int np, int ndim, int& nfunk,
             int model, int nmax, int n, int m, const float* x, const float* y, float* curve,
             float& fval);

// amoeba: minimises the objective over the simplex p (in/out, ndim + 1
// vertices with values vals, in/out) to the relative tolerance ftol; on
// return row 1 holds the best vertex. nfunk (out) the evaluations spent; at
// 2000 it pauses with "itmax exceeded in amoeba" and returns the best vertex.
void amoeba(Matrix<float>& p, float* vals, int mp, int np, int ndim, int& nfunk, float ftol,
            int model, int nmax, int m, const float* x, const float* y);

// ametry: the objective at the trial point that moves the worst vertex ihi
// through the centroid by the factor fac; the trial replaces vertex ihi (and
// its value, and the parameter sums psum, in/out) when it is better.
float ametry(Matrix<float>& p, float* vals, float* psum, int mp, int np, int ndim, int ihi,
             float fac, int model, int nmax, int m, const float* x, const float* y);

// gamoff: the sum of squared residuals of the model with parameters v(1..)
// against y(1..m) at x(1..m). More points than nmax, or x + p below 0, stop
// the run after a message and a pause.
float gamoff(const float* v, int np, int nmax, int m, const float* x, const float* y, int model);
