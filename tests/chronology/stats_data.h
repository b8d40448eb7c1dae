// Two short index-like series shared by the statistics tests.
#pragma once
#include <vector>

inline const std::vector<float> sx = {0.91f, 1.12f, 0.87f, 1.35f, 0.76f, 1.02f,
                                      0.98f, 1.21f, 0.64f, 1.08f, 1.17f, 0.93f};
inline const std::vector<float> sy = {0.85f, 1.20f, 0.91f, 1.28f, 0.70f, 0.99f,
                                      1.05f, 1.30f, 0.72f, 1.01f, 1.10f, 0.88f};
