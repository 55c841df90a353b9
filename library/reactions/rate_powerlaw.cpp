// The power-law rate model (rows in rate_models.h): its bindings,
// assignments, product helpers and equations.
//
// Every path into the configuration goes through the kit's checked
// look-ups (rate_kit.h): without the reaction's parameters or the
// configuration model the model refuses its assignments, set-up and
// pattern. A catalyst-weight rate whose phase has no HOLDUP or CATEFF
// element is left out, in the assignments and in both views.
#include <cmath>

#include "procedures/declarations.h"
#include "reactions/rate_kit.h"
#include "reactions/reaction_types.h"

namespace {

// The member count of the table: 4 global links, 22 external references
// and 10 members of its own.
static_assert(qz::links::POWERLAWRXNRATE::kCount == 4 &&
                  (0 QZ_BODY_POWERLAWRXNRATE(QZ_ROW_COUNT)) == 36,
              "power-law rate model: 36 members");

using qz::SameText;
using qz::rates::ElementValue;

constexpr int kForwardPowerKey = 123920192;
constexpr int kReversePowerKey = 123921920;

using qz::rates::ParametersOf;

}  // namespace

// --- binding ------------------------------------------------------------------------------

void QZ_POWERLAWRXNRATE::Dimensions() {
  (*EQUILCALC).SetDim(QZ_EQUILCALC_SET1);
  if (QZ_VEXRXNPARAMUNION* rp = ParametersOf(*this)) {
    (*COMPDRVFORCETERM).SetDim(rp->ACTIVECOMPS);
    (*COMPDRVFORCETERMREV).SetDim(rp->ACTIVECOMPSREV);
  }
  (*CONCUSER).SetDim(ACTIVECOMPS);
}

int QZ_POWERLAWRXNRATE::Refusal() {
  const char* reaction = (*m_externals.IRXN).v();
  if (ParametersOf(*this, reaction) == nullptr)
    return qz::rates::RefuseMissing(*this, "reaction parameters", reaction);
  if (qz::rates::ConfigurationModel(m_externals.IRXNCFGMODEL, (*m_externals.ICFG).v()) == nullptr)
    return qz::rates::RefuseMissing(*this, "configuration model", reaction);
  return 0;
}

// --- product helpers -------------------------------------------------------------------------

double QZ_POWERLAWRXNRATE::Prod106212664(int skip) {
  QZ_VEXRXNPARAMUNION* rp = ParametersOf(*this);
  if (rp == nullptr) return std::nan("");
  return qz::rates::ProductSkipping(rp->ACTIVECOMPSREV.v(), skip, [&](const char* i) {
    return ElementValue(COMPDRVFORCETERMREV, i);
  });
}

double QZ_POWERLAWRXNRATE::Prod106259784(int skip) {
  QZ_VEXRXNPARAMUNION* rp = ParametersOf(*this);
  if (rp == nullptr) return std::nan("");
  return qz::rates::PressureScale(rp->ACTIVECOMPS.v(), rp->EXPONENT, (*m_globals.BAR_TO_N_M2).v(),
                                  skip);
}

double QZ_POWERLAWRXNRATE::Prod106262384(int skip) {
  QZ_VEXRXNPARAMUNION* rp = ParametersOf(*this);
  if (rp == nullptr) return std::nan("");
  return qz::rates::ProductSkipping(
      rp->ACTIVECOMPS.v(), skip, [&](const char* i) { return ElementValue(COMPDRVFORCETERM, i); });
}

double QZ_POWERLAWRXNRATE::Prod124953560(int skip) { return Prod106262384(skip); }
double QZ_POWERLAWRXNRATE::Prod124956728(int skip) { return Prod106212664(skip); }

// --- assignments ------------------------------------------------------------------------------

void QZ_POWERLAWRXNRATE::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (BAR_TO_N_M2, 100000.0), (C_TO_K, 273.15), (HR_TO_S, 3600.0),
                   (R, 8.31433));
}

void QZ_POWERLAWRXNRATE::IndexSets(qz::AssignmentRun& run) { qz::rates::IndexEquilibrium(run, *this); }

void QZ_POWERLAWRXNRATE::Assignments(qz::AssignmentRun& run) {
  if (run.Refusal() != 0) return;
  const char* rxn = (*m_externals.IRXN).v();
  QZ_VEXRXNPARAMUNION* rpp = ParametersOf(*this, rxn);
  QZ_VEXRXNCFGMODEL* cfgm =
      qz::rates::ConfigurationModel(m_externals.IRXNCFGMODEL, (*m_externals.ICFG).v());
  if (rpp == nullptr || cfgm == nullptr) {
    run.Refuse(qz::rates::RefuseMissing(
        *this, rpp == nullptr ? "reaction parameters" : "configuration model", rxn));
    return;
  }
  QZ_VEXRXNPARAMUNION& rp = *rpp;
  auto& k = *m_externals.K;
  auto& krev = *m_externals.KREV;
  auto& dft = *m_externals.DRVFORCETERM;
  auto& dftrev = *m_externals.DRVFORCETERMREV;

  run.Assign(6, DFC, 1.0);
  run.Assign(7, DFCREV, 0.0);
  qz::rates::AssignEquilibriumConfiguration(run, *this, rp, 8);
  const QZ_SetValue& forward = rp.ACTIVECOMPS.v();
  const QZ_SetValue& reverse = rp.ACTIVECOMPSREV.v();
  for (QZ_StringSetIter i(forward); i.More(); i.Next())
    run.Assign(9, qz::LowerOf(COMPDRVFORCETERM.FindElement(i.v())), 0);
  for (QZ_StringSetIter i(reverse); i.More(); i.Next())
    run.Assign(10, qz::LowerOf(COMPDRVFORCETERMREV.FindElement(i.v())), 0);
  YWValue all(forward);
  all += reverse;
  run.Assign(11, ACTIVECOMPS, all);
  const QZ_SetValue& comps = ACTIVECOMPS.v();
  for (QZ_StringSetIter i(comps); i.More(); i.Next())
    run.Assign(12, qz::LowerOf(CONCUSER.FindElement(i.v())), 0);
  run.Assign(13, DRVSCALE.SPEC(), QZ_SPEC_FIXED);
  run.Assign(14, DRVSCALE, 1.0);

  const double cToK = (*m_globals.C_TO_K).v();
  const double tk = (*m_externals.T).v() + cToK;
  qz::rates::AssignRateConstant(run, 15, k.FindElement(rxn), rp, tk, cToK, (*m_globals.R).v());

  const bool pressure = SameText(rp.CBASIS.v(), "Partial pressure");
  qz::rates::AssignUserConcentrations(run, *this, rp, comps, 18);
  qz::rates::AssignPowers(run, *this, 20, forward, COMPDRVFORCETERM, rp.EXPONENT);
  if (pressure && SameText(rp.PRESUNIT.v(), "N/sqm"))
    run.AssignFinite(21, &DRVSCALE, Prod106259784(-1));
  else
    run.Assign(22, DRVSCALE, 1.0);
  run.AssignFinite(23, dft.FindElement(rxn), (1.0 / DRVSCALE.v()) * DFC.v() * Prod106262384(-1));

  qz::rates::AssignReverse(run, *this, rp, rp.POWERLAW.FindElement(1), rxn, tk, 24, true,
                           [&] { return Prod106212664(-1); });

  const double net = ElementValue(k, rxn) * ElementValue(dft, rxn) -
                     ElementValue(krev, rxn) * ElementValue(dftrev, rxn);
  const double hr = (*m_globals.HR_TO_S).v();
  if (SameText(rp.RBASIS.v(), "Reac-Vol")) {
    run.AssignFinite(35, (*m_externals.RATE).FindElement(rxn),
                     (hr * rp.RATEUNITCONV.v()) * (DRVSCALE.v() * net));
  } else if (SameText(rp.RBASIS.v(), "Cat-Wt")) {
    const char* phase = rp.PHASE.v();
    if ((*m_externals.HOLDUP).FindElement(phase) != nullptr &&
        (*m_externals.CATEFF).FindElement(phase) != nullptr)
      run.AssignFinite(36, (*m_externals.RATE).FindElement(rxn),
                       ((1.0 / (ElementValue(*m_externals.HOLDUP, phase) + 1e-05)) * hr) *
                           ((rp.RATEUNITCONV.v() * DRVSCALE.v()) *
                            (((1.0 - cfgm->BEDVOIDAGE.v()) * cfgm->CATDENSITY.v()) *
                             (ElementValue(*m_externals.CATEFF, phase) * net))));
  }
}

// --- equations --------------------------------------------------------------------------------

void QZ_POWERLAWRXNRATE::Equations(qz::EquationWalk& eq) {
  using namespace qz::expr;
  using qz::rates::Is;
  const char* rxn = eq.Read(*m_externals.IRXN);
  QZ_VEXRXNPARAMUNION* rpp = ParametersOf(*this, rxn);
  QZ_VEXRXNCFGMODEL* cfgm =
      qz::rates::ConfigurationModel(m_externals.IRXNCFGMODEL, (*m_externals.ICFG).v());
  if (rpp == nullptr || cfgm == nullptr) return;
  QZ_VEXRXNPARAMUNION& rp = *rpp;
  const Expr k = At(*m_externals.K, rxn);
  const Expr krev = At(*m_externals.KREV, rxn);
  const Expr dft = At(*m_externals.DRVFORCETERM, rxn);
  const Expr dftrev = At(*m_externals.DRVFORCETERMREV, rxn);
  const bool pn = Is(eq, "Partial pressure", rp.CBASIS) && Is(eq, "N/sqm", rp.PRESUNIT);
  const bool pf = Is(eq, "Partial pressure", rp.CBASIS) || Is(eq, "Fugacity", rp.CBASIS);
  const bool standardPower = Is(eq, "Standard", cfgm->POWMETHOD);

  // Group 1: the forward rate constant (statements 1 to 5).
  qz::rates::RateConstantEquations(eq, *this, rp, rxn, 1, pn);

  // Group 2: the concentrations in the user's unit (6).
  QZ_MF2CONC* drv = (*m_externals.DRVFORCE).FindElement((*m_externals.IRXNCONCTYPE).v());
  for (QZ_StringSetIter i(eq.Read(ACTIVECOMPS)); i.More(); i.Next()) {
    const char* c = eq.Read(i);
    eq.Equation(
        6, 2,
        qz::rates::UserConcentration(At(CONCUSER, c), Of(qz::rates::ConcentrationOf(drv, c)),
                                     rp.CONCUNITCONV2, rp.CONCUNITCONV1));
  }

  // Group 3: the forward contributions (7 to 9).
  for (QZ_StringSetIter i(eq.Read(rp.ACTIVECOMPS)); i.More(); i.Next()) {
    const char* c = eq.Read(i);
    if (!standardPower)
      qz::rates::PowerCall(eq, *this, "QZ_Eqn9", 3, kForwardPowerKey, CONCUSER.FindElement(c),
                           rp.EXPONENT.FindElement(c), cfgm->EPSPOW,
                           COMPDRVFORCETERM.FindElement(c));
    else if (pf)
      eq.Equation(7, 3,
                  qz::rates::PressurePower(rp.CONCUNITCONV1, At(COMPDRVFORCETERM, c),
                                           At(CONCUSER, c), At(rp.EXPONENT, c)));
    else
      eq.Equation(
          8, 3,
          qz::rates::PlainPower(At(COMPDRVFORCETERM, c), At(CONCUSER, c), At(rp.EXPONENT, c)));
  }

  // Group 4: the forward driving force (10).
  eq.Equation(
      "DFTerm", 4,
      qz::rates::DrivingForce(dft, DRVSCALE, DFC, eq.Read(rp.ACTIVECOMPS), COMPDRVFORCETERM));

  // Group 5: the reverse part (11 to 22).
  qz::rates::ReverseEquations(eq, *this, rp, rp.POWERLAW.FindElement(1), cfgm->EPSPOW,
                              standardPower, rxn,
                              {5, 14, 17, "QZ_Eqn18", kReversePowerKey, 20, false});

  // Group 6: the reaction rate (23, 24).
  const qz::rates::RateTerms rate{At(*m_externals.RATE, rxn),
                                  *m_globals.HR_TO_S,
                                  rp.RATEUNITCONV,
                                  DRVSCALE,
                                  k,
                                  dft,
                                  krev,
                                  dftrev};
  if (Is(eq, "Reac-Vol", rp.RBASIS)) {
    eq.Equation("ReactionRate", 6, qz::rates::VolumeRate(rate));
  } else if (Is(eq, "Cat-Wt", rp.RBASIS)) {
    const char* phase = eq.Read(rp.PHASE);
    eq.Equation("ReactionRate", 6,
                qz::rates::CatalystRate(rate, At(*m_externals.HOLDUP, phase), cfgm->BEDVOIDAGE,
                                        cfgm->CATDENSITY, At(*m_externals.CATEFF, phase)));
  }
}
