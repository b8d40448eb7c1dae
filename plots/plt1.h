// A regional curve and the curve fitted to it, by biological age.
#pragma once
#include <string_view>

// plt1: curve (red) and fit (blue, width 2), vectors by age (element a =
// age a): the points are ages ioff + i for i = ifirst..ilast in order, of
// which the first as many as there are fits not rmiss are drawn (the
// engine's missing fits lie past the curve's end), x axis from 0 to
// ioff + ilast; the y range is that of curve and fit
// at ifirst..ilast without rmiss values. title is seen through its first 30
// characters. Then the plot options menu (save: "fig11.ps"). idum1, idum2 are
// not used; all arguments are inputs. No failure result.
void plt1(int idum1, int idum2, const float* curve, const float* fit, int ifirst, int ilast,
          float rmiss, std::string_view title, int ioff);
