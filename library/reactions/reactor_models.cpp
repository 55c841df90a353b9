// The models a reactor holds (rows in reactor_models.h): their bindings,
// assignments and equations.
//
// The single-point model and its replaceable form share one walk, as do the
// plug-flow model and its replaceable form; what differs (the statement
// numbers and groups, the procedure keys, the catalyst links) is a form's
// data. Every look-up of a sub-model or of one of its elements is checked:
// a missing configuration-level or point model, or a point model's array
// without the element of the reacting phase (a PHASE outside the
// configuration's ACTIVEPHASE), skips the statements that would read it, in
// both views; the degrees-of-freedom report then names what stays open.
//
// A replaceable sub-model is whatever its virtual reference holds when the
// operation runs, read as the base type it declares; a reference that holds
// nothing gets its declared type's default instance first, and the
// operation refuses when none can be made.
//
// The point models' ICFG is assigned 1 by each rate model (the last
// assignment of each): the configuration-level model is element 1 of
// IRXNCFGMODEL, and the point model finds it as IRXNCFGMODEL(ICFG).
#include "procedures/declarations.h"
#include "reactions/rate_kit.h"
#include "reactions/reaction_types.h"

namespace {

// The member count of a table: registered members and later registrations.
#define QZ_REACTOR_COUNT(KIND, ...) QZ_REACTOR_COUNT_##KIND
#define QZ_REACTOR_COUNT_MEMBER +1
#define QZ_REACTOR_COUNT_REGISTER +1
#define QZ_REACTOR_COUNT_DECLARE
#define QZ_REACTOR_COUNT_INDEX_SETS
#define QZ_REACTOR_COUNT_ASSIGNMENTS
#define QZ_REACTOR_COUNT_EQUATIONS
#define QZ_REACTOR_COUNT_DIMENSIONS
#define QZ_REACTOR_COUNT_USABLE
static_assert((0 QZ_BODY_VEXRXNRATE(QZ_REACTOR_COUNT)) == 16,
              "single-point rate model: 16 members");
static_assert((0 QZ_BODY_VEXRXNRATECUSTOM(QZ_REACTOR_COUNT)) == 16,
              "replaceable single-point rate model: 16 members");
static_assert((0 QZ_BODY_VEXRXNCONTAINER(QZ_REACTOR_COUNT)) == 4, "reaction container: 4 members");
static_assert((0 QZ_BODY_VEXPLUGRXNRATE(QZ_REACTOR_COUNT)) == 24,
              "plug-flow rate model: 24 members");
static_assert((0 QZ_BODY_VEXPLUGRXNRATECUSTOM(QZ_REACTOR_COUNT)) == 24,
              "replaceable plug-flow rate model: 24 members");

using qz::Args;
using qz::Is;
using qz::Over;
using qz::SameText;

// --- sub-models ----------------------------------------------------------------------------

// The object a virtual reference holds, after giving it its declared type's
// default instance when it holds nothing; null when none can be made.
QZ_Type* Held(QZ_VirtualBase& reference) {
  if (reference.VirtualLink() == nullptr) reference.AttachDefault();
  return reference.VirtualLink();
}

// The object a virtual reference holds, read as E; null when it holds
// nothing or something else.
template <class E>
E* HeldAs(QZ_VirtualBase& reference) {
  return dynamic_cast<E*>(reference.VirtualLink());
}

// Element i of the array a virtual reference holds, read as E (the element
// type of the array the reference declares, or a type derived from it).
template <class E>
E* HeldElement(QZ_VirtualBase& reference, int i) {
  auto* array = dynamic_cast<QZ_BASE_I*>(reference.VirtualLink());
  return array != nullptr ? dynamic_cast<E*>(array->Find(i)) : nullptr;
}

// The configuration reference of a sub-model; null without the sub-model.
template <class M>
QZ_VarParamProp* ConfigurationOf(M* model) {
  return model != nullptr ? &model->IRXNCFG : nullptr;
}
template <class M>
QZ_VarParamProp* IndexOf(M* model) {
  return model != nullptr ? &model->ICFG : nullptr;
}

// The structure a configuration reference names; null while unbound.
template <class R>
QZ_VEXRXNBASECFG* StructureOf(R& reference) {
  return qz::IsBound(reference) ? &static_cast<QZ_VEXRXNBASECFG&>(*reference) : nullptr;
}

// "Liquid", "Liquid1" or "Liquid2", by the host's set membership.
bool IsLiquid(const char* phase) {
  const QZ_StrSetValue liquids("Liquid\"Liquid1\"Liquid2\"");
  return SetContainsName(phase, liquids) != 0;
}

// --- the single-point walk -------------------------------------------------------------------

// What the single-point model and its replaceable form do differently.
struct SingleForm {
  int molWeightKey;
  int liquidKey;
  int vapourKey;
  bool heatsBeforeCorrection;  // "QZ_Eqn13" the reference heats in +11, else the correction
};
constexpr SingleForm kSingle{126379904, 126378880, 126379392, true};
constexpr SingleForm kSingleCustom{126380864, 126384192, 126382976, false};

template <class M>
void SinglePointWalk(M& m, qz::EquationWalk& eq, QZ_VEXRXNBASECFGMODEL* cfg, QZ_VEXRXNBASEMODEL* pt,
                     const SingleForm& form) {
  using namespace qz::expr;
  QZ_VEXRXNBASECFG* structure = StructureOf(m.IRXNCFG);
  const QZ_SetValue& comps = eq.Read(m.ComponentList);
  const char* phase = eq.Read(m.PHASE);

  eq.Call<QZProc_PMOLWEIGHTS>(m, 1, 1, form.molWeightKey, 0, Args(Over{m.MWS, comps}), 0,
                              &m.ComponentList);
  if (cfg != nullptr) {
    YWValue both(eq.Read(cfg->ComponentList));
    both *= comps;
    for (QZ_StringSetIter c(both); c.More(); c.Next())
      eq.Equation(2, 2, Equals(At(cfg->MWS, eq.Read(c)), At(m.MWS, eq.Read(c))));
    if (Is(eq, "Yes", m.SOLIDCATALYSTPRESENT)) {
      eq.Equation(3, 3, Equals(cfg->CATDENSITY, m.CATDENSITY));
      eq.Equation(4, 3, Equals(cfg->BEDVOIDAGE, m.BEDVOIDAGE));
    }
  }
  if (pt != nullptr) {
    eq.Equation(5, 4, Equals(pt->T, m.T));
    eq.Equation(6, 5, Equals(pt->P, m.P));
    if (QZ_VEXRXNBASECFG* own = StructureOf(pt->IRXNCFG))
      for (QZ_StringSetIter p(eq.Read(own->ACTIVEPHASE)); p.More(); p.Next())
        eq.Equation(7, 6, -1.0 + At(pt->HOLDUP, eq.Read(p)));
  }
  if (IsLiquid(phase))
    eq.Call<QZProc_PDENS_MOL_LIQ>(m, 8, 7, form.liquidKey, 0,
                                  Args(m.T, m.P, Over{m.Z, comps}, m.RHO), 0, &m.ComponentList);
  else if (SameText(phase, "Vapor"))
    eq.Call<QZProc_PDENS_MOL_VAP>(m, 9, 7, form.vapourKey, 0,
                                  Args(m.T, m.P, Over{m.Z, comps}, m.RHO), 0, &m.ComponentList);
  if (pt != nullptr) {
    for (QZ_StringSetIter c(comps); c.More(); c.Next())
      eq.Equation(10, 8, Equals(At(pt->Z, phase, eq.Read(c)), At(m.Z, eq.Read(c))));
    eq.Equation(11, 9, Equals(At(pt->RHO, phase), m.RHO));
    for (QZ_StringSetIter c(comps); c.More(); c.Next())
      eq.Equation(12, 10, Equals(At(m.RATE, eq.Read(c)), At(pt->COMPRATE, phase, eq.Read(c))));
  }

  const auto heats = [&](int number, int group) {
    if (structure == nullptr || cfg == nullptr || !Is(eq, "Yes", structure->CALCHEATOFREACTION))
      return;
    QZ_VEXRXNBASECFG* theirs = StructureOf(cfg->IRXNCFG);
    if (theirs == nullptr) return;
    YWValue both(eq.Read(structure->RXNSET));
    both *= eq.Read(theirs->RXNSET);
    for (QZ_StringSetIter r(both); r.More(); r.Next())
      eq.Equation(number, group, Equals(At(m.DHRXNREF, eq.Read(r)), At(cfg->DHRXNREF, eq.Read(r))));
  };
  const auto correction = [&](int number, int group) {
    if (pt != nullptr) eq.Equation(number, group, Equals(m.QRXNCORR, At(pt->QRXNCORRPHASE, phase)));
  };
  if (form.heatsBeforeCorrection) {
    heats(13, 11);
    correction(14, 12);
  } else {
    correction(13, 11);
    heats(14, 12);
  }
}

// --- the plug-flow walk -----------------------------------------------------------------------

// What the plug-flow model and its replaceable form do differently: the
// replaceable form has no catalyst links, so its later statements are
// numbered two lower and grouped one lower.
struct PlugForm {
  int molWeightKey;
  int liquidKey;
  int vapourKey;
  bool catalyst;
};
constexpr PlugForm kPlug{126373376, 126372672, 126373696, true};
constexpr PlugForm kPlugCustom{126378496, 126376704, 126377024, false};

// The density call at point i: T(i), P(i), the point's composition as one
// array, RHO(i); none without one of the point's scalars.
template <class M>
auto DensityArguments(M& m, const QZ_SetValue& comps, int i) {
  return [&m, &comps, i](QZ_DynamicProcExtensions& p) {
    p.Argument(*m.T.FindElement(i));
    p.Argument(*m.P.FindElement(i));
    int n = 0;
    for (QZ_StringSetIter c(comps); c.More(); c.Next())
      if (m.Z.FindElement(c.v(), i) != nullptr) ++n;
    p.Argument();
    p.SetDimensionSize(n);
    for (QZ_StringSetIter c(comps); c.More(); c.Next())
      if (auto* z = m.Z.FindElement(c.v(), i)) p.Element(*z);
    p.Argument(*m.RHO.FindElement(i));
  };
}

template <class M, class Point>
void PlugFlowWalk(M& m, qz::EquationWalk& eq, QZ_VEXRXNBASECFGMODEL* cfg, Point point,
                  const PlugForm& form) {
  using namespace qz::expr;
  QZ_VEXRXNBASECFG* structure = StructureOf(m.IRXNCFG);
  const QZ_SetValue& comps = eq.Read(m.ComponentList);
  const char* phase = eq.Read(m.PHASE);
  const int n = form.catalyst ? 0 : 2;  // statement numbers below the catalyst links
  const int g = form.catalyst ? 0 : 1;  // groups below them
  const int points = m.NPOINTS.v();

  eq.Call<QZProc_PMOLWEIGHTS>(m, 1, 1, form.molWeightKey, 0, Args(Over{m.MWS, comps}), 0,
                              &m.ComponentList);
  if (cfg != nullptr) {
    YWValue both(eq.Read(cfg->ComponentList));
    both *= comps;
    for (QZ_StringSetIter c(both); c.More(); c.Next())
      eq.Equation(2, 2, Equals(At(cfg->MWS, eq.Read(c)), At(m.MWS, eq.Read(c))));
    if (form.catalyst && Is(eq, "Yes", m.SOLIDCATALYSTPRESENT)) {
      eq.Equation(3, 3, Equals(cfg->CATDENSITY, m.CATDENSITY));
      eq.Equation(4, 3, Equals(cfg->BEDVOIDAGE, m.BEDVOIDAGE));
    }
  }
  const bool liquid = IsLiquid(phase);
  const bool vapour = !liquid && SameText(phase, "Vapor");
  for (int i = 1; i <= points; ++i) {
    const bool scalars = m.T.FindElement(i) != nullptr && m.P.FindElement(i) != nullptr &&
                         m.RHO.FindElement(i) != nullptr;
    if (liquid && scalars)
      eq.Call<QZProc_PDENS_MOL_LIQ>(m, 5 - n, 4 - g, form.liquidKey, 0,
                                    DensityArguments(m, comps, i), 0, &m.ComponentList);
    else if (vapour && scalars)
      eq.Call<QZProc_PDENS_MOL_VAP>(m, 6 - n, 4 - g, form.vapourKey, 0,
                                    DensityArguments(m, comps, i), 0, &m.ComponentList);
    QZ_VEXRXNBASEMODEL* pt = point(i);
    if (pt == nullptr) continue;
    eq.Equation(7 - n, 4 - g, Equals(pt->T, At(m.T, i)));
    eq.Equation(8 - n, 4 - g, Equals(pt->P, At(m.P, i)));
    for (QZ_StringSetIter c(comps); c.More(); c.Next())
      eq.Equation(9 - n, 4 - g, Equals(At(pt->Z, phase, eq.Read(c)), At(m.Z, eq.Read(c), i)));
    eq.Equation(10 - n, 4 - g, Equals(At(pt->RHO, phase), At(m.RHO, i)));
    if (QZ_VEXRXNBASECFG* own = StructureOf(pt->IRXNCFG))
      for (QZ_StringSetIter p(eq.Read(own->ACTIVEPHASE)); p.More(); p.Next())
        eq.Equation(11 - n, 4 - g, -1.0 + At(pt->HOLDUP, eq.Read(p)));
  }
  for (int i = 1; i <= points; ++i)
    if (QZ_VEXRXNBASEMODEL* pt = point(i))
      for (QZ_StringSetIter c(comps); c.More(); c.Next())
        eq.Equation(12 - n, 5 - g,
                    Equals(At(m.RATE, eq.Read(c), i), At(pt->COMPRATE, phase, eq.Read(c))));
  if (structure != nullptr && cfg != nullptr && Is(eq, "Yes", structure->CALCHEATOFREACTION)) {
    if (QZ_VEXRXNBASECFG* theirs = StructureOf(cfg->IRXNCFG)) {
      YWValue both(eq.Read(structure->RXNSET));
      both *= eq.Read(theirs->RXNSET);
      for (QZ_StringSetIter r(both); r.More(); r.Next())
        eq.Equation(13 - n, 6 - g,
                    Equals(At(m.DHRXNREF, eq.Read(r)), At(cfg->DHRXNREF, eq.Read(r))));
    }
  }
  for (int i = 1; i <= points; ++i)
    if (QZ_VEXRXNBASEMODEL* pt = point(i))
      eq.Equation(14 - n, 7 - g, Equals(At(m.QRXNCORR, i), At(pt->QRXNCORRPHASE, phase)));
}

// The integers 1 to n as the host builds them.
QZ_IntSetValue Points(const QZ_INTEGERPARAMETER& npoints) { return QZ_IntSetValue(1, npoints.v()); }

// A plug-flow model's references over its points and components, and its
// heats of reaction over the configuration's reactions.
template <class M>
void DimensionPointReferences(M& m) {
  QZ_STRINGSET& components = m.ComponentList.Components();
  (*m.T).SetDim(m.QZ_T_SET1);
  (*m.P).SetDim(m.QZ_P_SET1);
  (*m.Z).SetDim(components, m.QZ_Z_SET2);
  (*m.MWS).SetDim(components);
  (*m.RHO).SetDim(m.QZ_RHO_SET1);
  (*m.RATE).SetDim(components, m.QZ_RATE_SET2);
  if (QZ_VEXRXNBASECFG* structure = StructureOf(m.IRXNCFG)) (*m.DHRXNREF).SetDim(structure->RXNSET);
  (*m.QRXNCORR).SetDim(m.QZ_QRXNCORR_SET1);
}

}  // namespace

// --- the single-point model -------------------------------------------------------------------

void QZ_VEXRXNRATE::Dimensions() {
  (*Z).SetDim(ComponentList.Components());
  (*MWS).SetDim(ComponentList.Components());
  (*RATE).SetDim(ComponentList.Components());
  if (QZ_VEXRXNBASECFG* structure = StructureOf(IRXNCFG)) (*DHRXNREF).SetDim(structure->RXNSET);
  (*IRXNCFGMODEL).SetDim(QZ_IRXNCFGMODEL_SET1);
}

int QZ_VEXRXNRATE::Refusal() { return qz::IsBound(IRXNCFG) ? 0 : qz::kUnboundReference; }

void QZ_VEXRXNRATE::IndexSets(qz::AssignmentRun& run) {
  run.IndexSet(1, QZ_IRXNCFGMODEL_SET1, true);
}

void QZ_VEXRXNRATE::Assignments(qz::AssignmentRun& run) {
  run.Assign(2, SOLIDCATALYSTPRESENT, "No");
  const QZ_IntSetValue one("1\"");
  for (QZ_IntegerSetIter i(one); i.More(); i.Next())
    run.Assign(3, ConfigurationOf(IRXNCFGMODEL.FindElement(i.v())), IRXNCFG.v());
  run.Assign(4, IRXNMODEL.IRXNCFG, IRXNCFG.v());
  run.Assign(5, IRXNMODEL.ICFG, 1);  // the configuration-level model is element 1
}

void QZ_VEXRXNRATE::Equations(qz::EquationWalk& eq) {
  SinglePointWalk(*this, eq, IRXNCFGMODEL.FindElement(1), &IRXNMODEL, kSingle);
}

// --- the replaceable single-point model
// -----------------------------------------------------------

void QZ_VEXRXNRATECUSTOM::Dimensions() {
  if (auto* models = dynamic_cast<QZ_BASE_I*>(Held(IRXNCFGMODEL)))
    models->SetDim(QZ_IRXNCFGMODEL_SET1);
  (*Z).SetDim(ComponentList.Components());
  (*MWS).SetDim(ComponentList.Components());
  (*RATE).SetDim(ComponentList.Components());
  if (QZ_VEXRXNBASECFG* structure = StructureOf(IRXNCFG)) (*DHRXNREF).SetDim(structure->RXNSET);
}

int QZ_VEXRXNRATECUSTOM::Refusal() {
  const bool held = dynamic_cast<QZ_BASE_I*>(Held(IRXNCFGMODEL)) != nullptr &&
                    dynamic_cast<QZ_VEXRXNBASEMODEL*>(Held(IRXNMODEL)) != nullptr;
  return held && qz::IsBound(IRXNCFG) ? 0 : qz::kUnboundReference;
}

void QZ_VEXRXNRATECUSTOM::IndexSets(qz::AssignmentRun& run) {
  run.IndexSet(1, QZ_IRXNCFGMODEL_SET1, true);
}

void QZ_VEXRXNRATECUSTOM::Assignments(qz::AssignmentRun& run) {
  if (const int refused = Refusal()) {
    run.Refuse(refused);
    return;
  }
  run.Assign(2, SOLIDCATALYSTPRESENT, "No");
  run.Assign(3, QRXNCORR, 0.0);
  const QZ_IntSetValue one("1\"");
  for (QZ_IntegerSetIter i(one); i.More(); i.Next())
    run.Assign(4, ConfigurationOf(HeldElement<QZ_VEXRXNBASECFGMODEL>(IRXNCFGMODEL, i.v())),
               IRXNCFG.v());
  QZ_VEXRXNBASEMODEL* pt = HeldAs<QZ_VEXRXNBASEMODEL>(IRXNMODEL);
  run.Assign(5, ConfigurationOf(pt), IRXNCFG.v());
  run.Assign(6, IndexOf(pt), 1);  // the configuration-level model is element 1
}

void QZ_VEXRXNRATECUSTOM::Equations(qz::EquationWalk& eq) {
  SinglePointWalk(*this, eq, HeldElement<QZ_VEXRXNBASECFGMODEL>(IRXNCFGMODEL, 1),
                  HeldAs<QZ_VEXRXNBASEMODEL>(IRXNMODEL), kSingleCustom);
}

// --- the reaction container ---------------------------------------------------------------------

void QZ_VEXRXNCONTAINER::Dimensions() {
  if (auto* models = dynamic_cast<QZ_BASE_I*>(Held(IRXNCFGMODEL)))
    models->SetDim(QZ_IRXNCFGMODEL_SET1);
}

int QZ_VEXRXNCONTAINER::Refusal() {
  const bool held = dynamic_cast<QZ_BASE_I*>(Held(IRXNCFGMODEL)) != nullptr &&
                    dynamic_cast<QZ_VEXRXNBASEMODEL*>(Held(IRXNMODEL)) != nullptr;
  return held ? 0 : qz::kUnboundReference;
}

void QZ_VEXRXNCONTAINER::IndexSets(qz::AssignmentRun& run) {
  run.IndexSet(1, QZ_IRXNCFGMODEL_SET1, Points(IMAXCFGS));
}

// --- the plug-flow model ------------------------------------------------------------------------

void QZ_VEXPLUGRXNRATE::Dimensions() {
  DimensionPointReferences(*this);
  (*IRXNCFGMODEL).SetDim(QZ_IRXNCFGMODEL_SET1);
  (*IRXNMODEL).SetDim(QZ_IRXNMODEL_SET1);
}

int QZ_VEXPLUGRXNRATE::Refusal() { return qz::IsBound(IRXNCFG) ? 0 : qz::kUnboundReference; }

void QZ_VEXPLUGRXNRATE::IndexSets(qz::AssignmentRun& run) {
  run.IndexSet(1, QZ_T_SET1, Points(NPOINTS));
  run.IndexSet(2, QZ_P_SET1, Points(NPOINTS));
  run.IndexSet(3, QZ_Z_SET2, Points(NPOINTS));
  run.IndexSet(4, QZ_RHO_SET1, Points(NPOINTS));
  run.IndexSet(5, QZ_RATE_SET2, Points(NPOINTS));
  run.IndexSet(6, QZ_QRXNCORR_SET1, Points(NPOINTS));
  run.IndexSet(7, QZ_IRXNCFGMODEL_SET1, QZ_IntSetValue("1\""));
  run.IndexSet(8, QZ_IRXNMODEL_SET1, Points(NPOINTS));
}

void QZ_VEXPLUGRXNRATE::Assignments(qz::AssignmentRun& run) {
  run.Assign(9, NPOINTS, 1);
  run.Assign(10, SOLIDCATALYSTPRESENT, "No");
  const QZ_IntSetValue one("1\"");
  for (QZ_IntegerSetIter k(one); k.More(); k.Next())
    run.Assign(11, ConfigurationOf(IRXNCFGMODEL.FindElement(k.v())), IRXNCFG.v());
  const QZ_IntSetValue points = Points(NPOINTS);
  for (QZ_IntegerSetIter i(points); i.More(); i.Next())
    run.Assign(12, ConfigurationOf(IRXNMODEL.FindElement(i.v())), IRXNCFG.v());
  for (QZ_IntegerSetIter i(points); i.More(); i.Next())
    run.Assign(13, IndexOf(IRXNMODEL.FindElement(i.v())), 1);  // configuration-level model 1
}

void QZ_VEXPLUGRXNRATE::Equations(qz::EquationWalk& eq) {
  PlugFlowWalk(
      *this, eq, IRXNCFGMODEL.FindElement(1),
      [this](int i) -> QZ_VEXRXNBASEMODEL* { return IRXNMODEL.FindElement(i); }, kPlug);
}

// --- the replaceable plug-flow model
// ----------------------------------------------------------------

void QZ_VEXPLUGRXNRATECUSTOM::Dimensions() {
  if (auto* models = dynamic_cast<QZ_BASE_I*>(Held(IRXNCFGMODEL)))
    models->SetDim(QZ_IRXNCFGMODEL_SET1);
  if (auto* points = dynamic_cast<QZ_BASE_I*>(Held(IRXNMODEL))) points->SetDim(QZ_IRXNMODEL_SET1);
  DimensionPointReferences(*this);
}

int QZ_VEXPLUGRXNRATECUSTOM::Refusal() {
  const bool held = dynamic_cast<QZ_BASE_I*>(Held(IRXNCFGMODEL)) != nullptr &&
                    dynamic_cast<QZ_BASE_I*>(Held(IRXNMODEL)) != nullptr;
  return held && qz::IsBound(IRXNCFG) ? 0 : qz::kUnboundReference;
}

void QZ_VEXPLUGRXNRATECUSTOM::IndexSets(qz::AssignmentRun& run) {
  run.IndexSet(1, QZ_IRXNCFGMODEL_SET1, QZ_IntSetValue("1\""));
  run.IndexSet(2, QZ_IRXNMODEL_SET1, Points(NPOINTS));
  run.IndexSet(3, QZ_T_SET1, Points(NPOINTS));
  run.IndexSet(4, QZ_P_SET1, Points(NPOINTS));
  run.IndexSet(5, QZ_Z_SET2, Points(NPOINTS));
  run.IndexSet(6, QZ_RHO_SET1, Points(NPOINTS));
  run.IndexSet(7, QZ_RATE_SET2, Points(NPOINTS));
  run.IndexSet(8, QZ_QRXNCORR_SET1, Points(NPOINTS));
}

void QZ_VEXPLUGRXNRATECUSTOM::Assignments(qz::AssignmentRun& run) {
  if (const int refused = Refusal()) {
    run.Refuse(refused);
    return;
  }
  run.Assign(9, NPOINTS, 1);
  run.Assign(10, SOLIDCATALYSTPRESENT, "No");
  const QZ_IntSetValue points = Points(NPOINTS);
  for (QZ_IntegerSetIter i(points); i.More(); i.Next())
    run.Assign(11, QRXNCORR.FindElement(i.v()), 0.0);
  const QZ_IntSetValue one("1\"");
  for (QZ_IntegerSetIter k(one); k.More(); k.Next())
    run.Assign(12, ConfigurationOf(HeldElement<QZ_VEXRXNBASECFGMODEL>(IRXNCFGMODEL, k.v())),
               IRXNCFG.v());
  for (QZ_IntegerSetIter i(points); i.More(); i.Next())
    run.Assign(13, ConfigurationOf(HeldElement<QZ_VEXRXNBASEMODEL>(IRXNMODEL, i.v())), IRXNCFG.v());
  for (QZ_IntegerSetIter i(points); i.More(); i.Next())
    run.Assign(14, IndexOf(HeldElement<QZ_VEXRXNBASEMODEL>(IRXNMODEL, i.v())), 1);
}

void QZ_VEXPLUGRXNRATECUSTOM::Equations(qz::EquationWalk& eq) {
  PlugFlowWalk(
      *this, eq, HeldElement<QZ_VEXRXNBASECFGMODEL>(IRXNCFGMODEL, 1),
      [this](int i) { return HeldElement<QZ_VEXRXNBASEMODEL>(IRXNMODEL, i); }, kPlugCustom);
}
