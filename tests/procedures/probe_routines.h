// The probe routine library of the procedure call tests (qzprobe.so, and
// qzprobeold.so, which serves level 1 only). Its two entries, YW55IF_probe
// (fourteen arguments) and ZEB13_probe (sixteen), record what they were
// given and do what the test scripted; QZT_Probe() gives the test both.
#pragma once

#include <cmath>

struct ProbeState {
  // --- the script -------------------------------------------------------------
  static constexpr int kLeaveFlag = -1000;    // leave the failure flag as found
  static constexpr int kKeepInteger = -1000;  // leave the host integer as found
  int flagOut = 0;                            // what the entry leaves in the failure flag
  int outputCount = 0;                        // outputs[0..n) go to the first output's unit on
  double outputs[16] = {};
  int changeCount = 0;  // reals written into buffer units (from 0)
  int changeUnit[8] = {};
  double changeValue[8] = {};
  int textUnit = -1;  // a 40-byte text written at this unit, or none
  char text[40] = {};
  bool scribble = false;  // write into the call-type, real-count and scratch copies
  int hostIntegerOut = kKeepInteger;
  double derivativeScale = 0.0;  // call type 4: entry i of the block becomes (i + 1) x this
  // Fourteen arguments: every output element the call names (argument 12)
  // becomes SmoothValue (below) of the input values it names (argument 13),
  // read from unit 0 on, as a declaration whose inputs are all real lays
  // them out; call type 4 also fills the block with SmoothDerivative.
  // Replaces outputCount and derivativeScale.
  bool smooth = false;
  // Fourteen arguments too: the call of this number (1 = the first) and
  // the failCount - 1 after it fail, the k-th of them with failFlags[k],
  // and write nothing; the call's number, as a real, written into a unit;
  // units 0.. recorded for each call as the call found them.
  unsigned long failOnCall = 0;
  unsigned long failCount = 1;
  int failFlags[4] = {4, 4, 4, 4};
  int callNumberUnit = -1;
  static constexpr int kHistory = 64;
  static constexpr int kSeenUnits = 8;
  int seenUnits = 0;
  double seen[kHistory][kSeenUnits] = {};  // by call number - 1

  // --- what the last call received -----------------------------------------------
  unsigned long calls = 0;
  int argumentCount = 0;
  void* arguments[16] = {};
  int callType = -1;
  int flagOnEntry = -1;
  int hostInteger = 0;
  int realCount = 0;
  int outputElements = 0;   // fourteen: argument 12
  int inputValues = 0;      // fourteen: argument 13
  int derivativeCount = 0;  // sixteen: argument 11
  int scratch = -1;         // sixteen: argument 14
  int rows[8] = {};         // sixteen: the first entries of the index lists
  int cols[8] = {};
};

extern "C" ProbeState* QZT_Probe();

// The probe's smooth function of n >= 1 inputs x: output i is
//   sum_j (1 + i + j / 2) (sin x_j + x_j^2) + (i + 1) x_0 x_(n-1),
// and its derivative by x_j.
inline double SmoothWeight(int i, int j) { return 1.0 + i + 0.5 * j; }
inline double SmoothValue(const double* x, int n, int i) {
  double f = (i + 1) * x[0] * x[n - 1];
  for (int j = 0; j < n; ++j) f += SmoothWeight(i, j) * (std::sin(x[j]) + x[j] * x[j]);
  return f;
}
inline double SmoothDerivative(const double* x, int n, int i, int j) {
  double d = SmoothWeight(i, j) * (std::cos(x[j]) + 2.0 * x[j]);
  if (j == 0) d += (i + 1) * x[n - 1];
  if (j == n - 1) d += (i + 1) * x[0];
  return d;
}
