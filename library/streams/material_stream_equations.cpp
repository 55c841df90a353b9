// The material stream's equation walk, in statement order: the links to the
// sub-models (1 to 143, material_stream_links.cpp), the stream's own block
// in group 144 (144 to 202 here), the feed block (203 to 307,
// material_stream_feed.cpp), and the connected inlet, the outlet under
// reverse flow, the sensor coupling and the solid substreams (308 to 373,
// material_stream_inlet.cpp).

#include "base/helpers.h"
#include "frame/equation_walk.h"
#include "procedures/declarations.h"
#include "streams/material_stream_links.h"
#include "streams/pass_through_forms.h"
#include "streams/stream_types.h"

namespace {

using Stream = QZ_MATERIALSTREAM;
using namespace qz::expr;
using qz::streams::BindArray;
using qz::streams::HoldsEvery;
using qz::streams::Meet;
using qz::streams::Reads;

// Reverse flow: the simulation supports it and the stream is pressure
// driven.
bool ReverseFlow(Stream& s) {
  return !IsFalse((*s.m_globals.GLOBALRFLOW).v()) && !IsFalse(s.PDRIVEN.v());
}

bool TearsForward(Stream& s, const qz::EquationWalk& eq) {
  return YWValue::CompareCI(eq.Read(s.PASSTHROUGH), "Tear_ForwardP") == 0 ||
         !IsFalse(eq.Read(s.TEARSTREAM));
}

// 153-159 "Normal", 160-167 the tear, 168-176 "Cut" (pass_through_forms.h).
constexpr qz::streams::PassThroughRow<Stream> kPassThrough = {
    153,
    160,
    168,
    144,
    {129940400, 129939248, 129939312, 129940272, 129940336, 129939440, 129942384, 129941360},
    &TearsForward};

// 144-152: the outlet repeats the inlet, without a mixed substream.
void PassThroughWithoutMixed(Stream& s, qz::EquationWalk& eq) {
  const QZ_StrSetValue ports = Meet(s.OUT_P.ComponentList.v(), s.IN_F.ComponentList.v());
  eq.Equation(144, 144, Equals(s.OUT_P.AV, s.IN_F.AV));
  eq.Equation(145, 144, Equals(s.OUT_P.F, s.IN_F.F));
  eq.Equation(146, 144, Equals(s.OUT_P.T, s.IN_F.T));
  eq.Equation(147, 144, Equals(s.OUT_P.P, s.IN_F.P));
  eq.Equation(148, 144, Equals(s.OUT_P.P, s.P));
  for (QZ_StringSetIter i(ports); i.More(); i.Next())
    eq.Equation(149, 144, Equals(At(s.OUT_P.Z, i.v()), At(s.IN_F.Z, i.v())));
  eq.Equation(150, 144, Equals(s.OUT_P.H, s.IN_F.H));
  eq.Equation(151, 144, Equals(s.OUT_P.V, s.IN_F.V));
  eq.Equation(152, 144, -1.0 + s.OUT_P.SLIP);
}

// 177-187: reverse flow, the outlet equals the inlet forward and backward.
void Reverse(Stream& s, qz::EquationWalk& eq) {
  const QZ_StrSetValue ports = Meet(s.OUT_P.ComponentList.v(), s.IN_F.ComponentList.v());
  eq.Equation(177, 144, Equals(s.OUT_P.F, s.IN_F.F));
  eq.Equation(178, 144, Equals(s.OUT_P.P, s.IN_F.P));
  eq.Equation(179, 144, Equals(s.OUT_P.T, s.IN_F.T));
  for (QZ_StringSetIter c(ports); c.More(); c.Next())
    eq.Equation(180, 144, Equals(At(s.OUT_P.Z, c.v()), At(s.IN_F.Z, c.v())));
  eq.Equation(181, 144, Equals(s.OUT_P.H, s.IN_F.H));
  eq.Equation(182, 144, Equals(s.OUT_P.V, s.IN_F.V));
  eq.Equation(183, 144, Equals(s.OUT_P.AV, s.IN_F.AV));
  eq.Equation(184, 144, Equals(s.OUT_P.TREV, s.IN_F.TREV));
  eq.Equation(185, 144, Equals(s.OUT_P.HREV, s.IN_F.HREV));
  for (QZ_StringSetIter c(ports); c.More(); c.Next())
    eq.Equation(186, 144, Equals(At(s.OUT_P.ZREV, c.v()), At(s.IN_F.ZREV, c.v())));
  eq.Equation(187, 144, Equals(s.OUT_P.AVREV, s.IN_F.AVREV));
}

// 153-187: one form of four, chosen in this order.
void InletToOutlet(Stream& s, qz::EquationWalk& eq) {
  const bool reverse = ReverseFlow(s);
  const bool tear = !IsFalse(s.TEARSTREAM.v());
  if (reverse)
    Reverse(s, eq);
  else if (Reads(s.PASSTHROUGH, "Normal") && !tear)
    qz::streams::Normal(s, eq, kPassThrough);
  else if (!Reads(s.PASSTHROUGH, "Tear_ForwardP") && !Reads(s.PASSTHROUGH, "Tear_ReverseP") &&
           !tear)
    qz::streams::Cut(s, eq, kPassThrough);
  else
    qz::streams::Tear(s, eq, kPassThrough);
}

// 188-202: the stream's state from the inlet, or from the outlet's
// reverse-flow state while the flow runs backwards; the molar weights.
void StateFromInlet(Stream& s, qz::EquationWalk& eq) {
  const QZ_SetValue& components = s.ComponentList.v();
  const QZ_StrSetValue fromInlet = Meet(components, s.IN_F.ComponentList.v());
  const QZ_StrSetValue fromOutlet = Meet(components, s.OUT_P.ComponentList.v());
  eq.Equation(188, 144, Equals(s.F, s.IN_F.F));
  eq.Equation(189, 144, Equals(s.P, s.IN_F.P));
  if (IsFalse(s.IN_F.IsConnected.v())) {
    eq.Equation(190, 144, Equals(s.T, s.IN_F.T));
  } else if (ReverseFlow(s)) {
    eq.If(
        29, Ge(s.F, 0), [&] { eq.Equation(191, 144, Equals(s.T, s.IN_F.T)); },
        [&] { eq.Equation(192, 144, Equals(s.T, s.OUT_P.TREV)); });
  } else {
    eq.Equation(193, 144, Equals(s.T, s.IN_F.T));
  }
  if (ReverseFlow(s)) {
    eq.If(
        31, Ge(s.F, 0),
        [&] {
          eq.Equation(194, 144, Equals(s.H, s.IN_F.H));
          for (QZ_StringSetIter c(fromInlet); c.More(); c.Next())
            eq.Equation(195, 144, Equals(At(s.ZN, c.v()), At(s.IN_F.Z, c.v())));
        },
        [&] {
          eq.Equation(196, 144, Equals(s.H, s.OUT_P.HREV));
          for (QZ_StringSetIter c(fromOutlet); c.More(); c.Next())
            eq.Equation(197, 144, Equals(At(s.ZN, c.v()), At(s.OUT_P.ZREV, c.v())));
        });
  } else {
    eq.Equation(198, 144, Equals(s.H, s.IN_F.H));
    for (QZ_StringSetIter c(fromInlet); c.More(); c.Next())
      eq.Equation(199, 144, Equals(At(s.ZN, c.v()), At(s.IN_F.Z, c.v())));
  }
  if (HoldsEvery(eq, s.MWC, components))
    eq.Call<QZProc_PMOLWEIGHTS>(
        s, 200, 144, 129943600, 1,
        [&](QZ_DynamicProcExtensions& p) { BindArray(p, s.MWC, components); }, 0, &s.ComponentList);
  if (HoldsEvery(eq, s.ZN, components))
    eq.Call<QZProc_PMOLWEIGHT>(
        s, 201, 144, 129943216, 0,
        [&](QZ_DynamicProcExtensions& p) {
          BindArray(p, s.ZN, components);
          p.Argument(s.MW);
        },
        0, &s.ComponentList);
  eq.Equation(202, 144, Equals(s.RHOM, s.RHO * s.MW));
}

}  // namespace

void QZ_MATERIALSTREAM::Equations(qz::EquationWalk& eq) {
  qz::streams::MaterialStreamLinks(*this, eq);
  if (Reads(MIXEDSUBSTREAM, "No")) {
    PassThroughWithoutMixed(*this, eq);
  } else {
    InletToOutlet(*this, eq);
    StateFromInlet(*this, eq);
  }
  FeedEquations(eq);                    // 203-307
  InletOutletSensorSolidEquations(eq);  // 308-373
}
