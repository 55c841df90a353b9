// The custom rate model (rows in rate_custom.h): its bindings, assignments,
// product helpers and equations.
//
// Every path into the configuration goes through the kit's checked
// look-ups (rate_kit.h). Without the reaction's parameters, or without its
// custom-rate parameters CUSTOM(1), the assignments refuse; without the
// reaction's parameters, or without the configuration model when the rate
// block is on, set-up and pattern refuse. A custom variable whose
// configuration has no CUSTOMVARS element is skipped (and the log says so);
// a concentration, phase or component element that is missing leaves out
// its statement instance in both views.
#include <cmath>
#include <cstdio>

#include "procedures/declarations.h"
#include "reactions/rate_kit.h"
#include "reactions/reaction_types.h"
#include "zebexp/messages.h"

namespace {

// The member count of the table: 4 global links, 22 external references
// and 66 members of its own.
static_assert(qz::links::CUSTOMRXNRATE::kCount == 4 &&
                  (0 QZ_BODY_CUSTOMRXNRATE(QZ_ROW_COUNT)) == 92,
              "custom rate model: 92 members");

using qz::SameText;
using qz::rates::ElementValue;

using qz::rates::ParametersOf;

QZ_VEXRXNCFGMODEL* ConfigurationModel(QZ_CUSTOMRXNRATE& m) {
  return qz::rates::ConfigurationModel(m.m_externals.IRXNCFGMODEL, (*m.m_externals.ICFG).v());
}

// The rate block (assignments 39 to 48, group 6) is on.
bool RateBlock(const char* corvanecustom) { return SameText(corvanecustom, "Yes"); }

}  // namespace

// --- binding ------------------------------------------------------------------------------

void QZ_CUSTOMRXNRATE::Dimensions() {
  QZ_STRINGSET& components = ComponentList.Components();
  for (QZ_BASE_S* array : std::initializer_list<QZ_BASE_S*>{&PSAT,    &PARTIALPRESSURE,
                                                            &GAMMA,   &GAMMA1,
                                                            &GAMMA2,  &GAMMASL,
                                                            &PHIL,    &PHIL1,
                                                            &PHIL2,   &PHISL,
                                                            &PHIV,    &FUGL,
                                                            &FUGL1,   &FUGL2,
                                                            &FUGSL,   &FUGV,
                                                            &X,       &X1,
                                                            &X2,      &XSL,
                                                            &Y,       &XM,
                                                            &XM1,     &XM2,
                                                            &XMSL,    &YM,
                                                            &CONCL,   &CONCL1,
                                                            &CONCL2,  &CONCSL,
                                                            &CONCV,   &MOLALL,
                                                            &MOLALL1, &MOLALL2,
                                                            &MOLALSL, &CONCML,
                                                            &CONCML1, &CONCML2,
                                                            &CONCMSL, &CONCMV})
    array->SetDim(components);
  (*CONCUSER).SetDim(ACTIVECOMPS);
  if (QZ_VEXRXNPARAMUNION* rp = ParametersOf(*this)) {
    (*COMPDRVFORCETERM).SetDim(rp->ACTIVECOMPS);
    (*COMPDRVFORCETERMREV).SetDim(rp->ACTIVECOMPSREV);
  }
  (*CUSTOMVARS).SetDim(VARNAMELIST);
}

int QZ_CUSTOMRXNRATE::Refusal() {
  const char* reaction = (*m_externals.IRXN).v();
  QZ_VEXRXNPARAMUNION* rp = ParametersOf(*this, reaction);
  if (rp == nullptr) return qz::rates::RefuseMissing(*this, "reaction parameters", reaction);
  if (RateBlock(rp->CORVANECUSTOM.v()) && ConfigurationModel(*this) == nullptr)
    return qz::rates::RefuseMissing(*this, "configuration model", reaction);
  return 0;
}

// --- product helpers -------------------------------------------------------------------------

double QZ_CUSTOMRXNRATE::Prod107019048(int skip) {
  return qz::rates::ForwardPressureScale(*this, skip);
}
double QZ_CUSTOMRXNRATE::Prod107020208(int skip) { return qz::rates::ForwardProduct(*this, skip); }

double QZ_CUSTOMRXNRATE::Prod125953816(int skip) { return Prod107020208(skip); }

// --- assignments ------------------------------------------------------------------------------

void QZ_CUSTOMRXNRATE::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (BAR_TO_N_M2, 100000.0), (C_TO_K, 273.15), (HR_TO_S, 3600.0),
                   (R, 8.31433));
}

void QZ_CUSTOMRXNRATE::Assignments(qz::AssignmentRun& run) {
  if (run.Refusal() != 0) return;
  const char* rxn = (*m_externals.IRXN).v();
  QZ_VEXRXNPARAMUNION* rpp = ParametersOf(*this, rxn);
  if (rpp == nullptr) {
    run.Refuse(qz::rates::RefuseMissing(*this, "reaction parameters", rxn));
    return;
  }
  QZ_VEXRXNPARAMUNION& rp = *rpp;
  QZ_CUSTOMRXNPARAM* custom = rp.CUSTOM.FindElement(1);
  if (custom == nullptr) {
    run.Refuse(qz::rates::RefuseMissing(*this, "custom-rate parameters CUSTOM(1)", rxn));
    return;
  }

  // 5 to 18: every switch false; one true stands only as the user's value.
  int k = 5;
  for (QZ_LOGICALPARAMETER* flag :
       {&CALCULATEPSAT, &CALCULATEPP, &CALCULATEPHI, &CALCULATEGAMMA, &MOLARCOMPNEEDED,
        &MOLALCOMPNEEDED, &MOLEFRACCOMPNEEDED, &MASSFRACCOMPNEEDED, &MASSCONCCOMPNEEDED,
        &LIQUIDPHASE, &L1PHASE, &L2PHASE, &SLPHASE, &VAPORPHASE})
    run.Assign(k++, *flag, false);
  qz::rates::AssignDrivingForceConstants(run, *this, 19);
  qz::rates::AssignActiveComponents(run, *this, rp, 21);
  qz::rates::AssignConcentrationBounds(run, *this, 22);
  qz::rates::AssignFixedScale(run, DRVSCALE, 23);
  run.Assign(25, CUSTOMTERM.SPEC(), QZ_SPEC_FIXED);
  run.Assign(26, CUSTOMTERM, 1);
  qz::rates::AssignTermBounds(run, *this, rp, 27);

  // 29 to 34: the custom variables, each one's four texts before the next's.
  run.Assign(29, VARNAMELIST, custom->VARNAMELIST.v());
  run.Assign(30, OUTPUTVARNAME, custom->OUTPUTVARNAME.v());
  for (QZ_StringSetIter v(VARNAMELIST.v()); v.More(); v.Next()) {
    const QZ_CUSTOMVARSTRUCT* from = custom->CUSTOMVARS.FindElement(v.v());
    QZ_CUSTOMVARSTRUCT* to = CUSTOMVARS.FindElement(v.v());
    if (from == nullptr || to == nullptr) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "no CUSTOMVARS element for custom variable \"%s\": assignments 31 to 34 "
                    "skipped for it",
                    v.v());
      QZ_ReportMessage(this, text);
      continue;
    }
    run.Assign(31, to->VARTYPE, from->VARTYPE.v());
    run.Assign(32, to->VARCOMP, from->VARCOMP.v());
    run.Assign(33, to->VARPHASE, from->VARPHASE.v());
    run.Assign(34, to->VARUNITS, from->VARUNITS.v());
  }

  // 35, 36: the concentrations in the user's unit and their bounds.
  qz::rates::AssignUserConcentrations(run, *this, rp, ACTIVECOMPS.v(), 35);

  // 37, 38: from the switches as the host keeps them now.
  run.Assign(37, MOLEFRACCOMPNEEDED, CALCULATEPP.v() || CALCULATEPHI.v() || CALCULATEGAMMA.v());
  run.Assign(38, VAPORPHASE, CALCULATEPP.v());
  if (!RateBlock(rp.CORVANECUSTOM.v())) return;

  // 39 to 48: the power-law skeleton's starting values.
  const double cToK = (*m_globals.C_TO_K).v();
  const double tk = (*m_externals.T).v() + cToK;
  qz::rates::AssignRateConstant(run, 39, (*m_externals.K).FindElement(rxn), rp, tk, cToK,
                                (*m_globals.R).v());
  qz::rates::AssignForwardTerms(run, *this, rp, rxn, {42, 43, 44, 45});
  run.Assign(46, DFC, 1.0);
  run.Assign(47, (*m_externals.DRVFORCETERMREV).FindElement(rxn), 0.0);
  run.Assign(48, (*m_externals.KREV).FindElement(rxn), 0.0);
}

// --- equations --------------------------------------------------------------------------------

namespace {

using qz::Args;
using qz::Over;

// Block D's sub-block of one phase: the fugacity coefficients by the
// property call `call`, then fugacity(i) = (phi(i) P) x(i) for every
// component as statement call + 1.
template <class Proc, class Phi>
void FugacityBlock(qz::EquationWalk& eq, QZ_CUSTOMRXNRATE& m, const QZ_SetValue& components,
                   int call, int key, qz::Array_S<QZ_MOLEFRACTION>& x, Phi& phi,
                   qz::Array_S<QZ_PRESSURE>& fugacity) {
  using namespace qz::expr;
  QZ_TEMPERATURE& t = *m.m_externals.T;
  QZ_PRESSURE& p = *m.m_externals.P;
  eq.Call<Proc>(m, call, 4, key, 0, Args(t, p, Over{x, components}, Over{phi, components}), 0,
                &m.ComponentList);
  for (QZ_StringSetIter i(components); i.More(); i.Next()) {
    const char* c = eq.Read(i);
    eq.Equation(call + 1, 4, Equals(At(fugacity, c), (At(phi, c) * Expr(p)) * At(x, c)));
  }
}

// Block E's call for one liquid phase: the activity coefficients.
void ActivityCall(qz::EquationWalk& eq, QZ_CUSTOMRXNRATE& m, const QZ_SetValue& components,
                  int call, int key, qz::Array_S<QZ_MOLEFRACTION>& x,
                  qz::Array_S<QZ_ACT_COEFF_LIQ>& gamma) {
  eq.Call<QZProc_PACT_COEFF_LIQ>(
      m, call, 5, key, 0,
      Args(*m.m_externals.T, *m.m_externals.P, Over{x, components}, Over{gamma, components}), 0,
      &m.ComponentList);
}

}  // namespace

// Groups 1 to 6: the concentrations in the user's unit (always), the
// saturation pressures, partial pressures, fugacities and activity
// coefficients as the switches and phase flags ask, and the rate skeleton
// when CORVANECUSTOM is "Yes".
void QZ_CUSTOMRXNRATE::Equations(qz::EquationWalk& eq) {
  using namespace qz::expr;
  using qz::rates::Is;
  const char* rxn = eq.Read(*m_externals.IRXN);
  QZ_VEXRXNPARAMUNION* rpp = ParametersOf(*this, rxn);
  if (rpp == nullptr) return;
  QZ_VEXRXNPARAMUNION& rp = *rpp;
  QZ_TEMPERATURE& t = *m_externals.T;
  QZ_PRESSURE& p = *m_externals.P;
  const QZ_SetValue& components = eq.Read(ComponentList);

  // Group 1: the concentrations in the user's unit (statement 1).
  qz::rates::UserConcentrationEquations(eq, *this, rp, 1, 1);

  // Group 2: the saturation pressures.
  if (CALCULATEPSAT.v())
    eq.Call<QZProc_PVAP_PRESSURES>(*this, 2, 2, 123948672, 0, Args(t, Over{PSAT, components}), 0,
                                   &ComponentList);

  // Group 3: the partial pressures.
  if (CALCULATEPP.v())
    for (QZ_StringSetIter i(components); i.More(); i.Next()) {
      const char* c = eq.Read(i);
      eq.Equation(3, 3, Equals(At(PARTIALPRESSURE, c), At(Y, c) * Expr(p)));
    }

  // Group 4: fugacity coefficients and fugacities, phase by phase.
  if (CALCULATEPHI.v()) {
    if (LIQUIDPHASE.v())
      FugacityBlock<QZProc_PFUGA_LIQ>(eq, *this, components, 4, 123948352, X, PHIL, FUGL);
    if (L1PHASE.v())
      FugacityBlock<QZProc_PFUGA_LIQ>(eq, *this, components, 6, 123949248, X1, PHIL1, FUGL1);
    if (L2PHASE.v())
      FugacityBlock<QZProc_PFUGA_LIQ>(eq, *this, components, 8, 123948224, X2, PHIL2, FUGL2);
    if (SLPHASE.v())
      FugacityBlock<QZProc_PFUGA_LIQ>(eq, *this, components, 10, 123948608, XSL, PHISL, FUGSL);
    if (VAPORPHASE.v())
      FugacityBlock<QZProc_PFUGA_VAP>(eq, *this, components, 12, 123947584, Y, PHIV, FUGV);
  }

  // Group 5: activity coefficients of the liquid phases (none of the vapour).
  if (CALCULATEGAMMA.v()) {
    if (LIQUIDPHASE.v()) ActivityCall(eq, *this, components, 14, 123948416, X, GAMMA);
    if (L1PHASE.v()) ActivityCall(eq, *this, components, 15, 123950208, X1, GAMMA1);
    if (L2PHASE.v()) ActivityCall(eq, *this, components, 16, 123951296, X2, GAMMA2);
    if (SLPHASE.v()) ActivityCall(eq, *this, components, 17, 123950336, XSL, GAMMASL);
  }

  // Group 6: the rate skeleton (statements 18 to 31).
  if (!Is(eq, "Yes", rp.CORVANECUSTOM)) return;
  QZ_VEXRXNCFGMODEL* cfgm = ConfigurationModel(*this);
  if (cfgm == nullptr) return;
  const bool pn = Is(eq, "Partial pressure", rp.CBASIS) && Is(eq, "N/sqm", rp.PRESUNIT);
  const bool pf = Is(eq, "Partial pressure", rp.CBASIS) || Is(eq, "Fugacity", rp.CBASIS);
  qz::rates::RateConstantEquations(eq, *this, rp, rxn, 6, pn);

  const bool standardPower = Is(eq, "Standard", cfgm->POWMETHOD);
  qz::rates::ForwardEquations(eq, *this, rp, rxn, standardPower, pf, cfgm->EPSPOW,
                              {6, 0, 23, 24, "QZ_Eqn25", 123951040, 6});
  eq.Equation(27, 6, -1.0 + Expr(DFC));
  eq.Equation(28, 6, EqualsZero(At(*m_externals.DRVFORCETERMREV, rxn)));
  eq.Equation(29, 6, EqualsZero(At(*m_externals.KREV, rxn)));

  const Expr multiplier(CUSTOMTERM);
  qz::rates::ReactionRateEquation(eq, *this, rp, *cfgm, rxn, 6,
                                  {At(*m_externals.RATE, rxn), nullptr, &multiplier});
}
