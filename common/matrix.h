// Fixed-capacity, column-major matrices with 1-based (row, column) access.
// Storage is taken once and zero-filled lazily by the system (calloc), so an
// unused 9001 x 3001 matrix costs no time; callers reset only what they use.
// Once a data set is known, set_rows narrows the leading dimension to the rows
// it can use, so that its columns lie next to each other in memory.
#pragma once
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

template <typename T>
struct Matrix {
  int nrow = 0, ncol = 0;
  T* data = nullptr;

  Matrix() = default;
  Matrix(int rows, int cols) : nrow(rows), ncol(cols) {
    data = static_cast<T*>(std::calloc(static_cast<size_t>(rows) * cols, sizeof(T)));
    if (!data) throw std::bad_alloc();
  }
  Matrix(const Matrix&) = delete;
  Matrix& operator=(const Matrix&) = delete;
  Matrix(Matrix&& o) noexcept : nrow(o.nrow), ncol(o.ncol), data(o.data) { o.data = nullptr; }
  Matrix& operator=(Matrix&& o) noexcept {
    std::swap(nrow, o.nrow);
    std::swap(ncol, o.ncol);
    std::swap(data, o.data);
    return *this;
  }
  ~Matrix() { std::free(data); }

  T& operator()(int i, int j) {
    assert(i >= 1 && i <= nrow && j >= 1 && j <= ncol);
    return data[static_cast<size_t>(j - 1) * nrow + (i - 1)];
  }
  const T& operator()(int i, int j) const {
    assert(i >= 1 && i <= nrow && j >= 1 && j <= ncol);
    return data[static_cast<size_t>(j - 1) * nrow + (i - 1)];
  }
  // Column j as a vector whose element 1 is at [0].
  T* col(int j) { return data + static_cast<size_t>(j - 1) * nrow; }
  const T* col(int j) const { return data + static_cast<size_t>(j - 1) * nrow; }

  // Make the leading dimension rows (1 or more), keeping ncol: rows 1..rows
  // of columns 1..keep keep their cells (as far as the old rows reach), every
  // other cell is 0 as in a new matrix. The same row count changes nothing.
  // A column still all zero is not copied, so that the pages of a matrix this
  // run never wrote stay untouched.
  // The n bytes at p are all zero; tested 64 at a time, since most columns
  // set_rows passes over are zero throughout.
  static bool all_zero(const unsigned char* p, size_t n) {
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
      std::uint64_t w[8];
      std::memcpy(w, p + i, sizeof w);
      if ((w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) != 0) return false;
    }
    for (; i < n; ++i)
      if (p[i] != 0) return false;
    return true;
  }
  void set_rows(int rows, int keep) {
    if (rows == nrow) return;
    T* fresh = static_cast<T*>(std::calloc(static_cast<size_t>(rows) * ncol, sizeof(T)));
    if (!fresh) throw std::bad_alloc();
    const size_t bytes = sizeof(T) * static_cast<size_t>(std::min(rows, nrow));
    for (int j = 1; j <= std::min(keep, ncol); ++j) {
      const unsigned char* src = reinterpret_cast<const unsigned char*>(col(j));
      if (!all_zero(src, bytes))
        std::memcpy(fresh + static_cast<size_t>(j - 1) * rows, src, bytes);
    }
    std::free(data);
    data = fresh;
    nrow = rows;
  }
};
