// The liquid-liquid equilibrium and its external-variable form: their
// dimensions, the one assignment table they share (the external form's
// bounds and starting compositions land on the holder's objects), the
// sums of the phase compositions, and the external form's check of its
// holder's arrays (rows in lle.h).
#include "properties/lle_shared.h"
#include "properties/property_types.h"

namespace qz::liquids {
namespace {

// The arrays over the component list, in the sub-model's order; the
// external form's X1 and X2 are the holder's.
template <class Model>
void BindLiquidLiquid(Model& model) {
  (*model.KEYCOMPSA).SetDim(model.QZ_KEYCOMPSA_SET1);
  QZ_STRINGSET& components = model.ComponentList.Components();
  if constexpr (!detail::OwnsExternals<Model>::value) {
    (*model.X1).SetDim(components);
    (*model.X2).SetDim(components);
  }
  (*model.Z).SetDim(components);
  (*model.EFF).SetDim(components);
  for (auto* array : {&model.KLL_A, &model.KLL_B, &model.KLL_C, &model.KLL_D})
    (**array).SetDim(components);
  (*model.K).SetDim(components);
  (*model.MWC).SetDim(components);
  (*model.VLSTDC).SetDim(components);
  (*model.SFLOWC).SetDim(model.SEGMENTS);
}

// Assignments 1 to 9.
template <class Links>
void LiquidLiquidDefaults(AssignmentRun& run, Links& links) {
  QZ_LINK_DEFAULTS(run, links, (C_TO_K, 273.15), (GLOBALFLASHBASIS, "Equation"),
                   (GLOBALFLASHSMOOTHTOL, 1e-6), (GLOBALLLSTABILITYCHECK, "On"),
                   (GLOBALPROPMODE, "Rigorous"), (P_MAX, 500.0), (P_MIN, 1e-5), (T_MAX, 9726.85),
                   (T_MIN, -253.15));
}

// Assignment 10, in both passes: "0" and the key components.
template <class Model>
void KeyComponentTexts(AssignmentRun& run, Model& model) {
  run.IndexSet(10, model.QZ_KEYCOMPSA_SET1, flash::KeyComponentSet(model.KEYCOMPS.v()));
}

// Assignments 11 to 33. A key component whose text element is not there is
// skipped.
template <class Model>
void LiquidLiquidAssignments(AssignmentRun& run, Model& model) {
  const YWValue& components = model.ComponentList.v();
  OptionsFromGlobals(run, 11, model);
  run.Assign(14, model.LLSTABILITYCHECK, (*model.m_globals.GLOBALLLSTABILITYCHECK).v());
  run.Assign(15, model.KEYCOMPS, QZ_StrSetValue());
  for (QZ_StringSetIter key(model.KEYCOMPS.v()); key.More(); key.Next())
    run.Assign(16, model.KEYCOMPSA.FindElement(key.v()), key.v());
  StateBounds(run, 17, model);
  UniformFractions(run, 21, held::X1(model), components);
  UniformFractions(run, 22, held::X2(model), components);
  UniformFractions(run, 23, model.Z, components);
  FixEachElement(run, 24, model.EFF, components);
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(25, model.EFF.FindElement(c.v()), 1.0);
  int k = 26;
  for (auto* array : {&model.KLL_A, &model.KLL_B, &model.KLL_C, &model.KLL_D})
    FixEachElement(run, k++, *array, components);
  FixEachElement(run, 30, model.MWC, components);
  FixEachElement(run, 31, model.VLSTDC, components);
  PolymerDefaults(run, 32, model);
}

}  // namespace
}  // namespace qz::liquids

// --- the liquid-liquid equilibrium ---------------------------------------------------

void QZ_PROPS_LLE::Dimensions() { qz::liquids::BindLiquidLiquid(*this); }
void QZ_PROPS_LLE::GlobalDefaults(qz::AssignmentRun& run) {
  qz::liquids::LiquidLiquidDefaults(run, m_globals);
}
void QZ_PROPS_LLE::IndexSets(qz::AssignmentRun& run) { qz::liquids::KeyComponentTexts(run, *this); }
void QZ_PROPS_LLE::Assignments(qz::AssignmentRun& run) {
  qz::liquids::LiquidLiquidAssignments(run, *this);
}

double QZ_PROPS_LLE::SigmaX1() { return qz::flash::Sum(&X1, ComponentList.v()); }
double QZ_PROPS_LLE::SigmaX2() { return qz::flash::Sum(&X2, ComponentList.v()); }
double QZ_PROPS_LLE::SigmaX1MWC() {
  return qz::liquids::SumOfProducts(&X1, &MWC, ComponentList.v());
}
double QZ_PROPS_LLE::SigmaX2MWC() {
  return qz::liquids::SumOfProducts(&X2, &MWC, ComponentList.v());
}
double QZ_PROPS_LLE::SigmaX1VLSTDC() {
  return qz::liquids::SumOfProducts(&X1, &VLSTDC, ComponentList.v());
}
double QZ_PROPS_LLE::SigmaX2VLSTDC() {
  return qz::liquids::SumOfProducts(&X2, &VLSTDC, ComponentList.v());
}

// --- the external-variable form ------------------------------------------------------

void QZ_PROPS_LLE_EXT::Dimensions() { qz::liquids::BindLiquidLiquid(*this); }
void QZ_PROPS_LLE_EXT::GlobalDefaults(qz::AssignmentRun& run) {
  qz::liquids::LiquidLiquidDefaults(run, m_globals);
}
void QZ_PROPS_LLE_EXT::IndexSets(qz::AssignmentRun& run) {
  qz::liquids::KeyComponentTexts(run, *this);
}
void QZ_PROPS_LLE_EXT::Assignments(qz::AssignmentRun& run) {
  qz::liquids::LiquidLiquidAssignments(run, *this);
}

// The holder's X1 and X2 hold the element of every component of this
// sub-model's list.
bool QZ_PROPS_LLE_EXT::ReferencesComplete() const {
  const YWValue& components = ComponentList.v();
  return qz::HolderHasEach(*this, "X1", m_externals.X1, components) &&
         qz::HolderHasEach(*this, "X2", m_externals.X2, components);
}

double QZ_PROPS_LLE_EXT::Sigma126967752(QZ_StringSetIter&) {
  return qz::liquids::SumOfProducts(qz::Linked(m_externals.X1), &MWC, ComponentList.v());
}
double QZ_PROPS_LLE_EXT::Sigma126968392(QZ_StringSetIter&) {
  return qz::liquids::SumOfProducts(qz::Linked(m_externals.X2), &MWC, ComponentList.v());
}
double QZ_PROPS_LLE_EXT::Sigma126969192(QZ_StringSetIter&) {
  return qz::liquids::SumOfProducts(qz::Linked(m_externals.X1), &VLSTDC, ComponentList.v());
}
double QZ_PROPS_LLE_EXT::Sigma126970872(QZ_StringSetIter&) {
  return qz::liquids::SumOfProducts(qz::Linked(m_externals.X2), &VLSTDC, ComponentList.v());
}
double QZ_PROPS_LLE_EXT::Sigma127931032() {
  return qz::flash::Sum(qz::Linked(m_externals.X2), ComponentList.v());
}
double QZ_PROPS_LLE_EXT::Sigma127995352() {
  return qz::flash::Sum(qz::Linked(m_externals.X1), ComponentList.v());
}
