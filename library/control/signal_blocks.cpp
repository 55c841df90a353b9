// The on/off controller, the signal selector and the signal sensor: their
// assignments and equations (rows in signal_blocks.h). Option tests are
// made when the equations are registered, without regard to case; the
// conditions "QZ_If<n>" are the host's to evaluate during a run. A time in
// minutes becomes model time units as m / (0.016666666666666666 *
// TIMESCALER), the factor one real constant.
#include "control/control_types.h"
#include "frame/assignments.h"
#include "frame/equation_walk.h"
#include "procedures/declarations.h"

using namespace qz::expr;

namespace {

// One real constant for 1/60, as the blocks register it.
constexpr double kPerMinute = 0.016666666666666666;

// Member counts: links, members and the members registered apart.
#define QZ_BLOCK_COUNT_ROW(KIND, ...) QZ_BLOCK_COUNT_##KIND
#define QZ_BLOCK_COUNT_LINKS +1
#define QZ_BLOCK_COUNT_MEMBER +1
#define QZ_BLOCK_COUNT_REGISTER +1
#define QZ_BLOCK_COUNT_DECLARE
#define QZ_BLOCK_COUNT_DIMENSIONS
#define QZ_BLOCK_COUNT_GLOBAL_DEFAULTS
#define QZ_BLOCK_COUNT_INDEX_SETS
#define QZ_BLOCK_COUNT_ASSIGNMENTS
#define QZ_BLOCK_COUNT_EQUATIONS
#define QZ_BLOCK_COUNT_SCRIPT
static_assert((0 QZ_BODY_ONOFFCONTROL(QZ_BLOCK_COUNT_ROW)) == 31, "31 controller members");
static_assert((0 QZ_BODY_SIGNALSELECTOR(QZ_BLOCK_COUNT_ROW)) == 7, "7 selector members");
static_assert((0 QZ_BODY_SENSOR(QZ_BLOCK_COUNT_ROW)) == 23, "23 sensor members");
static_assert((0 QZ_BODY_LOGICGATE(QZ_BLOCK_COUNT_ROW)) == 10, "10 gate members");
static_assert((0 QZ_BODY_LOGICCOMPARE(QZ_BLOCK_COUNT_ROW)) == 4, "4 comparator members");

// A run that is not steady state: SOLMODE further than TOL from 1.
Expr NotSteady(QZ_ONOFFCONTROL& c) { return Gt(Abs(-1.0 + c.SOLMODE), c.TOL); }

// The fast lag of OPMAN towards `end` (OPMIN or OPMAX).
Expr OutputLag(QZ_ONOFFCONTROL& c, QZ_VarParam& end) {
  return 0.036000000000000004 * c.OPMAN.DERIVATIVE() / c.TIMESCALER / (c.OPMAX - c.OPMIN) +
         (c.OPMAN - end);
}

// OP set to OPSS clipped to the output range.
Expr SteadyOutput(QZ_ONOFFCONTROL& c) { return Equals(c.OP, Min(Max(c.OPMIN, c.OPSS), c.OPMAX)); }

// The dynamic automatic branch of the output state: hold inside the dead
// band, else run to the range end the action selects. Statements `first`
// to first + 2 under the conditions `cond` and cond + 1.
void AutomaticOutput(qz::EquationWalk& eq, QZ_ONOFFCONTROL& c, int cond, int first) {
  const Expr error = c.SPS - c.PVSF;
  eq.If(
      cond, And(Lt(error, c.DBLOWS), Lt(c.PVSF - c.SPS, c.DBHIS)),
      [&] { eq.Equation(first, 10, EqualsZero(c.OPMAN.DERIVATIVE())); },
      [&] {
        eq.If(
            cond + 1,
            Or(And(Gt(error, 0), Eq(Text("Direct"), c.ACTION)),
               And(Lt(error, 0), Eq(Text("Reverse"), c.ACTION))),
            [&] { eq.Equation(first + 1, 10, OutputLag(c, c.OPMIN)); },
            [&] { eq.Equation(first + 2, 10, OutputLag(c, c.OPMAX)); });
      });
}

// The dynamic branch of the output state: automatic (condition `cond`) as
// above with statements `first` to first + 2, manual holding OPMAN
// (statement first + 3).
void DynamicOutput(qz::EquationWalk& eq, QZ_ONOFFCONTROL& c, int cond, int first) {
  eq.If(
      cond, Lt(c.AUTOMAN, 0.5), [&] { AutomaticOutput(eq, c, cond + 1, first); },
      [&] { eq.Equation(first + 3, 10, EqualsZero(c.OPMAN.DERIVATIVE())); });
}

}  // namespace

// --- the on/off controller -----------------------------------------------------------

void QZ_ONOFFCONTROL::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (GLOBALTIMESCALER, 3600.0));
}

void QZ_ONOFFCONTROL::Assignments(qz::AssignmentRun& run) {
  run.Assign(2, PVCLIPPING, "Yes");
  run.Assign(3, SPCLIPPING, "Yes");
  run.Assign(4, OPCLIPPING, "Yes");
  run.Assign(5, PVTRACK, "Yes");
  run.Assign(6, TIMESCALER, (*m_globals.GLOBALTIMESCALER).v());
  run.Assign(7, PV.SPEC(), QZ_SPEC_FIXED);
  run.Assign(8, PV.RECORD(), true);
  run.Assign(9, OP.RECORD(), true);
  run.Assign(10, SP.SPEC(), QZ_SPEC_INITIAL);
  run.Assign(11, SP, 50);
  run.Assign(12, SP.RECORD(), true);
  run.Assign(13, AUTOMAN.SPEC(), QZ_SPEC_FIXED);
  run.Assign(14, AUTOMAN, 0);
  run.Assign(15, SPO.SPEC(), QZ_SPEC_FIXED);
  run.Assign(16, SPO, 50);
  run.Assign(17, DBLOW.SPEC(), QZ_SPEC_FIXED);
  run.Assign(18, DBLOW, 1);
  run.Assign(19, DBHI.SPEC(), QZ_SPEC_FIXED);
  run.Assign(20, DBHI, 1);
  run.Assign(21, OPMAN.SPEC(), QZ_SPEC_INITIAL);
  run.Assign(22, OPMAN, 50);
  run.Assign(23, OPSS.SPEC(), QZ_SPEC_FIXED);
  run.Assign(24, OPSS, 50);
  run.Assign(25, OPMIN.SPEC(), QZ_SPEC_FIXED);
  run.Assign(26, OPMIN, 0);
  run.Assign(27, OPMAX.SPEC(), QZ_SPEC_FIXED);
  run.Assign(28, OPMAX, 100);
  run.Assign(29, PVMIN.SPEC(), QZ_SPEC_FIXED);
  run.Assign(30, PVMIN, 0);
  run.Assign(31, PVMAX.SPEC(), QZ_SPEC_FIXED);
  run.Assign(32, PVMAX, 100);
  run.Assign(33, PVFILTER.SPEC(), QZ_SPEC_FIXED);
  run.Assign(34, PVFILTER, 0.03333333333333333);
  run.Assign(35, PVFILTER.LOWER(), 0.001);
  run.Assign(36, SPFILTER, 0.016666666666666666);
  run.Assign(37, OPS, 50);
  run.Assign(38, OPS.RECORD(), true);
  run.Assign(39, PVS, 50);
  run.Assign(40, PVS.RECORD(), true);
  run.Assign(41, PVSF.SPEC(), QZ_SPEC_RATEINITIAL);
  run.Assign(42, PVSF, 50);
  run.Assign(43, PVSF.RECORD(), true);
  run.Assign(44, SPS, 50);
  run.Assign(45, SPS.RECORD(), true);
  run.Assign(46, DBHIS, 50);
  run.Assign(47, DBLOWS, 50);
  run.Assign(48, TOL, 0.0001);
  run.Assign(49, OPMANS, 50);
  run.Assign(50, SOLMODE, 4);
  if (PV.ISCONNECTED().v()) run.Assign(51, PV.SPEC(), QZ_SPEC_FREE);
}

// Eleven groups, one equation each (an IF tree is one). Equal range ends
// make the scaling residuals non-finite; the controller guards nothing.
void QZ_ONOFFCONTROL::Equations(qz::EquationWalk& eq) {
  eq.Call<QZProc_PSOLMODE>(
      *this, 1, 1, 128717752, 0, [this](QZ_DynamicProcExtensions& p) { p.Argument(SOLMODE); }, 0);

  const Expr pvScaled = 100 * (PV - PVMIN) / (PVMAX - PVMIN);
  eq.If(
      2, And(Eq(Text("Yes"), PVCLIPPING), NotSteady(*this)),
      [&] { eq.Equation(2, 2, Equals(PVS, Max(0, Min(100, pvScaled)))); },
      [&] { eq.Equation(3, 2, Equals(PVS, pvScaled)); });

  const Expr spScaled = 100 * (SP - PVMIN) / (PVMAX - PVMIN);
  if (qz::SameText("Yes", SPCLIPPING.v()))
    eq.Equation(4, 3, Equals(SPS, Max(0, Min(100, spScaled))));
  else
    eq.Equation(5, 3, Equals(SPS, spScaled));

  eq.Equation(6, 4, Equals(DBHIS, 100 * DBHI / (PVMAX - PVMIN)));
  eq.Equation(7, 5, Equals(DBLOWS, 100 * DBLOW / (PVMAX - PVMIN)));
  eq.Equation(8, 6, Equals(OPS, 100 * (OP - OPMIN) / (OPMAX - OPMIN)));
  eq.Equation(9, 7, Equals(OPMANS, 100 * (OPMAN - OPMIN) / (OPMAX - OPMIN)));
  eq.Equation(10, 8, 60.0 * (PVFILTER * PVSF.DERIVATIVE()) / TIMESCALER + (PVSF - PVS));

  const bool track = qz::SameText("Yes", PVTRACK.v());
  const Expr manual = And(Gt(AUTOMAN, 0.5), Lt(AUTOMAN, 1.5));
  eq.If(
      4, NotSteady(*this),
      [&] {
        eq.If(
            5, manual,
            [&] {
              if (track)
                eq.Equation(11, 9,
                            3600 * SP.DERIVATIVE() / TIMESCALER / Max(1, PVMAX) -
                                60 / SPFILTER / Max(1, PVMAX) * (PV - SP));
              else
                eq.Equation(12, 9, EqualsZero(SP.DERIVATIVE()));
            },
            [&] { eq.Equation(13, 9, EqualsZero(SP.DERIVATIVE())); });
      },
      [&] {
        eq.If(
            7, manual,
            [&] {
              if (track)
                eq.Equation(14, 9, Equals(SP, PV));
              else
                eq.Equation(15, 9, Equals(SP, SPO));
            },
            [&] { eq.Equation(16, 9, Equals(SP, SPO)); });
      });

  if (OP.ISCONNECTEDASOUTPUT().v()) {
    eq.If(
        10, NotSteady(*this), [&] { DynamicOutput(eq, *this, 11, 17); },
        [&] {
          eq.If(
              14, Lt(AUTOMAN, 0.5), [&] { eq.Equation(21, 10, EqualsZero(OPMAN.DERIVATIVE())); },
              [&] { eq.Equation(22, 10, SteadyOutput(*this)); });
        });
  } else {
    eq.If(
        15, NotSteady(*this), [&] { DynamicOutput(eq, *this, 16, 23); },
        [&] { eq.Equation(27, 10, SteadyOutput(*this)); });
  }

  if (qz::SameText("Yes", OPCLIPPING.v()))
    eq.Equation(28, 11, Equals(OP, Max(OPMIN, Min(OPMAX, OPMAN))));
  else
    eq.Equation(29, 11, Equals(OP, OPMAN));
}

// --- the signal selector -------------------------------------------------------------

void QZ_SIGNALSELECTOR::Dimensions() {
  (*INPUT_).SetDim(QZ_INPUT__SET1);
  (*SIG).SetDim(QZ_SIG_SET1);
}

// Both passes: the index sets 1 to NSIGNAL (empty below 1).
void QZ_SIGNALSELECTOR::IndexSets(qz::AssignmentRun& run) {
  run.IndexSet(1, QZ_INPUT__SET1, QZ_IntSetValue(1, NSIGNAL.v()));
  run.IndexSet(2, QZ_SIG_SET1, QZ_IntSetValue(1, NSIGNAL.v()));
}

void QZ_SIGNALSELECTOR::Assignments(qz::AssignmentRun& run) {
  run.Assign(3, NSIGNAL, 2);
  run.Assign(4, SELSIG.SPEC(), QZ_SPEC_FIXED);
  run.Assign(5, SELSIG, 1.0);
  run.Assign(6, SELSIG.LOWER(), 1);
  run.Assign(7, SELSIG.UPPER(), NSIGNAL.v());
  const QZ_IntSetValue inputs(1, NSIGNAL.v());
  for (QZ_IntegerSetIter i(inputs); i.More(); i.Next())
    run.Assign(8, qz::SpecOf(INPUT_.FindElement(i.v())), QZ_SPEC_FIXED);
  for (QZ_IntegerSetIter i(inputs); i.More(); i.Next()) run.Assign(9, INPUT_.FindElement(i.v()), 0);
}

// Per input: SIG(i) is the input when i lies within 0.4 of SELSIG, else 0;
// the output is their sum.
void QZ_SIGNALSELECTOR::Equations(qz::EquationWalk& eq) {
  const QZ_IntSetValue inputs(1, NSIGNAL.v());
  for (QZ_IntegerSetIter i(inputs); i.More(); i.Next()) {
    eq.If(
        1, Lt(Abs(Index(i) - SELSIG), 0.4),
        [&] { eq.Equation(1, 1, Equals(At(SIG, i.v()), At(INPUT_, i.v()))); },
        [&] { eq.Equation(2, 1, EqualsZero(At(SIG, i.v()))); });
  }
  eq.Equation(3, 2,
              Equals(OUTPUT_, Sigma(inputs, [&](QZ_IntegerSetIter& i) { return At(SIG, i.v()); })));
}

// --- the signal sensor ---------------------------------------------------------------

void QZ_SENSOR::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (GLOBALTIMESCALER, 3600.0));
}

void QZ_SENSOR::Assignments(qz::AssignmentRun& run) {
  run.Assign(2, TIMESCALER, (*m_globals.GLOBALTIMESCALER).v());
  run.Assign(3, INPUT_.SPEC(), QZ_SPEC_FIXED);
  run.Assign(4, OUTPUT_, 0);
  run.Assign(5, CLIPPING, "No");
  run.Assign(6, FAILED.SPEC(), QZ_SPEC_FIXED);
  run.Assign(7, FAILED, 0);
  run.Assign(8, FAILED.UPPER(), 1);
  run.Assign(9, NOISESTDDEV.SPEC(), QZ_SPEC_FIXED);
  run.Assign(10, NOISESTDDEV, 0);
  run.Assign(11, GAIN.SPEC(), QZ_SPEC_FIXED);
  run.Assign(12, GAIN, 1);
  run.Assign(13, OFFSET.SPEC(), QZ_SPEC_FIXED);
  run.Assign(14, OFFSET, 0);
  run.Assign(15, TAU.SPEC(), QZ_SPEC_FIXED);
  run.Assign(16, TAU, 0);
  run.Assign(17, INTERVAL.SPEC(), QZ_SPEC_FIXED);
  run.Assign(18, INTERVAL, 0);
  run.Assign(19, DEADTIME.SPEC(), QZ_SPEC_FIXED);
  run.Assign(20, DEADTIME, 0);
  run.Assign(21, OPMIN.SPEC(), QZ_SPEC_FIXED);
  run.Assign(22, OPMIN, 0);
  run.Assign(23, OPMAX.SPEC(), QZ_SPEC_FIXED);
  run.Assign(24, OPMAX, 100);
  run.Assign(25, OPFAILED.SPEC(), QZ_SPEC_FIXED);
  run.Assign(26, OPFAILED, 0);
  run.Assign(27, SIG3.SPEC(), QZ_SPEC_RATEINITIAL);
}

// Noise, gain and offset, lag, sampling with dead time, clipping, failure.
// The noise routine's input is the time when the call is registered.
void QZ_SENSOR::Equations(qz::EquationWalk& eq) {
  eq.Call<QZProc_PGAUSS>(
      *this, 1, 1, 128736760, 0,
      [this](QZ_DynamicProcExtensions& p) {
        p.Argument(QZ_Variable::Time());
        p.Argument(NOISE);
      },
      0);
  eq.Equation(2, 2, Equals(SIG1, INPUT_ + NOISESTDDEV * NOISE));
  eq.Equation(3, 3, Equals(SIG2, GAIN * SIG1 + OFFSET));
  const Expr minutes = kPerMinute * TIMESCALER;
  eq.Equation(4, 4, Equals(SIG2, TAU / minutes * SIG3.DERIVATIVE() + SIG3));
  eq.If(
      1, Gt(INTERVAL, 1e-05),
      [&] {
        eq.Equation(5, 5,
                    Equals(INTERVALS, kPerMinute * (TIMESCALER * qz::expr::Time()) / INTERVAL));
        eq.Equation(
            6, 5,
            Equals(SIG4, Delay(SIG3, DEADTIME / minutes + Abs(qz::expr::Time() -
                                                              INTERVALSINT * INTERVAL / minutes))));
      },
      [&] {
        eq.Equation(7, 5, EqualsZero(INTERVALS));
        eq.Equation(8, 5, Equals(SIG4, Delay(SIG3, DEADTIME / minutes)));
      });
  eq.Call<QZProc_PINT>(
      *this, 9, 6, 128739320, 0,
      [this](QZ_DynamicProcExtensions& p) {
        p.Argument(INTERVALS);
        p.Argument(INTERVALSINT);
      },
      0);
  if (qz::SameText("Yes", CLIPPING.v()))
    eq.Equation(10, 7, Equals(SIG5, Max(OPMIN, Min(SIG4, OPMAX))));
  else
    eq.Equation(11, 7, Equals(SIG5, SIG4));
  eq.If(
      3, Lt(FAILED, 0.5), [&] { eq.Equation(12, 8, Equals(OUTPUT_, SIG5)); },
      [&] { eq.Equation(13, 8, Equals(OUTPUT_, OPFAILED)); });
}
