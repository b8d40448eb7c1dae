// In-place ascending quicksort of a single-precision vector.
#pragma once

// qcksrt: sorts x(1..n) ascending in place (x[0] is element 1); n in, x in/out.
// Segments of up to 7 values go by straight insertion; longer ones are
// partitioned around a pivot drawn from a congruential generator restarted at
// every call, the larger part kept on an explicit stack of 10000 bounds.
// Every scan is bounded by 1..n, so no input (NaN included) reads out of range.
// Failure: a stack overflow (not reachable for n up to maxyrs) pauses with
// "nstack must be made larger." and then stops the run with status 1.
void qcksrt(int n, float* x);

// sort_values: sorts x(1..n) ascending in place, like qcksrt, for callers that
// use only the sorted values (medians, fourths, sums over the sorted vector).
// Without NaN or negative zero the sorted sequence is unique, so a library
// sort gives the same bytes faster; otherwise qcksrt sorts, keeping its
// placement of values that do not compare. No failure beyond qcksrt's.
void sort_values(int n, float* x);
