#include "detrend/gamoeba.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/constants.h"
#include "detrend/gexp.h"
#include "detrend/hughdi.h"
#include "tests/detrend/console_capture.h"

namespace {

// Noisy data of the three models at t = 1..80 and the least-squares optimum
// of an independent method: R's nls (Gauss-Newton) from the true parameters,
//   set.seed(7); t <- 1:80
//   y1 <- round(2*exp(-0.05*t) + 0.5 + rnorm(80, 0, 0.08), 6)
//   y2 <- round(0.3*(t+2)*exp(-0.06*(t+2)) + 0.4 + rnorm(80, 0, 0.05), 6)
//   y3 <- round(0.5*(t+1)^0.9*exp(-0.05*(t+1)) + 0.3 + rnorm(80, 0, 0.05), 6)
// nls: y1: a 2.02158665 c -0.04794643 d 0.49100338, deviance 0.48074504;
// y2: a 0.29647767 c -0.05880518 p 2.13325062 d 0.38057912, deviance 0.14446450;
// y3: a 0.44843905 b 0.94810276 c -0.05179077 p 1.23346742 d 0.31760936,
// deviance 0.18934460.
const float kY1[80] = {
    2.585439f, 2.213933f, 2.165873f, 2.104478f, 1.979948f, 1.905854f, 1.969227f, 1.831284f,
    1.787469f, 1.888260f, 1.682459f, 1.814963f, 1.726608f, 1.519092f, 1.596418f, 1.436072f,
    1.283326f, 1.288553f, 1.273096f, 1.314812f, 1.267056f, 1.222170f, 1.237751f, 0.991349f,
    1.174843f, 1.059799f, 1.078663f, 1.040534f, 0.890496f, 0.924175f, 0.854828f, 0.961290f,
    0.892952f, 0.859090f, 0.813909f, 0.785628f, 0.894275f, 0.710727f, 0.773165f, 0.795870f,
    0.854954f, 0.688967f, 0.710134f, 0.616682f, 0.679517f, 0.668396f, 0.798780f, 0.728731f,
    0.680629f, 0.738656f, 0.635144f, 0.647934f, 0.670675f, 0.770984f, 0.685755f, 0.660103f,
    0.490259f, 0.635506f, 0.617959f, 0.527582f, 0.600828f, 0.602831f, 0.629198f, 0.637909f,
    0.603066f, 0.662506f, 0.631701f, 0.659024f, 0.664346f, 0.616445f, 0.592059f, 0.480839f,
    0.502736f, 0.480114f, 0.415874f, 0.438674f, 0.471437f, 0.495876f, 0.533517f, 0.730447f};
const float kY2[80] = {
    1.168872f, 1.344166f, 1.512688f, 1.636146f, 1.740163f, 1.869495f, 1.956117f, 2.031205f,
    2.016315f, 2.181672f, 2.269573f, 2.180913f, 2.260513f, 2.249706f, 2.281359f, 2.205134f,
    2.278868f, 2.130165f, 2.165114f, 2.155559f, 2.161845f, 2.135257f, 2.069510f, 1.980343f,
    2.018416f, 1.885347f, 1.976592f, 1.938851f, 1.889763f, 1.813431f, 1.745573f, 1.749239f,
    1.718045f, 1.676088f, 1.561101f, 1.643235f, 1.464945f, 1.543788f, 1.499989f, 1.429007f,
    1.299749f, 1.420463f, 1.341697f, 1.264546f, 1.276904f, 1.285003f, 1.202455f, 1.148472f,
    1.044004f, 1.139810f, 1.031545f, 1.075076f, 1.051881f, 1.001968f, 1.016124f, 0.898194f,
    0.935797f, 0.937624f, 0.884393f, 0.901129f, 0.758277f, 0.768938f, 0.802979f, 0.787810f,
    0.784973f, 0.741329f, 0.685157f, 0.739204f, 0.717830f, 0.632381f, 0.656521f, 0.716735f,
    0.604618f, 0.628162f, 0.661543f, 0.577240f, 0.527529f, 0.656531f, 0.649465f, 0.579013f};
const float kY3[80] = {
    1.161519f, 1.461447f, 1.725833f, 1.994692f, 2.209990f, 2.314310f, 2.494008f, 2.637580f,
    2.724934f, 2.700925f, 2.751365f, 2.949737f, 3.028729f, 2.937647f, 3.055010f, 3.049480f,
    3.077021f, 3.103166f, 3.033839f, 2.980004f, 3.097609f, 3.077610f, 2.987052f, 2.886116f,
    2.881522f, 2.789823f, 2.826784f, 2.750304f, 2.590978f, 2.599069f, 2.487607f, 2.594296f,
    2.468782f, 2.376370f, 2.374167f, 2.345099f, 2.231106f, 2.220498f, 2.142644f, 2.152625f,
    2.170771f, 2.062452f, 1.968420f, 1.950717f, 1.933266f, 1.766160f, 1.747894f, 1.751963f,
    1.617779f, 1.705417f, 1.601566f, 1.477697f, 1.484396f, 1.448828f, 1.393357f, 1.474898f,
    1.356302f, 1.332409f, 1.240036f, 1.235329f, 1.214490f, 1.128499f, 1.208253f, 1.153736f,
    1.072610f, 1.133985f, 1.043329f, 0.977574f, 0.970998f, 0.870985f, 0.989969f, 0.892014f,
    0.895553f, 0.859645f, 0.927412f, 0.756945f, 0.809803f, 0.792555f, 0.772624f, 0.732992f};

struct Fit {
  Matrix<float> p{6, 5};
  float vals[6] = {}, work[5] = {}, fval = 0;
  int nfunk = 0;
  std::vector<float> x, curve;
};

// Starts the model from the start vertex the regional curve uses (model 1:
// all zero; model 2: gexp; model 3: hughdi) and fits y(1..m).
void run(Fit& f, int model, const float* y, int m, int n) {
  f.x.assign(n, 0.0f);
  f.curve.assign(n, 0.0f);
  for (int i = 0; i < m; ++i) f.x[i] = static_cast<float>(i + 1);
  for (int j = 1; j <= 5; ++j) f.p(1, j) = 0.0f;
  float coef[3];
  if (model == 2) {
    std::vector<float> xw(m), zw(m);
    gexp(y, n, m, f.curve.data(), xw.data(), zw.data(), coef, 0.0f);
    f.p(1, 1) = coef[0], f.p(1, 2) = coef[1];
  } else if (model == 3) {
    hughdi(f.x.data(), y, n, m, f.curve.data(), coef, 0.0f);
    f.p(1, 1) = coef[0], f.p(1, 2) = coef[1], f.p(1, 3) = coef[2];
  }
  const int ndim = model == 1 ? 3 : (model == 2 ? 4 : 5);
  gamoeba(f.p, f.vals, f.work, 6, 5, ndim, f.nfunk, model, maxyrs, n, m, f.x.data(), y,
          f.curve.data(), f.fval);
}

double model_value(int model, const double* q, double t) {
  if (model == 1) return q[0] * std::exp(q[1] * t) + q[2];
  if (model == 2) return q[0] * (t + q[2]) * std::exp(q[1] * (t + q[2])) + q[3];
  return q[0] * std::pow(t + q[3], q[1]) * std::exp(q[2] * (t + q[3])) + q[4];
}

TEST(Gamoeba, ExactModelDataAreReproduced) {
  struct Case {
    const char* why;
    int model;
    double truth[5];
  } cases[] = {
      {"general negative exponential 2 exp(-0.05 t) + 0.5", 1, {2.0, -0.05, 0.5}},
      {"general exponential 0.3 (t+2) exp(-0.06 (t+2)) + 0.4", 2, {0.3, -0.06, 2.0, 0.4}},
      // With p = d = 0 the start regression of hughdi is exact and the simplex
      // must keep it; from a start away from the optimum on exact data the
      // simplex can stall short of it (the noisy case below reaches it).
      {"Hugershoff 0.5 t^0.9 exp(-0.05 t)", 3, {0.5, 0.9, -0.05, 0.0, 0.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const int m = 80, n = 100;
    std::vector<float> y(m);
    for (int i = 0; i < m; ++i) y[i] = static_cast<float>(model_value(c.model, c.truth, i + 1));
    ConsoleCapture con;
    Fit f;
    run(f, c.model, y.data(), m, n);
    // An exact fit may run to the evaluation limit: the relative spread of
    // objectives near 0 need not shrink below the tolerance.
    EXPECT_LT(f.fval, 1e-4f);
    // The curve follows the model over the fitted ages and beyond them.
    for (int t = 1; t <= n; ++t)
      EXPECT_NEAR(f.curve[t - 1], model_value(c.model, c.truth, t), 5e-3) << "t " << t;
  }
}

TEST(Gamoeba, NoisyDataReachTheLeastSquaresOptimum) {
  struct Case {
    int model;
    const float* y;
    double ss;  // the nls deviance
  } cases[] = {{1, kY1, 0.48074504}, {2, kY2, 0.14446450}, {3, kY3, 0.18934460}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    ConsoleCapture con;
    Fit f;
    run(f, c.model, c.y, 80, 80);
    // A faithful simplex stops within its relative tolerance of a minimum:
    // compare the sums of squares, not the parameters.
    EXPECT_LT(f.fval, c.ss * (1 + 1e-3));
    EXPECT_GT(f.fval, c.ss * (1 - 1e-4));
    // The objective reported is that of the curve written.
    double s = 0;
    for (int i = 0; i < 80; ++i) s += (f.curve[i] - c.y[i]) * static_cast<double>(f.curve[i] - c.y[i]);
    EXPECT_NEAR(s, f.fval, 1e-4 * c.ss);
  }
}

TEST(Gamoeba, FlatObjectiveRunsToTheLimitFromTheStartSimplex) {
  // With no points every objective is exactly 0: the tolerance test is 0/0
  // and never met, no trial replaces a vertex, and at the limit the latest of
  // the tied best vertices is returned. The simplex is then still the start:
  // the origin and the step vertices (1,0,0), (0,-0.01,0), (0,0,0.1).
  ConsoleCapture con;
  Matrix<float> p(6, 5);
  float vals[6], work[5], curve[3], fval = -1;
  float x[1] = {1}, y[1] = {0};
  int nfunk = 0;
  gamoeba(p, vals, work, 6, 5, 3, nfunk, 1, maxyrs, 3, 0, x, y, curve, fval);
  EXPECT_EQ(nfunk, 2000);
  EXPECT_EQ(fval, 0.0f);
  EXPECT_EQ(con.text(), "itmax exceeded in amoeba\n");
  const float want[4][3] = {{0, 0, 0.1f}, {1, 0, 0}, {0, -0.01f, 0}, {0, 0, 0}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(p(i + 1, j + 1), want[i][j]) << i + 1 << "," << j + 1;
  for (int t = 0; t < 3; ++t) EXPECT_FLOAT_EQ(curve[t], 0.1f);  // 0 exp(0) + 0.1
}

TEST(Ametry, NegativeShiftIsEvaluatedAsZero) {
  // Model 2 (a, c, p, d): reflecting the worst vertex (p = 9) through the
  // centroid of the others (p = 1) gives p = -7, which becomes 0.
  Matrix<float> p(6, 5);
  const float v[5][4] = {{1, -0.05f, 1, 0}, {1.1f, -0.05f, 1, 0}, {1, -0.06f, 1, 0},
                         {1, -0.05f, 1, 0.1f}, {1, -0.05f, 9, 0}};
  float psum[4] = {0, 0, 0, 0};
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) p(i + 1, j + 1) = v[i][j], psum[j] += v[i][j];
  float vals[6] = {1, 1, 1, 1, 1e30f, 0};
  const float x[3] = {1, 2, 3}, y[3] = {0.5f, 0.4f, 0.3f};
  const float got = ametry(p, vals, psum, 6, 5, 4, 5, -1.0f, 2, maxyrs, 3, x, y);
  EXPECT_EQ(p(5, 3), 0.0f);
  const float want_v[5] = {p(5, 1), p(5, 2), 0.0f, p(5, 4), 0};
  EXPECT_EQ(got, gamoff(want_v, 5, maxyrs, 3, x, y, 2));
  EXPECT_EQ(vals[4], got);
  EXPECT_FLOAT_EQ(psum[2], 4.0f);  // 1 + 1 + 1 + 1 + 0
}

TEST(Gamoff, ImpossibleCallsStopTheRun) {
  const float v[3] = {1, -0.1f, 0};
  const float x[2] = {-2, 1}, y[2] = {0, 0};
  {
    ConsoleCapture con;
    EXPECT_THROW(gamoff(v, 5, maxyrs, 2, x, y, 1), RunStop);
    EXPECT_EQ(con.text(),
              "\n in gamoff tmd \xB2 0 at xd.-0.2000000000D+01-0.2000000000D+01\n"
              "this is a fatal condition.\n");
  }
  {
    ConsoleCapture con;
    EXPECT_THROW(gamoff(v, 5, 9, 12, x, y, 1), RunStop);
    EXPECT_EQ(con.text(), "\n in gamoff ne > nemax:         12         9\nbye.\n");
  }
}

TEST(Gexp, SkipsNonPositivePointsButCoversEveryPosition) {
  // y = 0.4 t exp(-0.03 t) exactly, with two points spoiled (0 and -1).
  const int m = 30, n = 40;
  std::vector<float> y(m), curve(n), xw(m, -5.0f), zw(m);
  for (int t = 1; t <= m; ++t) y[t - 1] = static_cast<float>(0.4 * t * std::exp(-0.03 * t));
  y[4] = 0.0f;
  y[9] = -1.0f;
  float coef[2];
  gexp(y.data(), n, m, curve.data(), xw.data(), zw.data(), coef, -999.0f);
  EXPECT_NEAR(coef[0], 0.4f, 1e-5f);
  EXPECT_NEAR(coef[1], -0.03f, 1e-6f);
  EXPECT_EQ(xw[4], 6.0f);  // the 5th point used is age 6
  EXPECT_EQ(xw[27], 30.0f);
  for (int t = 1; t <= n; ++t)
    EXPECT_NEAR(curve[t - 1], 0.4 * t * std::exp(-0.03 * t), 1e-5) << t;
}

TEST(Gexp, NothingToFitStops) {
  const float y[3] = {0, -1, 0};
  float curve[3], xw[3], zw[3], coef[2];
  {
    ConsoleCapture con;
    EXPECT_THROW(gexp(y, 3, 0, curve, xw, zw, coef, -999.0f), RunStop);
    EXPECT_EQ(con.text(), "\n *** n .le. 0 in sbr gexp ***\n\n \n");
  }
  {
    ConsoleCapture con;
    EXPECT_THROW(gexp(y, 3, 3, curve, xw, zw, coef, -999.0f), RunStop);
    EXPECT_EQ(con.text(), "\n *** n1 .le. 0 in sbr gexp ***\n\n \n");
  }
}

TEST(Hughdi, ExactCurveGivesItsCoefficients) {
  // y = 0.8 x^1.2 exp(-0.07 x): the regression of ln y is exact, the level
  // factor is 1. x beyond the fitted ages is set to the positions.
  const int m = 40, n = 50;
  std::vector<float> x(n, 0.0f), y(m), curve(n);
  for (int i = 0; i < m; ++i) x[i] = static_cast<float>(i + 1);
  for (int t = 1; t <= m; ++t) y[t - 1] = static_cast<float>(0.8 * std::pow(t, 1.2) * std::exp(-0.07 * t));
  float coef[3];
  hughdi(x.data(), y.data(), n, m, curve.data(), coef, 0.0f);
  EXPECT_NEAR(coef[0], 0.8f, 1e-5f);
  EXPECT_NEAR(coef[1], 1.2f, 1e-5f);
  EXPECT_NEAR(coef[2], -0.07f, 1e-6f);
  for (int t = 1; t <= n; ++t) {
    EXPECT_EQ(x[t - 1], static_cast<float>(t));
    EXPECT_NEAR(curve[t - 1], 0.8 * std::pow(t, 1.2) * std::exp(-0.07 * t), 1e-5) << t;
  }
}

TEST(Hughdi, LevelMatchesTheFittedSum) {
  // Data twice a Hugershoff curve at every other age and 0 (left out of the
  // regression) elsewhere: the regression is exact, and the level factor
  // R = sum(y - g)/sum(g) + 1 over the fitted ages makes the curve carry the
  // data's sum.
  const int m = 30, n = 30;
  std::vector<float> x(n), y(m), curve(n);
  double sy = 0, sg = 0;
  for (int t = 1; t <= m; ++t) {
    const double g = 0.5 * std::pow(t, 0.7) * std::exp(-0.05 * t);
    y[t - 1] = (t % 2 == 1) ? static_cast<float>(g) : 0.0f;
    sy += y[t - 1];
    sg += g;
  }
  float coef[3];
  hughdi(x.data(), y.data(), n, m, curve.data(), coef, -999.0f);
  const double r = (sy - sg) / sg + 1;
  EXPECT_NEAR(coef[0], 0.5 * r, 1e-5);
  double sc = 0;
  for (float c : curve) sc += c;
  EXPECT_NEAR(sc, sy, 1e-4);
}

}  // namespace
