// The two-phase flashes of wql called by their specified pair, and the
// three-phase flash's TP and PV forms, on hand-packed argument lists
// (routine_frame.h).
#pragma once

#include <string>
#include <vector>

#include "routine_frame.h"

namespace routine_test {

// Uses EXPECT_NE because the ASSERT form needs a function that returns void; a failed lookup is
// recorded with the library's own error text.
inline zebexp::Routine14 WqlEntry(const char* entry) {
  zebexp::Routine14 routine = zebexp::FindRoutine14("wql", entry);
  EXPECT_NE(nullptr, routine) << zebexp::LastRoutineError();
  return routine;
}

struct FlashOut {
  // Starts nonzero, so a result no call has filled can't pass for an answer: the tests take 0 as
  // success and 5 as a refusal.
  int failure = 1;
  double t = 0, p = 0, vf = 0, hv = 0, hl = 0;
  std::vector<double> y, x;
};

// The specified T and P are copied into the result beside the answers, so that it holds a whole
// state which can be fed to another form.
inline FlashOut FlashTP(int list, double t, double p, const std::vector<double>& z) {
  Frame f;
  // The feed's length sizes both phase vectors, so z needs one entry for each component of the
  // list.
  const int n = static_cast<int>(z.size());
  // Each Out or Outs takes one output index, in packing order and whatever its length: y is 0, x
  // is 1, and the scalars follow as 2 to 4.
  f.Real(t).Real(p).Reals(z).Outs(n).Outs(n).Out().Out().Out();
  FlashOut o;
  // The outputs are read whatever the flag says, so a caller checks failure before it uses a
  // number.
  o.failure = f.Call14(WqlEntry("YW55IF_gpi2fe"), 0, list);
  o.t = t, o.p = p, o.y = f.Outputs(0), o.x = f.Outputs(1);
  o.vf = f.Output(2), o.hv = f.Output(3), o.hl = f.Output(4);
  return o;
}
inline FlashOut FlashPH(int list, double p, double h, const std::vector<double>& z) {
  Frame f;
  const int n = static_cast<int>(z.size());
  // T and VF are answered ahead of the vectors here, which moves y to index 2 and x to 3.
  f.Real(p).Real(h).Reals(z).Out().Out().Outs(n).Outs(n).Out().Out();
  FlashOut o;
  o.failure = f.Call14(WqlEntry("YW55IF_gpi2ph"), 0, list);
  o.p = p, o.t = f.Output(0), o.vf = f.Output(1), o.y = f.Outputs(2), o.x = f.Outputs(3);
  o.hv = f.Output(4), o.hl = f.Output(5);
  return o;
}
// The forms at a given vapour fraction: P (PV) or T (TV) given, the other
// answered first.
inline FlashOut AtVapourFraction(const char* entry, bool givenT, int list, double given, double vf,
                                 const std::vector<double>& z) {
  Frame f;
  const int n = static_cast<int>(z.size());
  f.Real(given).Real(vf).Reals(z).Out().Outs(n).Outs(n).Out().Out();
  FlashOut o;
  // Output 0 is the pressure when T is given and the temperature when P is given; the conditionals
  // below choose the member to assign.
  o.failure = f.Call14(WqlEntry(entry), 0, list);
  (givenT ? o.t : o.p) = given;
  (givenT ? o.p : o.t) = f.Output(0);
  o.vf = vf, o.y = f.Outputs(1), o.x = f.Outputs(2);
  o.hv = f.Output(3), o.hl = f.Output(4);
  return o;
}
// The flag must agree with the entry's name, or T and P would change places in the result.
inline FlashOut FlashPV(int list, double p, double vf, const std::vector<double>& z) {
  return AtVapourFraction("YW55IF_gpi2pv", false, list, p, vf, z);
}
inline FlashOut FlashTV(int list, double t, double vf, const std::vector<double>& z) {
  return AtVapourFraction("YW55IF_gpi2tv", true, list, t, vf, z);
}

// The three-phase flash with its rigour: LF1 = 1 - VF - LF2.
struct Flash3Out {
  int failure = 1;
  double t = 0, p = 0, vf = 0, lf2 = 0, hv = 0, hl1 = 0, hl2 = 0;
  std::vector<double> y, x1, x2;
};
inline Flash3Out Flash3TP(int list, double t, double p, const std::vector<double>& z,
                          const std::string& rigour = "FULL") {
  Frame f;
  const int n = static_cast<int>(z.size());
  // The rigour text stands between the feed and the outputs and takes no output index.
  f.Real(t).Real(p).Reals(z).Text(rigour).Outs(n).Outs(n).Outs(n).Out().Out().Out().Out().Out();
  Flash3Out o;
  o.failure = f.Call14(WqlEntry("YW55IF_gpi3fh"), 0, list);
  o.t = t, o.p = p, o.y = f.Outputs(0), o.x1 = f.Outputs(1), o.x2 = f.Outputs(2);
  o.vf = f.Output(3), o.lf2 = f.Output(4);
  o.hv = f.Output(5), o.hl1 = f.Output(6), o.hl2 = f.Output(7);
  return o;
}
inline Flash3Out Flash3PV(int list, double p, double vf, const std::vector<double>& z,
                          const std::string& rigour = "FULL") {
  Frame f;
  const int n = static_cast<int>(z.size());
  // T takes index 0 and VF is no output, so the compositions move up to 1 to 3 while LF2 and the
  // enthalpies keep the TP form's 4 to 7.
  f.Real(p).Real(vf).Reals(z).Text(rigour).Out().Outs(n).Outs(n).Outs(n).Out().Out().Out().Out();
  Flash3Out o;
  o.failure = f.Call14(WqlEntry("YW55IF_gpi3pv"), 0, list);
  o.vf = vf, o.p = p, o.t = f.Output(0), o.y = f.Outputs(1), o.x1 = f.Outputs(2),
  o.x2 = f.Outputs(3);
  o.lf2 = f.Output(4);
  o.hv = f.Output(5), o.hl1 = f.Output(6), o.hl2 = f.Output(7);
  return o;
}
inline Flash3Out Flash3TV(int list, double t, double vf, const std::vector<double>& z,
                          const std::string& rigour = "FULL") {
  Frame f;
  const int n = static_cast<int>(z.size());
  // Same layout as the PV form, with P answered at index 0 instead of T.
  f.Real(t).Real(vf).Reals(z).Text(rigour).Out().Outs(n).Outs(n).Outs(n).Out().Out().Out().Out();
  Flash3Out o;
  o.failure = f.Call14(WqlEntry("YW55IF_gpi3tv"), 0, list);
  o.vf = vf, o.t = t, o.p = f.Output(0), o.y = f.Outputs(1), o.x1 = f.Outputs(2),
  o.x2 = f.Outputs(3);
  o.lf2 = f.Output(4);
  o.hv = f.Output(5), o.hl1 = f.Output(6), o.hl2 = f.Output(7);
  return o;
}

}  // namespace routine_test
