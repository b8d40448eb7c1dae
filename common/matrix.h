// Fixed-capacity, column-major matrices with 1-based (row, column) access.
// Storage is taken once and zero-filled lazily by the system (calloc), so an
// unused 9001 x 3001 matrix costs no time; callers reset only what they use.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <new>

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
  ~Matrix() { std::free(data); }

  T& operator()(int i, int j) { return data[static_cast<size_t>(j - 1) * nrow + (i - 1)]; }
  const T& operator()(int i, int j) const { return data[static_cast<size_t>(j - 1) * nrow + (i - 1)]; }
  // Column j as a vector whose element 1 is at [0].
  T* col(int j) { return data + static_cast<size_t>(j - 1) * nrow; }
  const T* col(int j) const { return data + static_cast<size_t>(j - 1) * nrow; }
};
