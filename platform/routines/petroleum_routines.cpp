// The petroleum properties of wql that the stream sensor measures, from
// per-component values blended by the rule each property implies
// (README.md): specific gravity 60/60 F and the liquid volume fractions it
// gives, the Watson K-factor, the cetane number, the Reid vapour pressure,
// the gross and net heating values and the distillation temperatures. A
// component without the value a property needs fails with 3, naming the
// property and the members without it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "components.h"
#include "computing.h"
#include "thermo.h"

namespace qzr::routines {

namespace {

using thermo::Mixture;

// Specific gravity 60/60 F of the liquid, cetane number (NaN: none) and the
// atoms of carbon, hydrogen and oxygen of one molecule (for the heating
// values; a component that does not burn has none).
struct Petroleum {
  const char* name;
  double sg;
  double cetane;
  int c, h, o;
};
constexpr double kNone = NAN;
// clang-format off
constexpr Petroleum kPetroleum[] = {
    {"WATER",     1.0000, kNone, 0, 0, 0},
    {"NITROGEN",  0.8069, kNone, 0, 0, 0},
    {"METHANE",   0.3000, kNone, 1,  4, 0},
    {"ETHANE",    0.3562, kNone, 2,  6, 0},
    {"PROPANE",   0.5077, kNone, 3,  8, 0},
    {"N-BUTANE",  0.5844, kNone, 4, 10, 0},
    {"N-PENTANE", 0.6310, 30.0,  5, 12, 0},
    {"N-HEXANE",  0.6640, 45.0,  6, 14, 0},
    {"N-HEPTANE", 0.6882, 56.0,  7, 16, 0},
    {"BENZENE",   0.8844, kNone, 6,  6, 0},
    {"TOLUENE",   0.8718, kNone, 7,  8, 0},
    {"METHANOL",  0.7963, 3.0,   1,  4, 1},
    {"ETHANOL",   0.7939, 8.0,   2,  6, 1},
    {"ACETONE",   0.7967, kNone, 3,  6, 1},
};
// clang-format on

constexpr double kHfCO2 = -393.51;                    // kJ/mol, gas
constexpr double kHfWaterLiquid = -285.83;            // kJ/mol
constexpr double kHfWaterVapour = -241.82;            // kJ/mol
constexpr double kRvpCelsius = (100.0 - 32.0) / 1.8;  // 100 F

const Petroleum* PetroleumOf(const Component& c) {
  for (const Petroleum& p : kPetroleum)
    if (std::strcmp(p.name, c.name) == 0) return &p;
  return nullptr;
}

// The members' data, and their liquid volume fractions at 60 F, phi_i
// proportional to x_i M_i / SG_i.
struct Blend {
  Mixture m;
  const Petroleum* data[kListCapacity] = {};
  double phi[kListCapacity] = {};
  double mass[kListCapacity] = {};  // mass fractions
  double sg = 0.0;                  // sum x M / sum x M / SG
};

// A property's name as the stream sensor's property list gives it, with
// its text: "Cetane Number (CETANENO)"; the text alone for another.
const char* Named(const char* name) {
  static const char* const kNames[][2] = {
      {"SG", "Specific Gravity (60/60 F) (SG)"},
      {"WAT", "Watson UOP K-factor (WAT)"},
      {"CETANENO", "Cetane Number (CETANENO)"},
      {"REIDVP", "Reid Vapor Pressure (REIDVP)"},
      {"QVALGRS", "Low Heating Values (QVALGRS, the gross heating value)"},
      {"QVALNET", "Low Heating Values (QVALNET, the net heating value)"},
      {"D86T", "ASTM D86 Temperature (D86T)"},
      {"D1160T", "ASTM D1160 Temperature (D1160T)"}};
  for (const auto& n : kNames)
    if (std::strcmp(n[0], name) == 0) return n[1];
  return name;
}

// The blend of the composition input for `property` (its text), which
// fails naming the members without a specific gravity.
int BlendOf(const Call& call, const char* property, Blend& b) {
  if (int bad = MixtureOfInput(call, 1, b.m)) return bad;
  double mass = 0.0;
  double volume = 0.0;
  Lacking lacking;
  for (int i = 0; i < b.m.n; ++i) {
    b.data[i] = PetroleumOf(*b.m.c[i]);
    if (b.data[i] == nullptr) lacking.Add(b.m.c[i]->name);
  }
  if (lacking.Any()) return lacking.Fail(Named(property), "specific gravity 60/60 F");
  for (int i = 0; i < b.m.n; ++i) {
    b.mass[i] = b.m.z[i] * b.m.c[i]->mw;
    b.phi[i] = b.mass[i] / b.data[i]->sg;
    mass += b.mass[i];
    volume += b.phi[i];
  }
  for (int i = 0; i < b.m.n; ++i) {
    b.phi[i] /= volume;
    b.mass[i] /= mass;
  }
  b.sg = mass / volume;
  return kOk;
}

// Gross (liquid water) or net (water vapour) heat of combustion of the
// ideal gas at 25 C, MJ/kg; 0 for a component that does not burn.
int HeatingValue(const Component& c, const Petroleum& p, bool gross, double& q) {
  q = 0.0;
  if (p.c == 0 && p.h == 0) return kOk;
  double hf = 0.0;
  if (!IdealGasFormationEnthalpy(c, hf)) return kBadComponents;
  const double water = gross ? kHfWaterLiquid : kHfWaterVapour;
  q = (hf - p.c * kHfCO2 - 0.5 * p.h * water) / c.mw;  // kJ/mol / (g/mol) = MJ/kg
  return kOk;
}

// The temperature (C) at which `percent` of the liquid volume has
// distilled: the members' boiling temperatures at P (bar) by Antoine,
// placed at the middle of their volume slices in boiling order, joined
// by straight lines and held flat beyond the first and last middle.
int CurveTemperature(const Blend& b, double p, double percent, double& t) {
  if (!std::isfinite(percent) || percent < 0.0 || percent > 100.0) return kOutOfRange;
  if (int bad = thermo::CheckPressure(p)) return bad;
  struct Point {
    double at;
    double t;
  };
  Point points[kListCapacity];
  int n = 0;
  for (int i = 0; i < b.m.n; ++i) {
    if (b.phi[i] == 0.0) continue;
    const double* a = b.m.c[i]->antoine;
    const double boil = a[1] / (a[0] - std::log10(p / thermo::kBarPerMmHg)) - a[2];
    if (!std::isfinite(boil) || !(a[0] > std::log10(p / thermo::kBarPerMmHg))) return kOutOfRange;
    points[n++] = {b.phi[i], boil};
  }
  std::sort(points, points + n, [](const Point& l, const Point& r) { return l.t < r.t; });
  double cumulative = 0.0;
  for (int i = 0; i < n; ++i) {
    const double slice = points[i].at;
    points[i].at = 100.0 * (cumulative + 0.5 * slice);
    cumulative += slice;
  }
  t = points[0].t;
  for (int i = 1; i < n && percent > points[i - 1].at; ++i) {
    const double f =
        std::min(1.0, (percent - points[i - 1].at) / (points[i].at - points[i - 1].at));
    t = points[i - 1].t + f * (points[i].t - points[i - 1].t);
  }
  return kOk;
}

}  // namespace

// PPROPZ: property name, Z -> the property of the mixture:
//   SG        60/60 F, volume-additive: sum x M / sum (x M / SG)
//   WAT       Watson K = (sum phi_i Tb_i, in degrees Rankine)^(1/3) / SG
//   CETANENO  sum phi_i CN_i (volume fractions)
//   REIDVP    the bubble pressure at 100 F by Raoult's law, bar
//   QVALGRS   the gross heating value, sum w_i HHV_i (mass fractions), MJ/kg
//   QVALNET   the net heating value, the same with water vapour, MJ/kg
// Any other name fails with 4.
int PetroleumProperty(const Call& call) {
  char name[41];
  call.in[0].Text(0, name);
  Blend b;
  if (int bad = BlendOf(call, name, b)) return bad;
  double value = 0.0;
  Lacking lacking;
  if (std::strcmp(name, "SG") == 0) {
    value = b.sg;
  } else if (std::strcmp(name, "WAT") == 0) {
    double tb = 0.0;
    for (int i = 0; i < b.m.n; ++i) tb += b.phi[i] * b.m.c[i]->tb * 1.8;
    value = std::cbrt(tb) / b.sg;
  } else if (std::strcmp(name, "CETANENO") == 0) {
    for (int i = 0; i < b.m.n; ++i) {
      if (b.phi[i] == 0.0) continue;
      if (std::isnan(b.data[i]->cetane)) lacking.Add(b.m.c[i]->name);
      value += b.phi[i] * b.data[i]->cetane;
    }
    if (lacking.Any()) return lacking.Fail(Named(name), "cetane number");
  } else if (std::strcmp(name, "REIDVP") == 0) {
    for (int i = 0; i < b.m.n; ++i)
      value += b.m.z[i] * thermo::VapourPressure(*b.m.c[i], kRvpCelsius);
  } else if (std::strcmp(name, "QVALGRS") == 0 || std::strcmp(name, "QVALNET") == 0) {
    for (int i = 0; i < b.m.n; ++i) {
      if (b.mass[i] == 0.0) continue;
      double q = 0.0;
      if (HeatingValue(*b.m.c[i], *b.data[i], name[4] == 'G', q) != kOk)
        lacking.Add(b.m.c[i]->name);
      value += b.mass[i] * q;
    }
    if (lacking.Any()) return lacking.Fail(Named(name), "enthalpy of formation");
  } else {
    return kOutOfRange;
  }
  call.out[0].SetReal(0, value);
  return kOk;
}

// PPROPZPCT: "D86T", Z, percent distilled -> the temperature, C, of the
// true-boiling curve at 1 atm (taken for the D86 curve); PPROPZPPCT:
// "D1160T", Z, P, percent -> the same at P (bar). Another name fails with 4.
int DistillationTemperature(const Call& call) {
  char name[41];
  call.in[0].Text(0, name);
  const bool atPressure = call.shape->nIn == 4;
  if (std::strcmp(name, atPressure ? "D1160T" : "D86T") != 0) return kOutOfRange;
  Blend b;
  if (int bad = BlendOf(call, name, b)) return bad;
  const double p = atPressure ? call.in[2].Real(0) : thermo::kReferenceBar;
  double t = 0.0;
  if (int bad = CurveTemperature(b, p, call.in[call.shape->nIn - 1].Real(0), t)) return bad;
  call.out[0].SetReal(0, t);
  return kOk;
}

}  // namespace qzr::routines
