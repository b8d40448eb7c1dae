// Smallest and largest element of an integer vector.
#pragma once

// minimum / maximum: iv(1..n) in; the function result is the smallest
// (largest) element, replaced only by a strictly smaller (larger) one; n below
// 2 returns iv(1). No error.
int minimum(const int* iv, int n);
int maximum(const int* iv, int n);
