// The rate-model kit: what the kinetic rate models share beyond the
// container kit (frame/container_kit.h).
//
//   - The configuration paths, each through a checked look-up: the
//     reaction's parameter union RXNPARAM(IRXN) of the configuration that
//     IRXNCFG names, and the configuration model IRXNCFGMODEL(ICFG). Null
//     when a reference is unbound or the element is missing; the model then
//     refuses (Refusal below) and registers or assigns nothing after it.
//   - The token builders of the statements the rate models repeat: the
//     absolute temperature T + C_TO_K, written out at every use; the five
//     rate-constant statements; the four-coefficient correlation
//     exp((A + B/Tk) + (C ln Tk + D Tk)); the concentration in the user's
//     unit; the guarded powers and the procedure call that replaces them;
//     the driving-force product; the reaction rate on both bases. Each
//     model's walk lists its statements in its own order with their names,
//     groups and conditions: the kit never decides a condition.
//   - Templates over the model (and its coefficient structure) for what
//     the power-law, LHHW and generalised LHHW models write alike: the
//     rate-constant statements, the reverse part of the equations and of
//     the assignments, the user concentrations, the powers and the
//     equilibrium sub-model's configuration. Each model passes its own
//     statement numbers, groups and names.
//   - Computed values are assigned through the kit's AssignFinite
//     (frame/assignments.h), which refuses to store a value that is not
//     finite (a division by a zero unit factor, the logarithm of a
//     temperature at or below absolute zero): the target keeps its earlier
//     value, and the run's log says which assignment was skipped.
#pragma once

#include <cmath>

#include "base/expression.h"
#include "frame/assignments.h"
#include "frame/container_kit.h"
#include "frame/equation_walk.h"
#include "frame/walk_kit.h"
#include "references/external.h"
#include "references/global_structure.h"
#include "zebexp/procedures.h"

class QZ_VEXRXNCFG;
class QZ_VEXRXNPARAMUNION;
class QZ_VEXCLSPARAMUNION;
class QZ_VEXCLSDISTUNION;
class QZ_GLHHWRXNPARAM;
class QZ_GLHHWCLSPARAM;
class QZ_GLHHWCLSDIST;
class QZ_VEXRXNCFGMODEL;
class QZ_MF2CONC;
class QZ_CALCKEQ;
class QZ_LHHWRXNPARAM;
class QZ_ADSPARAM;

namespace qz::rates {

using qz::Args;
using qz::Is;

// --- configuration paths ----------------------------------------------------------------

// RXNPARAM(reaction) of the configuration `cfg` names; null when `cfg` is
// unbound or holds no such reaction.
QZ_VEXRXNPARAMUNION* ReactionParameters(QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>& cfg,
                                        const char* reaction);

// Reports on `model`'s behalf that no reaction configuration is bound for
// the name its IRXNCFG gives; kUnboundReference, the model's refusal.
int RefuseUnboundConfiguration(const QZ_Type* model, const char* name);

// A rate model's reaction parameters: ReactionParameters of its IRXNCFG,
// for `reaction` or by default its own reaction IRXN.
template <class M>
QZ_VEXRXNPARAMUNION* ParametersOf(M& m, const char* reaction) {
  return ReactionParameters(m.IRXNCFG, reaction);
}
template <class M>
QZ_VEXRXNPARAMUNION* ParametersOf(M& m) {
  return ParametersOf(m, (*m.m_externals.IRXN).v());
}

// IRXNCFGMODEL(number); null when the reference is unbound or the array
// holds no such element, or only a base configuration-level model there.
QZ_VEXRXNCFGMODEL* ConfigurationModel(QZ_External<qz::Array_I<QZ_VEXRXNCFGMODEL>>& models,
                                      int number);

// The refusal of a model whose configuration path is broken: logs on
// `model` what is missing (`what`, and the reaction's name), with what to
// write instead where the user gives it (the reaction's parameters, the
// configuration model), and returns kUnboundReference.
int RefuseMissing(const QZ_Type& model, const char* what, const char* reaction);

// --- members of the element types the rate models read -------------------------------------

// CONC(component) of a concentration model (DRVFORCE(k)); null without the
// model or the element.
QZ_VarParam* ConcentrationOf(QZ_MF2CONC* model, const char* component);

// The configuration reference of an equilibrium sub-model (EQUILCALC(i));
// null without the sub-model.
QZ_VarParamProp* ConfigurationOf(QZ_CALCKEQ* model);

// --- token builders -----------------------------------------------------------------------

// The operands of the rate constant: K(IRXN), the Arrhenius parameters of
// the reaction, R, the temperature and C_TO_K.
struct RateConstantTerms {
  expr::Expr k;
  QZ_VarParam& preExp;
  QZ_VarParam& tempExp;
  QZ_VarParam& actEnergy;
  QZ_VarParam& tref;
  QZ_VarParam& r;
  QZ_VarParam& t;
  QZ_VarParam& cToK;
};

// T + C_TO_K.
expr::Expr AbsoluteT(QZ_VarParam& t, QZ_VarParam& cToK);

// The rate constant: "Standard" (reference false) or "Reference" form,
// divided through by 1e-35 + PRE_EXP in the partial-pressure form
// ("RateConstantP", pressure true).
expr::Expr RateConstant(const RateConstantTerms& x, bool reference, bool pressure);

// coefficient = exp((a + b / Tk) + (c ln Tk + d Tk)).
expr::Expr Correlation(QZ_VarParam& target, QZ_VarParam& a, QZ_VarParam& b, QZ_VarParam& c,
                       QZ_VarParam& d, QZ_VarParam& t, QZ_VarParam& cToK);
// target = (a + b / Tk) + (c ln Tk + d Tk): the logarithm of an adsorption
// constant ("LnKadsTerm").
expr::Expr LogCorrelation(const expr::Expr& target, QZ_VarParam& a, QZ_VarParam& b, QZ_VarParam& c,
                          QZ_VarParam& d, QZ_VarParam& t, QZ_VarParam& cToK);

// CONCUSER(i) = (conc - CONCUNITCONV2) / CONCUNITCONV1.
expr::Expr UserConcentration(const expr::Expr& concUser, const expr::Expr& conc,
                             QZ_VarParam& offset, QZ_VarParam& factor);

// max(x, 1e-35) ^ e.
expr::Expr GuardedPower(const expr::Expr& x, const expr::Expr& e);
// -(0.001 * (CONCUNITCONV1 * (term - max(x, 1e-35) ^ e))): a partial
// pressure or fugacity basis.
expr::Expr PressurePower(QZ_VarParam& factor, const expr::Expr& term, const expr::Expr& x,
                         const expr::Expr& e);
// -(100 * (term - max(x, 1e-35) ^ e)).
expr::Expr PlainPower(const expr::Expr& term, const expr::Expr& x, const expr::Expr& e);
// 1 = term / max(x, 1e-35) ^ e.
expr::Expr RatioPower(const expr::Expr& term, const expr::Expr& x, const expr::Expr& e);

// The guarded power as a procedure call: inputs x, e, EPSPOW, output term,
// mode 0, no component list, last flag 0. Skipped when an element is
// missing.
void PowerCall(EquationWalk& eq, QZ_ModelTypeEx& model, const char* name, int group, int key,
               QZ_VarParam* x, QZ_VarParam* e, QZ_VarParam& eps, QZ_VarParam* term);

// term = ((1.0 / scale) * constant) * product over `set` of factors(i).
template <class A>
expr::Expr DrivingForce(const expr::Expr& term, QZ_VarParam& scale, QZ_VarParam& constant,
                        const YWValue& set, A& factors) {
  using namespace expr;
  return Equals(term, ((1.0 / Expr(scale)) * constant) *
                          Product(set, [&](QZ_StringSetIter& i) { return At(factors, i.v()); }));
}

// The operands of the reaction rate.
struct RateTerms {
  expr::Expr rate;  // the left side's first factor: RATE(IRXN)
  QZ_VarParam& hrToS;
  QZ_VarParam& rateUnitConv;
  QZ_VarParam& drvScale;
  expr::Expr k;
  expr::Expr drvForceTerm;
  expr::Expr kRev;
  expr::Expr drvForceTermRev;
};

// "Reac-Vol": rate = (HR_TO_S * RATEUNITCONV) * (DRVSCALE * (K DF - KREV DFREV)).
expr::Expr VolumeRate(const RateTerms& x);
// "Cat-Wt": rate * HOLDUP(p) = (HR_TO_S * RATEUNITCONV) * ((DRVSCALE *
// (1.0 - BEDVOIDAGE)) * ((CATDENSITY * CATEFF(p)) * (K DF - KREV DFREV))).
expr::Expr CatalystRate(const RateTerms& x, const expr::Expr& holdup, QZ_VarParam& bedVoidage,
                        QZ_VarParam& catDensity, const expr::Expr& catEff);

// The product of `factor(i)` over `set` leaving out the element at which a
// countdown from `skip` reaches 0 (skip -1: every element), from 1.0; NaN
// when an element has no value.
template <class F>
double ProductSkipping(const YWValue& set, int skip, F factor) {
  double product = 1.0;
  int countdown = skip;
  for (QZ_StringSetIter i(set); i.More(); i.Next(), --countdown) {
    if (countdown == 0) continue;
    product *= factor(i.v());
  }
  return product;
}

// The current value of a checked look-up, NaN when it found nothing.
double ValueOf(const QZ_VarParam* element);

// --- the forward rate times a multiplier; values of the rate constant and products ---------
// (the custom rate model's, and any model's whose rate has no reverse term)

// The operands of a forward-only rate: RATE(IRXN), HR_TO_S, RATEUNITCONV,
// DRVSCALE, K(IRXN), DRVFORCETERM(IRXN) and the multiplier (CUSTOMTERM).
struct ForwardRateTerms {
  expr::Expr rate;
  QZ_VarParam& hrToS;
  QZ_VarParam& rateUnitConv;
  QZ_VarParam& drvScale;
  expr::Expr k;
  expr::Expr drvForceTerm;
  expr::Expr multiplier;
};

// "Reac-Vol": rate = (HR_TO_S * RATEUNITCONV) * ((DRVSCALE * (K DF)) * m).
expr::Expr VolumeRateTimes(const ForwardRateTerms& x);
// "Cat-Wt": rate * HOLDUP(p) = (HR_TO_S * RATEUNITCONV) * ((DRVSCALE *
// (1.0 - BEDVOIDAGE)) * ((CATDENSITY * CATEFF(p)) * ((K DF) * m))).
expr::Expr CatalystRateTimes(const ForwardRateTerms& x, const expr::Expr& holdup,
                             QZ_VarParam& bedVoidage, QZ_VarParam& catDensity,
                             const expr::Expr& catEff);

// The value of the rate constant at the absolute temperature tk from the
// reaction's PRE_EXP, TEMP_EXP and ACT_ENERGY (GJ/kmol, R in kJ/kmol/K):
// "Standard" PRE_EXP tk^TEMP_EXP exp(-1e6 ACT_ENERGY / (R tk)), or
// "Reference" (reference true, trefK the absolute TREF) PRE_EXP
// (tk/trefK)^TEMP_EXP exp(-(1e6 ACT_ENERGY / R)(1/tk - 1/trefK)).
double RateConstantValue(const QZ_VEXRXNPARAMUNION& rp, double tk, double trefK, double r,
                         bool reference);

// The current value of array(name), NaN without the element.
template <class A>
double ElementValue(A& array, const char* name) {
  return ValueOf(array.FindElement(name));
}

// The product over `set` (ProductSkipping's countdown) of the current
// values of array(i), NaN for a missing element.
template <class A>
double ElementProduct(const YWValue& set, int skip, A& array) {
  return ProductSkipping(set, skip, [&](const char* i) { return ElementValue(array, i); });
}

// The product over the reaction's ACTIVECOMPS of bar ^ EXPONENT(i): the
// driving-force scale of partial pressures in N/sqm.
double PressureScale(QZ_VEXRXNPARAMUNION& rp, double bar, int skip);

// --- the rate constant and the reverse part of a reversible rate ---------------------------
//
// What the power-law, LHHW and generalised LHHW rate models write alike
// about the rate constant and the reverse reaction. M is the model: it holds DFC, DFCREV,
// DRVSCALE, CONCUSER and COMPDRVFORCETERMREV, the references K, KREV, KEQ,
// DRVFORCETERMREV and T and the global C_TO_K. P is the reaction's
// parameter union; C the structure of the forward and reverse correlation
// coefficients AF to DF and AR to DR (null: no correlation statements).

// The forward rate constant in group `group`: "RateConstant", or
// "RateConstantP" with `pressure` (partial pressures in N/sqm), in the
// KMETHOD's "Standard" or "Reference" form; "RateConstant" K(IRXN) = 0
// for any other method.
template <class M, class P>
void RateConstantEquations(EquationWalk& eq, M& m, P& rp, const char* rxn, int group,
                           bool pressure) {
  using namespace expr;
  const Expr k = At(*m.m_externals.K, rxn);
  const RateConstantTerms terms{k,       rp.PRE_EXP,     rp.TEMP_EXP,      rp.ACT_ENERGY,
                                rp.TREF, *m.m_globals.R, *m.m_externals.T, *m.m_globals.C_TO_K};
  const char* name = pressure ? "RateConstantP" : "RateConstant";
  if (Is(eq, "Standard", rp.KMETHOD))
    eq.Equation(name, group, RateConstant(terms, false, pressure));
  else if (Is(eq, "Reference", rp.KMETHOD))
    eq.Equation(name, group, RateConstant(terms, true, pressure));
  else
    eq.Equation("RateConstant", group, EqualsZero(k));
}

// Where a model's reverse statements stand in its walk.
struct ReverseStatements {
  int group;
  int automatic;          // first of -1 + DFC, -1 + DFCREV, KREV * KEQ(IRXN) = K
  int ratioPower;         // a reverse power, "Standard" power method
  const char* powerCall;  // the procedure call that replaces it otherwise
  int powerKey;           // and the call's key
  int irreversible;       // first of the irreversible statements
  bool zeroDfcRev;        // DFCREV = 0 among the irreversible statements
};

// The reverse part: reversible, the "User-Specified" correlations
// "DFConst", "DFConstRev" and "RateConstantRev" or the automatic
// statements; each reverse component's power; "DFTermrev". Irreversible:
// -1 + DFC, DFCREV = 0 when zeroDfcRev, DRVFORCETERMREV(IRXN) = 0 and
// KREV(IRXN) = 0.
template <class M, class P, class C>
void ReverseEquations(EquationWalk& eq, M& m, P& rp, C* coefficients, QZ_VarParam& epsPow,
                      bool standardPower, const char* rxn, const ReverseStatements& s) {
  using namespace expr;
  auto& t = *m.m_externals.T;
  auto& cToK = *m.m_globals.C_TO_K;
  const Expr k = At(*m.m_externals.K, rxn);
  const Expr krev = At(*m.m_externals.KREV, rxn);
  const Expr dftrev = At(*m.m_externals.DRVFORCETERMREV, rxn);
  if (Is(eq, "Yes", rp.REVERSIBLE)) {
    if (Is(eq, "User-Specified", rp.REVPARAMCALC)) {
      if (C* c = coefficients) {
        eq.Equation("DFConst", s.group, Correlation(m.DFC, c->AF, c->BF, c->CF, c->DF, t, cToK));
        eq.Equation("DFConstRev", s.group,
                    Correlation(m.DFCREV, c->AR, c->BR, c->CR, c->DR, t, cToK));
      }
      eq.Equation("RateConstantRev", s.group, Equals(krev, k));
    } else {
      eq.Equation(s.automatic, s.group, -1.0 + Expr(m.DFC));
      eq.Equation(s.automatic + 1, s.group, -1.0 + Expr(m.DFCREV));
      eq.Equation(s.automatic + 2, s.group, Equals(krev * At(*m.m_externals.KEQ, rxn), k));
    }
    for (QZ_StringSetIter i(eq.Read(rp.ACTIVECOMPSREV)); i.More(); i.Next()) {
      const char* c = eq.Read(i);
      if (standardPower)
        eq.Equation(
            s.ratioPower, s.group,
            RatioPower(At(m.COMPDRVFORCETERMREV, c), At(m.CONCUSER, c), At(rp.EXPONENTREV, c)));
      else
        PowerCall(eq, m, s.powerCall, s.group, s.powerKey, m.CONCUSER.FindElement(c),
                  rp.EXPONENTREV.FindElement(c), epsPow, m.COMPDRVFORCETERMREV.FindElement(c));
    }
    eq.Equation("DFTermrev", s.group,
                DrivingForce(dftrev, m.DRVSCALE, m.DFCREV, eq.Read(rp.ACTIVECOMPSREV),
                             m.COMPDRVFORCETERMREV));
  } else {
    int n = s.irreversible;
    eq.Equation(n++, s.group, -1.0 + Expr(m.DFC));
    if (s.zeroDfcRev) eq.Equation(n++, s.group, EqualsZero(m.DFCREV));
    eq.Equation(n++, s.group, EqualsZero(dftrev));
    eq.Equation(n, s.group, EqualsZero(krev));
  }
}

// --- LHHW kinetics: adsorption terms and the rate over an adsorption expression ----------
//
// What the LHHW rate model shares with the other models of adsorption
// kinetics (the generalised LHHW rate and its class adsorption model). The
// templates take either adsorption parameter structure P, the reaction's
// LHHW parameters or a class's: both hold ADSPARAM over their terms and
// ADS_POWER.

// LHHW(1) of the reaction's parameters; null without them or without the
// element (a reaction of another kinetics class).
QZ_LHHWRXNPARAM* LhhwParameters(QZ_VEXRXNPARAMUNION* rp);

// Reversible with the reverse parameters computed from the equilibrium
// constant: the model holds its equilibrium sub-model (EQUILCALC).
bool HoldsEquilibrium(const QZ_VEXRXNPARAMUNION& rp);

// The component list of the configuration `cfg` names, as a set member;
// null when the reference is unbound.
QZ_STRINGSET* ConfigurationComponents(QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>& cfg);

// ADSPARAM(term) of adsorption parameters; null when there is none.
template <class P>
auto* AdsorptionTerm(P& params, int term) {
  return params.ADSPARAM.FindElement(term);
}

// Whether `params` holds ADSPARAM(i) for every i of the integer set `terms`.
template <class P>
bool HoldsEveryTerm(P& params, const YWValue& terms) {
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next())
    if (AdsorptionTerm(params, i.v()) == nullptr) return false;
  return true;
}

// `result` cleared, then the components of the terms i of `terms` in order:
// the first term's ACTIVECOMPS copied in, each later one united with it.
// An empty `terms` leaves it empty; a missing term adds nothing.
template <class P>
void UniteTermComponents(QZ_SetValue& result, P& params, const YWValue& terms) {
  result.Clear(YWValue::kSet);
  bool first = true;
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next()) {
    auto* term = AdsorptionTerm(params, i.v());
    if (term == nullptr) continue;
    const QZ_SetValue components(term->ACTIVECOMPS.v());
    if (first)
      result = components;
    else
      result += components;
    first = false;
  }
}

// The sum over the integer set `terms` of term(i), from 0.0, in the set's
// order; `term` takes the loop's iterator.
template <class F>
double SumOverTerms(const YWValue& terms, F term) {
  double sum = 0.0;
  for (QZ_IntegerSetIter i(terms); i.More(); i.Next()) sum = term(i) + sum;
  return sum;
}

// The product over `set` of bar ^ exponents(c), leaving out an element as
// ProductSkipping does: the scale of a product of partial pressures in
// N/sqm when each is 1 bar.
double PressureScale(const YWValue& set, qz::Array_S<QZ_REALVARIABLE>& exponents, double bar,
                     int skip);

// (a + b / tk) + (c ln tk + d tk), as the assignments compute the
// logarithm of a correlation; NaN when a coefficient is missing.
double LogCorrelationValue(const QZ_VarParam* a, const QZ_VarParam* b, const QZ_VarParam* c,
                           const QZ_VarParam* d, double tk);

// K(IRXN) from the reaction's Arrhenius data at tk, as the assignments
// compute it: number `first` for "Standard", first + 1 for "Reference"
// (TREF + cToK the reference), first + 2 the integer 0 for any other
// method. A value that is not finite is not assigned (AssignmentRun::AssignFinite).
void AssignRateConstant(AssignmentRun& run, int first, QZ_VarParam* k, QZ_VEXRXNPARAMUNION& rp,
                        double tk, double cToK, double r);

// The adsorption expression, its terms as the view reads them:
// adsExpress = (1.0 / adsScale) * (sum over i of terms of KADS(i) * product
// over c of ADSPARAM(i).ACTIVECOMPS of ADSCOMPDRVFORCETERM(i, c)) ^ ADS_POWER.
// Missing (the statement skipped) when a term or an element is.
// `kads` is an array by term, `termPowers` one by term and component.
template <class P, class ByTerm, class ByTermAndComponent>
expr::Expr AdsorptionExpression(const EquationWalk& eq, P& params, QZ_VarParam& adsExpress,
                                QZ_VarParam& adsScale, const YWValue& terms, ByTerm& kads,
                                ByTermAndComponent& termPowers) {
  using namespace expr;
  const Expr sum = Sigma(terms, [&](QZ_IntegerSetIter& i) {
    const int n = i.v();
    auto* term = AdsorptionTerm(params, n);
    if (term == nullptr) return Expr::Missing();
    return At(kads, n) * Product(eq.Read(term->ACTIVECOMPS), [&](QZ_StringSetIter& c) {
             return At(termPowers, n, eq.Read(c));
           });
  });
  return Equals(adsExpress, (1.0 / Expr(adsScale)) * Pow(sum, params.ADS_POWER));
}

// --- the assignments of the power-law, LHHW and generalised LHHW rates -------------------
//
// M is the model, as for the statements above; it also holds EQUILCALC and
// IRXNCFG, and the references DRVFORCE and IRXNCONCTYPE.

// The index set of the equilibrium sub-model (number 5): QZ_EQUILCALC_SET1
// holds 1 when the model holds its sub-model. Without its reaction
// parameters the model refuses instead.
template <class M>
void IndexEquilibrium(AssignmentRun& run, M& m) {
  if (run.Refusal() != 0) return;
  const char* reaction = (*m.m_externals.IRXN).v();
  auto* rp = ParametersOf(m, reaction);
  if (rp == nullptr) {
    run.Refuse(RefuseMissing(m, "reaction parameters", reaction));
    return;
  }
  run.IndexSet(5, m.QZ_EQUILCALC_SET1, HoldsEquilibrium(*rp));
}

// EQUILCALC(1)'s configuration reference IRXNCFG set to the model's
// (number n), when the model holds its equilibrium sub-model.
template <class M, class P>
void AssignEquilibriumConfiguration(AssignmentRun& run, M& m, P& rp, int n) {
  if (!HoldsEquilibrium(rp)) return;
  const QZ_IntSetValue range(1, 1);
  for (QZ_IntegerSetIter i(range); i.More(); i.Next())
    run.Assign(n, ConfigurationOf(m.EQUILCALC.FindElement(i.v())), m.IRXNCFG.v());
}

// The powers terms(i) = (CONCUSER(i) + 1e-35) ^ exponents(i) for i of
// `set` at the current values (number n), each only when finite.
template <class M, class T, class E>
void AssignPowers(AssignmentRun& run, M& m, int n, const YWValue& set, T& terms, E& exponents) {
  for (QZ_StringSetIter i(set); i.More(); i.Next())
    run.AssignFinite(
        n, terms.FindElement(i.v()),
        std::pow(ElementValue(m.CONCUSER, i.v()) + 1e-35, ElementValue(exponents, i.v())));
}

// CONCUSER's assignments over `comps`, numbered from `first`: on a
// partial-pressure basis with CONCUNITCONV2 above 0.001, each lower bound
// -CONCUNITCONV2 / CONCUNITCONV1 (first); each value (conc -
// CONCUNITCONV2) / CONCUNITCONV1 from the concentration model
// DRVFORCE(IRXNCONCTYPE), where it holds the component (first + 1).
template <class M, class P>
void AssignUserConcentrations(AssignmentRun& run, M& m, P& rp, const YWValue& comps, int first) {
  const bool pressure = qz::SameText(rp.CBASIS.v(), "Partial pressure");
  const double c1 = rp.CONCUNITCONV1.v();
  const double c2 = rp.CONCUNITCONV2.v();
  if (pressure && c2 > 0.001)
    for (QZ_StringSetIter i(comps); i.More(); i.Next())
      run.AssignFinite(first, qz::LowerOf(m.CONCUSER.FindElement(i.v())), (c2 * -1.0) / c1);
  auto* drv = (*m.m_externals.DRVFORCE).FindElement((*m.m_externals.IRXNCONCTYPE).v());
  for (QZ_StringSetIter i(comps); i.More(); i.Next()) {
    QZ_VarParam* conc = ConcentrationOf(drv, i.v());
    if (conc != nullptr)
      run.AssignFinite(first + 1, m.CONCUSER.FindElement(i.v()), (ValueOf(conc) - c2) / c1);
  }
}

// The reverse part's assignments, numbered from `first`. Reversible:
// "User-Specified", DFC and DFCREV from the correlations when there are
// coefficients (first, first + 1) and KREV(IRXN) = K(IRXN) (first + 2);
// otherwise DFC = DFCREV = 1.0 and KREV = K / (KEQ + 1e-05) (first + 3 to
// first + 5); each reverse component's power (first + 6) and
// DRVFORCETERMREV(IRXN) = (1.0 / DRVSCALE) DFCREV reverseProduct()
// (first + 7). Irreversible, when `irreversible`: DFC = 1.0,
// DRVFORCETERMREV = 0.0 and KREV = 0.0 (first + 8 to first + 10).
template <class M, class P, class C, class F>
void AssignReverse(AssignmentRun& run, M& m, P& rp, C* coefficients, const char* rxn, double tk,
                   int first, bool irreversible, F reverseProduct) {
  auto& k = *m.m_externals.K;
  auto& krev = *m.m_externals.KREV;
  auto& dftrev = *m.m_externals.DRVFORCETERMREV;
  if (qz::SameText(rp.REVERSIBLE.v(), "Yes")) {
    if (qz::SameText(rp.REVPARAMCALC.v(), "User-Specified")) {
      if (C* c = coefficients) {
        run.AssignFinite(first, &m.DFC,
                         std::exp(LogCorrelationValue(&c->AF, &c->BF, &c->CF, &c->DF, tk)));
        run.AssignFinite(first + 1, &m.DFCREV,
                         std::exp(LogCorrelationValue(&c->AR, &c->BR, &c->CR, &c->DR, tk)));
      }
      run.AssignFinite(first + 2, krev.FindElement(rxn), ElementValue(k, rxn));
    } else {
      run.Assign(first + 3, m.DFC, 1.0);
      run.Assign(first + 4, m.DFCREV, 1.0);
      run.AssignFinite(first + 5, krev.FindElement(rxn),
                       ElementValue(k, rxn) / (ElementValue(*m.m_externals.KEQ, rxn) + 1e-05));
    }
    AssignPowers(run, m, first + 6, rp.ACTIVECOMPSREV.v(), m.COMPDRVFORCETERMREV, rp.EXPONENTREV);
    run.AssignFinite(first + 7, dftrev.FindElement(rxn),
                     (1.0 / m.DRVSCALE.v()) * m.DFCREV.v() * reverseProduct());
  } else if (irreversible) {
    run.Assign(first + 8, m.DFC, 1.0);
    run.Assign(first + 9, dftrev.FindElement(rxn), 0.0);
    run.Assign(first + 10, krev.FindElement(rxn), 0.0);
  }
}

// --- the generalised LHHW paths ----------------------------------------------------------
//
// Each a checked look-up: null when a reference is unbound or an element
// is missing.

// CLSPARAM(cls) of the configuration `cfg` names.
QZ_VEXCLSPARAMUNION* ClassUnion(QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>& cfg, int cls);

// The class parameters CLSPARAM(cls).GLHHW(subclass) of the configuration
// `cfg` names.
QZ_GLHHWCLSPARAM* ClassParameters(QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>& cfg, int cls,
                                  int subclass);

// The reaction's generalised LHHW coefficients, GLHHW(1) of its parameters.
QZ_GLHHWRXNPARAM* GlhhwCoefficients(QZ_VEXRXNPARAMUNION& rp);

// The adsorption model CLSDIST(cls).GLHHW(subclass).
QZ_GLHHWCLSDIST* ClassModel(QZ_External<qz::Array_I<QZ_VEXCLSDISTUNION>>& unions, int cls,
                            int subclass);

// The reaction rate over an adsorption expression, x.rate being RATE(IRXN) *
// ADSEXPRESS (the LHHW and generalised LHHW rates): "Reac-Vol": x.rate = ((DRVSCALE / ADSSCALE) *
// HR_TO_S) * (RATEUNITCONV * (K DF - KREV DFREV)).
expr::Expr ScaledVolumeRate(const RateTerms& x, const expr::Expr& adsScale);
// "Cat-Wt": x.rate * HOLDUP(p) = ((DRVSCALE / ADSSCALE) * HR_TO_S) *
// ((RATEUNITCONV * (1.0 - BEDVOIDAGE)) * ((CATDENSITY * CATEFF(p)) *
// (K DF - KREV DFREV))).
expr::Expr ScaledCatalystRate(const RateTerms& x, const expr::Expr& adsScale,
                              const expr::Expr& holdup, QZ_VarParam& bedVoidage,
                              QZ_VarParam& catDensity, const expr::Expr& catEff);

// The refusal of a class model whose class parameters are missing: logs on
// `model` what is missing for class `cls`, subclass `subclass`, and returns
// kUnboundReference.
int RefuseMissingClass(const QZ_Type& model, const char* what, int cls, int subclass);

// --- what the power-law, LHHW, generalised LHHW and custom rates write alike -------------
//
// M is the model, as above; P the reaction's parameter union; C the
// configuration model. Each model passes its own numbers and groups.

// The product over the reaction's forward components (ACTIVECOMPS) of
// COMPDRVFORCETERM's current values, leaving out an element as
// ProductSkipping does; NaN without the reaction's parameters.
template <class M>
double ForwardProduct(M& m, int skip) {
  auto* rp = ParametersOf(m);
  if (rp == nullptr) return std::nan("");
  return ElementProduct(rp->ACTIVECOMPS.v(), skip, m.COMPDRVFORCETERM);
}
// The same over the reverse components (ACTIVECOMPSREV) of
// COMPDRVFORCETERMREV.
template <class M>
double ReverseProduct(M& m, int skip) {
  auto* rp = ParametersOf(m);
  if (rp == nullptr) return std::nan("");
  return ElementProduct(rp->ACTIVECOMPSREV.v(), skip, m.COMPDRVFORCETERMREV);
}
// PressureScale of the reaction's forward components at BAR_TO_N_M2; NaN
// without the reaction's parameters.
template <class M>
double ForwardPressureScale(M& m, int skip) {
  auto* rp = ParametersOf(m);
  if (rp == nullptr) return std::nan("");
  return PressureScale(*rp, (*m.m_globals.BAR_TO_N_M2).v(), skip);
}

// DFC = 1.0 (number n), DFCREV = 0.0 (n + 1).
template <class M>
void AssignDrivingForceConstants(AssignmentRun& run, M& m, int n) {
  run.Assign(n, m.DFC, 1.0);
  run.Assign(n + 1, m.DFCREV, 0.0);
}

// The lower bounds 0 of COMPDRVFORCETERM over the forward components
// (number n) and of COMPDRVFORCETERMREV over the reverse ones (n + 1).
template <class M, class P>
void AssignTermBounds(AssignmentRun& run, M& m, P& rp, int n) {
  for (QZ_StringSetIter i(rp.ACTIVECOMPS.v()); i.More(); i.Next())
    run.Assign(n, qz::LowerOf(m.COMPDRVFORCETERM.FindElement(i.v())), 0);
  for (QZ_StringSetIter i(rp.ACTIVECOMPSREV.v()); i.More(); i.Next())
    run.Assign(n + 1, qz::LowerOf(m.COMPDRVFORCETERMREV.FindElement(i.v())), 0);
}

// ACTIVECOMPS := the forward components united with the reverse ones and
// with `more` where given (number n).
template <class M, class P>
void AssignActiveComponents(AssignmentRun& run, M& m, P& rp, int n,
                            const QZ_SetValue* more = nullptr) {
  YWValue all(rp.ACTIVECOMPS.v());
  all += rp.ACTIVECOMPSREV.v();
  if (more != nullptr) all += *more;
  run.Assign(n, m.ACTIVECOMPS, all);
}

// The lower bounds 0 of CONCUSER over ACTIVECOMPS as the host holds it
// now (number n).
template <class M>
void AssignConcentrationBounds(AssignmentRun& run, M& m, int n) {
  for (QZ_StringSetIter i(m.ACTIVECOMPS.v()); i.More(); i.Next())
    run.Assign(n, qz::LowerOf(m.CONCUSER.FindElement(i.v())), 0);
}

// A scale fixed (number n) at 1.0 (n + 1).
template <class V>
void AssignFixedScale(AssignmentRun& run, V& scale, int n) {
  run.Assign(n, scale.SPEC(), QZ_SPEC_FIXED);
  run.Assign(n + 1, scale, 1.0);
}

// Where a model's forward-term assignments stand.
struct ForwardTermNumbers {
  int powers;         // each forward component's power (AssignPowers)
  int pressureScale;  // DRVSCALE on a partial-pressure basis in N/sqm
  int unitScale;      // DRVSCALE = 1.0 otherwise (0: left as it stands)
  int term;           // DRVFORCETERM(IRXN)
};

// The forward terms' values: the powers; DRVSCALE the forward pressure
// scale on a partial-pressure basis in N/sqm, else 1.0; DRVFORCETERM(IRXN)
// = (1.0 / DRVSCALE) DFC times the forward product. A value that is not
// finite is not assigned (AssignFinite).
template <class M, class P>
void AssignForwardTerms(AssignmentRun& run, M& m, P& rp, const char* rxn,
                        const ForwardTermNumbers& n) {
  AssignPowers(run, m, n.powers, rp.ACTIVECOMPS.v(), m.COMPDRVFORCETERM, rp.EXPONENT);
  if (qz::SameText(rp.CBASIS.v(), "Partial pressure") && qz::SameText(rp.PRESUNIT.v(), "N/sqm"))
    run.AssignFinite(n.pressureScale, &m.DRVSCALE, ForwardPressureScale(m, -1));
  else if (n.unitScale != 0)
    run.Assign(n.unitScale, m.DRVSCALE, 1.0);
  run.AssignFinite(n.term, (*m.m_externals.DRVFORCETERM).FindElement(rxn),
                   (1.0 / m.DRVSCALE.v()) * m.DFC.v() * ForwardProduct(m, -1));
}

// RATE(IRXN) on the reaction's basis, from the net rate K DF - KREV DFREV
// at the current values and HR_TO_S: "Reac-Vol" volume(net, hr) (number
// n); "Cat-Wt" catalyst(net, hr, HOLDUP(p), CATEFF(p)) (n + 1) when the
// reaction's phase p has both elements. Each only when finite.
template <class M, class P, class V, class W>
void AssignReactionRate(AssignmentRun& run, M& m, P& rp, const char* rxn, int n, V volume,
                        W catalyst) {
  const double net =
      ElementValue(*m.m_externals.K, rxn) * ElementValue(*m.m_externals.DRVFORCETERM, rxn) -
      ElementValue(*m.m_externals.KREV, rxn) * ElementValue(*m.m_externals.DRVFORCETERMREV, rxn);
  const double hr = (*m.m_globals.HR_TO_S).v();
  auto* rate = (*m.m_externals.RATE).FindElement(rxn);
  if (qz::SameText(rp.RBASIS.v(), "Reac-Vol")) {
    run.AssignFinite(n, rate, volume(net, hr));
  } else if (qz::SameText(rp.RBASIS.v(), "Cat-Wt")) {
    const char* phase = rp.PHASE.v();
    const QZ_VarParam* holdup = (*m.m_externals.HOLDUP).FindElement(phase);
    const QZ_VarParam* catEff = (*m.m_externals.CATEFF).FindElement(phase);
    if (holdup != nullptr && catEff != nullptr)
      run.AssignFinite(n + 1, rate, catalyst(net, hr, ValueOf(holdup), ValueOf(catEff)));
  }
}

// CONCUSER(i) = (conc - CONCUNITCONV2) / CONCUNITCONV1 for each i of
// ACTIVECOMPS, conc from the concentration model DRVFORCE(IRXNCONCTYPE) (an
// instance without it left out), as statement `name` (its number or its
// label) in `group`.
template <class M, class P, class N>
void UserConcentrationEquations(EquationWalk& eq, M& m, P& rp, N name, int group) {
  using namespace expr;
  auto* drv = (*m.m_externals.DRVFORCE).FindElement((*m.m_externals.IRXNCONCTYPE).v());
  for (QZ_StringSetIter i(eq.Read(m.ACTIVECOMPS)); i.More(); i.Next()) {
    const char* c = eq.Read(i);
    eq.Equation(name, group,
                UserConcentration(At(m.CONCUSER, c), Of(ConcentrationOf(drv, c)), rp.CONCUNITCONV2,
                                  rp.CONCUNITCONV1));
  }
}

// Where a model's forward statements stand.
struct ForwardStatements {
  int group;              // the powers'
  int ratioPower;         // "Standard" power method, the ratio form (0: the two forms below)
  int pressurePower;      // "Standard", on a partial-pressure or fugacity basis
  int plainPower;         // "Standard", on any other basis
  const char* powerCall;  // the procedure call that replaces them otherwise
  int powerKey;           // and the call's key
  int drivingForceGroup;  // "DFTerm"'s
};

// Each forward component's power: the ratio form, or the pressure
// (`pressureBasis`) or plain form, with the "Standard" power method, the
// procedure call otherwise; then "DFTerm".
template <class M, class P>
void ForwardEquations(EquationWalk& eq, M& m, P& rp, const char* rxn, bool standardPower,
                      bool pressureBasis, QZ_VarParam& epsPow, const ForwardStatements& s) {
  using namespace expr;
  for (QZ_StringSetIter i(eq.Read(rp.ACTIVECOMPS)); i.More(); i.Next()) {
    const char* c = eq.Read(i);
    if (!standardPower)
      PowerCall(eq, m, s.powerCall, s.group, s.powerKey, m.CONCUSER.FindElement(c),
                rp.EXPONENT.FindElement(c), epsPow, m.COMPDRVFORCETERM.FindElement(c));
    else if (s.ratioPower != 0)
      eq.Equation(s.ratioPower, s.group,
                  RatioPower(At(m.COMPDRVFORCETERM, c), At(m.CONCUSER, c), At(rp.EXPONENT, c)));
    else if (pressureBasis)
      eq.Equation(s.pressurePower, s.group,
                  PressurePower(rp.CONCUNITCONV1, At(m.COMPDRVFORCETERM, c), At(m.CONCUSER, c),
                                At(rp.EXPONENT, c)));
    else
      eq.Equation(s.plainPower, s.group,
                  PlainPower(At(m.COMPDRVFORCETERM, c), At(m.CONCUSER, c), At(rp.EXPONENT, c)));
  }
  eq.Equation("DFTerm", s.drivingForceGroup,
              DrivingForce(At(*m.m_externals.DRVFORCETERM, rxn), m.DRVSCALE, m.DFC,
                           eq.Read(rp.ACTIVECOMPS), m.COMPDRVFORCETERM));
}

// How a model's reaction rate stands: RATE(IRXN), times the adsorption
// expression where there is one (`left`); over the adsorption scale
// (`adsScale`, the LHHW kinds), forward only times a multiplier
// (`multiplier`, the custom rate), or neither (the net rate).
struct RateForm {
  expr::Expr left;
  const expr::Expr* adsScale = nullptr;
  const expr::Expr* multiplier = nullptr;
};

// "ReactionRate" in `group` on the reaction's basis: "Reac-Vol", or
// "Cat-Wt" over the holdup of the reaction's phase; nothing on any other.
template <class M, class P, class C>
void ReactionRateEquation(EquationWalk& eq, M& m, P& rp, C& cfgm, const char* rxn, int group,
                          const RateForm& form) {
  using namespace expr;
  const bool volume = Is(eq, "Reac-Vol", rp.RBASIS);
  if (!volume && !Is(eq, "Cat-Wt", rp.RBASIS)) return;
  const Expr k = At(*m.m_externals.K, rxn);
  const Expr dft = At(*m.m_externals.DRVFORCETERM, rxn);
  if (form.multiplier != nullptr) {
    const ForwardRateTerms x{form.left, *m.m_globals.HR_TO_S, rp.RATEUNITCONV, m.DRVSCALE, k,
                             dft,       *form.multiplier};
    if (volume) return eq.Equation("ReactionRate", group, VolumeRateTimes(x));
    const char* phase = eq.Read(rp.PHASE);
    return eq.Equation("ReactionRate", group,
                       CatalystRateTimes(x, At(*m.m_externals.HOLDUP, phase), cfgm.BEDVOIDAGE,
                                         cfgm.CATDENSITY, At(*m.m_externals.CATEFF, phase)));
  }
  const RateTerms x{form.left,
                    *m.m_globals.HR_TO_S,
                    rp.RATEUNITCONV,
                    m.DRVSCALE,
                    k,
                    dft,
                    At(*m.m_externals.KREV, rxn),
                    At(*m.m_externals.DRVFORCETERMREV, rxn)};
  if (volume)
    return eq.Equation(
        "ReactionRate", group,
        form.adsScale != nullptr ? ScaledVolumeRate(x, *form.adsScale) : VolumeRate(x));
  const char* phase = eq.Read(rp.PHASE);
  const Expr holdup = At(*m.m_externals.HOLDUP, phase);
  const Expr catEff = At(*m.m_externals.CATEFF, phase);
  eq.Equation(
      "ReactionRate", group,
      form.adsScale != nullptr
          ? ScaledCatalystRate(x, *form.adsScale, holdup, cfgm.BEDVOIDAGE, cfgm.CATDENSITY, catEff)
          : CatalystRate(x, holdup, cfgm.BEDVOIDAGE, cfgm.CATDENSITY, catEff));
}

}  // namespace qz::rates
