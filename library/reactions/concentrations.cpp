// The concentration conversions' bindings, assignments and equations (rows
// in concentrations.h).
#include "frame/container_ops.h"
#include "frame/helpers.h"
#include "reactions/reaction_types.h"

namespace {

#define QZ_CONC_COUNT_ROW(KIND, ...) QZ_CONC_COUNT_ROW_##KIND(__VA_ARGS__)
#define QZ_CONC_COUNT_ROW_LINKS(HOLDER) +qz::links::HOLDER::kCount
#define QZ_CONC_COUNT_ROW_EXTERNALS(...) +QZ_REF_COUNT(__VA_ARGS__)
#define QZ_CONC_COUNT_ROW_MEMBER(...) +1
#define QZ_CONC_COUNT_ROW_GLOBAL_DEFAULTS(...)
#define QZ_CONC_COUNT_ROW_ASSIGNMENTS(...)
#define QZ_CONC_COUNT_ROW_EQUATIONS(...)
#define QZ_CONC_COUNT_ROW_DIMENSIONS(...)
static_assert((0 QZ_BODY_MF2CONC(QZ_CONC_COUNT_ROW)) == 17, "MF2CONC: 17 members");
static_assert((0 QZ_BODY_CALCCONC(QZ_CONC_COUNT_ROW)) == 8, "CALCCONC: 8 members");
#undef QZ_CONC_COUNT_ROW_DIMENSIONS
#undef QZ_CONC_COUNT_ROW_EQUATIONS
#undef QZ_CONC_COUNT_ROW_ASSIGNMENTS
#undef QZ_CONC_COUNT_ROW_GLOBAL_DEFAULTS
#undef QZ_CONC_COUNT_ROW_MEMBER
#undef QZ_CONC_COUNT_ROW_EXTERNALS
#undef QZ_CONC_COUNT_ROW_LINKS
#undef QZ_CONC_COUNT_ROW

}  // namespace

// --- QZ_MF2CONC ----------------------------------------------------------------------------

void QZ_MF2CONC::Dimensions() {
  QZ_STRINGSET& components = ComponentList.Components();
  (*Z).SetDim(components);
  (*CONC).SetDim(components);
  (*FUGA_COEFF_VAP).SetDim(components);
  (*FUGA_COEFF_LIQ).SetDim(components);
  (*GAMMA).SetDim(components);
}

void QZ_MF2CONC::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (BAR_TO_N_M2, 100000.0), (KMOLE_TO_MOLE, 1000.0),
                   (WATERID, "Water"));
}

// The fugacity coefficients' upper bounds 1e6 replace their types' 10 and
// 100; GAMMA keeps its type's.
void QZ_MF2CONC::Assignments(qz::AssignmentRun& run) {
  run.Assign(4, P_REF, 1.01325);
  const QZ_SetValue& components = ComponentList.Components().v();
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(5, qz::UpperOf(FUGA_COEFF_VAP.FindElement(c.v())), 1000000.0);
  for (QZ_StringSetIter c(components); c.More(); c.Next())
    run.Assign(6, qz::UpperOf(FUGA_COEFF_LIQ.FindElement(c.v())), 1000000.0);
}
