// The probe routine library (probe_routines.h). Built twice: as qzprobe.so,
// serving levels 1, 2 and 4, and as qzprobeold.so (QZT_LEVELS) serving
// level 1 only.
#include "probe_routines.h"

#include <algorithm>
#include <cstring>

#ifndef QZT_LEVELS
// Bit n stands for level n, so this default is 2 + 4 + 16 = 22; a build that defines QZT_LEVELS
// itself keeps its own mask, which QZR_Levels returns unchanged.
#define QZT_LEVELS ((1u << 1) | (1u << 2) | (1u << 4))
#endif

// C linkage keeps the entry names unmangled, so they can be looked up by name in the loaded
// library.
#define QZT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Script and record in one object, shared by both entries and handed out by QZT_Probe. Nothing
// here resets it, so calls keeps counting until the test clears it.
ProbeState g_state;

// Buffer unit `unit` (from 0) of a buffer whose offsets carry base 1.
void PutReal(double* buffer, int unit, double x) { std::memcpy(buffer + unit, &x, sizeof x); }

// The scripted outputs (unless the smooth function gives them), changes and
// text, at the first output's unit.
void Act(double* buffer, const int* outputOffsets) {
  if (buffer == nullptr) return;
  // Only the first offset is used, and the outputs follow it without gaps: offset 5 puts
  // outputs[0] in unit 4 and outputs[1] in unit 5. Later steps overwrite earlier ones where their
  // units overlap.
  if (outputOffsets != nullptr && !g_state.smooth)
    for (int k = 0; k < g_state.outputCount; ++k)
      PutReal(buffer, outputOffsets[0] - 1 + k, g_state.outputs[k]);
  for (int c = 0; c < g_state.changeCount; ++c)
    PutReal(buffer, g_state.changeUnit[c], g_state.changeValue[c]);
  if (g_state.textUnit >= 0) std::memcpy(buffer + g_state.textUnit, g_state.text, 40);
  if (g_state.callNumberUnit >= 0)
    PutReal(buffer, g_state.callNumberUnit, static_cast<double>(g_state.calls));
}

// Keeps the units the test asked for, as this call found them.
void See(const double* buffer) {
  // The entry has already counted this call, so call 1 fills row 0; calls after the 64th are not
  // kept.
  const unsigned long n = g_state.calls;
  if (buffer == nullptr || n == 0 || n > ProbeState::kHistory) return;
  for (int u = 0; u < g_state.seenUnits && u < ProbeState::kSeenUnits; ++u)
    std::memcpy(&g_state.seen[n - 1][u], buffer + u, sizeof(double));
}

// The smooth function of the input values at units 0 .. inputs - 1.
void Smooth(double* buffer, const int* outputOffsets, double* block, int outputs, int inputs,
            int callType) {
  if (buffer == nullptr || outputOffsets == nullptr || inputs < 1 || inputs > 64) return;
  double x[64];
  // Works from a copy, so writing an output cannot alter the inputs of the next one.
  std::memcpy(x, buffer, sizeof(double) * static_cast<unsigned>(inputs));
  for (int i = 0; i < outputs; ++i) {
    PutReal(buffer, outputOffsets[0] - 1 + i, SmoothValue(x, inputs, i));
    // One row per output: with 3 inputs, output 1 by input 2 lands in entry 1 * 3 + 2 = 5.
    if (callType == 4 && block != nullptr)
      for (int j = 0; j < inputs; ++j) block[i * inputs + j] = SmoothDerivative(x, inputs, i, j);
  }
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
  // Clears the last two pointers, which a sixteen-argument call may have left.
  std::memset(s.arguments, 0, sizeof s.arguments);
  std::memcpy(s.arguments, args, sizeof args);
  s.callType = *a14;
  s.flagOnEntry = *a7;
  s.hostInteger = *a8;
  s.realCount = *a10;
  s.outputElements = *a12;
  s.inputValues = *a13;
  // Comes before any write and before the failure check, so failing calls are recorded too.
  See(a1);
  // With failOnCall 2 and failCount 3, calls 2, 3 and 4 fail with failFlags[0], [1] and [2]; from
  // the fourth failure on, the last flag repeats.
  if (s.failOnCall != 0 && s.calls >= s.failOnCall && s.calls - s.failOnCall < s.failCount) {
    *a7 = s.failFlags[std::min<unsigned long>(s.calls - s.failOnCall, 3)];
    return;
  }
  // Runs before Act, so scripted changes can overwrite smooth outputs.
  if (s.smooth) Smooth(a3, a6, a11, *a12, *a13, *a14);
  Act(a3, a6);
  if (!s.smooth) Derivatives(a11, *a12 * *a13, *a14);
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
    // Rows and columns past the count become 0, so none survive from an earlier call.
    const bool listed = a12 != nullptr && a13 != nullptr && i < *a11;
    s.rows[i] = listed ? a12[i] : 0;
    s.cols[i] = listed ? a13[i] : 0;
  }
  Act(a4, a7);
  // Must precede the scribbling, which replaces the call type it tests.
  Derivatives(a15, *a11, *a1);
  if (s.scribble) {
    *a1 = 3;
    *a10 = -77;
    *a14 = 99;
  }
  if (s.hostIntegerOut != ProbeState::kKeepInteger) *a8 = s.hostIntegerOut;
  if (s.flagOut != ProbeState::kLeaveFlag) *a16 = s.flagOut;
}
