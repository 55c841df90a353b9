// The probe routine library of the procedure call tests (qzprobe.so, and
// qzprobeold.so, which serves level 1 only). Its two entries, YW55IF_probe
// (fourteen arguments) and ZEB13_probe (sixteen), record what they were
// given and do what the test scripted; QZT_Probe() gives the test both.
#pragma once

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
