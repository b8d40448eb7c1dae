// Variance stabilisation of a chronology: each year's deviation from the mean
// divided by a smooth curve of the local absolute deviations, then brought
// back to the original mean and standard deviation.
#pragma once

// stabit: crn(1..n) in, overwritten with the absolute deviations; curve(1..n)
// out, the smooth of them (super smoother, then an age-dependent spline of
// stiffness 19 + i fitted again after its end is made non-increasing); out(1..n)
// out, the stabilised chronology (values below 0 set to 0); nc(1..n) in, the
// sample depth. When the spread or the smooth is not positive, out is crn as it
// came in and a console line says so (no NaN or infinity is ever written).
// n above maxyrs (the work vectors) stops the run with status 1.
void stabit(float* crn, float* curve, float* out, const int* nc, int n);

// stabit1: as stabit over the years with nc > 0 only (other years of crn and
// out untouched), the curve a smoothing spline of nspl[0] years over all n
// positions; nspl[0] below -9 (in/out) is a percentage of n, converted to years
// and written back. Same fall-back and capacity stop as stabit.
void stabit1(float* crn, float* curve, float* out, const int* nc, int n, int* nspl);

// moment1: mean and standard deviation (divisor k - 1) of x(i) over the k years
// with nc(i) > 0 (x, nc in). n = 0 or k = 0 gives mean and sd -99.0; k = 1 or
// a variance at or below 0 gives sd -99.0.
void moment1(const float* x, const int* nc, int n, float& mean, float& sd);
