// The single-phase and point property sub-models (rows in phase_models.h):
// their bindings, their assignments (the property sub-models' common head:
// the globals' defaults 1 to 5, the property mode and the bounds of T and P
// from the globals 6 to 10, the uniform fractions; then each model's own),
// the liquid over a holder's state's check of the holder's X, and the sums
// of the bubble and dew points.
#include "base/helpers.h"
#include "properties/flash_kit.h"
#include "properties/property_types.h"

using qz::UniformFractions;

namespace {

// The member rows of a body, counted: a link row counts its links, an
// externals row its references.
#define QZ_PHASE_ARGC(...) QZ_PHASE_ARGC_I(__VA_ARGS__, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define QZ_PHASE_ARGC_I(A1, A2, A3, A4, A5, A6, A7, A8, N, ...) N
#define QZ_PHASE_COUNT(KIND, ...) QZ_PHASE_COUNT_##KIND(__VA_ARGS__)
#define QZ_PHASE_COUNT_LINKS(HOLDER) +qz::links::HOLDER::kCount
#define QZ_PHASE_COUNT_EXTERNALS(...) +QZ_PHASE_ARGC(__VA_ARGS__)
#define QZ_PHASE_COUNT_MEMBER(...) +1
#define QZ_PHASE_COUNT_DIMENSIONS(...)
#define QZ_PHASE_COUNT_GLOBAL_DEFAULTS(...)
#define QZ_PHASE_COUNT_ASSIGNMENTS(...)
#define QZ_PHASE_COUNT_EQUATIONS(...)
#define QZ_PHASE_COUNT_COMPLETE(...)
#define QZ_PHASE_COUNT_DECLARE(...)
#define QZ_PHASE_MEMBERS(NAME) (0 QZ_BODY_##NAME(QZ_PHASE_COUNT))

static_assert(QZ_PHASE_MEMBERS(PROPS_VAPOR) == 18, "vapour: 18 members");
static_assert(QZ_PHASE_MEMBERS(PROPS_VAPOR) + QZ_PHASE_MEMBERS(PROPS_VAP_ENTR) == 20,
              "vapour entropy: 2 members after the vapour's 18");
static_assert(QZ_PHASE_MEMBERS(PROPS_LIQUID) == 19, "liquid: 19 members");
static_assert(QZ_PHASE_MEMBERS(PROPS_LIQUID_EXT) == 19, "holder's liquid: 19 members");
static_assert(QZ_PHASE_MEMBERS(PROPS_LIQ_ENTR) == 21, "liquid entropy: 21 members");
static_assert(QZ_PHASE_MEMBERS(PROPS_SOLID) == 12, "solid: 12 members");
static_assert(QZ_PHASE_MEMBERS(PROPS_ENTR) == 25, "mixture entropy: 25 members");
static_assert(QZ_PHASE_MEMBERS(PROPS_BUB2) == 20 && QZ_PHASE_MEMBERS(PROPS_DEW2) == 20,
              "bubble and dew points: 20 members each");

// Assignments 1 to 5, alike in every model.
template <class Links>
void PropertyDefaults(qz::AssignmentRun& run, Links& links) {
  QZ_LINK_DEFAULTS(run, links, (GLOBALPROPMODE, "Rigorous"), (P_MAX, 500.0), (P_MIN, 1e-5),
                   (T_MAX, 9726.85), (T_MIN, -253.15));
}

// Assignments 6 to 10: the property mode and the bounds of T and P from
// the globals, as they stand after the defaults.
template <class Model>
void ModeAndBounds(qz::AssignmentRun& run, Model& m) {
  auto& g = m.m_globals;
  auto& T = qz::by_name::T(m);
  auto& P = qz::by_name::P(m);
  run.Assign(6, m.PROPMODE, (*g.GLOBALPROPMODE).v());
  run.Assign(7, T.LOWER(), (*g.T_MIN).v());
  run.Assign(8, T.UPPER(), (*g.T_MAX).v());
  run.Assign(9, P.LOWER(), (*g.P_MIN).v());
  run.Assign(10, P.UPPER(), (*g.P_MAX).v());
}

// Assignments 12 to 14 of the vapour and liquid forms: no polymer, the
// segment set from the component list, and "Rigorous" for a polymer.
template <class Model>
void PolymerAssignments(qz::AssignmentRun& run, Model& m) {
  run.Assign(12, m.POLYMERPROP, "No");
  run.Assign(13, m.SEGMENTS, m.ComponentList.OptionArray()("SEGMENTS").v());
  if (qz::SameText("Yes", m.POLYMERPROP.v())) run.Assign(14, m.PROPMODE, "Rigorous");
}

// The common head with one composition, then the polymer assignments.
template <class Model, class Array>
void PhaseAssignments(qz::AssignmentRun& run, Model& m, Array& fractions) {
  ModeAndBounds(run, m);
  UniformFractions(run, 11, fractions, m.ComponentList.v());
  PolymerAssignments(run, m);
}

template <class Model>
void BindSegments(Model& m) {
  (*m.SFLOWC).SetDim(m.SEGMENTS);
}

template <class Point>
void BindPoint(Point& m) {
  QZ_STRINGSET& components = m.ComponentList.Components();
  (*m.X).SetDim(components);
  (*m.Y).SetDim(components);
  (*m.K).SetDim(components);
}

}  // namespace

// --- bindings ---------------------------------------------------------------------

void QZ_PROPS_VAPOR::Dimensions() {
  (*Y).SetDim(ComponentList.Components());
  BindSegments(*this);
}
void QZ_PROPS_LIQUID::Dimensions() {
  (*X).SetDim(ComponentList.Components());
  BindSegments(*this);
}
void QZ_PROPS_LIQUID_EXT::Dimensions() { BindSegments(*this); }
void QZ_PROPS_LIQ_ENTR::Dimensions() {
  (*X).SetDim(ComponentList.Components());
  BindSegments(*this);
}
void QZ_PROPS_SOLID::Dimensions() { (*X).SetDim(ComponentList.Components()); }
void QZ_PROPS_ENTR::Dimensions() {
  QZ_STRINGSET& components = ComponentList.Components();
  (*Y).SetDim(components);
  (*X).SetDim(components);
  (*X1).SetDim(components);
  (*X2).SetDim(components);
}
void QZ_PROPS_BUB2::Dimensions() { BindPoint(*this); }
void QZ_PROPS_DEW2::Dimensions() { BindPoint(*this); }

// --- assignments ------------------------------------------------------------------

void QZ_PROPS_VAPOR::GlobalDefaults(qz::AssignmentRun& run) { PropertyDefaults(run, m_globals); }
void QZ_PROPS_VAPOR::Assignments(qz::AssignmentRun& run) { PhaseAssignments(run, *this, Y); }

void QZ_PROPS_LIQUID::GlobalDefaults(qz::AssignmentRun& run) { PropertyDefaults(run, m_globals); }
void QZ_PROPS_LIQUID::Assignments(qz::AssignmentRun& run) { PhaseAssignments(run, *this, X); }

void QZ_PROPS_LIQUID_EXT::GlobalDefaults(qz::AssignmentRun& run) {
  PropertyDefaults(run, m_globals);
}
void QZ_PROPS_LIQUID_EXT::Assignments(qz::AssignmentRun& run) {
  PhaseAssignments(run, *this, *m_externals.X);
}
bool QZ_PROPS_LIQUID_EXT::ReferencesComplete() const {
  return qz::HolderHasEach(*this, "X", m_externals.X, ComponentList.v());
}

void QZ_PROPS_LIQ_ENTR::GlobalDefaults(qz::AssignmentRun& run) { PropertyDefaults(run, m_globals); }
void QZ_PROPS_LIQ_ENTR::Assignments(qz::AssignmentRun& run) { PhaseAssignments(run, *this, X); }

void QZ_PROPS_SOLID::GlobalDefaults(qz::AssignmentRun& run) { PropertyDefaults(run, m_globals); }
void QZ_PROPS_SOLID::Assignments(qz::AssignmentRun& run) {
  ModeAndBounds(run, *this);
  UniformFractions(run, 11, X, ComponentList.v());
}

void QZ_PROPS_ENTR::GlobalDefaults(qz::AssignmentRun& run) { PropertyDefaults(run, m_globals); }
void QZ_PROPS_ENTR::Assignments(qz::AssignmentRun& run) {
  const YWValue& components = ComponentList.v();
  ModeAndBounds(run, *this);
  UniformFractions(run, 11, Y, components);
  UniformFractions(run, 12, X, components);
  UniformFractions(run, 13, X1, components);
  UniformFractions(run, 14, X2, components);
}

namespace {
template <class Point>
void PointAssignments(qz::AssignmentRun& run, Point& m) {
  const YWValue& components = m.ComponentList.v();
  ModeAndBounds(run, m);
  UniformFractions(run, 11, m.X, components);
  UniformFractions(run, 12, m.Y, components);
  run.Assign(13, m.HALF, 0.5);
  run.Assign(14, m.HALF.SPEC(), QZ_SPEC_FIXED);
}
}  // namespace

void QZ_PROPS_BUB2::GlobalDefaults(qz::AssignmentRun& run) { PropertyDefaults(run, m_globals); }
void QZ_PROPS_BUB2::Assignments(qz::AssignmentRun& run) { PointAssignments(run, *this); }
double QZ_PROPS_BUB2::Sigma128192992() { return qz::flash::Sum(&Y, ComponentList.v()); }

void QZ_PROPS_DEW2::GlobalDefaults(qz::AssignmentRun& run) { PropertyDefaults(run, m_globals); }
void QZ_PROPS_DEW2::Assignments(qz::AssignmentRun& run) { PointAssignments(run, *this); }
double QZ_PROPS_DEW2::Sigma128200640() { return qz::flash::Sum(&X, ComponentList.v()); }
