// Ascending heapsort of a(1..n) in place (a: in/out). n must be at least 2
// (its callers guarantee it); n below 2 leaves a as it is.
#pragma once

void sort(int n, float* a);
