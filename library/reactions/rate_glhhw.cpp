// The generalised LHHW rate model (rows in rate_glhhw.h): its bindings,
// assignments, product helpers and equations.
//
// Every path into the configuration goes through the kit's checked
// look-ups (rate_kit.h): without the reaction's parameters, its generalised
// LHHW coefficients or the configuration model the model refuses its
// assignments, set-up and pattern. The adsorption expression comes from
// the adsorption model CLSDIST(ICLS).GLHHW(ISUBCLS); a subclass that has no
// such model leaves the rate out, in the assignments and in both views, as
// does a catalyst-weight rate whose phase has no HOLDUP or CATEFF element.
#include <cmath>

#include "procedures/declarations.h"
#include "reactions/rate_kit.h"
#include "reactions/reaction_types.h"

namespace {

// The member count of the table: 4 global links, 22 external references
// and 10 members of its own.
static_assert(qz::links::GLHHWRXNRATE::kCount == 4 && (0 QZ_BODY_GLHHWRXNRATE(QZ_ROW_COUNT)) == 36,
              "generalised LHHW rate model: 36 members");

using qz::SameText;
using qz::rates::ElementValue;
using qz::rates::HoldsEquilibrium;

constexpr int kForwardPowerKey = 123931200;
constexpr int kReversePowerKey = 123934208;

using qz::rates::ParametersOf;

QZ_VEXRXNCFGMODEL* ConfigurationModel(QZ_GLHHWRXNRATE& m) {
  return qz::rates::ConfigurationModel(m.m_externals.IRXNCFGMODEL, (*m.m_externals.ICFG).v());
}

QZ_GLHHWCLSDIST* ClassModel(QZ_GLHHWRXNRATE& m) {
  return qz::rates::ClassModel(m.m_externals.CLSDIST, (*m.m_externals.ICLS).v(),
                               (*m.m_externals.ISUBCLS).v());
}

// What the model cannot do without, by name; null when all is there.
const char* Missing(QZ_GLHHWRXNRATE& m, const char* reaction) {
  QZ_VEXRXNPARAMUNION* rp = ParametersOf(m, reaction);
  if (rp == nullptr) return "reaction parameters";
  if (qz::rates::GlhhwCoefficients(*rp) == nullptr) return "generalised LHHW coefficients";
  if (ConfigurationModel(m) == nullptr) return "configuration model";
  return nullptr;
}

}  // namespace

// --- binding ------------------------------------------------------------------------------

void QZ_GLHHWRXNRATE::Dimensions() {
  if (QZ_VEXRXNPARAMUNION* rp = ParametersOf(*this)) {
    (*COMPDRVFORCETERM).SetDim(rp->ACTIVECOMPS);
    (*COMPDRVFORCETERMREV).SetDim(rp->ACTIVECOMPSREV);
  }
  (*CONCUSER).SetDim(ACTIVECOMPS);
  (*EQUILCALC).SetDim(QZ_EQUILCALC_SET1);
}

int QZ_GLHHWRXNRATE::Refusal() {
  const char* reaction = (*m_externals.IRXN).v();
  if (const char* what = Missing(*this, reaction))
    return qz::rates::RefuseMissing(*this, what, reaction);
  return 0;
}

// --- product helpers -------------------------------------------------------------------------

double QZ_GLHHWRXNRATE::Prod106662840(int skip) {
  QZ_VEXRXNPARAMUNION* rp = ParametersOf(*this);
  if (rp == nullptr) return std::nan("");
  const double bar = (*m_globals.BAR_TO_N_M2).v();
  return qz::rates::ProductSkipping(rp->ACTIVECOMPS.v(), skip, [&](const char* i) {
    return std::pow(bar, ElementValue(rp->EXPONENT, i));
  });
}

double QZ_GLHHWRXNRATE::Prod106663960(int skip) {
  QZ_VEXRXNPARAMUNION* rp = ParametersOf(*this);
  if (rp == nullptr) return std::nan("");
  return qz::rates::ProductSkipping(
      rp->ACTIVECOMPS.v(), skip, [&](const char* i) { return ElementValue(COMPDRVFORCETERM, i); });
}

double QZ_GLHHWRXNRATE::Prod106680400(int skip) {
  QZ_VEXRXNPARAMUNION* rp = ParametersOf(*this);
  if (rp == nullptr) return std::nan("");
  return qz::rates::ProductSkipping(rp->ACTIVECOMPSREV.v(), skip, [&](const char* i) {
    return ElementValue(COMPDRVFORCETERMREV, i);
  });
}

double QZ_GLHHWRXNRATE::Prod125989496(int skip) { return Prod106663960(skip); }
double QZ_GLHHWRXNRATE::Prod125992728(int skip) { return Prod106680400(skip); }

// --- assignments ------------------------------------------------------------------------------

void QZ_GLHHWRXNRATE::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (BAR_TO_N_M2, 100000.0), (C_TO_K, 273.15), (HR_TO_S, 3600.0),
                   (R, 8.31433));
}

void QZ_GLHHWRXNRATE::IndexSets(qz::AssignmentRun& run) {
  if (run.Refusal() != 0) return;
  const char* reaction = (*m_externals.IRXN).v();
  if (const char* what = Missing(*this, reaction)) {
    run.Refuse(qz::rates::RefuseMissing(*this, what, reaction));
    return;
  }
  run.IndexSet(5, QZ_EQUILCALC_SET1, HoldsEquilibrium(*ParametersOf(*this, reaction)));
}

void QZ_GLHHWRXNRATE::Assignments(qz::AssignmentRun& run) {
  if (run.Refusal() != 0) return;
  const char* rxn = (*m_externals.IRXN).v();
  if (const char* what = Missing(*this, rxn)) {
    run.Refuse(qz::rates::RefuseMissing(*this, what, rxn));
    return;
  }
  QZ_VEXRXNPARAMUNION& rp = *ParametersOf(*this, rxn);
  QZ_GLHHWRXNPARAM& gl = *qz::rates::GlhhwCoefficients(rp);
  QZ_VEXRXNCFGMODEL& cfgm = *ConfigurationModel(*this);
  auto& k = *m_externals.K;
  auto& krev = *m_externals.KREV;
  auto& dft = *m_externals.DRVFORCETERM;
  auto& dftrev = *m_externals.DRVFORCETERMREV;

  run.Assign(6, DFC, 1.0);
  run.Assign(7, DFCREV, 0.0);
  const QZ_SetValue& forward = rp.ACTIVECOMPS.v();
  const QZ_SetValue& reverse = rp.ACTIVECOMPSREV.v();
  for (QZ_StringSetIter i(forward); i.More(); i.Next())
    run.Assign(8, qz::LowerOf(COMPDRVFORCETERM.FindElement(i.v())), 0);
  for (QZ_StringSetIter i(reverse); i.More(); i.Next())
    run.Assign(9, qz::LowerOf(COMPDRVFORCETERMREV.FindElement(i.v())), 0);
  YWValue all(forward);
  all += reverse;
  run.Assign(10, ACTIVECOMPS, all);
  const QZ_SetValue& comps = ACTIVECOMPS.v();
  for (QZ_StringSetIter i(comps); i.More(); i.Next())
    run.Assign(11, qz::LowerOf(CONCUSER.FindElement(i.v())), 0);
  run.Assign(12, DRVSCALE.SPEC(), QZ_SPEC_FIXED);
  run.Assign(13, DRVSCALE, 1.0);
  qz::rates::AssignEquilibriumConfiguration(run, *this, rp, 14);

  const double cToK = (*m_globals.C_TO_K).v();
  const double tk = (*m_externals.T).v() + cToK;
  qz::rates::AssignRateConstant(run, 15, k.FindElement(rxn), rp, tk, cToK, (*m_globals.R).v());

  const bool pressure = SameText(rp.CBASIS.v(), "Partial pressure");
  qz::rates::AssignUserConcentrations(run, *this, rp, comps, 18);
  qz::rates::AssignPowers(run, *this, 20, forward, COMPDRVFORCETERM, rp.EXPONENT);
  // No other scale than 13's 1.0 for any other basis or unit.
  if (pressure && SameText(rp.PRESUNIT.v(), "N/sqm"))
    run.AssignFinite(21, &DRVSCALE, Prod106662840(-1));
  run.AssignFinite(22, dft.FindElement(rxn), (1.0 / DRVSCALE.v()) * DFC.v() * Prod106663960(-1));

  qz::rates::AssignReverse(run, *this, rp, &gl, rxn, tk, 23, true,
                           [&] { return Prod106680400(-1); });

  // The rate divides by the adsorption expression of the class model.
  QZ_GLHHWCLSDIST* cm = ClassModel(*this);
  if (cm == nullptr) return;
  const double ads = cm->ADSEXPRESS.v();
  const double scale = DRVSCALE.v() / cm->ADSSCALE.v();
  const double net = ElementValue(k, rxn) * ElementValue(dft, rxn) -
                     ElementValue(krev, rxn) * ElementValue(dftrev, rxn);
  const double hr = (*m_globals.HR_TO_S).v();
  if (SameText(rp.RBASIS.v(), "Reac-Vol")) {
    run.AssignFinite(34, (*m_externals.RATE).FindElement(rxn),
                     (1.0 / (ads + 1e-5)) * scale * ((hr * rp.RATEUNITCONV.v()) * net));
  } else if (SameText(rp.RBASIS.v(), "Cat-Wt")) {
    const char* phase = rp.PHASE.v();
    if ((*m_externals.HOLDUP).FindElement(phase) != nullptr &&
        (*m_externals.CATEFF).FindElement(phase) != nullptr)
      run.AssignFinite(
          35, (*m_externals.RATE).FindElement(rxn),
          (1.0 / (ads * ElementValue(*m_externals.HOLDUP, phase) + 1e-5)) * scale *
              ((hr * rp.RATEUNITCONV.v()) * (((1.0 - cfgm.BEDVOIDAGE.v()) * cfgm.CATDENSITY.v()) *
                                             (ElementValue(*m_externals.CATEFF, phase) * net))));
  }
}

// --- equations --------------------------------------------------------------------------------

void QZ_GLHHWRXNRATE::Equations(qz::EquationWalk& eq) {
  using namespace qz::expr;
  using qz::rates::Is;
  const char* rxn = eq.Read(*m_externals.IRXN);
  if (Missing(*this, rxn) != nullptr) return;
  QZ_VEXRXNPARAMUNION& rp = *ParametersOf(*this, rxn);
  QZ_GLHHWRXNPARAM& gl = *qz::rates::GlhhwCoefficients(rp);
  QZ_VEXRXNCFGMODEL& cfgm = *ConfigurationModel(*this);
  const Expr k = At(*m_externals.K, rxn);
  const Expr krev = At(*m_externals.KREV, rxn);
  const Expr dft = At(*m_externals.DRVFORCETERM, rxn);
  const Expr dftrev = At(*m_externals.DRVFORCETERMREV, rxn);
  const bool pn = Is(eq, "Partial pressure", rp.CBASIS) && Is(eq, "N/sqm", rp.PRESUNIT);
  const bool standardPower = Is(eq, "Standard", cfgm.POWMETHOD);

  // Group 1: the forward rate constant (statements 1 to 5).
  qz::rates::RateConstantEquations(eq, *this, rp, rxn, 1, pn);

  // Group 2: the concentrations in the user's unit (6), forward and reverse
  // components alike.
  QZ_IntSetValue type;
  type.Add((*m_externals.IRXNCONCTYPE).v());
  for (QZ_StringSetIter i(eq.Read(ACTIVECOMPS)); i.More(); i.Next()) {
    const char* c = eq.Read(i);
    for (QZ_IntegerSetIter n(type); n.More(); n.Next()) {
      QZ_MF2CONC* drv = (*m_externals.DRVFORCE).FindElement(n.v());
      eq.Equation("ConcU", 2,
                  qz::rates::UserConcentration(At(CONCUSER, c),
                                               Of(qz::rates::ConcentrationOf(drv, c)),
                                               rp.CONCUNITCONV2, rp.CONCUNITCONV1));
    }
  }

  // Group 3: the forward contributions (7, 8).
  for (QZ_StringSetIter i(eq.Read(rp.ACTIVECOMPS)); i.More(); i.Next()) {
    const char* c = eq.Read(i);
    if (standardPower)
      eq.Equation(7, 3,
                  qz::rates::RatioPower(At(COMPDRVFORCETERM, c), At(CONCUSER, c),
                                        At(rp.EXPONENT, c)));
    else
      qz::rates::PowerCall(eq, *this, "QZ_Eqn8", 3, kForwardPowerKey, CONCUSER.FindElement(c),
                           rp.EXPONENT.FindElement(c), cfgm.EPSPOW,
                           COMPDRVFORCETERM.FindElement(c));
  }

  // Group 4: the forward driving force (9).
  eq.Equation(
      "DFTerm", 4,
      qz::rates::DrivingForce(dft, DRVSCALE, DFC, eq.Read(rp.ACTIVECOMPS), COMPDRVFORCETERM));

  // Group 5: the reverse part (10 to 21).
  qz::rates::ReverseEquations(eq, *this, rp, &gl, cfgm.EPSPOW, standardPower, rxn,
                              {5, 13, 16, "QZ_Eqn17", kReversePowerKey, 19, false});

  // Group 6: the reaction rate over the class model's adsorption
  // expression (22, 23); none without the class model.
  QZ_GLHHWCLSDIST* cm = ClassModel(*this);
  const Expr ads = Of(cm != nullptr ? &cm->ADSEXPRESS : nullptr);
  const Expr scale = Of(cm != nullptr ? &cm->ADSSCALE : nullptr);
  const qz::rates::RateTerms rate{At(*m_externals.RATE, rxn) * ads,
                                  *m_globals.HR_TO_S,
                                  rp.RATEUNITCONV,
                                  DRVSCALE,
                                  k,
                                  dft,
                                  krev,
                                  dftrev};
  if (Is(eq, "Reac-Vol", rp.RBASIS)) {
    eq.Equation("ReactionRate", 6, qz::rates::ScaledVolumeRate(rate, scale));
  } else if (Is(eq, "Cat-Wt", rp.RBASIS)) {
    const char* phase = eq.Read(rp.PHASE);
    eq.Equation("ReactionRate", 6,
                qz::rates::ScaledCatalystRate(rate, scale, At(*m_externals.HOLDUP, phase),
                                              cfgm.BEDVOIDAGE, cfgm.CATDENSITY,
                                              At(*m_externals.CATEFF, phase)));
  }
}
