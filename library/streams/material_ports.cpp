// The bindings and defaults of the material ports (rows in
// material_ports.h). Every level runs the level above first (the kit does),
// so a port's assignments come from its most basic level down, each level
// numbering its own from 1.

#include "base/helpers.h"
#include "frame/assignments.h"
#include "streams/port_assignments.h"
#include "streams/stream_types.h"

using qz::streams::StartFractions;
using qz::streams::TemperatureLimits;

// --- the chain -----------------------------------------------------------------------

void QZ_MAINPORT::Dimensions() { (*Z).SetDim(ComponentList.Components()); }

// Equal start fractions over the port's components.
void QZ_MAINPORT::Assignments(qz::AssignmentRun& run) {
  StartFractions(run, 1, Z, ComponentList.v());
}

void QZ_MATERIALPORT::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (T_MAX, 9726.85), (T_MIN, -253.15));
}

// T's bounds follow the simulation's limits as they stand at each run.
void QZ_MATERIALPORT::Assignments(qz::AssignmentRun& run) {
  run.Assign(3, AV, 1.0);
  run.Assign(4, T.UPPER(), (*m_globals.T_MAX).v());
  run.Assign(5, T.LOWER(), (*m_globals.T_MIN).v());
}

void QZ_MATERIALPORTR::Assignments(qz::AssignmentRun& run) { run.Assign(1, SLIP, 1.0); }

void QZ_MATERIALPORTRP::Dimensions() {
  (*POLSCALAR).SetDim(ATTS);
  (*POLSEG).SetDim(SEGMENTS, SEGATTS);
  (*POLSITE).SetDim(SITES, SITEATTS);
  (*POLSITESEG).SetDim(SEGMENTS, SITES, SITESEGATTS);
  (*CATSCALAR).SetDim(CATATTS);
  (*CATSITE).SetDim(SITES, CATSITEATTS);
  (*W).SetDim(RSET);
}

void QZ_MATERIALPORTRP::Assignments(qz::AssignmentRun& run) {
  const QZ_SetValue& reactions = RSET.v();
  for (QZ_IntegerSetIter i(reactions); i.More(); i.Next())
    run.Assign(1, qz::LowerOf(W.FindElement(i.v())), -1);
}

// --- the reverse-flow layer ----------------------------------------------------------

namespace {

// One pattern on three bases: the reverse state's defaults and bounds, and a
// forward flow that may turn negative.
template <class Port>
void ReverseFlowDimensions(Port& port) {
  (*port.ZREV).SetDim(port.ComponentList.Components());
}

template <class Port>
void ReverseFlowAssignments(Port& port, qz::AssignmentRun& run) {
  qz::links::MATERIALPORT* limits = TemperatureLimits(port);
  if (limits == nullptr) return;
  run.Assign(1, port.AVREV, 1.0);
  run.Assign(2, port.TREV.UPPER(), (*limits->T_MAX).v());
  run.Assign(3, port.TREV.LOWER(), (*limits->T_MIN).v());
  StartFractions(run, 4, port.ZREV, port.ComponentList.v());
  run.Assign(5, port.F.LOWER(), -1.0e8);
}

}  // namespace

void QZ_MATERIALPORTRPREV::Dimensions() { ReverseFlowDimensions(*this); }
void QZ_MATERIALPORTRPREV::Assignments(qz::AssignmentRun& run) {
  ReverseFlowAssignments(*this, run);
}
void QZ_MATERIALPORTRREV::Dimensions() { ReverseFlowDimensions(*this); }
void QZ_MATERIALPORTRREV::Assignments(qz::AssignmentRun& run) {
  ReverseFlowAssignments(*this, run);
}
void QZ_MATERIALPORTREV::Dimensions() { ReverseFlowDimensions(*this); }
void QZ_MATERIALPORTREV::Assignments(qz::AssignmentRun& run) { ReverseFlowAssignments(*this, run); }

// --- the SI port -----------------------------------------------------------------------

void QZ_MOLEFRACTIONPORT_SI::Dimensions() { (*Z).SetDim(ComponentList.Components()); }

void QZ_MOLEFRACTIONPORT_SI::Assignments(qz::AssignmentRun& run) {
  run.Assign(1, EXPORTAS, "MoleFractionPort");
}
