// The run data the main program owns for the whole run and passes by
// reference. Vectors are 1-based in the documentation and stored from [0]:
// element i of a vector v is v[i-1]; matrices use (row, column).
#pragma once
#include <array>
#include <string>

#include "common/constants.h"
#include "common/matrix.h"

// The series as read and prepared.
struct SeriesData {
  Matrix<float> rwmat{maxyrs, maxser};   // series matrix, left-justified (row 1 = a series' first year)
  Matrix<float> rwsave{maxyrs, maxser};  // prepared copy, rwmat is rebuilt from it before each engine run
  Matrix<float> idxmat{maxyrs, maxser};  // the engine's index matrix
  Matrix<int> iyrtab{maxser, 3};         // first year, last year, number of values; row nser+1 = totals
  std::array<std::string, maxser> serid; // identifiers, each exactly 8 characters
  int nser = 0;
  std::array<std::string, 3> hdrtxt;     // the three header lines, each exactly 100 characters
  std::array<int, maxser> pithoff{};     // pith offset per series, 0 when none read
  int usepith = 0;                       // 1 when an offset file was read
  std::array<float, maxser> seglen{};    // number of values per series, as float

  SeriesData() {
    // Of a column of rwmat or rwsave only the series' own rows are read (rows
    // 1..n left-justified, its years year-aligned), so nothing marks or
    // touches the others; columns beyond nser are never read.
    for (auto& s : serid) s.assign(8, ' ');
    for (auto& h : hdrtxt) h.assign(100, ' ');
  }
};

// Set every row of column j to rmiss.
void reset_column(Matrix<float>& m, int j);

