// The flash grid's shared pieces (flash_grid_solve.h): the boundaries by
// the independent physics, and a run of a family from the user's
// statements through the host's solver.
#include "flash_grid_solve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/generic_problem.h"
#include "eflash_fixture.h"
#include "zebexp/problem.h"
#include "zebexp/solver.h"

namespace flash_test {
namespace flash_grid_test {
namespace {

// The vapour-liquid split of the feed at t, p over one liquid whose
// activity follows its composition (from `x0`), by Rachford-Rice;
// false when it has no split with 0 < V < 1.
bool SplitVapourLiquid(const phase_check::Mixture& m, const Vector& z, double t, double p, Vector x,
                       double& v, Vector& y) {
  const std::size_t n = m.size();
  for (int step = 0; step < 500; ++step) {
    const Vector g = m.LnGamma(x, t);
    Vector K(n);
    for (std::size_t i = 0; i < n; ++i) K[i] = std::exp(g[i]) * m.Psat(i, t) / p;
    auto rr = [&](double V) {
      double s = 0;
      for (std::size_t i = 0; i < n; ++i) s += z[i] * (K[i] - 1) / (1 + V * (K[i] - 1));
      return s;
    };
    if (rr(0) <= 0 || rr(1) >= 0) return false;
    double lo = 0, hi = 1;
    for (int b = 0; b < 100; ++b) (rr(0.5 * (lo + hi)) > 0 ? lo : hi) = 0.5 * (lo + hi);
    v = 0.5 * (lo + hi);
    double moved = 0;
    y.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      const double xi = z[i] / (1 + v * (K[i] - 1));
      moved = std::max(moved, std::fabs(xi - x[i]));
      x[i] = xi;
      y[i] = K[i] * xi;
    }
    if (moved < 1e-13) return true;
  }
  return false;
}

// The tangent-plane distance, at t, whose sign change marks the boundary:
// negative where the new phase forms.
double Distance(const State& s, double t) {
  const phase_check::Mixture m(s.mixture->components);
  const Vector& z = s.mixture->z;
  const std::size_t n = z.size();
  Vector lnf(n);
  switch (s.boundary) {
    case Appears::Dew:
      for (std::size_t i = 0; i < n; ++i) lnf[i] = std::log(z[i] * s.p);
      return phase_check::LeastLiquidTrial(m, t, lnf, nullptr);
    case Appears::Bubble: {
      const Vector f = m.LnLiquidFugacity(z, t);
      double sum = 0;
      for (double v : f) sum += std::exp(v);
      return 1 - sum / s.p;
    }
    case Appears::SecondPhase: {
      double v;
      Vector y;
      // The liquid that condenses first: the water liquid where water
      // condenses first, else the organic one.
      Vector x0(n, 0.0);
      const int w = m.Water();
      x0[w >= 0 && z[w] * s.p > m.Psat(w, t) * 0.999 ? w : 0] = 1;
      if (!SplitVapourLiquid(m, z, t, s.p, x0, v, y)) return 1;
      for (std::size_t i = 0; i < n; ++i) lnf[i] = std::log(y[i] * s.p);
      return phase_check::LeastLiquidTrial(m, t, lnf, nullptr);
    }
    case Appears::Solubility:
      return phase_check::LeastLiquidTrial(m, t, m.LnLiquidFugacity(z, t), nullptr);
    case Appears::WaterSolubility: {
      const Vector f = m.LnLiquidFugacity(z, t);
      const int w = m.Water();
      return 1 - std::exp(f[w]) / m.Psat(w, t);
    }
    case Appears::None:
      break;
  }
  return 0;
}

}  // namespace

// The boundary nearest s.t within 25 K (the distance's first change of
// sign in steps of 0.5 K either way), by bisection; NaN when there is none.
double Boundary(const State& s) {
  double lo = std::nan(""), hi = lo, flo = 0;
  for (double step = 0.5; step <= 25 && std::isnan(lo); step += 0.5)
    for (const double a : {s.t - step, s.t + step - 0.5}) {
      const double b = a + 0.5, fa = Distance(s, a), fb = Distance(s, b);
      if ((fa < 0) != (fb < 0)) {
        lo = a;
        hi = b;
        flo = fa;
        break;
      }
    }
  if (std::isnan(lo)) return lo;
  for (int b = 0; b < 60; ++b) {
    const double mid = 0.5 * (lo + hi);
    const double f = Distance(s, mid);
    if ((f < 0) == (flo < 0)) {
      lo = mid;
      flo = f;
    } else {
      hi = mid;
    }
  }
  return 0.5 * (lo + hi);
}

double Temperature(const State& s) {
  if (s.boundary == Appears::None) return s.t;
  const double b = Boundary(s);
  return b + (s.where == Where::Below ? -s.offset : s.offset);
}

// One state on one basis and property mode, from the user's statements
// only: the options, T (or, for the PH flash, H), P and the feed fixed,
// and the start values `starts` where given; the smoothed basis at
// FLASHSMOOTHTOL `smoothing` (null: its default).
Answer Solve(const Family& f, const Mixture& mix, double t, double p, const char* basis,
             const char* mode, double h, const Starts& starts, const char* smoothing, double vfr) {
  Answer a;
  zebexp::Problem problem(qztest::GenericFlag, qztest::GenericList);
  std::unique_ptr<QZ_CHEMISTRY> chemistry;
  const int n = static_cast<int>(mix.components.size());
  QZ_GENERICMODEL* model = nullptr;
  if (f.factory != nullptr) {
    model = static_cast<QZ_GENERICMODEL*>(f.factory());
  } else {
    chemistry = eflash_test::Build({"GRID", mix.components, {}, {}, {}});
    problem.GetSimulation().AddGlobalStructure("GRID", chemistry.get());
    auto* e = new QZ_PROPS_EFLASH(true, nullptr);
    SetText(e->CHEMISTRYNAME, "GRID");
    model = e;
  }
  const std::string I = f.validPhases != nullptr ? "S" : "F";
  std::string why;
  if (!problem.Add(I.c_str(), model, &why) ||
      !problem.SetComponents(I.c_str(), {mix.components.begin(), mix.components.end()}, &why))
    return {false, why, {}};
  for (const auto& [option, text] : f.options)
    if (!problem.Set((I + "." + option).c_str(), text, &why)) return {false, why, {}};
  if (f.validPhases != nullptr && !problem.Set("S.VALIDPHASES", f.validPhases, &why))
    return {false, why, {}};
  // The basis and mode as globals, which every flash (a stream's element
  // too) takes as its default.
  if (!problem.SetGlobal("GLOBALFLASHBASIS", basis, &why) ||
      (smoothing != nullptr && !problem.SetGlobal("GLOBALFLASHSMOOTHTOL", smoothing, &why)) ||
      (mode != nullptr && !problem.SetGlobal("GLOBALPROPMODE", mode, &why)))
    return {false, why, {}};
  if (!problem.Build(&why)) return {false, "build: " + why, {}};
  auto fix = [&](const std::string& path, double v) {
    if (!problem.Fix((I + "." + path).c_str(), v, &why)) a.message += why + "; ";
  };
  const bool tv = !std::isnan(vfr) && !std::isnan(t);
  if (tv) {
    // The TV form: the vapour fraction and T fixed, P free (p its start).
    fix("VFR", vfr);
    fix("T", t);
    problem.Free((I + ".P").c_str());
    if (!problem.SetValue((I + ".P").c_str(), p, &why)) a.message += why + "; ";
  } else if (!std::isnan(vfr)) {
    // The PV form: the vapour fraction fixed, T free (ProcedurePV's
    // fraction is VF itself).
    fix(std::string(basis) == "ProcedurePV" ? "VF" : "VFR", vfr);
    problem.Free((I + ".T").c_str());
  } else if (std::isnan(h)) {
    fix("T", t);
  } else {
    // The PH form: H fixed, T free (a stream fixes its T by default).
    fix("H", h);
    problem.Free((I + ".T").c_str());
  }
  if (!tv) fix("P", p);
  for (int i = 0; i < n; ++i) {
    const std::string c = std::string("(\"") + mix.components[i] + "\")";
    if (f.validPhases != nullptr)
      fix("FCR" + c, 100 * mix.z[i]);
    else
      fix(f.feed + c, mix.z[i]);
  }
  if (f.validPhases != nullptr) fix("FR", 100);
  for (const auto& [path, v] : starts)
    if (!problem.SetValue((I + "." + path).c_str(), v, &why)) a.message += why + "; ";
  if (!a.message.empty()) return a;
  zebexp::SolveOptions options;
  options.initialise = true;  // as qzhost solve: unknowns started from what the problem fixes
  const zebexp::SolveReport report = zebexp::Solve(problem, options);
  a.converged = report.converged;
  if (!report.converged)
    a.message = report.message + " (" + report.initialisation.Text() + ")" +
                (report.hint.empty() ? "" : "; " + report.hint);
  auto value = [&](const std::string& path) {
    const auto* v = dynamic_cast<const QZ_VarParam*>(problem.Find((I + "." + path).c_str()));
    return v != nullptr ? v->CurrentValue().Real() : std::nan("");
  };
  a.t = value("T");
  a.p = value("P");
  a.h = value("H");
  for (const PhasePaths& ph : f.phases) {
    phase_check::Phase phase{ph.kind, value(ph.fraction), {}};
    for (int i = 0; i < n; ++i)
      phase.x.push_back(value(std::string(ph.composition) + "(\"" + mix.components[i] + "\")"));
    a.phases.push_back(phase);
    a.phaseH.push_back(ph.enthalpy != nullptr ? value(ph.enthalpy) : std::nan(""));
  }
  return a;
}

// A number in full (17 significant digits), so that a failure's state can
// be solved again as it was: six figures of H move T by 1e-5 K.
std::string Exact(double v) {
  std::ostringstream out;
  out.precision(17);
  out << v;
  return out.str();
}

std::string Name(const State& s, double t) {
  std::ostringstream out;
  out.precision(6);
  out << s.family->name << ", " << s.mixture->name << ", " << t << " C, " << s.p << " bar";
  return out.str();
}

void PrintTo(const Rows& rows, std::ostream* out) {
  *out << rows.name << ", " << rows.states.size() << " states";
}

// The start a neighbouring state's answer gives (a flowsheet solved again
// after its T or P moved): its phase fractions and compositions.
Starts AnswerStarts(const Family& f, const Mixture& mix, const Answer& a) {
  Starts st;
  for (std::size_t p = 0; p < f.phases.size() && p < a.phases.size(); ++p) {
    st.emplace_back(f.phases[p].fraction, a.phases[p].fraction);
    for (std::size_t i = 0; i < mix.z.size(); ++i)
      st.emplace_back(std::string(f.phases[p].composition) + "(\"" + mix.components[i] + "\")",
                      a.phases[p].x[i]);
  }
  return st;
}

}  // namespace flash_grid_test
}  // namespace flash_test
