// How a stream's outlet follows its inlet, shared by the material stream
// (statements 153 to 176, group 144) and the polymer stream (70 to 93,
// group 70): the three forms token for token, each a template over the
// stream type called with one row of the stream's numbers. Internal to the
// streams family.
//
//   Normal  n .. n+6    OUT_P.AV, F, T, P = IN_F's; OUT_P.Z(c) = IN_F.Z(c)
//                       over OUT_P's list times IN_F's; OUT_P.H, V = IN_F's
//   Tear    t .. t+7    procedure calls copying IN_F into OUT_P: AV, F, T
//                       (PCOPY1), Z (PCOPYZ over each port's own list, made
//                       only when both ports hold every element), H, V; then
//                       the pressure forward (t+6, IN_F.P into OUT_P.P) when
//                       the row's test holds, else backward (t+7)
//   Cut     c .. c+8    X_DIFF + (OUT_P.X - IN_F.X) for AV, then -1.0 +
//                       OUT_P.AV, then F, T, P, Z over the stream's list
//                       times OUT_P's times IN_F's, H, V, SLIP
//
// Every call: last flag 1, mode 0, no component list. The component lists
// and the row's pressure test are read through the walk's view.
#pragma once

#include "base/helpers.h"
#include "frame/equation_walk.h"
#include "procedures/declarations.h"
#include "streams/material_stream_links.h"

namespace qz::streams {

// Whether the array holds an element for every member of the set: a
// procedure call binds them all or is not made (in both views alike).
template <class A>
bool HoldsEvery(const EquationWalk& eq, A& array, const YWValue& set) {
  for (QZ_StringSetIter c(set); c.More(); c.Next())
    if (array.FindElement(eq.Read(c)) == nullptr) return false;
  return true;
}

// One array argument: its size, then its elements in the set's order (every
// one held: HoldsEvery).
template <class A>
void BindArray(QZ_DynamicProcExtensions& p, A& array, const YWValue& set) {
  p.Argument();
  p.SetDimensionSize(SetElementCount(set));
  for (QZ_StringSetIter c(set); c.More(); c.Next()) p.Element(*array.FindElement(c.v()));
}

// A stream's numbers for the three forms.
template <class Stream>
struct PassThroughRow {
  int normal;  // the Normal form's first statement
  int tear;    // the tear's first call
  int cut;     // the cut form's first statement
  int group;
  // The tear's keys in call order: AV, F, T, Z, H, V, P forward, P backward.
  int keys[8];
  // Whether the tear copies the pressure forward.
  bool (*forward)(Stream& s, const EquationWalk& eq);
};

// The outlet equals the inlet.
template <class Stream>
void Normal(Stream& s, EquationWalk& eq, const PassThroughRow<Stream>& row) {
  using namespace qz::expr;
  const QZ_StrSetValue ports = Meet(eq.Read(s.OUT_P.ComponentList), eq.Read(s.IN_F.ComponentList));
  const int n = row.normal;
  const int g = row.group;
  eq.Equation(n, g, Equals(s.OUT_P.AV, s.IN_F.AV));
  eq.Equation(n + 1, g, Equals(s.OUT_P.F, s.IN_F.F));
  eq.Equation(n + 2, g, Equals(s.OUT_P.T, s.IN_F.T));
  eq.Equation(n + 3, g, Equals(s.OUT_P.P, s.IN_F.P));
  for (QZ_StringSetIter c(ports); c.More(); c.Next())
    eq.Equation(n + 4, g, Equals(At(s.OUT_P.Z, eq.Read(c)), At(s.IN_F.Z, eq.Read(c))));
  eq.Equation(n + 5, g, Equals(s.OUT_P.H, s.IN_F.H));
  eq.Equation(n + 6, g, Equals(s.OUT_P.V, s.IN_F.V));
}

// One scalar copy: the input, the output.
template <class Stream>
void Copy(Stream& s, EquationWalk& eq, int n, int g, int key, QZ_VarParam& from, QZ_VarParam& to) {
  eq.Call<QZProc_PCOPY1>(
      s, n, g, key, 1,
      [&](QZ_DynamicProcExtensions& p) {
        p.Argument(from);
        p.Argument(to);
      },
      0);
}

// The tear: the outlet's values copies of the inlet's, the pressure copied
// forward or backward.
template <class Stream>
void Tear(Stream& s, EquationWalk& eq, const PassThroughRow<Stream>& row) {
  const QZ_SetValue& in = eq.Read(s.IN_F.ComponentList);
  const QZ_SetValue& out = eq.Read(s.OUT_P.ComponentList);
  const int n = row.tear;
  const int g = row.group;
  Copy(s, eq, n, g, row.keys[0], s.IN_F.AV, s.OUT_P.AV);
  Copy(s, eq, n + 1, g, row.keys[1], s.IN_F.F, s.OUT_P.F);
  Copy(s, eq, n + 2, g, row.keys[2], s.IN_F.T, s.OUT_P.T);
  if (HoldsEvery(eq, s.IN_F.Z, in) && HoldsEvery(eq, s.OUT_P.Z, out))
    eq.Call<QZProc_PCOPYZ>(
        s, n + 3, g, row.keys[3], 1,
        [&](QZ_DynamicProcExtensions& p) {
          BindArray(p, s.IN_F.Z, in);
          BindArray(p, s.OUT_P.Z, out);
        },
        0);
  Copy(s, eq, n + 4, g, row.keys[4], s.IN_F.H, s.OUT_P.H);
  Copy(s, eq, n + 5, g, row.keys[5], s.IN_F.V, s.OUT_P.V);
  if (row.forward(s, eq))
    Copy(s, eq, n + 6, g, row.keys[6], s.IN_F.P, s.OUT_P.P);
  else
    Copy(s, eq, n + 7, g, row.keys[7], s.OUT_P.P, s.IN_F.P);
}

// The cut: the differences inlet minus outlet; the outlet's AV is 1.
template <class Stream>
void Cut(Stream& s, EquationWalk& eq, const PassThroughRow<Stream>& row) {
  using namespace qz::expr;
  const QZ_StrSetValue all =
      Meet(eq.Read(s.ComponentList), eq.Read(s.OUT_P.ComponentList), eq.Read(s.IN_F.ComponentList));
  const int n = row.cut;
  const int g = row.group;
  eq.Equation(n, g, s.AV_DIFF + (s.OUT_P.AV - s.IN_F.AV));
  eq.Equation(n + 1, g, -1.0 + s.OUT_P.AV);
  eq.Equation(n + 2, g, s.F_DIFF + (s.OUT_P.F - s.IN_F.F));
  eq.Equation(n + 3, g, s.T_DIFF + (s.OUT_P.T - s.IN_F.T));
  eq.Equation(n + 4, g, s.P_DIFF + (s.OUT_P.P - s.IN_F.P));
  for (QZ_StringSetIter c(all); c.More(); c.Next()) {
    const char* i = eq.Read(c);
    eq.Equation(n + 5, g, At(s.Z_DIFF, i) + (At(s.OUT_P.Z, i) - At(s.IN_F.Z, i)));
  }
  eq.Equation(n + 6, g, s.H_DIFF + (s.OUT_P.H - s.IN_F.H));
  eq.Equation(n + 7, g, s.V_DIFF + (s.OUT_P.V - s.IN_F.V));
  eq.Equation(n + 8, g, s.SLIP_DIFF + (s.OUT_P.SLIP - s.IN_F.SLIP));
}

}  // namespace qz::streams
