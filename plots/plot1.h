// Two series and an optional reference line against calendar years.
#pragma once
#include <string_view>

// plot1: draws y1 (blue, width iwid1) and y2 (red, width iwid2), n values each
// from calendar year ifyr, with the reference line refser (black, width iwid3;
// refser[0] == -999.9: none, == 0.85: the dashed EPS threshold line, y axis
// topped at 1.0); iwid3 == 0 starts the y axis at 0. Texts are seen through
// their first 20 (xlab, ylab), 60 (ptitle) and 36 (leg1, leg2) characters;
// ptitle is drawn inside the box and names the save file. Then the plot
// options menu. All arguments are inputs; idum is not used. No failure result.
void plot1(int idum, const float* y1, const float* y2, int n, int ifyr,
           std::string_view xlab, std::string_view ylab, std::string_view ptitle,
           const float* refser, std::string_view leg1, std::string_view leg2,
           int iwid1, int iwid2, int iwid3);
