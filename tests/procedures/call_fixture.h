// What the procedure call tests share: declarations of a few shapes whose
// routine, argument tables and optional members the test chooses at run
// time, and the probe routine library they call (probe_routines.h).
#pragma once

#include "binding_fixture.h"
#include "probe_routines.h"
#include "zebexp/procedures.h"

namespace qztest {

// The choices of the probe declarations; a test sets them before it builds
// an object and keeps them while the object lives.
struct ProbeConfig {
  const char* library = "qzprobe";
  const char* entry = "YW55IF_probe";
  int types[16] = {};
  int dims[16] = {};
  bool variable[16] = {};  // IsVariableInput
  bool alwaysCall = false;
  bool derivatives = false;  // ReturnsDerivatives, with its Create- and NegateDerivatives
  bool presetOutputs = false;
  bool postsetInputs = false;
  QZ_COMPONENTLISTNAME* list = nullptr;
};
ProbeConfig& Config();

// The probe library's state, reset for a new test; the library is loaded
// (through the host's loader) if it was not yet.
ProbeState& Probe();
ProbeState& ResetProbe();

template <int nIn, int nOut, int nDimSlots, int Compat>
class ProbeProc : public QZ_ProcedureTemplate<ProbeProc<nIn, nOut, nDimSlots, Compat>, nIn, nOut,
                                              nDimSlots, QZ_ProcedureType_F, Compat> {
 public:
  explicit ProbeProc(bool setup = false) { this->SetMode(setup, 0); }
  ~ProbeProc() override;
  const char* ProcedureName() const override { return Config().entry; }
  const char* DLLName() const override { return Config().library; }
  QZ_COMPONENTLISTNAME* ComponentListName() const override { return Config().list; }
  static int Type(int i) { return Config().types[i]; }
  static int Dimensions(int i) { return Config().dims[i]; }
  static bool IsVariableInput(int i) { return Config().variable[i]; }
  static bool AlwaysCall() { return Config().alwaysCall; }
  static bool ReturnsDerivatives() { return Config().derivatives; }
  static bool PostsetInputs() { return Config().postsetInputs; }
  bool PresetOutputs() const { return Config().presetOutputs; }
  void CreateDerivatives() {
    if (Config().derivatives) this->HandleDerivatives(false);
  }
  void NegateDerivatives() {
    if (Config().derivatives) this->HandleDerivatives(true);
  }
  int Precall(bool flag) override { return this->CallFn(QZ_ProcedureType::CallTypePrecall, flag); }
  int Postcall(bool flag) override {
    return this->CallFn(QZ_ProcedureType::CallTypePostcall, flag);
  }
};

// The probe shapes the tests use, X(NAME, NIN, NOUT, DIMS, COMPAT), each
// instantiated once in call_fixture.cpp. Two real scalars in, one real out
// (levels 1 and 2); the same at level 4 with three inputs; no inputs; the
// write-back shape: five inputs (a real, a real array of one dimension, a
// real, a text, a real) and one output. Then the derivative tests' shapes:
// three scalars in; a scalar, a constant and an array in and two scalars
// out; T, P and a composition in (the shape of the single-phase property
// routines).
#define QZTEST_PROBES(X)     \
  X(Probe2, 2, 1, 0, 2)      \
  X(Probe4, 3, 1, 0, 4)      \
  X(ProbeNone, 0, 1, 0, 2)   \
  X(ProbeWide, 5, 1, 1, 1)   \
  X(Probe3, 3, 1, 0, 2)      \
  X(ProbeLayout, 3, 2, 1, 2) \
  X(ProbeTwin, 3, 1, 1, 2)

#define QZTEST_PROBE_ALIAS(NAME, NIN, NOUT, DIMS, COMPAT) \
  using NAME = ProbeProc<NIN, NOUT, DIMS, COMPAT>;
QZTEST_PROBES(QZTEST_PROBE_ALIAS)
#undef QZTEST_PROBE_ALIAS

}  // namespace qztest

#define QZTEST_PROBE(NAME, NIN, NOUT, DIMS, COMPAT)                                           \
  extern template class QZ_ProcedureTemplate<qztest::ProbeProc<NIN, NOUT, DIMS, COMPAT>, NIN, \
                                             NOUT, DIMS, QZ_ProcedureType_F, COMPAT>;         \
  extern template class qztest::ProbeProc<NIN, NOUT, DIMS, COMPAT>;
QZTEST_PROBES(QZTEST_PROBE)
#undef QZTEST_PROBE
