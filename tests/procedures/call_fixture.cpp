/*
 * Holds the settings the probe declarations read, reaches the probe state through the routine
 * loader, and instantiates each probe shape once for the tests.
 */
#include "call_fixture.h"

#include <stdexcept>

#include "procedures/procedure_template_impl.h"
#include "zebexp/routines.h"

namespace qztest {

// Probe methods read this object at each call, so a change also reaches probes already built.
ProbeConfig& Config() {
  static ProbeConfig config;
  return config;
}

ProbeState& Probe() {
  zebexp::RoutineLibrary* library = zebexp::LoadRoutineLibrary("qzprobe");
  auto state = reinterpret_cast<ProbeState* (*)()>(zebexp::RoutineAddress(library, "QZT_Probe"));
  if (state == nullptr) throw std::runtime_error("probe routine library not found");
  return *state();
}

// Overwrites the library's own object in place, not a copy.
ProbeState& ResetProbe() {
  ProbeState& s = Probe();
  s = ProbeState{};
  return s;
}

template <int nIn, int nOut, int nDimSlots, int Compat>
ProbeProc<nIn, nOut, nDimSlots, Compat>::~ProbeProc() = default;

}  // namespace qztest

// Supplies the definitions behind the header's extern templates, base class first, then the probe
// class.
#define QZTEST_PROBE(NAME, NIN, NOUT, DIMS, COMPAT)                                                \
  template class QZ_ProcedureTemplate<qztest::ProbeProc<NIN, NOUT, DIMS, COMPAT>, NIN, NOUT, DIMS, \
                                      QZ_ProcedureType_F, COMPAT>;                                 \
  template class qztest::ProbeProc<NIN, NOUT, DIMS, COMPAT>;
QZTEST_PROBES(QZTEST_PROBE)
#undef QZTEST_PROBE
