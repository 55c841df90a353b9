// The logic gate and the logic comparator: their assignments and equations
// (rows in signal_blocks.h). The kind is read when the equations are
// registered, without regard to case, first match first; a kind that
// matches none registers nothing. The IFs' conditions are the host's.
#include <iterator>

#include "control/control_types.h"
#include "frame/assignments.h"
#include "frame/equation_walk.h"

using namespace qz::expr;

namespace {

// NINPUTS fixed or bounded by the gate's kind: its value and bounds, each
// with its assignment number (0: not assigned).
struct KindInputs {
  const char* kind;
  int value;  // assignment number of NINPUTS := inputs
  int lower;  // of the lower bound := inputs
  int upper;  // of the upper bound := inputs
  int inputs;
};
constexpr KindInputs kKindInputs[] = {
    {"AND", 0, 0, 0, 0},      {"OR", 0, 0, 0, 0},       {"NAND", 0, 0, 0, 0},
    {"NOR", 0, 0, 0, 0},      {"XOR", 14, 15, 16, 2},   {"NOT", 0, 0, 17, 1},
    {"XNOR", 18, 19, 20, 2},  {"OnDelay", 0, 0, 21, 1}, {"OffDelay", 0, 0, 22, 1},
    {"Latch", 23, 24, 25, 2},
};
static_assert(std::size(kKindInputs) == 10, "ten kinds");

// The comparator's kinds: the condition's number and operator; the THEN
// and ELSE equations are numbered 2k - 1 and 2k for the kth kind.
struct Comparison {
  const char* kind;
  Expr (*compare)(const Expr&, const Expr&);
};
const Comparison kComparisons[] = {
    {"GT", Gt}, {"LT", Lt}, {"GE", Ge}, {"LE", Le}, {"EQ", Eq}, {"NEQ", Ne},
};

}  // namespace

// --- the logic gate ------------------------------------------------------------------

void QZ_LOGICGATE::Dimensions() { (*INPUT_).SetDim(QZ_INPUT__SET1); }

void QZ_LOGICGATE::GlobalDefaults(qz::AssignmentRun& run) {
  QZ_LINK_DEFAULTS(run, m_globals, (GLOBALTIMESCALER, 3600.0));
}

// Both passes: 1 to NINPUTS (empty below 1).
void QZ_LOGICGATE::IndexSets(qz::AssignmentRun& run) {
  run.IndexSet(2, QZ_INPUT__SET1, QZ_IntSetValue(1, NINPUTS.v()));
}

void QZ_LOGICGATE::Assignments(qz::AssignmentRun& run) {
  run.Assign(3, TIMESCALER, (*m_globals.GLOBALTIMESCALER).v());
  run.Assign(4, NINPUTS.LOWER(), 1);
  const QZ_IntSetValue inputs(1, NINPUTS.v());
  for (QZ_IntegerSetIter i(inputs); i.More(); i.Next())
    run.Assign(5, qz::SpecOf(INPUT_.FindElement(i.v())), QZ_SPEC_FIXED);
  for (QZ_IntegerSetIter i(inputs); i.More(); i.Next())
    run.Assign(6, qz::RecordOf(INPUT_.FindElement(i.v())), true);
  run.Assign(7, OUTPUT_.RECORD(), true);
  run.Assign(8, DURATION.SPEC(), QZ_SPEC_FIXED);
  run.Assign(9, DURATION, 10);
  run.Assign(10, DEFAULT.SPEC(), QZ_SPEC_INITIAL);
  run.Assign(11, INPUTFILTER.SPEC(), QZ_SPEC_FIXED);
  run.Assign(12, INPUTFILTER, 0.03333333333333333);
  run.Assign(13, INPUTFILTER.LOWER(), 0.001);
  for (const KindInputs& k : kKindInputs) {
    if (!qz::SameText(k.kind, LOGICGA.v())) continue;
    if (k.value != 0) run.Assign(k.value, NINPUTS, k.inputs);
    if (k.lower != 0) run.Assign(k.lower, NINPUTS.LOWER(), k.inputs);
    if (k.upper != 0) run.Assign(k.upper, NINPUTS.UPPER(), k.inputs);
    break;
  }
}

void QZ_LOGICGATE::Equations(qz::EquationWalk& eq) {
  const QZ_IntSetValue inputs(1, NINPUTS.v());
  auto input = [this](QZ_IntegerSetIter& i) { return At(INPUT_, i.v()); };
  const char* kind = LOGICGA.v();
  // DURATION in model time units.
  auto duration = [this] { return DURATION / (0.016666666666666666 * TIMESCALER); };
  if (qz::SameText("AND", kind)) {
    eq.Equation(1, 1, Equals(OUTPUT_, MinList(inputs, input)));
  } else if (qz::SameText("OR", kind)) {
    eq.Equation(2, 1, Equals(OUTPUT_, MaxList(inputs, input)));
  } else if (qz::SameText("XOR", kind)) {
    eq.Equation(3, 1, OUTPUT_ + (MinList(inputs, input) - MaxList(inputs, input)));
  } else if (qz::SameText("NOT", kind)) {
    for (QZ_IntegerSetIter i(inputs); i.More(); i.Next())
      eq.Equation(4, 1, OUTPUT_ + (-1.0 + At(INPUT_, i.v())));
  } else if (qz::SameText("NAND", kind)) {
    eq.Equation(5, 1, OUTPUT_ + (-1.0 + MinList(inputs, input)));
  } else if (qz::SameText("NOR", kind)) {
    eq.Equation(6, 1, OUTPUT_ + (-1.0 + MaxList(inputs, input)));
  } else if (qz::SameText("XNOR", kind)) {
    eq.Equation(7, 1, Equals(OUTPUT_, 1 - MaxList(inputs, input) + MinList(inputs, input)));
  } else if (qz::SameText("OnDelay", kind)) {
    eq.If(
        9, Eq(1, At(INPUT_, 1)),
        [&] { eq.Equation(8, 1, Equals(OUTPUT_, Delay(At(INPUT_, 1), duration()))); },
        [&] { eq.Equation(9, 1, Equals(OUTPUT_, At(INPUT_, 1))); });
  } else if (qz::SameText("OffDelay", kind)) {
    eq.If(
        11, Eq(0, At(INPUT_, 1)),
        [&] { eq.Equation(10, 1, Equals(OUTPUT_, Delay(At(INPUT_, 1), duration()))); },
        [&] { eq.Equation(11, 1, Equals(OUTPUT_, At(INPUT_, 1))); });
  } else if (qz::SameText("Latch", kind)) {
    eq.If(
        13, Eq(1, At(INPUT_, 2)),
        [&] {
          eq.Equation(12, 1,
                      Equals(3600 * DEFAULT.DERIVATIVE() / TIMESCALER,
                             60 / INPUTFILTER * (At(INPUT_, 1) - DEFAULT)));
        },
        [&] { eq.Equation(13, 1, EqualsZero(DEFAULT.DERIVATIVE())); });
    eq.Equation(14, 1, Equals(OUTPUT_, Op17(DEFAULT)));
  }
}

// --- the logic comparator ------------------------------------------------------------

void QZ_LOGICCOMPARE::Assignments(qz::AssignmentRun& run) {
  run.Assign(1, INPUT1.SPEC(), QZ_SPEC_FIXED);
  run.Assign(2, INPUT1.RECORD(), true);
  run.Assign(3, INPUT2.SPEC(), QZ_SPEC_FIXED);
  run.Assign(4, INPUT2.RECORD(), true);
  run.Assign(5, OUTPUT_.RECORD(), true);
}

// OUTPUT_ is 1 while the comparison holds, else 0: the kth kind's
// condition is "QZ_If<2k>", its branches "QZ_Eqn<2k-1>" and "QZ_Eqn<2k>".
void QZ_LOGICCOMPARE::Equations(qz::EquationWalk& eq) {
  for (int k = 1; k <= static_cast<int>(std::size(kComparisons)); ++k) {
    if (!qz::SameText(kComparisons[k - 1].kind, LOGICCOMP.v())) continue;
    eq.If(
        2 * k, kComparisons[k - 1].compare(INPUT1, INPUT2),
        [&] { eq.Equation(2 * k - 1, 1, -1.0 + OUTPUT_); },
        [&] { eq.Equation(2 * k, 1, EqualsZero(OUTPUT_)); });
    return;
  }
}
