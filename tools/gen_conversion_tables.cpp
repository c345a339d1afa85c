// Writes the engine's conversion tables (table number 0..92 -> float array) as
// C++ source, and a header that names each table by what it holds
// (ConvTable::kTempo). Run at build time; its output is not edited. Values are
// computed in double precision and stored as the nearest float, written as
// hexadecimal literals so that every compiler reads back exactly the same bits.
//
// Usage: gen_conversion_tables <output.cpp> <ids.h>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

struct Table {
  int lo = 0;
  std::vector<double> values;  // entries lo..lo+size-1
};

std::map<int, Table> g_tables;

void Define(int id, int lo, int hi, const std::function<double(int)>& f) {
  Table t;
  t.lo = lo;
  for (int i = lo; i <= hi; ++i) t.values.push_back(f(i));
  g_tables[id] = t;
}

void DefineList(int id, const std::vector<double>& values) {
  Table t;
  t.values = values;
  g_tables[id] = t;
}

// Monotone piecewise-cubic Hermite interpolation (Fritsch-Carlson slopes with the
// weighted harmonic mean, as PCHIP does). It passes through every anchor, never
// overshoots between two of them, and is monotone wherever the anchors are.
// Optional end slopes let a curve join a straight segment without a kink.
class Pchip {
 public:
  Pchip(std::vector<double> x, std::vector<double> y, std::optional<double> startSlope = {},
        std::optional<double> endSlope = {})
      : m_x(std::move(x)), m_y(std::move(y)), m_d(m_x.size()) {
    const size_t n = m_x.size();
    std::vector<double> h(n - 1), delta(n - 1);
    for (size_t k = 0; k + 1 < n; ++k) {
      h[k] = m_x[k + 1] - m_x[k];
      delta[k] = (m_y[k + 1] - m_y[k]) / h[k];
    }
    if (n == 2) {
      m_d[0] = m_d[1] = delta[0];
    } else {
      for (size_t k = 1; k + 1 < n; ++k) {
        if (delta[k - 1] * delta[k] <= 0) {
          m_d[k] = 0;
        } else {
          const double w1 = 2 * h[k] + h[k - 1], w2 = h[k] + 2 * h[k - 1];
          m_d[k] = (w1 + w2) / (w1 / delta[k - 1] + w2 / delta[k]);
        }
      }
      m_d[0] = Edge(h[0], h[1], delta[0], delta[1]);
      m_d[n - 1] = Edge(h[n - 2], h[n - 3], delta[n - 2], delta[n - 3]);
    }
    if (startSlope) m_d[0] = LimitSlope(*startSlope, delta[0]);
    if (endSlope) m_d[n - 1] = LimitSlope(*endSlope, delta[n - 2]);
  }

  double operator()(double t) const {
    size_t k = 0;
    while (k + 2 < m_x.size() && t > m_x[k + 1]) ++k;
    const double h = m_x[k + 1] - m_x[k];
    const double s = (t - m_x[k]) / h;
    const double h00 = (1 + 2 * s) * (1 - s) * (1 - s), h10 = s * (1 - s) * (1 - s);
    const double h01 = s * s * (3 - 2 * s), h11 = s * s * (s - 1);
    return h00 * m_y[k] + h10 * h * m_d[k] + h01 * m_y[k + 1] + h11 * h * m_d[k + 1];
  }

 private:
  static double Edge(double h0, double h1, double d0, double d1) {
    double d = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
    if (d * d0 <= 0) return 0;
    if (d0 * d1 <= 0 && std::fabs(d) > 3 * std::fabs(d0)) return 3 * d0;
    return d;
  }
  // An end slope keeps the curve monotone only within three times the secant.
  static double LimitSlope(double slope, double secant) {
    if (slope * secant <= 0) return 0;
    return std::fabs(slope) > 3 * std::fabs(secant) ? 3 * secant : slope;
  }
  std::vector<double> m_x, m_y, m_d;
};

struct Row {
  double x, y;
};

Pchip Through(const std::vector<Row>& rows, const std::function<double(double)>& into,
              std::optional<double> startSlope = {}, std::optional<double> endSlope = {}) {
  std::vector<double> x, y;
  for (const Row& r : rows) {
    x.push_back(r.x);
    y.push_back(into(r.y));
  }
  return Pchip(x, y, startSlope, endSlope);
}

double Identity(double v) { return v; }
double Log(double v) { return std::log(v); }

// Envelope tables: straight from index 0 to 42, a curve through the anchors from
// 42 to 213, straight again to 255. The curve is monotone cubic Hermite on the
// logarithm of the value (the values fall over four decades), with end slopes
// matching the straight segments.
void DefineEnvelope(int id, double at0, double at42, const std::vector<Row>& middle, double at213,
                    double at255) {
  std::vector<Row> rows = {{42, at42}};
  rows.insert(rows.end(), middle.begin(), middle.end());
  rows.push_back({213, at213});
  const double slopeIn = (at42 - at0) / 42 / at42;  // d(ln y)/di at 42
  const double slopeOut = (at255 - at213) / 42 / at213;
  const Pchip curve = Through(rows, Log, slopeIn, slopeOut);
  Define(id, 0, 255, [&](int i) {
    if (i <= 42) return at0 + (at42 - at0) * i / 42.0;
    if (i >= 213) return at213 + (at255 - at213) * (i - 213) / 42.0;
    return std::exp(curve(i));
  });
}

// The tables' names, by what they hold; every table built has one.
struct Named {
  int id;
  const char* name;
};
// clang-format off
const Named kNames[] = {
    {0, "CrusherAmpEnvGain"},  {1, "CrusherEnvOffset"},  {2, "CrusherFilterEnvGain"}, {3, "CrusherLevel"},
    {4, "CrusherSkip44k"},     {6, "CrusherSkip96k"},    {7, "CrusherFilter44k"},     {9, "CrusherFilter96k"},
    {10, "Expression"},        {11, "Volume"},           {14, "Unit255"},             {16, "Bipolar"},
    {17, "EffectMix"},         {18, "BendLevel"},        {19, "Note"},                {20, "Cents"},
    {21, "Osc1Fine"},          {24, "ResonanceError"},   {25, "TempoMultiplier"},     {26, "PatchLevel"},
    {27, "Inverted"},          {28, "Switch"},           {29, "Tempo"},               {30, "OscLevel"},
    {31, "MasterTune"},        {32, "Unit127"},          {33, "Velocity"},            {34, "DelayHighCut"},
    {35, "DampLevel"},         {36, "LowDampFreq"},      {37, "HighDampFreq"},        {38, "HighDampFreq44k"},
    {39, "BarFraction"},       {40, "ChorusHighCut"},    {41, "LowCut"},              {46, "MasterTuneHzAlt"},
    {47, "MasterTuneHz"},      {48, "Portamento"},       {50, "OscLfoMod"},           {53, "LfoDelay"},
    {54, "BendRange"},         {55, "SubRange"},         {56, "OscEnvMod"},           {57, "PwmDepth"},
    {58, "CrossMod"},          {64, "Osc2Fine"},         {68, "Hpf"},                 {71, "FltLfoMod"},
    {72, "FltEnvMod"},         {73, "KeyFollow"},        {75, "Attack"},              {81, "Decay"},
    {87, "Sustain"},           {88, "Release"},
};
// clang-format on

double FilterCoefficient(double f) { return 2 * std::sin(kPi * f / 96000.0); }

void DefineAll() {
  // Switches and short tables.
  DefineList(27, {1, 0});
  DefineList(28, {0, 1});
  DefineList(0, {0, 0, 0, 3});
  DefineList(1, {0, 3, 0, 0});
  DefineList(2, {0, 0, 3, 0});
  DefineList(38, {0.087658033, 0.112031057, 0.137320295, 0.170205101, 0.215266943, 0.265810788,
                  0.32, 0.35, 0.49, 0.56, 0.7, 0.78, 0.96, 1.0});

  // Linear tables.
  auto b = [](int i) { return i <= 127 ? (i - 127) / 127.0 : (i - 128) / 127.0; };
  Define(14, 0, 255, [](int i) { return i / 255.0; });
  Define(32, 0, 127, [](int i) { return i / 127.0; });
  Define(57, 0, 255, [](int i) { return 1.22 * i / 255.0; });
  Define(58, 0, 255, [](int i) { return 6.16 * i / 255.0; });
  Define(73, 0, 255, [](int i) { return -1.2 + 2.4 * i / 255.0; });
  Define(19, 0, 127, [](int i) { return (i - 12) / 12.0; });
  Define(20, 0, 200, [](int i) { return (i - 100) / 1200.0; });
  Define(54, 0, 23, [](int i) { return (i + 1) / 12.0; });
  Define(55, 0, 72, [](int i) { return (i - 36) / 12.0; });
  Define(18, 0, 16383, [](int i) { return std::max(-1.0, (i - 8192) / 8191.0); });
  Define(16, 0, 255, b);
  Define(21, 0, 255, [&](int i) { return b(i) / 12.0; });
  Define(24, 0, 255, [&](int i) { return 0.4 * b(i); });
  Define(64, 0, 255, [](int i) {
    if (i < 120) return (i - 120) / 2400.0;
    if (i <= 135) return 0.0;
    return (i - 135) / 2400.0;
  });

  // Tuning tables, octaves relative to 440 Hz.
  Define(31, 0, 200, [](int i) { return std::log2((4300.0 + i) / 4400.0); });
  Define(47, 0, 20, [](int i) { return std::log2((430.0 + i) / 440.0); });
  Define(46, 0, 20, [](int i) { return std::log2((430.0 + i) / 440.0); });

  // Exponential and decibel tables.
  Define(10, 0, 127, [](int i) { return (std::pow(10.0, i / 127.0) - 1) / 9; });
  Define(11, 0, 255, [](int i) { return (std::pow(10.0, i / 255.0) - 1) / 9; });
  Define(26, 0, 255,
         [](int i) { return i == 128 ? 1.0 : 4.1349 * (std::pow(10.0, i / 255.0) - 1) / 9; });
  Define(50, 0, 255, [](int i) {
    if (i < 128) return -(std::pow(10.0, (128 - i) / 128.0) - 1) / 9;
    return (std::pow(10.0, (i - 128) / 127.0) - 1) / 9;
  });
  Define(35, 0, 81, [](int i) { return i <= 80 ? std::pow(10.0, -i / 40.0) : 0.0; });

  // Filter frequency coefficients.
  const std::vector<double> highCut = {630,  800,  1000, 1250, 1600, 2000,  2500,
                                       3150, 4000, 5000, 6300, 8000, 10000, 12500};
  const std::vector<double> lowDamp = {80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800};
  const std::vector<double> lowCut = {20,  25,  31.5, 40,  50,  63,  80,  100, 125,
                                      160, 200, 250,  315, 400, 500, 630, 800};
  auto coefficients = [](const std::vector<double>& fs) {
    std::vector<double> v;
    for (double f : fs) v.push_back(FilterCoefficient(f));
    return v;
  };
  DefineList(34, coefficients(highCut));
  DefineList(37, coefficients(highCut));
  DefineList(40, coefficients(highCut));
  DefineList(36, coefficients(lowDamp));
  DefineList(41, coefficients(lowCut));

  // Polynomial tables (x = i/255).
  Define(33, 0, 127, [](int i) {
    const double y = i / 127.0;
    return 0.259904 * y - 0.941849 * y * y + 2.68194 * y * y * y;
  });
  Define(30, 0, 255, [](int i) {
    const double x = i / 255.0;
    if (i <= 128) return i / 256.0;
    return 5.665759 - 25.40829 * x + 38.0398 * x * x - 15.78538 * x * x * x;
  });
  Define(68, 0, 255, [](int i) {
    const double x = i / 255.0;
    return 0.0001 + 0.09178 * x + 0.08812 * x * x;
  });
  Define(87, 0, 255, [](int i) {
    const double x = i / 255.0;
    return i == 0 ? 0.0 : -0.006442375 + 1.999998 * x - 0.9983159 * x * x;
  });
  Define(56, 0, 255, [](int i) {
    const double x = i / 255.0;
    if (i == 0) return -3.45;
    if (i == 255) return 3.45;
    if (i == 128) return 0.0;
    if (i < 128) return -3.180469 + 6.877275 * x - 1.078141 * x * x;
    return -2.657928 + 4.749645 * x + 1.08663 * x * x;
  });
  Define(71, 0, 255, [](int i) {
    const double x = i / 255.0;
    const double v = i <= 128 ? -2.272284 + 6.752296 * x - 4.433575 * x * x
                              : -0.02951067 - 2.201875 * x + 4.503669 * x * x;
    return std::clamp(v, -2.188, 2.188);
  });
  Define(72, 0, 255, [](int i) {
    const double x = i / 255.0;
    const double v = i <= 128 ? -6.754302 + 16.44042 * x - 5.945844 * x * x
                              : -3.775719 + 4.490173 * x + 6.039848 * x * x;
    return std::clamp(v, -6.5491, 6.5491);
  });

  // Step tables.
  struct Band {
    int last;
    double value;
  };
  auto bands = [](const std::vector<Band>& list) {
    return [list](int i) {
      for (const Band& band : list)
        if (i <= band.last) return band.value;
      return list.back().value;
    };
  };
  Define(25, 0, 255,
         bands({{9, 0.5},  {19, 2.0 / 3},    {29, 0.75}, {39, 1},   {50, 4.0 / 3},    {60, 1.5},
                {70, 2},   {80, 8.0 / 3},    {91, 3},    {101, 4},  {111, 16.0 / 3},  {121, 6},
                {132, 8},  {142, 32.0 / 3},  {152, 12},  {162, 16}, {173, 64.0 / 3},  {183, 24},
                {193, 32}, {203, 128.0 / 3}, {214, 48},  {224, 64}, {234, 256.0 / 3}, {244, 96},
                {255, 128}}));
  const double barFractions[16] = {1,        3.0 / 4,  2.0 / 3,  1.0 / 2, 3.0 / 8,  1.0 / 3,
                                   1.0 / 4,  3.0 / 16, 1.0 / 6,  1.0 / 8, 3.0 / 32, 1.0 / 12,
                                   1.0 / 16, 3.0 / 64, 1.0 / 24, 1.0 / 32};
  Define(39, 0, 255, [&](int i) { return barFractions[i / 17]; });

  // Tempo: nearly proportional to the tempo; the quadratic through the three
  // anchor rows keeps each of them exact.
  {
    const double t0 = 100, t1 = 1280, t2 = 3000, v0 = 0.0568889, v1 = 0.7279464, v2 = 1.706098;
    Define(29, 100, 3000, [=](int i) {
      const double t = i;
      return v0 * (t - t1) * (t - t2) / ((t0 - t1) * (t0 - t2)) +
             v1 * (t - t0) * (t - t2) / ((t1 - t0) * (t1 - t2)) +
             v2 * (t - t0) * (t - t1) / ((t2 - t0) * (t2 - t1));
    });
  }

  // Portamento: monotone cubic Hermite through the rows on the logarithm of the coefficient.
  {
    const Pchip curve = Through({{0, 0.031564344},
                                 {1, 0.011703763},
                                 {32, 0.00044229787},
                                 {64, 0.00017218871},
                                 {128, 5.0566374e-5},
                                 {192, 1.8319015e-5},
                                 {255, 6.7160968e-6}},
                                Log);
    Define(48, 0, 255, [&](int i) { return std::exp(curve(i)); });
  }
  // LFO delay: monotone cubic Hermite on the logarithm of (1 - retention).
  {
    const Pchip curve = Through({{0, 0.86841136},
                                 {1, 0.86841136},
                                 {32, 0.89374328},
                                 {64, 0.9775185},
                                 {128, 0.99868041},
                                 {192, 0.99977154},
                                 {254, 0.99993223},
                                 {255, 0.99993336}},
                                [](double c) { return std::log(1 - c); });
    Define(53, 0, 255, [&](int i) { return 1 - std::exp(curve(i)); });
  }
  DefineEnvelope(75, 0.01, 0.0019696,
                 {{64, 4.2475437e-4},
                  {96, 8.3047067e-5},
                  {128, 3.1547599e-5},
                  {160, 1.3081063e-5},
                  {192, 5.4889101e-6}},
                 2.9858822e-6, 1.8e-6);
  DefineEnvelope(81, 1, 0.14868569,
                 {{64, 0.026971933},
                  {96, 0.0050719986},
                  {128, 0.0018463145},
                  {160, 6.4180768e-4},
                  {192, 2.3036322e-4}},
                 1.084e-4, 5.8e-5);
  DefineEnvelope(88, 1, 0.17893064,
                 {{64, 0.030519884},
                  {96, 0.0050175716},
                  {128, 0.0014488128},
                  {160, 4.8984931e-4},
                  {192, 1.9144283e-4}},
                 1.0848235e-4, 6.5e-5);

  // Crusher level: monotone cubic Hermite through the rows, rounded to multiples of 1/8192.
  {
    const Pchip curve = Through({{0, 0},
                                 {1, 45 / 8192.0},
                                 {32, 0.1907959},
                                 {64, 0.41796875},
                                 {96, 0.68859863},
                                 {127, 8191 / 8192.0}},
                                Identity);
    Define(3, 0, 127, [&](int i) { return std::round(curve(i) * 8192) / 8192; });
  }
  // Crusher skip rate: odd indices on a cubic Hermite through the rows (rising
  // between 61 and 63 as the rows do, monotone between any two other rows), rounded
  // to multiples of 1/1024; each even index the mean of its odd neighbours.
  {
    const Pchip curve = Through({{1, 2},
                                 {15, 1.43359375},
                                 {31, 1.154296875},
                                 {53, 0.92578125},
                                 {55, 0.83203125},
                                 {61, 0.7890625},
                                 {63, 0.84765625},
                                 {127, 0.47265625},
                                 {191, 0.26171875},
                                 {255, 0.125}},
                                Identity);
    std::vector<double> t4(256);
    t4[0] = 96000.0 / 44100.0;
    for (int i = 1; i <= 255; i += 2) t4[i] = std::round(curve(i) * 1024) / 1024;
    for (int i = 2; i <= 254; i += 2) t4[i] = (t4[i - 1] + t4[i + 1]) / 2;
    DefineList(4, t4);
    std::vector<double> t6(256);
    for (int i = 0; i <= 255; ++i) t6[i] = t4[i] * (44100.0 / 96000.0);
    DefineList(6, t6);
  }
  // Crusher filter: one frequency curve, monotone cubic Hermite on log2 of the
  // frequency. The row of table 7 at 194 (the last one below its cap) is taken as
  // one more frequency anchor so that the curve meets it too.
  {
    const double f194 = std::asin(1.4914217 / 2) * 44100.0 / kPi;
    const Pchip f = Through({{0, 331.34},
                             {32, 624.68},
                             {64, 1190.44},
                             {96, 2278.26},
                             {128, 4288.41},
                             {160, 7563.98},
                             {192, 11577.35},
                             {194, f194},
                             {224, 14540.72},
                             {255, 15392.16}},
                            [](double hz) { return std::log2(hz); });
    Define(7, 0, 255,
           [&](int i) { return std::min(1.5, 2 * std::sin(kPi * std::exp2(f(i)) / 44100.0)); });
    Define(9, 0, 255, [&](int i) { return 2 * std::sin(kPi * std::exp2(f(i)) / 96000.0); });
  }
  // Effect common: monotone cubic Hermite through the rows.
  {
    const Pchip curve = Through({{0, 0},
                                 {1, 0.015063747},
                                 {16, 0.19443272},
                                 {32, 0.32825965},
                                 {64, 0.51306087},
                                 {128, 0.74175394},
                                 {192, 0.89078254},
                                 {255, 1}},
                                Identity);
    Define(17, 0, 255, [&](int i) { return curve(i); });
  }
}

}  // namespace

bool WriteIds(const char* path) {
  std::map<int, const char*> names;
  for (const Named& n : kNames) names[n.id] = n.name;
  for (const auto& [id, t] : g_tables)
    if (!names.count(id)) {
      std::fprintf(stderr, "gen_conversion_tables: table %d has no name\n", id);
      return false;
    }
  FILE* f = std::fopen(path, "w");
  if (!f) {
    std::perror(path);
    return false;
  }
  std::fprintf(f,
               "// Generated by tools/gen_conversion_tables.cpp at build time. Do not "
               "edit.\n#pragma once\n");
  std::fprintf(f,
               "#include <cstdint>\n\n// The conversion tables' numbers by what they "
               "hold.\nnamespace ConvTable {\n");
  for (const auto& [id, name] : names)
    std::fprintf(f, "inline constexpr uint32_t k%s = %d;\n", name, id);
  std::fprintf(f, "}  // namespace ConvTable\n");
  return std::fclose(f) == 0;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_conversion_tables <output.cpp> <ids.h>\n");
    return 2;
  }
  DefineAll();
  FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f, "// Generated by tools/gen_conversion_tables.cpp at build time. Do not edit.\n");
  std::fprintf(f, "#include \"engine/params/conversion_tables.h\"\n\nnamespace {\n\n");
  for (const auto& [id, t] : g_tables) {
    std::fprintf(f, "const float kTable%d[%zu] = {", id, t.values.size());
    for (size_t k = 0; k < t.values.size(); ++k)
      std::fprintf(f, "%s%af",
                   k == 0       ? "\n    "
                   : k % 6 == 0 ? ",\n    "
                                : ", ",
                   static_cast<double>(static_cast<float>(t.values[k])));
    std::fprintf(f, "};\n");
  }
  std::fprintf(f, "\n}  // namespace\n\nnamespace veltra::engine::detail {\n\n");
  std::fprintf(f, "extern const ConversionTable kConversionTables[kConversionTableCount] = {\n");
  for (int id = 0; id < 93; ++id) {
    auto it = g_tables.find(id);
    if (it == g_tables.end())
      std::fprintf(f, "    {0, -1, nullptr},\n");
    else
      std::fprintf(f, "    {%d, %d, kTable%d},\n", it->second.lo,
                   it->second.lo + (int)it->second.values.size() - 1, id);
  }
  std::fprintf(f, "};\n\n}  // namespace veltra::engine::detail\n");
  if (std::fclose(f) != 0) return 1;
  return WriteIds(argv[2]) ? 0 : 1;
}
