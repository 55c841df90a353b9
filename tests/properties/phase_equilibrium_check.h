// An independent check of a flash answer, written from the routines'
// README (platform/routines/README.md) and not from their code: Antoine
// vapour pressures, modified Raoult's law with the activity rule of water
// and organic liquids (Wohl's multicomponent van Laar form), an ideal gas.
// Given the phases an answer holds, it checks the component balance, the
// equal fugacities of the present phases, and a tangent-plane test of the
// phases the model could add: a vapour, and trial liquids started from each
// pure component (Michelsen's successive substitution).
//
// Fugacities in bar: vapour f_i = y_i P; liquid f_i = x_i gamma_i(x)
// p_sat,i(t), gamma from
//   Q = x_w + sum_o q_o x_o, B = sum_o a_o(T) q_o x_o, a_o(T) = a_o 298.15 / T,
//   ln gamma_w = B (Q - x_w) / Q^2, ln gamma_o = q_o x_w (a_o(T) Q - B) / Q^2,
// over the normalised fractions (a fraction below 0 counted as 0).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace phase_check {

struct Component {
  const char* name;
  double A, B, C;  // Antoine, mmHg and C
  double a, q;     // the activity rule's constants with water (a 0: miscible)
  bool water;
};

// The README's table, for the components the tests use.
inline const Component* Find(const char* name) {
  static const Component table[] = {
      {"WATER", 8.07131, 1730.63, 233.426, 0, 1, true},
      {"N-PENTANE", 6.87632, 1075.78, 233.205, 7.711, 1.500, false},
      {"N-HEXANE", 6.87601, 1171.17, 224.41, 7.605, 1.725, false},
      {"N-HEPTANE", 6.89677, 1264.90, 216.54, 7.510, 1.962, false},
      {"BENZENE", 6.90565, 1211.033, 220.790, 5.835, 1.338, false},
      {"TOLUENE", 6.95464, 1344.8, 219.482, 5.972, 1.542, false},
      {"METHANOL", 8.08097, 1582.271, 239.726, 0, 1, false},
      {"ETHANOL", 8.20417, 1642.89, 230.300, 0, 1, false},
      {"ACETONE", 7.02447, 1161.0, 224.0, 0, 1, false},
      {"PROPANE", 6.82973, 813.20, 248.00, 7.711, 1.500, false},
      {"N-BUTANE", 6.80896, 935.86, 238.73, 7.711, 1.500, false},
  };
  for (const Component& c : table)
    if (std::strcmp(c.name, name) == 0) return &c;
  return nullptr;
}

using Vector = std::vector<double>;

class Mixture {
 public:
  explicit Mixture(const std::vector<const char*>& names) {
    for (const char* n : names) m_c.push_back(Find(n));
  }
  std::size_t size() const { return m_c.size(); }
  bool Known() const {
    return std::none_of(m_c.begin(), m_c.end(), [](const Component* c) { return c == nullptr; });
  }
  int Water() const {
    for (std::size_t i = 0; i < m_c.size(); ++i)
      if (m_c[i]->water) return static_cast<int>(i);
    return -1;
  }

  // bar
  double Psat(std::size_t i, double t) const {
    const Component& c = *m_c[i];
    return 1.01325 / 760 * std::pow(10, c.A - c.B / (t + c.C));
  }

  Vector LnGamma(const Vector& raw, double t) const {
    const std::size_t n = size();
    Vector x(n, 0.0), g(n, 0.0);
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) s += std::max(raw[i], 0.0);
    const int w = Water();
    if (s <= 0 || w < 0) return g;
    for (std::size_t i = 0; i < n; ++i) x[i] = std::max(raw[i], 0.0) / s;
    const double T = t + 273.15;
    double Q = x[w], B = 0;
    for (std::size_t o = 0; o < n; ++o)
      if (static_cast<int>(o) != w) {
        Q += m_c[o]->q * x[o];
        B += m_c[o]->a * 298.15 / T * m_c[o]->q * x[o];
      }
    g[w] = B * (Q - x[w]) / (Q * Q);
    for (std::size_t o = 0; o < n; ++o)
      if (static_cast<int>(o) != w)
        g[o] = m_c[o]->q * x[w] * (m_c[o]->a * 298.15 / T * Q - B) / (Q * Q);
    return g;
  }

  // ln of each component's fugacity (bar) in a liquid x, -inf where x_i is 0.
  Vector LnLiquidFugacity(const Vector& x, double t) const {
    const Vector g = LnGamma(x, t);
    Vector f(size());
    for (std::size_t i = 0; i < size(); ++i)
      f[i] = x[i] > 0 ? std::log(x[i]) + g[i] + std::log(Psat(i, t))
                      : -std::numeric_limits<double>::infinity();
    return f;
  }

 private:
  std::vector<const Component*> m_c;
};

// One phase of an answer.
enum class Kind { Vapour, Liquid, FreeWater };
struct Phase {
  Kind kind;
  double fraction;
  Vector x;
};

// What phases the model can hold: a vapour, general liquids, a free-water
// liquid (water alone).
struct Slots {
  bool vapour;
  int liquids;
  bool freeWater;
};

// The least tangent-plane distance of a trial liquid started from each pure
// component, against the fugacities ln f (bar), and the composition where
// it fell lowest. tm = 1 + sum W_i (ln W_i + ln gamma_i(w) + ln p_sat,i -
// ln f_i - 1), W_i = f_i / (gamma_i(w) p_sat,i) repeated. With
// `organicOnly` (a model whose water liquid is free water, pure water) a
// trial of at least 99% water does not count: it is the free water's place,
// holding traces the model keeps out of it. A trial of water and much of
// another (an alcohol) is a liquid of its own.
inline double LeastLiquidTrial(const Mixture& m, double t, const Vector& lnf, Vector* at,
                               bool organicOnly = false) {
  const std::size_t n = m.size();
  const int water = m.Water();
  double least = std::numeric_limits<double>::infinity();
  for (std::size_t start = 0; start < n; ++start) {
    if (!std::isfinite(lnf[start])) continue;
    Vector w(n, 0.0);
    w[start] = 1;
    for (int step = 0; step < 200; ++step) {
      const Vector g = m.LnGamma(w, t);
      Vector W(n, 0.0);
      double sum = 0;
      for (std::size_t i = 0; i < n; ++i) {
        if (std::isfinite(lnf[i])) W[i] = std::exp(lnf[i] - g[i] - std::log(m.Psat(i, t)));
        sum += W[i];
      }
      const Vector gW = m.LnGamma(W, t);
      double tm = 1;
      for (std::size_t i = 0; i < n; ++i)
        if (W[i] > 0) tm += W[i] * (std::log(W[i]) + gW[i] + std::log(m.Psat(i, t)) - lnf[i] - 1);
      if (tm < least && !(organicOnly && water >= 0 && W[water] >= 0.99 * sum)) {
        least = tm;
        if (at != nullptr) *at = W;
      }
      double moved = 0;
      for (std::size_t i = 0; i < n; ++i) {
        moved = std::max(moved, std::fabs(W[i] / sum - w[i]));
        w[i] = W[i] / sum;
      }
      if (moved < 1e-13) break;
    }
  }
  return least;
}

// Whether a phase of an answer is present: its amount above `present`.
// On the smoothed basis (`smoothing` its FLASHSMOOTHTOL, 0 on the others)
// an absent phase keeps an amount: its fractions, reported unnormalised,
// sum to S below 1 and its amount times its factor 1 - S is the smoothing's
// product FLASHSMOOTHTOL / 4 (free water absent by a factor 0.405 holds
// 6.2e-7 at the default 1e-6); such a phase is absent.
inline bool Present(const Phase& ph, double present, double smoothing, double tolerance) {
  if (!(ph.fraction > present)) return false;
  double s = 0;
  for (double v : ph.x) s += v;
  return !(smoothing > 0 && s < 1 - tolerance && ph.fraction * (1 - s) <= 1.01 * smoothing / 4);
}

// The checks of one answer; every problem as a line of the returned text
// ("" when it passes). `tolerance` bounds the balance and the fugacities
// (each relative to P), `stable` the tangent-plane distance; `smoothing`
// as for Present.
inline std::string Check(const Mixture& m, const Slots& slots, double t, double p, const Vector& z,
                         const std::vector<Phase>& phases, double tolerance = 1e-6,
                         double present = 1e-9, double stable = -1e-6, double smoothing = 0) {
  std::ostringstream out;
  out.precision(7);
  const std::size_t n = m.size();
  // The phases holding an amount (a smoothed absent one among them) and
  // those present.
  std::vector<const Phase*> holding, here;
  for (const Phase& ph : phases) {
    if (ph.fraction > present) holding.push_back(&ph);
    if (Present(ph, present, smoothing, tolerance)) here.push_back(&ph);
  }
  // The balance over every amount, and each present phase's fractions
  // summing to 1.
  double sumBeta = 0;
  for (const Phase* ph : holding) sumBeta += ph->fraction;
  for (std::size_t i = 0; i < n; ++i) {
    double b = 0;
    for (const Phase* ph : holding) b += ph->fraction * ph->x[i];
    if (std::fabs(b - z[i]) > tolerance)
      out << "balance of component " << i + 1 << ": " << b << " against " << z[i] << "; ";
  }
  if (std::fabs(sumBeta - 1) > tolerance) out << "phase fractions sum to " << sumBeta << "; ";
  // ln f of each present phase.
  std::vector<Vector> lnf;
  for (const Phase* ph : here) {
    double s = 0;
    for (double v : ph->x) s += v;
    if (std::fabs(s - 1) > tolerance) out << "a present phase's fractions sum to " << s << "; ";
    if (ph->kind == Kind::Vapour) {
      Vector f(n);
      for (std::size_t i = 0; i < n; ++i)
        f[i] = ph->x[i] > 0 ? std::log(ph->x[i] * p) : -std::numeric_limits<double>::infinity();
      lnf.push_back(f);
    } else {
      lnf.push_back(m.LnLiquidFugacity(ph->x, t));
    }
  }
  // Equal fugacities where a component is in two present phases; the
  // reference of each component is the phase that holds most of it.
  Vector ref(n, -std::numeric_limits<double>::infinity());
  for (std::size_t i = 0; i < n; ++i) {
    double most = 0;
    for (std::size_t k = 0; k < here.size(); ++k)
      if (here[k]->x[i] > most) {
        most = here[k]->x[i];
        ref[i] = lnf[k][i];
      }
    for (std::size_t k = 0; k < here.size(); ++k)
      if (here[k]->x[i] > 1e-12 && std::isfinite(ref[i]) &&
          std::fabs(std::exp(lnf[k][i]) - std::exp(ref[i])) > tolerance * p)
        out << "fugacity of component " << i + 1 << " in phase " << k + 1 << ": "
            << std::exp(lnf[k][i]) << " bar against " << std::exp(ref[i]) << "; ";
  }
  // The phases the model could still add.
  int liquids = 0;
  bool vapour = false, freeWater = false;
  for (const Phase* ph : here) {
    vapour |= ph->kind == Kind::Vapour;
    freeWater |= ph->kind == Kind::FreeWater;
    liquids += ph->kind == Kind::Liquid;
  }
  if (slots.vapour && !vapour) {
    double s = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (std::isfinite(ref[i])) s += std::exp(ref[i]);
    if (1 - s / p < stable) out << "a vapour would form (tm " << 1 - s / p << "); ";
  }
  // Beside free water the model's one liquid of its own may stand where a
  // liquid of another composition belongs: its place takes any trial that
  // is not the free water, present or absent.
  if (liquids < slots.liquids || (slots.freeWater && slots.liquids > 0)) {
    Vector at;
    const double tm = LeastLiquidTrial(m, t, ref, &at, slots.freeWater);
    if (tm < stable) {
      double s = 0;
      for (double v : at) s += v;
      out << "a liquid would form (tm " << tm << " at";
      for (double v : at) out << " " << v / s;
      out << "); ";
    }
  }
  const int w = m.Water();
  if (slots.freeWater && !freeWater && w >= 0 && std::isfinite(ref[w])) {
    const double tm = 1 - std::exp(ref[w]) / m.Psat(w, t);
    if (tm < stable) out << "free water would form (tm " << tm << "); ";
  }
  return out.str();
}

// An answer's phases as text for a failure: [fraction: x...] each.
inline std::string Describe(const std::vector<Phase>& phases) {
  std::ostringstream out;
  out.precision(7);
  for (const Phase& ph : phases) {
    out << " [" << ph.fraction << ":";
    for (double x : ph.x) out << " " << x;
    out << "]";
  }
  return out.str();
}

// The largest difference of two answers' phases: their fractions, and the
// compositions of the phases present (fraction above 1e-9) in either; 1
// where a value is not a number.
inline double Difference(const std::vector<Phase>& a, const std::vector<Phase>& b) {
  double d = 0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    d = std::max(d, std::fabs(a[k].fraction - b[k].fraction));
    if (a[k].fraction > 1e-9 || b[k].fraction > 1e-9)
      for (std::size_t i = 0; i < a[k].x.size(); ++i)
        d = std::max(d, std::fabs(a[k].x[i] - b[k].x[i]));
  }
  return std::isnan(d) ? 1 : d;
}

}  // namespace phase_check
