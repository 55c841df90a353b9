// The probe routine library (probe_routines.h). Built twice: as qzprobe.so,
// serving levels 1, 2 and 4, and as qzprobeold.so (QZT_LEVELS) serving
// level 1 only.
#include "probe_routines.h"

#include <cstring>

#ifndef QZT_LEVELS
#define QZT_LEVELS ((1u << 1) | (1u << 2) | (1u << 4))
#endif

#define QZT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

ProbeState g_state;

// Buffer unit `unit` (from 0) of a buffer whose offsets carry base 1.
void PutReal(double* buffer, int unit, double x) { std::memcpy(buffer + unit, &x, sizeof x); }

// The scripted outputs, changes and text, at the first output's unit.
void Act(double* buffer, const int* outputOffsets) {
  if (buffer == nullptr) return;
  if (outputOffsets != nullptr)
    for (int k = 0; k < g_state.outputCount; ++k)
      PutReal(buffer, outputOffsets[0] - 1 + k, g_state.outputs[k]);
  for (int c = 0; c < g_state.changeCount; ++c)
    PutReal(buffer, g_state.changeUnit[c], g_state.changeValue[c]);
  if (g_state.textUnit >= 0) std::memcpy(buffer + g_state.textUnit, g_state.text, 40);
}

void Derivatives(double* block, int count, int callType) {
  if (callType != 4 || block == nullptr) return;
  for (int i = 0; i < count; ++i) block[i] = (i + 1) * g_state.derivativeScale;
}

}  // namespace

QZT_EXPORT ProbeState* QZT_Probe() { return &g_state; }
QZT_EXPORT unsigned QZR_Levels() { return QZT_LEVELS; }

QZT_EXPORT void YW55IF_probe(double* a1, int* a2, double* a3, int* a4, int* a5, int* a6, int* a7,
                             int* a8, double* a9, int* a10, double* a11, int* a12, int* a13,
                             int* a14) {
  ProbeState& s = g_state;
  void* args[14] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14};
  ++s.calls;
  s.argumentCount = 14;
  std::memset(s.arguments, 0, sizeof s.arguments);
  std::memcpy(s.arguments, args, sizeof args);
  s.callType = *a14;
  s.flagOnEntry = *a7;
  s.hostInteger = *a8;
  s.realCount = *a10;
  s.outputElements = *a12;
  s.inputValues = *a13;
  Act(a3, a6);
  Derivatives(a11, *a12 * *a13, *a14);
  if (s.scribble) {
    *a10 = -77;
    *a14 = 3;
  }
  if (s.hostIntegerOut != ProbeState::kKeepInteger) *a8 = s.hostIntegerOut;
  if (s.flagOut != ProbeState::kLeaveFlag) *a7 = s.flagOut;
}

QZT_EXPORT void ZEB13_probe(int* a1, double* a2, int* a3, double* a4, int* a5, int* a6, int* a7,
                            int* a8, double* a9, int* a10, int* a11, int* a12, int* a13, int* a14,
                            double* a15, int* a16) {
  ProbeState& s = g_state;
  void* args[16] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16};
  ++s.calls;
  s.argumentCount = 16;
  std::memcpy(s.arguments, args, sizeof args);
  s.callType = *a1;
  s.flagOnEntry = *a16;
  s.hostInteger = *a8;
  s.realCount = *a10;
  s.derivativeCount = *a11;
  s.scratch = *a14;
  for (int i = 0; i < 8; ++i) {
    const bool listed = a12 != nullptr && a13 != nullptr && i < *a11;
    s.rows[i] = listed ? a12[i] : 0;
    s.cols[i] = listed ? a13[i] : 0;
  }
  Act(a4, a7);
  Derivatives(a15, *a11, *a1);
  if (s.scribble) {
    *a1 = 3;
    *a10 = -77;
    *a14 = 99;
  }
  if (s.hostIntegerOut != ProbeState::kKeepInteger) *a8 = s.hostIntegerOut;
  if (s.flagOut != ProbeState::kLeaveFlag) *a16 = s.flagOut;
}
