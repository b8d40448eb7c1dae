// Padding of a series at both ends by autoregressive (Burg) prediction.
#pragma once

// arpad: y(1..ny) = x(1..n) padded with npad predicted values at each end,
// ny = n + 2 npad. The model is fitted by Burg's method to x less its mean,
// with order npad, and extended both ways by linear prediction.
//   x         in      the series, n values
//   y         out     y(1..capacity): the padded series in 1..ny, 0 after it
//   ny        out     n + 2 npad
//   npad      in/out  values wanted at each end; returned as used: at most
//                     truncate(0.67 n) and at most (capacity - n) / 2
//   capacity  in      length of y
// Failure: n < 1 or n > capacity stops the run with status 1. With npad 0 y is x.
void arpad(const float* x, int n, float* y, int& ny, int& npad, int capacity);

// memcof: Burg (maximum-entropy) autoregressive coefficients d(1..m) of data(1..n),
// in double precision; pm receives the residual power. work1, work2 hold n values,
// workm m values. An order m < 1 pauses with "never get here" and returns d untouched.
// A zero denominator (data all 0) gives the coefficient 0 rather than 0/0.
void memcof(const double* data, int n, int m, double& pm, double* d, double* work1,
            double* work2, double* workm);

// extend: linear prediction with coefficients d(1..m) around the data held in
// y(npad+1..npad+n): direction 0 fills y(1..npad) and y(npad+n+1..n+2 npad),
// 1 only the positions after the data, -1 only those before. Each prediction
// uses the values predicted before it (sums in double, stored in single).
void extend(float* y, int n, int npad, const double* d, int m, int direction);
