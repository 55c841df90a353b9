// The material stream's connected inlet, its outlet under reverse flow, the
// sensor coupling and the solid substreams: statements 308 to 373 in groups
// 144 to 146. In order: the flows of a stream whose inlet is connected (308
// to 329, two run-time blocks on the sign of the specified totals), the
// open outlet's own reverse-flow state and the outlet's slip (330 to 340),
// the vapour fraction of an active sensor (341, group 145), and the solid
// substreams passed from inlet to outlet, with the solids' properties
// computed by procedure calls for a feed (342 to 373, group 146, one table
// read by one walker).

#include <iterator>

#include "base/helpers.h"
#include "frame/assignments.h"
#include "frame/equation_walk.h"
#include "procedures/declarations.h"
#include "streams/material_stream_forms.h"
#include "streams/port_assignments.h"
#include "streams/stream_types.h"

using namespace qz::expr;
using qz::SameText;
using qz::streams::BlockFraction;
using qz::streams::IsSet;
using qz::streams::Meet;
using qz::streams::ReverseFlow;
using qz::streams::TrueComponents;
using Loop = QZ_StringSetIter;
using Stream = QZ_MATERIALSTREAM;

namespace {

constexpr int kBlock = 144;
constexpr int kSensor = 145;
constexpr int kSolids = 146;

// --- the connected inlet's flows ---------------------------------------------------------

// Step 1: the true-component flows under reverse flow and the molar weight
// of the true composition (call 310, made only when every ZR_N element
// exists, so that the routine sees the whole list in both views alike).
void TrueComponentFlows(qz::EquationWalk& eq, Stream& s) {
  const QZ_SetValue& cl = s.ComponentList.v();
  eq.Equation(308, kBlock,
              Equals(s.FR, s.F_T * (1.0 - Sigma(cl, [&](Loop& j) { return At(s.GEN, j.v()); }))));
  const QZ_StrSetValue both = Meet(cl, s.OUT_P.ComponentList.v());
  for (Loop i(both); i.More(); i.Next())
    eq.Equation(
        309, kBlock,
        Equals(s.FR * At(s.ZR_N, i.v()), s.F_T * (At(s.OUT_P.ZREV, i.v()) - At(s.GEN, i.v()))));
  for (Loop i(cl); i.More(); i.Next())
    if (s.ZR_N.FindElement(i.v()) == nullptr) return;
  eq.Call<QZProc_PMOLWEIGHT>(
      s, 310, kBlock, 129828784, 0,
      [&](QZ_DynamicProcExtensions& p) {
        p.Argument();
        p.SetDimensionSize(SetElementCount(cl));
        for (Loop i(cl); i.More(); i.Next()) p.Element(*s.ZR_N.FindElement(i.v()));
        p.Argument(s.MW_A);
      },
      0, &s.ComponentList);
}

// Steps 2 to 4: component flows and totals, then the specified totals tied
// to the stream's, under reverse flow through the sign of the specified one.
void ConnectedFlows(qz::EquationWalk& eq, Stream& s) {
  const QZ_SetValue& cl = s.ComponentList.v();
  for (Loop i(cl); i.More(); i.Next())
    eq.Equation(311, kBlock, Equals(At(s.FCN, i.v()), s.F * At(s.ZN, i.v())));
  for (Loop i(cl); i.More(); i.Next()) {
    const Expr weight = Sigma(cl, [&](Loop& j) { return At(s.ZN, j.v()) * At(s.MWC, j.v()); });
    eq.Equation(312, kBlock, Equals(At(s.ZMN, i.v()) * weight, At(s.ZN, i.v()) * At(s.MWC, i.v())));
  }
  for (Loop i(cl); i.More(); i.Next())
    eq.Equation(313, kBlock, Equals(At(s.FMCN, i.v()), At(s.FCN, i.v()) * At(s.MWC, i.v())));
  eq.Equation(314, kBlock, Equals(s.FM, Sigma(cl, [&](Loop& j) { return At(s.FMCN, j.v()); })));
  eq.Equation(315, kBlock, Equals(s.F, s.FV * s.RHO));
  eq.Equation(316, kBlock, Equals(1.0, s.IN_F.V * s.RHO));

  // The total mole flow.
  if (IsSet(eq, s.FR)) {
    if (ReverseFlow(s)) {
      eq.If(
          144, Ge(s.FR, 0),
          [&] {
            if (TrueComponents(s))
              eq.Equation(317, kBlock, Equals(s.F, s.F_T * s.IN_F.AV));
            else
              eq.Equation(318, kBlock, Equals(s.F, s.FR * s.IN_F.AV));
          },
          [&] {
            if (TrueComponents(s))
              eq.Equation(319, kBlock, Equals(s.F, s.F_T * s.OUT_P.AVREV));
            else
              eq.Equation(320, kBlock, Equals(s.F, s.FR * s.OUT_P.AVREV));
          });
    } else {
      eq.Equation(321, kBlock, Equals(s.F, s.FR * s.IN_F.AV));
    }
  } else if (TrueComponents(s) && ReverseFlow(s)) {
    eq.Equation(322, kBlock, Equals(s.F_T, s.FR));
  } else {
    eq.Equation(323, kBlock, Equals(s.F, s.FR));
  }

  // The total mass flow.
  if (IsSet(eq, s.FMR)) {
    if (ReverseFlow(s)) {
      eq.If(
          150, Ge(s.FMR, 0), [&] { eq.Equation(324, kBlock, Equals(s.FM, s.FMR * s.IN_F.AV)); },
          [&] { eq.Equation(325, kBlock, Equals(s.FM, s.FMR * s.OUT_P.AVREV)); });
      if (TrueComponents(s)) eq.Equation(326, kBlock, Equals(s.FMR, s.FR * s.MW_A));
    } else {
      eq.Equation(327, kBlock, Equals(s.FM, s.FMR * s.IN_F.AV));
    }
  } else if (TrueComponents(s) && ReverseFlow(s)) {
    eq.Equation(328, kBlock, Equals(s.F_T * s.MW, s.FMR));
  } else {
    eq.Equation(329, kBlock, Equals(s.FM, s.FMR));
  }
}

// --- the open outlet under reverse flow, the outlet's slip -------------------------------

// 331 to 333: the reverse composition W on the mass basis, V the specified
// mass fractions over S:
// SIGMA(ZREV) * W(i) * (MWC(i) * SIGMA(V(j), j in S))
//   = V(i) * SIGMA(MWC(j) * ZREV(j), j in the stream's and outlet's components).
void MassReverse(qz::EquationWalk& eq, Stream& s, int n, const YWValue& loop, const QZ_BASE_S& w,
                 const QZ_BASE_S& v, const YWValue& sum) {
  auto entry = [](const QZ_BASE_S& a, const char* c) {
    return Of(static_cast<QZ_VarParam*>(a.Find(c)));
  };
  const QZ_StrSetValue both = Meet(s.ComponentList.v(), s.OUT_P.ComponentList.v());
  for (Loop i(loop); i.More(); i.Next()) {
    const Expr reverse =
        Sigma(s.OUT_P.ComponentList.v(), [&](Loop& j) { return At(s.OUT_P.ZREV, j.v()); });
    const Expr specified = Sigma(sum, [&](Loop& j) { return entry(v, j.v()); });
    const Expr weight =
        Sigma(both, [&](Loop& j) { return At(s.MWC, j.v()) * At(s.OUT_P.ZREV, j.v()); });
    eq.Equation(n, kBlock,
                Equals(reverse * entry(w, i.v()) * (At(s.MWC, i.v()) * specified),
                       entry(v, i.v()) * weight));
  }
}

// 335 to 337 on the mole basis: W(i) * SIGMA(V(j), j in S) = V(i).
void MoleReverse(qz::EquationWalk& eq, int n, const YWValue& loop, const QZ_BASE_S& w,
                 const QZ_BASE_S& v, const YWValue& sum) {
  auto entry = [](const QZ_BASE_S& a, const char* c) {
    return Of(static_cast<QZ_VarParam*>(a.Find(c)));
  };
  for (Loop i(loop); i.More(); i.Next())
    eq.Equation(n, kBlock,
                Equals(entry(w, i.v()) * Sigma(sum, [&](Loop& j) { return entry(v, j.v()); }),
                       entry(v, i.v())));
}

void OutletReverseAndSlip(qz::EquationWalk& eq, Stream& s) {
  if (IsFalse(s.OUT_P.IsConnected.v()) && ReverseFlow(s)) {
    const QZ_SetValue& cl = s.ComponentList.v();
    const QZ_SetValue& out = s.OUT_P.ComponentList.v();
    const QZ_SetValue& feed = s.FEEDINDEX.v();
    const bool mass =
        SetContainsName(s.COMPBASIS.v(), QZ_StrSetValue("Mass-Conc\"Mass-Flow\"Mass-Frac\"")) != 0;
    if (mass) {
      if (s.ASSAYBLEND.v()) {
        GatheredComposition(eq, 330, kBlock, s, s.ZM, s.ZMR, BlockFraction::kMass);
        MassReverse(eq, s, 331, Meet(out, cl), s.OUT_P.ZREV, s.ZM, cl);
      } else if (TrueComponents(s)) {
        MassReverse(eq, s, 332, Meet(cl, feed), s.ZR_N, s.ZMR, feed);
      } else {
        MassReverse(eq, s, 333, Meet(out, cl, feed), s.OUT_P.ZREV, s.ZMR, feed);
      }
    } else {
      if (s.ASSAYBLEND.v()) {
        GatheredComposition(eq, 334, kBlock, s, s.Z, s.ZR, BlockFraction::kMole);
        MoleReverse(eq, 335, Meet(out, cl), s.OUT_P.ZREV, s.Z, cl);
      } else if (TrueComponents(s)) {
        MoleReverse(eq, 336, Meet(cl, feed), s.ZR_N, s.ZR, feed);
      } else {
        MoleReverse(eq, 337, Meet(out, feed), s.OUT_P.ZREV, s.ZR, feed);
      }
    }
    eq.Equation(338, kBlock, -1.0 + s.OUT_P.AVREV);
  }
  if (s.IN_F.SLIP.ISMATCHED().v())
    eq.Equation(339, kBlock, Equals(s.OUT_P.SLIP, s.IN_F.SLIP));
  else
    eq.Equation(340, kBlock, -1.0 + s.OUT_P.SLIP);
}

// --- the sensor ----------------------------------------------------------------------------

// 341: an active sensor of a connected stream that computes the phase
// properties of a vapour-liquid mixture gives the stream its vapour
// fraction. The sensor element is looked up, not assumed: a user who makes
// SENSORACTIVE "Yes" after the assignments leaves the array empty, and the
// statement is then skipped in both views.
void SensorCoupling(qz::EquationWalk& eq, Stream& s) {
  if (!SameText(s.SENSORACTIVE.v(), "Yes")) return;
  if (IsFalse(s.IN_F.IsConnected.v())) return;
  QZ_STRMSENSOR* sensor = s.SSENSOR.FindElement(1);
  if (sensor == nullptr) return;
  int computes = 0;
  if (SetContainsName(
          sensor->VALIDPHASES.v(),
          QZ_StrSetValue("Vapor-Liquid\"Vapor-Liquid-FreeWater\"Vapor-Liquid-Liquid\"")))
    computes = SameText(sensor->CALCPHASEPROPS.v(), "Yes") ? 1 : 0;
  if (computes != 0) eq.Equation(341, kSensor, Equals(s.VF, Of(&sensor->VF)));
}

// --- the solid substreams ------------------------------------------------------------------

// Which statements of a solid kind exist: with the inlet open, with it
// connected, or always.
enum class Branch { kOpen, kConnected, kAlways };

// The loops of a row, i outermost: over the outlet's substreams, or over
// the substreams both ports hold and then the components both hold, the
// size intervals both hold, or a global set of components and a global set
// of attribute elements.
enum class SolidLoop { kOutlet, kSubstream, kComponents, kIntervals, kAttributes };

// The element of a port's solid array at substream i and, as the array
// needs, component c, attribute element a or interval k.
using SolidAt = Expr (*)(QZ_APPORT& port, int i, const char* c, const char* a, int k);
using GlobalSet = QZ_STRINGSET& (*)(Stream& s);

struct SolidRow {
  int n;
  Branch branch;
  SolidLoop loop;
  SolidAt at;
  GlobalSet comps;  // kAttributes
  GlobalSet atts;
  Expr (*quotient)(Stream& s);  // the right side of 344 and 357; null: the inlet's element
};

#define QZ_AT_I(ARRAY) \
  [](QZ_APPORT& p, int i, const char*, const char*, int) { return At(p.ARRAY, i); }
#define QZ_AT_IS(ARRAY) \
  [](QZ_APPORT& p, int i, const char* c, const char*, int) { return At(p.ARRAY, i, c); }
#define QZ_AT_II(ARRAY) \
  [](QZ_APPORT& p, int i, const char*, const char*, int k) { return At(p.ARRAY, i, k); }
#define QZ_AT_ISS(ARRAY) \
  [](QZ_APPORT& p, int i, const char* c, const char* a, int) { return At(p.ARRAY, i, c, a); }
#define QZ_GLOBAL(LINK) [](Stream& s) -> QZ_STRINGSET& { return *s.m_globals.LINK; }
#define QZ_PASS(N, BRANCH, LOOP, AT) \
  { N, Branch::BRANCH, SolidLoop::LOOP, AT, nullptr, nullptr, nullptr }
#define QZ_ATTRIBUTE(N, ARRAY, COMPS, ATTS)                                         \
  {                                                                                 \
    N, Branch::kAlways, SolidLoop::kAttributes, QZ_AT_ISS(ARRAY), QZ_GLOBAL(COMPS), \
        QZ_GLOBAL(ATTS), nullptr                                                    \
  }

// clang-format off
const SolidRow kNcRows[] = {
  {344, Branch::kOpen, SolidLoop::kOutlet, QZ_AT_I(VM_NC), nullptr, nullptr,
   [](Stream& s) { return 0.001 / Expr(s.RHOM_NC); }},
  QZ_PASS(345, kConnected, kSubstream,  QZ_AT_I(HM_NC)),
  QZ_PASS(346, kConnected, kSubstream,  QZ_AT_I(VM_NC)),
  QZ_PASS(347, kAlways,    kSubstream,  QZ_AT_I(FM_NC)),
  QZ_PASS(348, kAlways,    kSubstream,  QZ_AT_I(T_NC)),
  QZ_PASS(349, kAlways,    kComponents, QZ_AT_IS(ZM_NC)),
  QZ_PASS(350, kAlways,    kIntervals,  QZ_AT_II(PSD_NC)),
  QZ_ATTRIBUTE(351, PROXANAL, PROXANALCOMPS, PROXANALATTS),
  QZ_ATTRIBUTE(352, ULTANAL,  ULTANALCOMPS,  ULTANALATTS),
  QZ_ATTRIBUTE(353, GENANAL,  GENANALCOMPS,  GENANALATTS),
  QZ_ATTRIBUTE(354, SULFANAL, SULFANALCOMPS, SULFANALATTS),
};
const SolidRow kCiRows[] = {
  {357, Branch::kOpen, SolidLoop::kOutlet, QZ_AT_I(V_CI), nullptr, nullptr,
   [](Stream& s) { return 1 / Expr(s.RHO_CI); }},
  QZ_PASS(358, kConnected, kSubstream,  QZ_AT_I(H_CI)),
  QZ_PASS(359, kConnected, kSubstream,  QZ_AT_I(V_CI)),
  QZ_PASS(360, kAlways,    kSubstream,  QZ_AT_I(F_CI)),
  QZ_PASS(361, kAlways,    kSubstream,  QZ_AT_I(T_CI)),
  QZ_PASS(362, kAlways,    kComponents, QZ_AT_IS(Z_CI)),
  QZ_PASS(363, kAlways,    kIntervals,  QZ_AT_II(PSD_CI)),
  QZ_ATTRIBUTE(364, CAUSR1, CAUSR1COMPS, CAUSRATTS),
  QZ_ATTRIBUTE(365, CAUSR2, CAUSR2COMPS, CAUSRATTS),
  QZ_ATTRIBUTE(366, CAUSR3, CAUSR3COMPS, CAUSRATTS),
  QZ_ATTRIBUTE(367, CAUSR4, CAUSR4COMPS, CAUSRATTS),
  QZ_ATTRIBUTE(368, CAUSR5, CAUSR5COMPS, CAUSRATTS),
  QZ_ATTRIBUTE(369, CAUSRA, CAUSRACOMPS, CAUSRATTS),
  QZ_ATTRIBUTE(370, CAUSRB, CAUSRBCOMPS, CAUSRATTS),
  QZ_ATTRIBUTE(371, CAUSRC, CAUSRCCOMPS, CAUSRATTS),
  QZ_ATTRIBUTE(372, CAUSRD, CAUSRDCOMPS, CAUSRATTS),
  QZ_ATTRIBUTE(373, CAUSRE, CAUSRECOMPS, CAUSRATTS),
};
// clang-format on
#undef QZ_ATTRIBUTE
#undef QZ_PASS
#undef QZ_GLOBAL
#undef QZ_AT_ISS
#undef QZ_AT_II
#undef QZ_AT_IS
#undef QZ_AT_I

static_assert(std::size(kNcRows) + std::size(kCiRows) == 28, "28 solid equations");

// What a kind of solid reads of the stream and its ports.
struct SolidKind {
  QZ_INTEGERSET Stream::*set;                    // NCSOLID, CISOLID
  QZ_INTEGERSET QZ_APPORT::*substreams;          // the ports' NCSOLID, CISOLID
  QZ_COMPONENTLISTNAME QZ_APPORT::*list;         // the ports' NCSOLIDS, CISOLIDS
  QZ_INTEGERPARAMETER QZ_APPORT::*psd;           // the ports' PSDNC, PSDCI
  QZ_INTEGERPARAMETER& (*intervals)(Stream& s);  // NINTERVALSNC, NINTERVALSCI
};

// The size intervals of a port's substreams: 1 to its switch times the
// simulation's interval count.
QZ_IntSetValue Intervals(Stream& s, const SolidKind& kind, QZ_APPORT& port) {
  return QZ_IntSetValue(1, qz::streams::IntervalCount((port.*kind.psd).v(), kind.intervals(s).v()));
}

void WalkSolidRow(qz::EquationWalk& eq, Stream& s, const SolidKind& kind, const SolidRow& row) {
  QZ_APPORT& in = s.IN_F;
  QZ_APPORT& out = s.OUT_P;
  if (row.loop == SolidLoop::kOutlet) {
    for (QZ_IntegerSetIter i((out.*kind.substreams).v()); i.More(); i.Next())
      eq.Equation(row.n, kSolids, Equals(row.at(out, i.v(), nullptr, nullptr, 0), row.quotient(s)));
    return;
  }
  auto pass = [&](int i, const char* c, const char* a, int k) {
    eq.Equation(row.n, kSolids, Equals(row.at(out, i, c, a, k), row.at(in, i, c, a, k)));
  };
  QZ_SetValue substreams((out.*kind.substreams).v());
  substreams *= (in.*kind.substreams).v();
  for (QZ_IntegerSetIter i(substreams); i.More(); i.Next()) {
    switch (row.loop) {
      case SolidLoop::kSubstream:
        pass(i.v(), nullptr, nullptr, 0);
        break;
      case SolidLoop::kComponents: {
        const QZ_StrSetValue components = Meet((out.*kind.list).v(), (in.*kind.list).v());
        for (Loop c(components); c.More(); c.Next()) pass(i.v(), c.v(), nullptr, 0);
        break;
      }
      case SolidLoop::kIntervals: {
        QZ_IntSetValue intervals = Intervals(s, kind, out);
        intervals *= Intervals(s, kind, in);
        for (QZ_IntegerSetIter k(intervals); k.More(); k.Next())
          pass(i.v(), nullptr, nullptr, k.v());
        break;
      }
      case SolidLoop::kAttributes:
        for (Loop c(row.comps(s).v()); c.More(); c.Next())
          for (Loop a(row.atts(s).v()); a.More(); a.Next()) pass(i.v(), c.v(), a.v(), 0);
        break;
      case SolidLoop::kOutlet:
        break;
    }
  }
}

// The binding of a solid property call, substream 1 throughout. Both views
// run Complete first: a call one of whose elements is missing (a port whose
// substream set lacks 1) is not made at all, so no adapter is built and the
// views count alike.
class SolidArguments {
 public:
  explicit SolidArguments(Stream& s) : m_s(s) {}

  // The NC inputs: IN_F.T_NC(1), P, OUT_P.ZM_NC(1, c), then the four
  // attribute arrays in the order PROXANAL, ULTANAL, SULFANAL, GENANAL.
  bool NcComplete() {
    m_bind = nullptr;
    return NcInputs();
  }
  void BindNc(QZ_DynamicProcExtensions& p, QZ_VarParam& output) {
    m_bind = &p;
    NcInputs();
    p.Argument(output);
  }
  // The CI inputs: IN_F.T_CI(1), P, OUT_P.Z_CI(1, c).
  bool CiComplete() {
    m_bind = nullptr;
    return CiInputs();
  }
  void BindCi(QZ_DynamicProcExtensions& p, QZ_VarParam& output) {
    m_bind = &p;
    CiInputs();
    p.Argument(output);
  }

 private:
  bool Scalar(QZ_VarParam* x) {
    if (x == nullptr) return false;
    if (m_bind != nullptr) m_bind->Argument(*x);
    return true;
  }
  template <class A>
  bool Composition(A& array, const YWValue& components) {
    if (m_bind != nullptr) {
      m_bind->Argument();
      m_bind->SetDimensionSize(SetElementCount(components));
    }
    for (Loop c(components); c.More(); c.Next()) {
      auto* x = array.FindElement(1, c.v());
      if (x == nullptr) return false;
      if (m_bind != nullptr) m_bind->Element(*x);
    }
    return true;
  }
  // Components then attribute elements, the component varying fastest.
  template <class A>
  bool Attributes(A& array, QZ_STRINGSET& comps, QZ_STRINGSET& atts) {
    if (m_bind != nullptr) {
      m_bind->Argument();
      m_bind->SetDimensionSize(SetElementCount(comps.v()));
      m_bind->SetDimensionSize(SetElementCount(atts.v()));
    }
    for (Loop a(atts.v()); a.More(); a.Next())
      for (Loop c(comps.v()); c.More(); c.Next()) {
        auto* x = array.FindElement(1, c.v(), a.v());
        if (x == nullptr) return false;
        if (m_bind != nullptr) m_bind->Element(*x);
      }
    return true;
  }
  bool NcInputs() {
    auto& g = m_s.m_globals;
    QZ_APPORT& out = m_s.OUT_P;
    return Scalar(m_s.IN_F.T_NC.FindElement(1)) && Scalar(&m_s.P) &&
           Composition(out.ZM_NC, out.NCSOLIDS.v()) &&
           Attributes(out.PROXANAL, *g.PROXANALCOMPS, *g.PROXANALATTS) &&
           Attributes(out.ULTANAL, *g.ULTANALCOMPS, *g.ULTANALATTS) &&
           Attributes(out.SULFANAL, *g.SULFANALCOMPS, *g.SULFANALATTS) &&
           Attributes(out.GENANAL, *g.GENANALCOMPS, *g.GENANALATTS);
  }
  bool CiInputs() {
    return Scalar(m_s.IN_F.T_CI.FindElement(1)) && Scalar(&m_s.P) &&
           Composition(m_s.OUT_P.Z_CI, m_s.OUT_P.CISOLIDS.v());
  }

  Stream& m_s;
  QZ_DynamicProcExtensions* m_bind = nullptr;
};

// One solid property call of substream 1 with its output, over the list.
template <class Proc>
void SolidCall(qz::EquationWalk& eq, Stream& s, int n, int tag, QZ_COMPONENTLISTNAME& list, bool nc,
               QZ_VarParam& output) {
  SolidArguments args(s);
  eq.Call<Proc>(
      s, n, kSolids, tag, 0,
      [&](QZ_DynamicProcExtensions& p) { nc ? args.BindNc(p, output) : args.BindCi(p, output); }, 0,
      &list);
}

// 342, 343: the NC solids' mass enthalpy and density.
void NcProperties(qz::EquationWalk& eq, Stream& s) {
  QZ_VarParam* enthalpy = s.OUT_P.HM_NC.FindElement(1);
  if (enthalpy == nullptr || !SolidArguments(s).NcComplete()) return;
  SolidCall<QZProc_PENTH_MASS_NCSOLID>(eq, s, 342, 129838640, s.NCSOLIDS, true, *enthalpy);
  SolidCall<QZProc_PDENS_MASS_NCSOLID>(eq, s, 343, 129839792, s.NCSOLIDS, true, s.RHOM_NC);
}

// 355, 356: the CI solids' molar enthalpy and molar density.
void CiProperties(qz::EquationWalk& eq, Stream& s) {
  QZ_VarParam* enthalpy = s.OUT_P.H_CI.FindElement(1);
  if (enthalpy == nullptr || !SolidArguments(s).CiComplete()) return;
  SolidCall<QZProc_PENTH_MOL_CISOL>(eq, s, 355, 129841648, s.CISOLIDS, false, *enthalpy);
  SolidCall<QZProc_PDENS_MOL_CISOL>(eq, s, 356, 129841584, s.CISOLIDS, false, s.RHO_CI);
}

template <std::size_t N>
void SolidPart(qz::EquationWalk& eq, Stream& s, const SolidKind& kind, const SolidRow (&rows)[N],
               void (*properties)(qz::EquationWalk&, Stream&)) {
  if (!((s.*kind.set).v() != QZ_SetValue(8))) return;
  const bool open = IsFalse(s.IN_F.IsConnected.v()) != 0;
  if (open) properties(eq, s);
  for (const SolidRow& row : rows) {
    if (row.branch == Branch::kOpen && !open) continue;
    if (row.branch == Branch::kConnected && open) continue;
    WalkSolidRow(eq, s, kind, row);
  }
}

const SolidKind kNc = {&Stream::NCSOLID, &QZ_APPORT::NCSOLID, &QZ_APPORT::NCSOLIDS,
                       &QZ_APPORT::PSDNC,
                       [](Stream& s) -> QZ_INTEGERPARAMETER& { return *s.m_globals.NINTERVALSNC; }};
const SolidKind kCi = {&Stream::CISOLID, &QZ_APPORT::CISOLID, &QZ_APPORT::CISOLIDS,
                       &QZ_APPORT::PSDCI,
                       [](Stream& s) -> QZ_INTEGERPARAMETER& { return *s.m_globals.NINTERVALSCI; }};

}  // namespace

void QZ_MATERIALSTREAM::InletOutletSensorSolidEquations(qz::EquationWalk& eq) {
  // The group-144 body (a mixed substream) with the inlet connected.
  if (!SameText(MIXEDSUBSTREAM.v(), "No") && !IsFalse(IN_F.IsConnected.v())) {
    if (TrueComponents(*this) && ReverseFlow(*this)) TrueComponentFlows(eq, *this);
    if (!SameText(PASSTHROUGH.v(), "Cut")) {
      ConnectedFlows(eq, *this);
      OutletReverseAndSlip(eq, *this);
    }
  }
  SensorCoupling(eq, *this);
  if (!SameText(SOLIDSPRESENT.v(), "Yes")) return;
  SolidPart(eq, *this, kNc, kNcRows, NcProperties);
  SolidPart(eq, *this, kCi, kCiRows, CiProperties);
}
