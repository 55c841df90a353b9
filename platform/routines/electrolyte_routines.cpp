// The electrolyte routines of wql: equilibrium constants from the standard
// Gibbs energies and enthalpies of formation of the aqueous species, the
// reaction and salt equilibrium residuals of the electrolyte flash, the
// salt's entropy, the activity coefficients of dissolved species and the
// pH of a stream.
//
// The flash's residuals and the pH take activities ideal on the molality
// scale: a dissolved species has activity m_i = x_i / (x_WATER M_WATER)
// (mol/kg), water its mole fraction, a salt 1; they take mole fractions and
// convert. The equilibrium constant and the activity coefficients that a
// model multiplies by mole fractions itself are on the mole-fraction scale:
// gamma_i = 1 and K_x = K_m M_WATER^(sum of the dissolved species'
// coefficients).
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "components.h"
#include "computing.h"
#include "thermo.h"

namespace qzr::routines {

namespace {

using thermo::Mixture;

constexpr double kWaterKgPerMol = 18.015e-3;

enum class Kind { kSolvent, kSolute, kSalt };

// Standard Gibbs energy and enthalpy of formation at 25 C, kJ/mol (molality
// standard state for dissolved species); the salt's standard entropy,
// J/mol/K (sources: README.md).
struct Aqueous {
  const char* name;
  Kind kind;
  int charge;
  double gf;
  double hf;
  double s0;  // salts only
};
// clang-format off
constexpr Aqueous kAqueous[] = {
    {"WATER",   Kind::kSolvent,  0, -237.129, -285.830, 0.0},
    {"H+",      Kind::kSolute,   1,    0.0,      0.0,   0.0},
    {"OH-",     Kind::kSolute,  -1, -157.244, -229.994, 0.0},
    {"NA+",     Kind::kSolute,   1, -261.905, -240.12,  0.0},
    {"CL-",     Kind::kSolute,  -1, -131.228, -167.159, 0.0},
    {"NACL(S)", Kind::kSalt,     0, -384.138, -411.153, 72.13},
    {"CO2(AQ)", Kind::kSolute,   0, -385.98,  -413.80,  0.0},
    {"HCO3-",   Kind::kSolute,  -1, -586.77,  -691.99,  0.0},
    {"CO3--",   Kind::kSolute,  -2, -527.81,  -677.14,  0.0},
};
// clang-format on

const Aqueous* AqueousOf(const Component& c) {
  for (const Aqueous& a : kAqueous)
    if (std::strcmp(a.name, c.name) == 0) return &a;
  return nullptr;
}

const Aqueous& Named(const char* name) {
  for (const Aqueous& a : kAqueous)
    if (std::strcmp(a.name, name) == 0) return a;
  return kAqueous[0];  // never reached: every caller names a row
}

// ln K at T kelvin of a reaction with formation data dG, dH (J/mol): the
// value at 25 C, -dG / (R T0), carried to T by van 't Hoff with dH constant.
double LnK(double dG, double dH, double T) {
  const double R = thermo::kGasConstant;
  return -dG / (R * thermo::kReferenceK) - dH / R * (1.0 / T - 1.0 / thermo::kReferenceK);
}

// ln K of the reaction with coefficients nu over m's members; kBadComponents
// when a member with a coefficient has no formation data.
int ReactionLnK(const Mixture& m, const double* nu, double T, double& lnK) {
  double dG = 0.0;
  double dH = 0.0;
  for (int i = 0; i < m.n; ++i) {
    if (nu[i] == 0.0) continue;
    const Aqueous* a = AqueousOf(*m.c[i]);
    if (a == nullptr) return kBadComponents;
    dG += nu[i] * a->gf * 1e3;
    dH += nu[i] * a->hf * 1e3;
  }
  lnK = LnK(dG, dH, T);
  return kOk;
}

// ln K of a reaction named by its species.
struct Term {
  const char* name;
  double nu;
};
double LnK(std::initializer_list<Term> terms, double T) {
  double dG = 0.0;
  double dH = 0.0;
  for (const Term& t : terms) {
    dG += t.nu * Named(t.name).gf * 1e3;
    dH += t.nu * Named(t.name).hf * 1e3;
  }
  return LnK(dG, dH, T);
}

// The mole fraction of WATER in m (0 when the list has none).
double WaterFraction(const Mixture& m) {
  double xw = 0.0;
  for (int i = 0; i < m.n; ++i)
    if (AqueousOf(*m.c[i]) != nullptr && AqueousOf(*m.c[i])->kind == Kind::kSolvent) xw += m.z[i];
  return xw;
}

// Coefficients input k, one per member of m, finite.
int Coefficients(const Call& call, int k, const Mixture& m, double* nu) {
  if (call.in[k].count != m.n) return kBadComponents;
  for (int i = 0; i < m.n; ++i) {
    nu[i] = call.in[k].Real(i);
    if (!std::isfinite(nu[i])) return kOutOfRange;
  }
  return kOk;
}

// The electrolyte flash's reaction inputs: T (0), P (1), X (2), the
// component types (3, read, not used: each species' kind is the table's)
// and STOIC (4). On kOk: ln Q = sum nu_i ln a_i over the members with a
// coefficient (a zero activity gives -inf or +inf as its sign says), ln K,
// and the sign of the salt's coefficient (0 without a salt).
struct Quotient {
  double lnQ = 0.0;
  double lnK = 0.0;
  double saltNu = 0.0;
};
int ReactionQuotient(const Call& call, Quotient& q) {
  Mixture m;
  if (int bad = MixtureOfInput(call, 2, m)) return bad;
  double nu[kListCapacity];
  if (int bad = Coefficients(call, 4, m, nu)) return bad;
  const double t = call.in[0].Real(0);
  if (int bad = thermo::CheckTemperature(nullptr, t)) return bad;
  if (int bad = thermo::CheckPressure(call.in[1].Real(0))) return bad;
  if (int bad = ReactionLnK(m, nu, t + thermo::kKelvin, q.lnK)) return bad;
  const double xw = WaterFraction(m);
  for (int i = 0; i < m.n; ++i) {
    if (nu[i] == 0.0) continue;
    const Aqueous& a = *AqueousOf(*m.c[i]);
    if (a.kind == Kind::kSalt) {
      q.saltNu = nu[i];
      continue;
    }
    if (a.kind == Kind::kSolute && !(xw > 0.0)) return kOutOfRange;  // no solvent
    const double activity = a.kind == Kind::kSolvent ? m.z[i] : m.z[i] / (xw * kWaterKgPerMol);
    q.lnQ += activity > 0.0 ? nu[i] * std::log(activity) : (nu[i] > 0.0 ? -HUGE_VAL : HUGE_VAL);
  }
  return kOk;
}

}  // namespace

// PKEQ_ELEC: TEQ, STOIC_COEF -> K on the mole-fraction scale: K_m =
// exp(-dG / (R T0) - dH / R (1/T - 1/T0)), dG and dH the reaction's standard
// Gibbs energy and enthalpy from the formation data (molality standard
// state), times M_WATER^nu_i for each dissolved species i: a molality m_i
// is x_i / M_WATER at infinite dilution, so the constant meets activities
// gamma_i x_i with the coefficients of PACT_COEFF_LIQ (the equilibrium rate
// model's A = GAMMA ZEQ).
int ElectrolyteEquilibriumConstant(const Call& call) {
  const ComponentList* list = FindList(call.listId);
  if (list == nullptr || list->unknown > 0) return kBadComponents;
  Mixture m;
  m.n = list->count;
  for (int i = 0; i < m.n; ++i) m.c[i] = list->members[i];
  double nu[kListCapacity];
  if (int bad = Coefficients(call, 1, m, nu)) return bad;
  const double t = call.in[0].Real(0);
  if (int bad = thermo::CheckTemperature(nullptr, t)) return bad;
  double lnK = 0.0;
  if (int bad = ReactionLnK(m, nu, t + thermo::kKelvin, lnK)) return bad;
  for (int i = 0; i < m.n; ++i)
    if (nu[i] != 0.0 && AqueousOf(*m.c[i])->kind == Kind::kSolute)
      lnK += nu[i] * std::log(kWaterKgPerMol);
  const double K = std::exp(lnK);
  if (!std::isfinite(K)) return kOutOfRange;
  call.out[0].SetReal(0, K);
  return kOk;
}

// PEQRESID: T, P, X, component types, STOIC(r, .) -> r = ln Q - ln K, Q the
// activity quotient of the reaction as written.
int ReactionEquilibriumResidual(const Call& call) {
  Quotient q;
  if (int bad = ReactionQuotient(call, q)) return bad;
  const double r = q.lnQ - q.lnK;
  if (!std::isfinite(r)) return kOutOfRange;  // a species with a coefficient absent
  call.out[0].SetReal(0, r);
  return kOk;
}

// PSALTRESID: T, P, X, component types, STOIC(r, .), SFACTOR(r) -> r =
// Q_s / K_s - 1 + SFACTOR, Q_s / K_s the saturation ratio of the salt (the
// dissolution's quotient over its solubility product; a reaction written
// as precipitation, the salt a product, is read backwards). Saturated (the
// salt present) SFACTOR is 0; undersaturated SFACTOR = 1 - Q_s / K_s, 1 when
// the ions are absent.
int SaltEquilibriumResidual(const Call& call) {
  Quotient q;
  if (int bad = ReactionQuotient(call, q)) return bad;
  const double slack = call.in[5].Real(0);
  if (!std::isfinite(slack)) return kOutOfRange;
  const double lnRatio = q.saltNu > 0.0 ? q.lnK - q.lnQ : q.lnQ - q.lnK;
  const double ratio = std::exp(lnRatio);  // 0 for -inf
  if (!std::isfinite(ratio)) return kOutOfRange;
  call.out[0].SetReal(0, ratio - 1.0 + slack);
  return kOk;
}

// PENTR_MOL_SOL: T, P, W -> s = sum w_i (S0_i + cp_i ln(T / 298.15 K)),
// J/mol/K: the salt's standard entropy carried with its constant heat
// capacity (the one of PENTH_MOL_SOL_PK); a salt phase is pure, so no
// entropy of mixing. A component without a standard entropy (not a salt)
// takes its own solid at 25 C as its reference, S0 = 0, as the solid
// enthalpy does: a salt phase's composition moved off the pure salt (the
// host's differences) has an entropy too.
int SolidEntropy(const Call& call) {
  Mixture m;
  if (int bad = MixtureOfInput(call, 2, m)) return bad;
  const double t = call.in[0].Real(0);
  if (int bad = thermo::CheckTemperature(nullptr, t)) return bad;
  if (int bad = thermo::CheckPressure(call.in[1].Real(0))) return bad;
  const double T = t + thermo::kKelvin;
  double s = 0.0;
  for (int i = 0; i < m.n; ++i) {
    if (m.z[i] == 0.0) continue;
    const Aqueous* a = AqueousOf(*m.c[i]);
    const double s0 = a != nullptr && a->kind == Kind::kSalt ? a->s0 : 0.0;
    const double cp = thermo::IdealGasCp(*m.c[i], thermo::kReferenceK);
    s += m.z[i] * (s0 + cp * std::log(T / thermo::kReferenceK));
  }
  call.out[0].SetReal(0, s);
  return kOk;
}

// PACT_COEFF_LIQ: T, P, X -> gamma_i = 1, the ideal solution on the
// mole-fraction scale (a dissolved species' referred to infinite dilution
// in water): the models form activities gamma x themselves, or molalities
// gamma x / (x_WATER M_WATER) where they want those. A list with dissolved
// species needs water (else 4).
int LiquidActivityCoefficients(const Call& call) {
  Mixture m;
  if (int bad = MixtureOfInput(call, 2, m)) return bad;
  if (call.out[0].count != m.n) return kBadComponents;
  if (int bad = thermo::CheckTemperature(nullptr, call.in[0].Real(0))) return bad;
  if (int bad = thermo::CheckPressure(call.in[1].Real(0))) return bad;
  const double xw = WaterFraction(m);
  for (int i = 0; i < m.n; ++i) {
    const Aqueous* a = AqueousOf(*m.c[i]);
    if (a != nullptr && a->kind == Kind::kSolute && !(xw > 0.0)) return kOutOfRange;
  }
  for (int i = 0; i < m.n; ++i) call.out[0].SetReal(i, 1.0);
  return kOk;
}

// PPH: T, P, Z -> pH = -log10 m_H+, the hydrogen-ion molality of the true
// solution: the charge balance
//   h - Kw x_w / h + S - C (a1 + 2 a2) = 0
// with S the charge of the dissolved ions that take part in no equilibrium
// here (NA+, CL-), C the total carbonate (CO2(AQ), HCO3-, CO3--, molality)
// and a1, a2 the fractions of C as HCO3- and CO3-- at h (K1 of CO2(AQ) +
// WATER = H+ + HCO3-, K2 of HCO3- = H+ + CO3--); H+ and OH- of the input
// settle by Kw. Needs water in the stream (else 4).
int Ph(const Call& call) {
  Mixture m;
  if (int bad = MixtureOfInput(call, 2, m)) return bad;
  const double t = call.in[0].Real(0);
  if (int bad = thermo::CheckTemperature(nullptr, t)) return bad;
  if (int bad = thermo::CheckPressure(call.in[1].Real(0))) return bad;
  const double xw = WaterFraction(m);
  if (!(xw > 0.0)) {
    Explain("the pH needs water in the composition, which holds none");
    return kOutOfRange;
  }
  const double T = t + thermo::kKelvin;
  double strong = 0.0;
  double carbon = 0.0;
  for (int i = 0; i < m.n; ++i) {
    const Aqueous* a = AqueousOf(*m.c[i]);
    if (a == nullptr || a->kind != Kind::kSolute) continue;
    const double molality = m.z[i] / (xw * kWaterKgPerMol);
    const char* name = a->name;
    if (std::strcmp(name, "H+") == 0 || std::strcmp(name, "OH-") == 0) continue;
    if (std::strcmp(name, "CO2(AQ)") == 0 || std::strcmp(name, "HCO3-") == 0 ||
        std::strcmp(name, "CO3--") == 0) {
      carbon += molality;
    } else {
      strong += a->charge * molality;
    }
  }
  const double kw = std::exp(LnK({{"WATER", -1}, {"H+", 1}, {"OH-", 1}}, T)) * xw;
  const double k1 =
      std::exp(LnK({{"CO2(AQ)", -1}, {"WATER", -1}, {"H+", 1}, {"HCO3-", 1}}, T)) * xw;
  const double k2 = std::exp(LnK({{"HCO3-", -1}, {"H+", 1}, {"CO3--", 1}}, T));
  auto balance = [&](double lnh) {
    const double h = std::exp(lnh);
    const double d = h * h + k1 * h + k1 * k2;
    return h - kw / h + strong - carbon * (k1 * h + 2.0 * k1 * k2) / d;
  };
  // The balance rises with h: bisect ln h between a bracket that holds it.
  double lo = std::log(1e-30);
  double hi = std::log(1.0 + std::fabs(strong) + 2.0 * carbon);
  if (!(balance(lo) < 0.0) || !(balance(hi) > 0.0)) return kNoSolution;
  for (int step = 0; step < 200 && hi - lo > 1e-14; ++step) {
    const double mid = 0.5 * (lo + hi);
    (balance(mid) > 0.0 ? hi : lo) = mid;
  }
  call.out[0].SetReal(0, -0.5 * (lo + hi) / std::log(10.0));
  return kOk;
}

}  // namespace qzr::routines
