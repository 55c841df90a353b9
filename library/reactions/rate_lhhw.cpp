// The LHHW rate model (rows in rate_lhhw.h): its bindings, assignments,
// generated helpers and equations.
//
// Every path into the configuration goes through the kit's checked
// look-ups (rate_kit.h): without the reaction's parameters, their LHHW
// parameters, an adsorption term of ADSTERMSET or the configuration model,
// the model refuses its assignments, set-up and pattern. A catalyst-weight
// rate whose phase has no HOLDUP or CATEFF element is left out, in the
// assignments and in both views.
#include <cmath>

#include "procedures/declarations.h"
#include "reactions/rate_kit.h"
#include "reactions/reaction_types.h"

namespace {

// The member count of the table: 4 global links, 22 external references
// and 17 members of its own.
static_assert(qz::links::LHHWRXNRATE::kCount == 4 && (0 QZ_BODY_LHHWRXNRATE(QZ_ROW_COUNT)) == 43,
              "LHHW rate model: 43 members");

using qz::SameText;
using qz::rates::ValueOf;

// The keys of the three power calls: an adsorption term's, the forward
// driving force's and the reverse one's.
constexpr int kTermPowerKey = 123925184;
constexpr int kForwardPowerKey = 123928512;
constexpr int kReversePowerKey = 123930752;

using qz::rates::ParametersOf;

QZ_ADSPARAM* Term(QZ_LHHWRXNRATE& m, int i) {
  QZ_LHHWRXNPARAM* lh = qz::rates::LhhwParameters(ParametersOf(m));
  return lh != nullptr ? qz::rates::AdsorptionTerm(*lh, i) : nullptr;
}

// What the model reads beyond its references and lacks, or null: the
// reaction's parameters, their LHHW parameters, the configuration model
// and, with `terms`, an adsorption term of ADSTERMSET.
const char* MissingPart(QZ_LHHWRXNRATE& m, const char* reaction, bool terms) {
  QZ_VEXRXNPARAMUNION* rp = ParametersOf(m, reaction);
  if (rp == nullptr) return "reaction parameters";
  QZ_LHHWRXNPARAM* lh = qz::rates::LhhwParameters(rp);
  if (lh == nullptr) return "LHHW parameters";
  if (qz::rates::ConfigurationModel(m.m_externals.IRXNCFGMODEL, (*m.m_externals.ICFG).v()) ==
      nullptr)
    return "configuration model";
  if (terms && !qz::rates::HoldsEveryTerm(*lh, m.ADSTERMSET.v())) return "adsorption term";
  return nullptr;
}

// (x + 1e-35) ^ e at the current values: an initial value of a guarded power.
double InitialPower(const QZ_VarParam* x, const QZ_VarParam* e) {
  return std::pow(ValueOf(x) + 1e-35, ValueOf(e));
}

}  // namespace

// --- binding ------------------------------------------------------------------------------

void QZ_LHHWRXNRATE::Dimensions() {
  (*KADTERMSCALE).SetDim(ADSTERMSET);
  (*LNKADS).SetDim(ADSTERMSET);
  (*KADS).SetDim(ADSTERMSET);
  if (QZ_VEXRXNPARAMUNION* rp = ParametersOf(*this)) {
    (*COMPDRVFORCETERM).SetDim(rp->ACTIVECOMPS);
    (*COMPDRVFORCETERMREV).SetDim(rp->ACTIVECOMPSREV);
  }
  (*CONCUSER).SetDim(ACTIVECOMPS);
  if (QZ_STRINGSET* components = qz::rates::ConfigurationComponents(IRXNCFG))
    (*ADSCOMPDRVFORCETERM).SetDim(ADSTERMSET, *components);
  (*EQUILCALC).SetDim(QZ_EQUILCALC_SET1);
}

int QZ_LHHWRXNRATE::Refusal() {
  const char* reaction = (*m_externals.IRXN).v();
  if (const char* missing = MissingPart(*this, reaction, true))
    return qz::rates::RefuseMissing(*this, missing, reaction);
  return 0;
}

// --- generated helpers ----------------------------------------------------------------------

double QZ_LHHWRXNRATE::Prod106448040(QZ_IntegerSetIter& i, int skip) {
  QZ_ADSPARAM* term = Term(*this, i.v());
  if (term == nullptr) return std::nan("");
  return qz::rates::PressureScale(term->ACTIVECOMPS.v(), term->EXPONENT,
                                  (*m_globals.BAR_TO_N_M2).v(), skip);
}

double QZ_LHHWRXNRATE::Prod106452360(QZ_IntegerSetIter& i, int skip) {
  const int n = i.v();
  QZ_ADSPARAM* term = Term(*this, n);
  if (term == nullptr) return std::nan("");
  return qz::rates::ProductSkipping(term->ACTIVECOMPS.v(), skip, [&](const char* c) {
    return ValueOf(ADSCOMPDRVFORCETERM.FindElement(n, c));
  });
}

double QZ_LHHWRXNRATE::Prod106471080(int skip) {
  return qz::rates::ForwardPressureScale(*this, skip);
}
double QZ_LHHWRXNRATE::Prod106474200(int skip) { return qz::rates::ForwardProduct(*this, skip); }
double QZ_LHHWRXNRATE::Prod106489280(int skip) { return qz::rates::ReverseProduct(*this, skip); }

double QZ_LHHWRXNRATE::Sigma106447760() {
  return qz::rates::SumOverTerms(ADSTERMSET.v(), [&](QZ_IntegerSetIter& i) {
    return ValueOf(KADTERMSCALE.FindElement(i.v())) * Prod106448040(i, -1);
  });
}

double QZ_LHHWRXNRATE::Sigma106451720() {
  return qz::rates::SumOverTerms(ADSTERMSET.v(), [&](QZ_IntegerSetIter& i) {
    return ValueOf(KADS.FindElement(i.v())) * Prod106452360(i, -1);
  });
}

// One result for every instance, constructed on first use (thread-safe)
// and destroyed at unload; every call clears and refills it, so a caller
// copies it at once.
QZ_SetValue& QZ_LHHWRXNRATE::UnionFn106227624() {
  static QZ_SetValue result(YWValue::kSet);
  result.Clear(YWValue::kSet);
  if (QZ_LHHWRXNPARAM* lh = qz::rates::LhhwParameters(ParametersOf(*this)))
    qz::rates::UniteTermComponents(result, *lh, ADSTERMSET.v());
  return result;
}

// Exported and called by nothing: the same values as their live twins.
double QZ_LHHWRXNRATE::Prod125750552(QZ_IntegerSetIter& i, int skip) {
  return Prod106452360(i, skip);
}
double QZ_LHHWRXNRATE::Prod125979128(int skip) { return Prod106474200(skip); }
double QZ_LHHWRXNRATE::Prod125982040(int skip) { return Prod106489280(skip); }
double QZ_LHHWRXNRATE::Sigma125750192() {
  return qz::rates::SumOverTerms(ADSTERMSET.v(), [&](QZ_IntegerSetIter& i) {
    return ValueOf(KADS.FindElement(i.v())) * Prod125750552(i, -1);
  });
}

// --- assignments ------------------------------------------------------------------------------

void QZ_LHHWRXNRATE::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (BAR_TO_N_M2, 100000.0), (C_TO_K, 273.15), (HR_TO_S, 3600.0),
                   (R, 8.31433));
}

void QZ_LHHWRXNRATE::IndexSets(qz::AssignmentRun& run) { qz::rates::IndexEquilibrium(run, *this); }

void QZ_LHHWRXNRATE::Assignments(qz::AssignmentRun& run) {
  if (run.Refusal() != 0) return;
  const char* rxn = (*m_externals.IRXN).v();
  if (const char* missing = MissingPart(*this, rxn, false)) {
    run.Refuse(qz::rates::RefuseMissing(*this, missing, rxn));
    return;
  }
  QZ_VEXRXNPARAMUNION& rp = *ParametersOf(*this, rxn);
  QZ_LHHWRXNPARAM& lh = *qz::rates::LhhwParameters(&rp);
  QZ_VEXRXNCFGMODEL& cfgm =
      *qz::rates::ConfigurationModel(m_externals.IRXNCFGMODEL, (*m_externals.ICFG).v());

  qz::rates::AssignDrivingForceConstants(run, *this, 6);
  run.Assign(8, ADSTERMSET, QZ_IntSetValue(1, lh.NADSTERM.v()));
  const QZ_SetValue& terms = ADSTERMSET.v();
  // The terms are read from here on: each must be there.
  if (!qz::rates::HoldsEveryTerm(lh, terms)) {
    run.Refuse(qz::rates::RefuseMissing(*this, "adsorption term", rxn));
    return;
  }
  qz::rates::AssignActiveComponents(run, *this, rp, 9, &UnionFn106227624());
  qz::rates::AssignFixedScale(run, DRVSCALE, 10);
  qz::rates::AssignFixedScale(run, ADSSCALE, 12);
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next())
    run.Assign(14, qz::SpecOf(KADTERMSCALE.FindElement(i.v())), QZ_SPEC_FIXED);
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next())
    run.Assign(15, KADTERMSCALE.FindElement(i.v()), 1.0);
  qz::rates::AssignTermBounds(run, *this, rp, 16);
  qz::rates::AssignConcentrationBounds(run, *this, 18);

  // 19 to 21: every (term, component of the configuration) pair fixed at
  // 1.0 and bounded below by 0, each a double loop of its own.
  const QZ_SetValue& listed = qz::rates::ConfigurationComponents(IRXNCFG)->v();
  const auto eachPair = [&](auto step) {
    for (QZ_IntegerSetIter i(terms); i.More(); i.Next())
      for (QZ_StringSetIter j(listed); j.More(); j.Next())
        step(ADSCOMPDRVFORCETERM.FindElement(i.v(), j.v()));
  };
  eachPair([&](QZ_REALVARIABLE* x) { run.Assign(19, qz::SpecOf(x), QZ_SPEC_FIXED); });
  eachPair([&](QZ_REALVARIABLE* x) { run.Assign(20, x, 1.0); });
  eachPair([&](QZ_REALVARIABLE* x) { run.Assign(21, qz::LowerOf(x), 0); });

  qz::rates::AssignEquilibriumConfiguration(run, *this, rp, 22);

  const bool pressure = SameText(rp.CBASIS.v(), "Partial pressure");
  const bool pressureInNsqm = pressure && SameText(rp.PRESUNIT.v(), "N/sqm");
  qz::rates::AssignUserConcentrations(run, *this, rp, ACTIVECOMPS.v(), 23);

  // Loop L (25 to 27): each term's constant at 25 C, its logarithm and
  // itself at T.
  const double cToK = (*m_globals.C_TO_K).v();
  const double tk = (*m_externals.T).v() + cToK;
  const double t25 = cToK + 25.0;
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next()) {
    const int n = i.v();
    const QZ_VarParam* a = lh.KADSCOEF.FindElement(n, 1);
    const QZ_VarParam* b = lh.KADSCOEF.FindElement(n, 2);
    const QZ_VarParam* c = lh.KADSCOEF.FindElement(n, 3);
    const QZ_VarParam* d = lh.KADSCOEF.FindElement(n, 4);
    if (pressureInNsqm)
      run.AssignFinite(25, KADTERMSCALE.FindElement(n),
                       std::exp(qz::rates::LogCorrelationValue(a, b, c, d, t25)));
    run.AssignFinite(26, LNKADS.FindElement(n), qz::rates::LogCorrelationValue(a, b, c, d, tk));
    run.AssignFinite(27, KADS.FindElement(n), std::exp(ValueOf(LNKADS.FindElement(n))));
  }
  // Loop M (28, 29): a term's own components free, at their powers.
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next()) {
    const int n = i.v();
    QZ_ADSPARAM& term = *qz::rates::AdsorptionTerm(lh, n);
    const QZ_SetValue& own = term.ACTIVECOMPS.v();
    for (QZ_StringSetIter j(own); j.More(); j.Next()) {
      QZ_REALVARIABLE* x = ADSCOMPDRVFORCETERM.FindElement(n, j.v());
      run.Assign(28, qz::SpecOf(x), QZ_SPEC_FREE);
      if (x != nullptr)
        run.AssignFinite(
            29, x, InitialPower(CONCUSER.FindElement(j.v()), term.EXPONENT.FindElement(j.v())));
    }
  }

  const double power = lh.ADS_POWER.v();
  if (pressureInNsqm && lh.NADSTERM.v() > 0)
    run.AssignFinite(30, &ADSSCALE, std::pow(Sigma106447760(), power));
  else
    run.Assign(31, ADSSCALE, 1.0);
  if (lh.NADSTERM.v() != 0)
    run.AssignFinite(32, &ADSEXPRESS, (1.0 / ADSSCALE.v()) * std::pow(Sigma106451720(), power));

  qz::rates::AssignRateConstant(run, 33, (*m_externals.K).FindElement(rxn), rp, tk, cToK,
                                (*m_globals.R).v());
  qz::rates::AssignForwardTerms(run, *this, rp, rxn, {36, 37, 38, 39});

  // Nothing assigned to an irreversible reaction's reverse part.
  qz::rates::AssignReverse(run, *this, rp, &lh, rxn, tk, 40, false,
                           [&] { return Prod106489280(-1); });

  const double scales = DRVSCALE.v() / ADSSCALE.v();
  qz::rates::AssignReactionRate(
      run, *this, rp, rxn, 48,
      [&](double net, double hr) {
        return ((1.0 / ADSEXPRESS.v()) * scales) * ((hr * rp.RATEUNITCONV.v()) * net);
      },
      [&](double net, double hr, double holdup, double catEff) {
        return ((1.0 / (ADSEXPRESS.v() * holdup + 1e-5)) * scales) *
               ((hr * rp.RATEUNITCONV.v()) *
                (((1.0 - cfgm.BEDVOIDAGE.v()) * cfgm.CATDENSITY.v()) * (catEff * net)));
      });
}

// --- equations --------------------------------------------------------------------------------

void QZ_LHHWRXNRATE::Equations(qz::EquationWalk& eq) {
  using namespace qz::expr;
  using qz::rates::Is;
  const char* rxn = eq.Read(*m_externals.IRXN);
  QZ_VEXRXNPARAMUNION* rpp = ParametersOf(*this, rxn);
  QZ_LHHWRXNPARAM* lhp = qz::rates::LhhwParameters(rpp);
  QZ_VEXRXNCFGMODEL* cfgm =
      qz::rates::ConfigurationModel(m_externals.IRXNCFGMODEL, (*m_externals.ICFG).v());
  if (rpp == nullptr || lhp == nullptr || cfgm == nullptr) return;
  QZ_VEXRXNPARAMUNION& rp = *rpp;
  QZ_LHHWRXNPARAM& lh = *lhp;
  auto& t = *m_externals.T;
  auto& cToK = *m_globals.C_TO_K;
  const bool pn = Is(eq, "Partial pressure", rp.CBASIS) && Is(eq, "N/sqm", rp.PRESUNIT);
  const bool standardPower = Is(eq, "Standard", cfgm->POWMETHOD);
  const QZ_SetValue& terms = eq.Read(ADSTERMSET);

  // Group 1: the concentrations in the user's unit (statement 1).
  qz::rates::UserConcentrationEquations(eq, *this, rp, 1, 1);

  // Group 2: each term's adsorption constant and its logarithm (2, 3).
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next()) {
    const int n = i.v();
    QZ_REALVARIABLE* a = lh.KADSCOEF.FindElement(n, 1);
    QZ_REALVARIABLE* b = lh.KADSCOEF.FindElement(n, 2);
    QZ_REALVARIABLE* c = lh.KADSCOEF.FindElement(n, 3);
    QZ_REALVARIABLE* d = lh.KADSCOEF.FindElement(n, 4);
    if (a != nullptr && b != nullptr && c != nullptr && d != nullptr)
      eq.Equation("LnKadsTerm", 2,
                  qz::rates::LogCorrelation(At(LNKADS, n), *a, *b, *c, *d, t, cToK));
    eq.Equation("KadsTerm", 2, Equals(At(KADS, n), Exp(At(LNKADS, n))));
  }

  // Group 3: the powers of the terms' components (4, 5).
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next()) {
    const int n = i.v();
    QZ_ADSPARAM* term = qz::rates::AdsorptionTerm(lh, n);
    if (term == nullptr) continue;
    for (QZ_StringSetIter j(eq.Read(term->ACTIVECOMPS)); j.More(); j.Next()) {
      const char* c = eq.Read(j);
      if (standardPower)
        eq.Equation(4, 3,
                    qz::rates::RatioPower(At(ADSCOMPDRVFORCETERM, n, c), At(CONCUSER, c),
                                          At(term->EXPONENT, c)));
      else
        qz::rates::PowerCall(eq, *this, "QZ_Eqn5", 3, kTermPowerKey, CONCUSER.FindElement(c),
                             term->EXPONENT.FindElement(c), cfgm->EPSPOW,
                             ADSCOMPDRVFORCETERM.FindElement(n, c));
    }
  }

  // Group 4: the adsorption expression (6, 7).
  if (lh.NADSTERM.v() == 0)
    eq.Equation(6, 4, -1.0 + Expr(ADSEXPRESS));
  else
    eq.Equation("AdsExpressTerm", 4,
                qz::rates::AdsorptionExpression(eq, lh, ADSEXPRESS, ADSSCALE, terms, KADS,
                                                ADSCOMPDRVFORCETERM));

  // Group 5: the forward rate constant (8 to 12).
  qz::rates::RateConstantEquations(eq, *this, rp, rxn, 5, pn);

  // Group 6: the forward powers (13, 14); group 7: the forward driving
  // force (15).
  qz::rates::ForwardEquations(eq, *this, rp, rxn, standardPower, false, cfgm->EPSPOW,
                              {6, 13, 0, 0, "QZ_Eqn14", kForwardPowerKey, 7});

  // Group 8: the reverse part (16 to 28).
  qz::rates::ReverseEquations(eq, *this, rp, &lh, cfgm->EPSPOW, standardPower, rxn,
                              {8, 19, 22, "QZ_Eqn23", kReversePowerKey, 25, true});

  // Group 9: the reaction rate over the adsorption expression (29, 30).
  const Expr scale(ADSSCALE);
  qz::rates::ReactionRateEquation(eq, *this, rp, *cfgm, rxn, 9,
                                  {At(*m_externals.RATE, rxn) * ADSEXPRESS, &scale});
}
