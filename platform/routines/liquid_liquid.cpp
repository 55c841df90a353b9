#include "liquid_liquid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "thermo.h"

namespace qzr::thermo {

namespace {

struct Row {
  const char* name;
  WaterInteraction constants;
};

// Fitted to the mutual solubilities at 25 C (mole fractions, water in the
// organic liquid / the organic in water): benzene 3.0e-3 / 4.1e-4, toluene
// 2.6e-3 / 1.0e-4, n-pentane 4.5e-4 / 9.5e-6, n-hexane 5.0e-4 / 2.0e-6,
// n-heptane 5.5e-4 / 4.0e-7. The light gases, which are not liquid at
// 25 C, take n-pentane's; the alcohols and acetone mix with water.
// clang-format off
constexpr Row kRows[] = {
    {"WATER",     {0.0,   1.0}},
    {"NITROGEN",  {7.711, 1.500}}, {"METHANE",   {7.711, 1.500}}, {"ETHANE",    {7.711, 1.500}},
    {"PROPANE",   {7.711, 1.500}}, {"N-BUTANE",  {7.711, 1.500}}, {"N-PENTANE", {7.711, 1.500}},
    {"N-HEXANE",  {7.605, 1.725}}, {"N-HEPTANE", {7.510, 1.962}},
    {"BENZENE",   {5.835, 1.338}}, {"TOLUENE",   {5.972, 1.542}},
    {"METHANOL",  {0.0,   1.0}},   {"ETHANOL",   {0.0,   1.0}},   {"ACETONE",   {0.0,   1.0}},
};
// clang-format on

const WaterInteraction* ByName(const char* name) {
  for (const Row& r : kRows)
    if (std::strcmp(r.name, name) == 0) return &r.constants;
  return nullptr;
}

// Whether c is an entry of the component table (not a copy of one).
bool InTable(const Component& c) {
  return std::less_equal<const Component*>()(kComponents, &c) &&
         std::less<const Component*>()(&c, kComponents + kComponentCount);
}

bool IsWater(const Component& c) {
  static const Component* const water = &kComponents[FindComponent("WATER")];
  return &c == water || (!InTable(c) && std::strcmp(c.name, "WATER") == 0);
}

// The constants of an aqueous species (or any member the table lacks) where
// the rule lets it mix ideally: the alcohols'.
constexpr WaterInteraction kIdealMember = {0.0, 1.0};

bool Coefficients(int n, const Component* const* c, const double* x, double T, double* lng,
                  double* dT, double* dx, bool anyList);

}  // namespace

// The activity coefficients read these for every member at every
// evaluation, and the stability test evaluates them hundreds of times a
// call: a member of the component table finds its constants by its place
// in the table, looked up by name once.
const WaterInteraction* WaterInteractionOf(const Component& c) {
  static const std::vector<const WaterInteraction*> byIndex = [] {
    std::vector<const WaterInteraction*> table(static_cast<std::size_t>(kComponentCount));
    for (int i = 0; i < kComponentCount; ++i)
      table[static_cast<std::size_t>(i)] = ByName(kComponents[i].name);
    return table;
  }();
  if (InTable(c)) return byIndex[static_cast<std::size_t>(&c - kComponents)];
  return ByName(c.name);
}

bool LogActivityCoefficients(int n, const Component* const* c, const double* x, double T,
                             double* lng, double* dT, double* dx) {
  return Coefficients(n, c, x, T, lng, dT, dx, false);
}

void LogActivityCoefficientsOfAnyList(int n, const Component* const* c, const double* x, double T,
                                      double* lng, double* dT, double* dx) {
  Coefficients(n, c, x, T, lng, dT, dx, true);
}

namespace {

bool Coefficients(int n, const Component* const* c, const double* x, double T, double* lng,
                  double* dT, double* dx, bool anyList) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += x[i] > 0.0 ? x[i] : 0.0;
  double xn[kListCapacity + 1];
  double q[kListCapacity + 1];
  double a[kListCapacity + 1];  // a_o(T); 0 for water
  bool water[kListCapacity + 1];
  const double scale = kReferenceK / T;
  double xw = 0.0;
  double Q = 0.0;
  double B = 0.0;
  for (int i = 0; i < n; ++i) {
    const WaterInteraction* w = WaterInteractionOf(*c[i]);
    if (w == nullptr && !anyList) return false;
    if (w == nullptr) w = &kIdealMember;
    xn[i] = x[i] > 0.0 ? x[i] / sum : 0.0;
    water[i] = IsWater(*c[i]);
    q[i] = water[i] ? 1.0 : w->q;
    a[i] = water[i] ? 0.0 : w->a * scale;
    if (water[i]) xw += xn[i];
    Q += q[i] * xn[i];
    B += a[i] * q[i] * xn[i];
  }
  if (!(sum > 0.0)) {
    for (int i = 0; i < n; ++i) {
      lng[i] = 0.0;
      if (dT != nullptr) dT[i] = 0.0;
      for (int j = 0; dx != nullptr && j < n; ++j) dx[i * n + j] = 0.0;
    }
    return true;
  }
  const double Q2 = Q * Q;
  for (int i = 0; i < n; ++i) {
    lng[i] = water[i] ? B * (Q - xw) / Q2 : q[i] * xw * (a[i] * Q - B) / Q2;
    // Every a scales with 1 / T, and ln gamma is linear in the a's.
    if (dT != nullptr) dT[i] = -lng[i] / T;
  }
  if (dx == nullptr) return true;
  // D[j]: the slope by x_j with the normalised fractions taken as
  // independent; the raw fractions' slope is (D[j] - sum_k xn_k D[k]) / sum.
  double D[kListCapacity + 1];
  for (int i = 0; i < n; ++i) {
    double mean = 0.0;
    for (int j = 0; j < n; ++j) {
      const double dB = a[j] * q[j];
      const double dw = water[j] ? 1.0 : 0.0;
      if (water[i]) {
        D[j] = dB / Q - B * q[j] / Q2 - (dB * xw + B * dw) / Q2 + 2.0 * B * xw * q[j] / (Q2 * Q);
      } else {
        D[j] = q[i] * dw * (a[i] / Q - B / Q2) +
               q[i] * xw * (-a[i] * q[j] / Q2 - dB / Q2 + 2.0 * B * q[j] / (Q2 * Q));
      }
      mean += xn[j] * D[j];
    }
    for (int j = 0; j < n; ++j) dx[i * n + j] = x[j] > 0.0 ? (D[j] - mean) / sum : 0.0;
  }
  return true;
}

}  // namespace

bool IdealOverList(int n, const Component* const* c) {
  bool water = false, interacting = false;
  for (int i = 0; i < n; ++i) {
    if (IsWater(*c[i])) {
      water = true;
      continue;
    }
    const WaterInteraction* w = WaterInteractionOf(*c[i]);
    interacting = interacting || (w != nullptr && w->a != 0.0);
  }
  return !(water && interacting);
}

bool LogWaterActivityCoefficient(int n, const Component* const* c, const double* x, double T,
                                 double& lng, double* dT, double* dx) {
  static const Component& water = kComponents[FindComponent("WATER")];
  const Component* members[kListCapacity + 1];
  double fractions[kListCapacity + 1];
  int w = -1;
  for (int i = 0; i < n; ++i) {
    members[i] = c[i];
    fractions[i] = x[i];
    if (c[i] == &water) w = i;
  }
  int m = n;
  if (w < 0) {
    w = m++;
    members[w] = &water;
    fractions[w] = 0.0;
  }
  double all[kListCapacity + 1];
  double allT[kListCapacity + 1];
  double allX[(kListCapacity + 1) * (kListCapacity + 1)];
  if (!LogActivityCoefficients(m, members, fractions, T, all, allT, dx != nullptr ? allX : nullptr))
    return false;
  lng = all[w];
  if (dT != nullptr) *dT = allT[w];
  for (int j = 0; dx != nullptr && j < n; ++j) dx[j] = allX[w * m + j];
  return true;
}

namespace {
LiquidStability SearchLiquidStability(int n, const Component* const* c, const double* x, double T,
                                      int freeWater);

// The last tests' answers by their arguments. A solver asks the three-phase
// and liquid-liquid parameter routines again and again at the same liquid
// while it moves other inputs (enthalpies, K-values, the vapour), and each
// test runs hundreds of activity evaluations; the answer is a function of
// the members, the fractions and T alone.
struct StabilityMemo {
  static constexpr int kEntries = 8;
  struct Entry {
    int n = -1;
    int freeWater = -1;
    double T = 0.0;
    const Component* c[kListCapacity + 1] = {};
    double x[kListCapacity + 1] = {};
    LiquidStability answer;
  };
  Entry entries[kEntries];
  int next = 0;

  const LiquidStability* Find(int n, const Component* const* c, const double* x, double T,
                              int freeWater) const {
    for (const Entry& e : entries) {
      if (e.n != n || e.freeWater != freeWater || !(e.T == T)) continue;
      bool same = true;
      for (int i = 0; i < n && same; ++i) same = e.c[i] == c[i] && e.x[i] == x[i];
      if (same) return &e.answer;
    }
    return nullptr;
  }
  void Keep(int n, const Component* const* c, const double* x, double T, int freeWater,
            LiquidStability answer) {
    Entry& e = entries[next];
    next = (next + 1) % kEntries;
    e.n = n;
    e.freeWater = freeWater;
    e.T = T;
    std::copy(c, c + n, e.c);
    std::copy(x, x + n, e.x);
    e.answer = answer;
  }
};
}  // namespace

LiquidStability TestLiquidStability(int n, const Component* const* c, const double* x, double T,
                                    int freeWater) {
  if (n < 0 || n > kListCapacity) return SearchLiquidStability(n, c, x, T, freeWater);
  static StabilityMemo memo;  // the host calls from one thread
  if (const LiquidStability* kept = memo.Find(n, c, x, T, freeWater)) return *kept;
  const LiquidStability answer = SearchLiquidStability(n, c, x, T, freeWater);
  memo.Keep(n, c, x, T, freeWater, answer);
  return answer;
}

namespace {
LiquidStability SearchLiquidStability(int n, const Component* const* c, const double* x, double T,
                                      int freeWater) {
  LiquidStability out;
  double z[kListCapacity + 1];
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += x[i] > 0.0 ? x[i] : 0.0;
  for (int i = 0; i < n; ++i) z[i] = x[i] > 0.0 && sum > 0.0 ? x[i] / sum : 0.0;
  if (!(sum > 0.0)) return out;
  double lng[kListCapacity + 1];
  LogActivityCoefficientsOfAnyList(n, c, z, T, lng);
  double d[kListCapacity + 1];
  for (int i = 0; i < n; ++i) d[i] = z[i] > 0.0 ? std::log(z[i]) + lng[i] : 0.0;
  for (int k = 0; k < n; ++k) {
    if (!(z[k] > 0.0)) continue;
    // From member k pure: the first amounts are those the liquid's
    // potentials give beside ln gamma at infinite dilution in k.
    double w[kListCapacity + 1] = {};
    w[k] = 1.0;
    LogActivityCoefficientsOfAnyList(n, c, w, T, lng);
    double W[kListCapacity + 1] = {};
    double lnW[kListCapacity + 1] = {};
    for (int step = 0; step < 500; ++step) {
      double change = 0.0;
      double total = 0.0;
      for (int i = 0; i < n; ++i) {
        if (!(z[i] > 0.0)) continue;
        const double next = d[i] - lng[i];
        change = std::max(change, std::fabs(next - lnW[i]));
        lnW[i] = next;
        W[i] = std::exp(next);
        total += W[i];
      }
      if (!(total > 0.0) || !std::isfinite(total)) break;
      double apart = 0.0;
      for (int i = 0; i < n; ++i) {
        w[i] = W[i] / total;
        apart = std::max(apart, std::fabs(w[i] - z[i]));
      }
      // tm at these amounts, ln gamma at their own composition (which the
      // next step reads).
      LogActivityCoefficientsOfAnyList(n, c, w, T, lng);
      double tm = 1.0;
      for (int i = 0; i < n; ++i)
        if (z[i] > 0.0) tm += W[i] * (lnW[i] + lng[i] - d[i] - 1.0);
      if (!(freeWater >= 0 && freeWater < n && w[freeWater] >= kFreeWaterShare))
        out.tm = std::min(out.tm, tm);
      if (apart < 1e-8 || (step > 0 && change < 1e-11)) break;
    }
  }
  out.stable = !(out.tm < -kUnstableDistance);
  return out;
}

}  // namespace

}  // namespace qzr::thermo
