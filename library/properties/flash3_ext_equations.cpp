// The equations of the external-variable three-phase flash: the frame, the
// equation-based flash and the local properties are the three-phase
// flashes' blocks (properties/flash3_walk.h) over this form's sites
// (properties/flash3_ext_sites.h); its rigorous properties and its
// procedure-based flash are its own: the stability check alone decides the
// key-component call, the equilibria come first, and the procedure bases
// call the key-component flashes only. No polymer branch.
#include "properties/flash3_ext_sites.h"
#include "properties/flash3_walk.h"

namespace qz::flash {
namespace {

using namespace qz::expr;
using Walk = ThreePhaseWalk<false, QZ_PROPS_FLASH3_EXT>;

void RigorousProperties(Walk& w) {
  QZ_PROPS_FLASH3_EXT& m = w.m;
  if (Is(w.eq, "On", m.LLSTABILITYCHECK)) {
    w.KeyComponentParameters(k3RigFlash3ParOff, k3RigFlash3ParOn);
  } else {
    w.equation(k3RigLock1, w.g, EqualsZero(m.LOCK1));
    w.equation(k3RigLock2, w.g, EqualsZero(m.LOCK2));
  }
  w.RigorousEquilibria();
  w.call<QZProc_PENTH_MOL_VAP>(k3RigEnthMolVap, 0, Args(w.T, w.P, w.c_y, w.HV), 0, w.list);
  w.call<QZProc_PDENS_MOL_VAP>(k3RigDensMolVap, 0, Args(w.T, w.P, w.c_y, w.RHOV), 0, w.list);
  w.call<QZProc_PENTH_MOL_LIQ>(k3RigEnthMolLiq1, 0, Args(w.T, w.P, w.c_x1, w.HL1), 0, w.list);
  w.call<QZProc_PDENS_MOL_LIQ>(k3RigDensMolLiq1, 0, Args(w.T, w.P, w.c_x1, m.RHOL1), 0, w.list);
  w.MassDensity(k3RigMoleDensLiq1, m.RHOML1, m.MWL1, m.RHOL1);
  w.call<QZProc_PENTH_MOL_LIQ>(k3RigEnthMolLiq2, 0, Args(w.T, w.P, w.c_x2, w.HL2), 0, w.list);
  w.call<QZProc_PDENS_MOL_LIQ>(k3RigDensMolLiq2, 0, Args(w.T, w.P, w.c_x2, m.RHOL2), 0, w.list);
  w.MassDensity(k3RigMoleDensLiq2, m.RHOML2, m.MWL2, m.RHOL2);
  w.call<QZProc_PKVALUES>(k3RigKValues1, 0, Args(w.T, w.P, w.c_x1, w.c_y, w.c_k1), 0, w.list);
  w.call<QZProc_PKVALUES>(k3RigKValues2, 0, Args(w.T, w.P, w.c_x2, w.c_y, w.c_k2), 0, w.list);
  w.call<QZProc_PMOLWEIGHT>(k3RigMWLiq1, 0, Args(w.c_x1, m.MWL1), 0, w.list);
  w.call<QZProc_PMOLWEIGHT>(k3RigMWLiq2, 0, Args(w.c_x2, m.MWL2), 0, w.list);
  w.call<QZProc_PMOLWEIGHT>(k3RigMWVap, 0, Args(w.c_y, w.MWV), 0, w.list);
}

void ProcedureFlash(Walk& w) {
  QZ_PROPS_FLASH3_EXT& m = w.m;
  w.LackingFactors(k3ProcEquilibrium5, k3ProcEquilibrium6, k3ProcEquilibrium7, k3ProcEquilibrium8);
  w.KeyComponentFlash();
  w.call<QZProc_PDENS_MOL_VAP>(k3ProcDensMolVap, 0, Args(w.T, w.P, w.c_y, w.RHOV), 0, w.list);
  w.call<QZProc_PDENS_MOL_LIQ>(k3ProcDensMolLiq1, 0, Args(w.T, w.P, w.c_x1, m.RHOL1), 0, w.list);
  w.MassDensity(k3ProcMoleDensLiq1, m.RHOML1, m.MWL1, m.RHOL1);
  w.call<QZProc_PDENS_MOL_LIQ>(k3ProcDensMolLiq2, 0, Args(w.T, w.P, w.c_x2, m.RHOL2), 0, w.list);
  w.MassDensity(k3ProcMoleDensLiq2, m.RHOML2, m.MWL2, m.RHOL2);
  w.call<QZProc_PMOLWEIGHT>(k3ProcMWLiq1, 0, Args(w.c_x1, m.MWL1), 0, w.list);
  w.call<QZProc_PMOLWEIGHT>(k3ProcMWLiq2, 0, Args(w.c_x2, m.MWL2), 0, w.list);
  w.call<QZProc_PMOLWEIGHT>(k3ProcMWVap, 0, Args(w.c_y, w.MWV), 0, w.list);
  w.call<QZProc_PKVALUES>(k3ProcKValues1, 0, Args(w.T, w.P, w.c_x1, w.c_y, w.c_k1), 0, w.list);
  w.call<QZProc_PKVALUES>(k3ProcKValues2, 0, Args(w.T, w.P, w.c_x2, w.c_y, w.c_k2), 0, w.list);
}

}  // namespace
}  // namespace qz::flash

void QZ_PROPS_FLASH3_EXT::Equations(qz::EquationWalk& eq) {
  qz::flash::Walk w(*this, eq, qz::flash::kFlash3ExtSites);
  w.Frame();
  if (!w.EquationBasis()) {
    qz::flash::ProcedureFlash(w);
    return;
  }
  w.EquationBased();
  if (qz::Is(eq, "Rigorous", PROPMODE))
    qz::flash::RigorousProperties(w);
  else
    w.Local();
}
