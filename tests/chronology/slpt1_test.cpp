// slpt1: adaptive power transformation of the series, one power per series.
#include "chronology/slpt1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "common/constants.h"
#include "platform/console.h"

namespace {

struct Case {
  const char* name;
  std::vector<float> in, out;
  float p;  // the power the series gets
};

// Reference: numpy (Debian python3-numpy, double precision) from the float32
// inputs: points (ln v, ln |dv|) for positive levels with a change, slope by
// np.polyfit, p = 1 - b limited to [0, 1] (below 0.05: 0, the logarithm, with
// -2.9957323 for values <= 0), fewer than two points p = 1; values below 0.01
// raised to 0.01 before x^p; the result rescaled to the former minimum and
// maximum; a series with a zero range before or after is left as it was.
// The negative-slope case with a value of 0.005 and the mean power: the same
// steps in R (Debian r-base, double precision, slope by lm on the logarithms).
const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"spread proportional to level (slope 1): logarithm",
       {1, 2, 4, 8, 16, 32, 64, 128, 256, 512},
       {1, 57.77778f, 114.5556f, 171.3333f, 228.1111f, 284.8889f, 341.6667f, 398.4444f, 455.2222f, 512},
       0.0f},
      {"ring widths: slope 0.215413, power 0.784587",
       {1.2f, 0.8f, 1.5f, 2.1f, 1.7f, 0.9f, 1.1f, 1.9f, 2.4f, 1.3f, 0.7f, 1.0f},
       {1.249201f, 0.8152435f, 1.55392f, 2.127128f, 1.749693f, 0.9274165f, 1.144106f, 1.940554f,
        2.4f, 1.352423f, 0.7f, 1.036931f},
       0.784587f},
      {"slope 0.97: power 0.03 is below 0.05, logarithm",
       {5.39056063f, 6.64641666f, 8.1829958f, 10.0604477f, 12.351263f, 15.1426954f, 18.5396385f,
        22.6680355f, 27.6789227f, 33.7532158f, 41.107357f, 50.0f},
       {5.390561f, 9.584956f, 13.75035f, 17.88717f, 21.99581f, 26.07667f, 30.13016f, 34.15665f,
        38.15651f, 42.13012f, 46.07783f, 50.0f},
       0.0f},
      {"negative slope: power 1, shape kept",
       {17.4658108f, 17.7034779f, 17.9395771f, 18.1741467f, 18.4072285f, 18.638855f, 18.8690662f,
        19.0978928f, 19.3253689f, 19.5515251f, 19.7763939f, 20.0f},
       {17.46581f, 17.70348f, 17.93958f, 18.17415f, 18.40723f, 18.63885f, 18.86907f, 19.09789f,
        19.32537f, 19.55153f, 19.77639f, 20.0f},
       1.0f},
      {"negative slope (-0.138441): power 1, but 0.005 is raised to 0.01 before rescaling",
       {3.0f, 0.005f, 2.6f, 0.9f, 2.2f, 1.4f, 1.8f, 0.6f, 2.4f},
       {3.0f, 0.005f, 2.599331f, 0.8964883f, 2.198662f, 1.397324f, 1.797993f, 0.5959866f, 2.398997f},
       1.0f},
      {"a 0 in a log-transformed series is ln 0.05 before rescaling",
       {1, 2, 4, 8, 16, 32, 64, 128, 256, 0},
       {89.79225f, 110.5682f, 131.3442f, 152.1202f, 172.8961f, 193.6721f, 214.4481f, 235.224f, 256, 0},
       0.0f},
      {"all values equal: no points, no range, unchanged", {3, 3, 3, 3}, {3, 3, 3, 3}, 1.0f},
      {"one point, both values raised to 0.01: unchanged", {0, 0.005f}, {0, 0.005f}, 1.0f},
      {"no usable point: power 1", {5, 0, 0, 0}, {5, 0, 0, 0}, 1.0f},
  };
  return c;
}
const float pmean_ref = 0.642731887f;  // R (double): mean of the nine powers

struct Data {
  Matrix<float> rwmat{maxyrs, maxser};
  Matrix<int> iyrtab{maxser, 3};
  int nser = 0;
  Data() {
    for (const auto& c : cases()) {
      ++nser;
      const int n = static_cast<int>(c.in.size());
      iyrtab(nser, 1) = 1500 + nser;
      iyrtab(nser, 2) = 1500 + nser + n - 1;
      iyrtab(nser, 3) = n;
      for (int i = 1; i <= n; ++i) rwmat(i, nser) = c.in[i - 1];
      rwmat(n + 1, nser) = rmiss;
    }
  }
};

}  // namespace

TEST(Slpt1, TransformsEachSeriesByItsOwnPower) {
  auto d = std::make_unique<Data>();
  float pmean = -7.0f;
  slpt1(maxyrs, maxser, d->rwmat, d->iyrtab, d->nser, pmean, 1);
  EXPECT_NEAR(pmean, pmean_ref, 2e-6);
  for (int j = 1; j <= d->nser; ++j) {
    const auto& c = cases()[j - 1];
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.in.size());
    for (int i = 1; i <= n; ++i) {
      EXPECT_TRUE(std::isfinite(d->rwmat(i, j)));
      EXPECT_NEAR(d->rwmat(i, j), c.out[i - 1], 2e-5f * std::fabs(c.out[i - 1]) + 1e-6f) << "row " << i;
    }
    EXPECT_EQ(d->rwmat(n + 1, j), rmiss);  // nothing beyond the series is touched
  }
}

// The plot flag changes nothing but the drawing: flag 0 shows the plot (its
// options menu is left with RETURN), flag 1 does not.
TEST(Slpt1, PlotFlagOnlyDraws) {
  auto a = std::make_unique<Data>();
  auto b = std::make_unique<Data>();
  float pa = 0, pb = 0;
  slpt1(maxyrs, maxser, a->rwmat, a->iyrtab, a->nser, pa, 1);
  std::istringstream in("\n\n\n");
  std::ostringstream out;
  con_redirect(&in, &out);
  slpt1(maxyrs, maxser, b->rwmat, b->iyrtab, b->nser, pb, 0);
  con_redirect(nullptr, nullptr);
  EXPECT_NE(out.str().find("plot options menu"), std::string::npos);
  EXPECT_EQ(pa, pb);
  for (int j = 1; j <= a->nser; ++j)
    for (int i = 1; i <= a->iyrtab(j, 3); ++i) EXPECT_EQ(a->rwmat(i, j), b->rwmat(i, j));
}

// Only the powers count in pmean: a series of power 0 and one of power 1.
TEST(Slpt1, MeanPowerOverAllSeries) {
  auto d = std::make_unique<Data>();
  d->nser = 2;
  // column 2 becomes an all-equal series (power 1); column 1 is the slope-1 one (power 0)
  for (int i = 1; i <= 12; ++i) d->rwmat(i, 2) = 2.0f;
  float pmean = -7.0f;
  slpt1(maxyrs, maxser, d->rwmat, d->iyrtab, d->nser, pmean, 1);
  EXPECT_FLOAT_EQ(pmean, 0.5f);
  EXPECT_EQ(d->rwmat(5, 2), 2.0f);
}
