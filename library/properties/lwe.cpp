// The liquid-water equilibrium and its external-variable form: their
// dimensions, the one assignment table they share (the external form's
// bounds and starting compositions land on the holder's objects), the
// sums of the phase compositions, and the external form's check of its
// holder's arrays (rows in lwe.h).
#include "properties/lle_shared.h"
#include "properties/property_types.h"

namespace qz::liquids {
namespace {

template <class Model>
void BindLiquidWater(Model& model) {
  QZ_STRINGSET& components = model.ComponentList.Components();
  if constexpr (!detail::OwnsExternals<Model>::value) {
    (*model.X1).SetDim(components);
    (*model.X2).SetDim(components);
  }
  (*model.Z).SetDim(components);
  (*model.SFLOWC).SetDim(model.SEGMENTS);
}

// Assignments 1 to 9.
template <class Links>
void LiquidWaterDefaults(AssignmentRun& run, Links& links) {
  QZ_LINK_DEFAULTS(run, links, (GLOBALFLASHBASIS, "Equation"), (GLOBALFLASHSMOOTHTOL, 1e-6),
                   (GLOBALPROPMODE, "Rigorous"), (MWW, 18.01528), (P_MAX, 500.0), (P_MIN, 1e-5),
                   (T_MAX, 9726.85), (T_MIN, -253.15), (WATERID, "Water"));
}

// Assignments 10 to 24.
template <class Model>
void LiquidWaterAssignments(AssignmentRun& run, Model& model) {
  const YWValue& components = model.ComponentList.v();
  OptionsFromGlobals(run, 10, model);
  StateBounds(run, 13, model);
  UniformFractions(run, 17, held::X1(model), components);
  UniformFractions(run, 18, held::X2(model), components);
  UniformFractions(run, 19, model.Z, components);
  run.Assign(20, model.MWL2, (*model.m_globals.MWW).v());
  run.Assign(21, model.EFF.SPEC(), QZ_SPEC_FIXED);
  run.Assign(22, model.EFF, 1.0);
  PolymerDefaults(run, 23, model);
}

}  // namespace
}  // namespace qz::liquids

// --- the liquid-water equilibrium --------------------------------------------------

void QZ_PROPS_LWE::Dimensions() { qz::liquids::BindLiquidWater(*this); }
void QZ_PROPS_LWE::GlobalDefaults(qz::AssignmentRun& run) {
  qz::liquids::LiquidWaterDefaults(run, m_globals);
}
void QZ_PROPS_LWE::Assignments(qz::AssignmentRun& run) {
  qz::liquids::LiquidWaterAssignments(run, *this);
}

double QZ_PROPS_LWE::Sigma127821352() { return qz::flash::Sum(&X2, ComponentList.v()); }
double QZ_PROPS_LWE::Sigma127821608() { return qz::flash::Sum(&X1, ComponentList.v()); }

// --- the external-variable form ------------------------------------------------------

void QZ_PROPS_LWE_EXT::Dimensions() { qz::liquids::BindLiquidWater(*this); }
void QZ_PROPS_LWE_EXT::GlobalDefaults(qz::AssignmentRun& run) {
  qz::liquids::LiquidWaterDefaults(run, m_globals);
}
void QZ_PROPS_LWE_EXT::Assignments(qz::AssignmentRun& run) {
  qz::liquids::LiquidWaterAssignments(run, *this);
}

// The holder's X1 and X2 hold the element of every component of this
// sub-model's list.
bool QZ_PROPS_LWE_EXT::ReferencesComplete() const {
  const YWValue& components = ComponentList.v();
  return qz::HolderHasEach(*this, "X1", m_externals.X1, components) &&
         qz::HolderHasEach(*this, "X2", m_externals.X2, components);
}

double QZ_PROPS_LWE_EXT::Sigma127959768() {
  return qz::flash::Sum(qz::Linked(m_externals.X2), ComponentList.v());
}
double QZ_PROPS_LWE_EXT::Sigma127960280() {
  return qz::flash::Sum(qz::Linked(m_externals.X1), ComponentList.v());
}
