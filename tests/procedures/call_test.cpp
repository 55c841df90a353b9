// The procedure call: the decision whether the routine runs and with which
// call type, the failure paths (library, level, entry, failure flag, a
// broken adapter), the fourteen- and sixteen-argument lists as the routine
// receives them, the level-4 index lists, residuals, and the write-back of
// changed inputs. The probe routine library (probe_routines.h) records what
// it was given; the stand-in routine libraries compute real values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "call_fixture.h"
#include "common/host_balance.h"
#include "procedures/declarations.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/routines.h"
#include "zebexp/vars.h"

namespace call_test {
namespace {

using qztest::Arg;
using qztest::BindTwice;
using qztest::Config;
using qztest::Held;
using qztest::Probe;
using qztest::ProbeConfig;
using qztest::ResetProbe;
using qztest::Variables;
using CallType = QZ_ProcedureType::CallType;
constexpr CallType kRes = QZ_ProcedureType::CallTypeResiduals;
constexpr CallType kPre = QZ_ProcedureType::CallTypePrecall;
constexpr CallType kPost = QZ_ProcedureType::CallTypePostcall;
constexpr CallType kJac = QZ_ProcedureType::CallTypeJacobian;
constexpr CallType kDer = QZ_ProcedureType::CallTypeWithDerivatives;

// A probe declaration of two real scalar inputs and one output, bound to
// x, y and out.
struct Two {
  Variables vars;
  QZ_VarParam* x = vars.Real(1.0);
  QZ_VarParam* y = vars.Real(2.0);
  QZ_VarParam* out = vars.Real(0.0);
  Held<qztest::Probe2> p;

  explicit Two(const ProbeConfig& config = ProbeConfig{}) {
    Config() = config;
    for (int i = 0; i < 3; ++i) Config().types[i] = 4;
    p.reset(new qztest::Probe2(false));
    BindTwice(*p, {Arg::Var(x), Arg::Var(y), Arg::Var(out)});
    EXPECT_FALSE(p->IsBroken());
  }
};

// One request as the host makes it.
template <class D>
int Request(D& p, CallType type) {
  switch (type) {
    case kPre:
      return p.Precall(true);
    case kPost:
      return p.Postcall(true);
    case kRes: {
      double r[16] = {};
      int k = 0;
      return p.Residuals(r, k);
    }
    default:
      return p.CallFn(type, true);
  }
}

using ProcedureCall = qztest::HostBalancedTest;

// Call type x record x always-call x changed input: whether the routine
// runs, and the call type it sees.
TEST_F(ProcedureCall, Decision) {
  const struct {
    const char* what;
    bool derivatives, always;
    std::vector<CallType> before;  // requests that make the record
    bool change;                   // an input changes before the request
    CallType request;
    bool called;
    int seen;
  } cases[] = {
      {"residuals, first", false, false, {}, false, kRes, true, 0},
      {"residuals again, unchanged", false, false, {kRes}, false, kRes, false, 0},
      {"residuals again, input changed", false, false, {kRes}, true, kRes, true, 0},
      {"residuals again, unchanged, always called", false, true, {kRes}, false, kRes, true, 0},
      {"Jacobian after residuals, unchanged", false, false, {kRes}, false, kJac, false, 0},
      {"Jacobian after residuals, input changed", false, false, {kRes}, true, kJac, true, 0},
      {"residuals, routine with derivatives", true, false, {}, false, kRes, true, 4},
      {"Jacobian after residuals with derivatives", true, false, {kRes}, false, kJac, false, 0},
      {"with derivatives, unchanged, always called", true, true, {kRes}, false, kDer, true, 4},
      {"residuals after a pre-call, unchanged", false, false, {kPre}, false, kRes, true, 0},
      {"pre-call, first", false, false, {}, false, kPre, true, 1},
      {"pre-call after a pre-call, input changed", false, false, {kPre}, true, kPre, false, 0},
      {"pre-call after residuals, unchanged", false, false, {kRes}, false, kPre, true, 1},
      {"post-call, nothing recorded, input changed", false, false, {}, true, kPost, false, 0},
      {"post-call after residuals, unchanged", false, false, {kRes}, false, kPost, true, 2},
      {"post-call after a post-call", false, false, {kRes, kPost}, true, kPost, false, 0},
      {"residuals after a post-call, unchanged", false, false, {kRes, kPost}, false, kRes, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProbeConfig config;
    config.derivatives = c.derivatives;
    config.alwaysCall = c.always;
    Two t(config);
    ProbeState& probe = ResetProbe();
    for (CallType type : c.before) ASSERT_EQ(Request(*t.p, type), 0);
    const unsigned long before = probe.calls;
    if (c.change) Variables::Set(t.x, 5.0);
    EXPECT_EQ(Request(*t.p, c.request), 0);
    EXPECT_EQ(probe.calls - before, c.called ? 1u : 0u);
    if (c.called) {
      EXPECT_EQ(probe.callType, c.seen);
    }
  }
}

// A declaration without inputs is called at every request; a pre-call
// clears the routine's derivative block first.
TEST_F(ProcedureCall, NoInputsAndPreCalls) {
  Variables vars;
  Config() = ProbeConfig{};
  Config().types[0] = 4;
  Held<qztest::ProbeNone> none(new qztest::ProbeNone(false));
  BindTwice(*none, {Arg::Var(vars.Real(0.0))});
  ProbeState& probe = ResetProbe();
  EXPECT_EQ(Request(*none, kRes), 0);
  EXPECT_EQ(Request(*none, kRes), 0);
  EXPECT_EQ(Request(*none, kJac), 0);
  EXPECT_EQ(probe.calls, 3u);

  ProbeConfig config;
  config.derivatives = true;
  Two t(config);
  ASSERT_EQ(t.p->m_nDerivatives, 2);
  t.p->m_pDerivatives[0] = 5.0;
  t.p->m_pDerivatives[1] = -1.0;
  EXPECT_EQ(Request(*t.p, kPre), 0);
  EXPECT_EQ(t.p->m_pDerivatives[0], 0.0);
  EXPECT_EQ(t.p->m_pDerivatives[1], 0.0);
  t.p->m_pDerivatives[0] = 5.0;  // a pre-call not made leaves the block alone
  EXPECT_EQ(Request(*t.p, kPre), 0);
  EXPECT_EQ(t.p->m_pDerivatives[0], 5.0);
}

// The residual is the output variable minus the routine's value; a request
// that needs no call reuses the output slots of the last call.
TEST_F(ProcedureCall, Residuals) {
  Two t;
  ProbeState& probe = ResetProbe();
  probe.outputCount = 1;
  probe.outputs[0] = 1.25;
  Variables::Set(t.out, 3.5);
  double r[10];
  std::fill(r, r + 10, -9.0);
  int k = 7;
  EXPECT_EQ(t.p->Residuals(r, k), 0);
  EXPECT_EQ(k, 8);
  EXPECT_EQ(r[7], 2.25);
  probe.outputs[0] = 100.0;  // not called again: the slot keeps 1.25
  EXPECT_EQ(t.p->Residuals(r, k), 0);
  EXPECT_EQ(k, 9);
  EXPECT_EQ(r[8], 2.25);
  Variables::Set(t.out, 4.0);  // the output variable alone moves the residual
  EXPECT_EQ(t.p->Residuals(r, k), 0);
  EXPECT_EQ(r[9], 2.75);
  EXPECT_EQ(probe.calls, 1u);
  EXPECT_EQ(r[6], -9.0);
}

// Every failure gives a negative status, writes no residual but moves the
// position on, and the next request calls again even with unchanged
// inputs. A component list's bracket is opened only around a routine call.
TEST_F(ProcedureCall, FailuresAreNeverSuccess) {
  const struct {
    const char* what;
    const char* library;
    const char* entry;
    int flag;
    int status;
    bool reachesRoutine;
  } cases[] = {
      {"library missing", "qznosuchlibrary", "YW55IF_probe", 0, QZ_ProcedureType::kNoLibrary,
       false},
      {"library found without regard to case", "QZPROBE", "YW55IF_probe", 0, 0, true},
      {"level not served", "qzprobeold", "YW55IF_probe", 0, QZ_ProcedureType::kIncompatible, false},
      {"entry missing", "qzprobe", "YW55IF_nosuchentry", 0, QZ_ProcedureType::kNoEntry, false},
      {"failure flag set", "qzprobe", "YW55IF_probe", 4, QZ_ProcedureType::kRoutineFailed, true},
      {"failure flag left as found", "qzprobe", "YW55IF_probe", ProbeState::kLeaveFlag,
       QZ_ProcedureType::kRoutineFailed, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QZ_COMPONENTLISTNAME list;
    ProbeConfig config;
    config.library = c.library;
    config.entry = c.entry;
    config.list = &list;
    Two t(config);
    ProbeState& probe = ResetProbe();
    probe.flagOut = c.flag;
    probe.outputCount = 1;
    probe.outputs[0] = 1.0;
    for (int round = 1; round <= 2; ++round) {
      double r[3] = {-9.0, -9.0, -9.0};
      int k = 1;
      EXPECT_EQ(t.p->Residuals(r, k), c.status);
      EXPECT_EQ(k, 2);
      EXPECT_EQ(r[1], c.status < 0 ? -9.0 : -1.0);
      EXPECT_EQ(probe.calls, c.reachesRoutine ? static_cast<unsigned long>(round) : 0u);
      EXPECT_EQ(list.PropertiesCallCount(),
                c.reachesRoutine ? static_cast<unsigned long>(round) : 0u);
      EXPECT_EQ(list.PropertiesCallDepth(), 0);
      EXPECT_TRUE(t.p->View().bDerivsStale);
      if (c.status == 0) break;  // success: the second request needs no call
    }
    if (c.flag == ProbeState::kLeaveFlag) {
      EXPECT_EQ(t.p->LastFailureFlag(), 1);
    }
    if (c.reachesRoutine && c.status < 0) {
      probe.flagOut = 0;  // mended: the next unchanged request succeeds
      EXPECT_EQ(Request(*t.p, kRes), 0);
      EXPECT_EQ(Request(*t.p, kRes), 0);
      EXPECT_EQ(probe.calls, 3u);
    }
  }
}

// A broken adapter, or one whose blocks do not fit the call, fails every
// request and its routine is never called.
TEST_F(ProcedureCall, BrokenAdaptersNeverCall) {
  ResetProbe();
  {  // the first pass ended early: broken by binding
    Variables vars;
    Config() = ProbeConfig{};
    for (int i = 0; i < 3; ++i) Config().types[i] = 4;
    Held<qztest::Probe2> p(new qztest::Probe2(false));
    p->Argument(*vars.Real(1.0));
    p->LastArgument();
    ASSERT_TRUE(p->IsBroken());
    for (CallType type : {kRes, kPre, kPost, kJac, kDer}) EXPECT_LT(Request(*p, type), 0);
  }
  {  // the host's output count differs from the bound outputs
    Two t;
    t.p->m_nOutputValues = 2;
    double r[4] = {};
    int k = 0;
    EXPECT_EQ(t.p->Residuals(r, k), QZ_ProcedureType::kNotCallable);
    EXPECT_EQ(k, 2);
    EXPECT_TRUE(t.p->IsBroken());
  }
  {  // a derivative block other than outputs x inputs
    ProbeConfig config;
    config.derivatives = true;
    Two t(config);
    t.p->m_nDerivatives = 1;
    EXPECT_EQ(Request(*t.p, kRes), QZ_ProcedureType::kNotCallable);
  }
  {  // a derivative count without a block: a pre-call clears nothing
    ProbeConfig config;
    config.derivatives = true;
    Two t(config);
    MyFree(t.p->m_pDerivatives);
    t.p->m_pDerivatives = nullptr;
    EXPECT_EQ(Request(*t.p, kPre), QZ_ProcedureType::kNotCallable);
  }
  {  // a level-4 derivative count other than outputs x inputs
    Variables vars;
    Config() = ProbeConfig{};
    Config().entry = "ZEB13_probe";
    for (int i = 0; i < 4; ++i) Config().types[i] = 4;
    Held<qztest::Probe4> p(new qztest::Probe4(false));
    BindTwice(*p, {Arg::Var(vars.Real(1)), Arg::Real(2.0), Arg::Var(vars.Real(3)),
                   Arg::Var(vars.Real(0))});
    p->m_nDerivatives = 5;
    p->m_pDerivatives = static_cast<double*>(MyAllocate(5 * sizeof(double)));
    EXPECT_EQ(Request(*p, kRes), QZ_ProcedureType::kNotCallable);
    EXPECT_EQ(p->View().pRowIndices, nullptr);
  }
  {  // a request of no known call type breaks nothing but is refused
    Two t;
    EXPECT_EQ(t.p->CallFn(QZ_ProcedureType::CallTypeNone, true), QZ_ProcedureType::kNotCallable);
    EXPECT_FALSE(t.p->IsBroken());
  }
  EXPECT_EQ(Probe().calls, 0u);
}

// Where the arguments of the routine's list point, for each length of the
// list (fourteen, sixteen at level 4 with the derivative index lists): the
// adapter's own fields, its view's sizes and index lists, the offsets of
// its first input and first output.
struct Fields {
  QZ_ProcedureType& b;
  qz::ProcedureView v;
  const int* inputOffsets;
  const int* outputOffsets;
};
using Field = const void* (*)(const Fields&);
struct ArgumentList {
  int count;
  std::vector<std::pair<int, Field>> slots;
};
const ArgumentList kArgumentLists[] = {
    {14,
     {{0, [](const Fields& f) -> const void* { return f.b.m_pArgBuffer; }},
      {1, [](const Fields& f) -> const void* { return f.v.nDimSizes; }},
      {2, [](const Fields& f) -> const void* { return f.b.m_pArgBuffer; }},
      {3, [](const Fields& f) -> const void* { return f.v.nDimSizes + f.v.iFirstOutputDim; }},
      {4, [](const Fields& f) -> const void* { return f.inputOffsets; }},
      {5, [](const Fields& f) -> const void* { return f.outputOffsets; }},
      {7, [](const Fields& f) -> const void* { return &f.b.m_hostInteger; }},
      {8, [](const Fields& f) -> const void* { return f.b.m_pHostReals; }},
      {10, [](const Fields& f) -> const void* { return f.b.m_pDerivatives; }},
      {11, [](const Fields& f) -> const void* { return &f.b.m_nBoundOutputs; }},
      {12, [](const Fields& f) -> const void* { return &f.b.m_nInputValues; }}}},
    {16,
     {{1, [](const Fields& f) -> const void* { return f.b.m_pArgBuffer; }},
      {2, [](const Fields& f) -> const void* { return f.v.nDimSizes; }},
      {3, [](const Fields& f) -> const void* { return f.b.m_pArgBuffer; }},
      {4, [](const Fields& f) -> const void* { return f.v.nDimSizes + f.v.iFirstOutputDim; }},
      {5, [](const Fields& f) -> const void* { return f.inputOffsets; }},
      {6, [](const Fields& f) -> const void* { return f.outputOffsets; }},
      {7, [](const Fields& f) -> const void* { return &f.b.m_hostInteger; }},
      {8, [](const Fields& f) -> const void* { return f.b.m_pHostReals; }},
      {10, [](const Fields& f) -> const void* { return &f.b.m_nDerivatives; }},
      {11, [](const Fields& f) -> const void* { return f.v.pRowIndices; }},
      {12, [](const Fields& f) -> const void* { return f.v.pColIndices; }},
      {14, [](const Fields& f) -> const void* { return f.b.m_pDerivatives; }}}},
};

// The routine's last call passed the adapter's fields in the places of its
// list's length.
void ExpectTheAdaptersFields(const ProbeState& probe, const Fields& f) {
  for (const ArgumentList& list : kArgumentLists) {
    if (list.count != probe.argumentCount) continue;
    for (const auto& [i, field] : list.slots)
      EXPECT_EQ(probe.arguments[i], field(f)) << "argument " << i;
    return;
  }
  ADD_FAILURE() << "a list of " << probe.argumentCount << " arguments";
}

// The fourteen arguments: the adapter's own fields where the list passes
// them, copies of the call type and the real count that the routine cannot
// change, the failure flag preset to 1, the host integer kept.
TEST_F(ProcedureCall, FourteenArguments) {
  Two t;
  ProbeState& probe = ResetProbe();
  t.p->m_nHostReals = 3;
  probe.scribble = true;
  probe.hostIntegerOut = 42;
  ASSERT_EQ(Request(*t.p, kRes), 0);
  const qz::ProcedureView v = t.p->View();
  QZ_ProcedureType& b = *t.p;
  ASSERT_EQ(probe.argumentCount, 14);
  ExpectTheAdaptersFields(probe, {b, v, t.p->GetOffsets(0), t.p->GetOffsets(2)});
  EXPECT_EQ(probe.arguments[3], probe.arguments[1]);  // scalars only: no sizes
  EXPECT_EQ(probe.flagOnEntry, 1);
  EXPECT_EQ(probe.realCount, 3);
  EXPECT_EQ(probe.outputElements, 1);
  EXPECT_EQ(probe.inputValues, 2);
  EXPECT_EQ(probe.callType, 0);
  // The routine wrote 3 into its call-type copy and -77 into its real count.
  EXPECT_TRUE(b.LastCall(kRes));
  EXPECT_EQ(b.m_nHostReals, 3);
  EXPECT_EQ(b.m_hostInteger, 42);
  Variables::Set(t.x, 7.0);
  ASSERT_EQ(Request(*t.p, kRes), 0);
  EXPECT_EQ(probe.hostInteger, 42);  // what the routine left is what it finds

  // No address for the routine: the host notes a failed call, and the next
  // request calls again with unchanged inputs.
  EXPECT_EQ(b.GetProcedureAddress(nullptr), nullptr);
  EXPECT_TRUE(b.LastCallFailed());
  ASSERT_EQ(Request(*t.p, kRes), 0);
  EXPECT_EQ(probe.calls, 3u);
  EXPECT_FALSE(b.LastCallFailed());
}

// The sixteen arguments of level 4 and the derivative index lists, built at
// the first call that reaches the routine and passed again unchanged.
TEST_F(ProcedureCall, SixteenArgumentsAndIndexLists) {
  Variables vars;
  QZ_VarParam* c = vars.Real(4.0);
  QZ_VarParam* out = vars.Real(0.0);
  Config() = ProbeConfig{};
  Config().entry = "ZEB13_probe";
  Config().derivatives = true;
  for (int i = 0; i < 4; ++i) Config().types[i] = 4;
  Held<qztest::Probe4> p(new qztest::Probe4(false));
  BindTwice(*p, {Arg::Var(c), Arg::Real(0.5), Arg::Var(vars.Real(1e-6)), Arg::Var(out)});
  ProbeState& probe = ResetProbe();
  probe.scribble = true;
  probe.derivativeScale = 0.5;
  p->m_nHostReals = 2;

  ASSERT_EQ(Request(*p, kRes), 0);
  const qz::ProcedureView v = p->View();
  QZ_ProcedureType& b = *p;
  ASSERT_EQ(probe.argumentCount, 16);
  ExpectTheAdaptersFields(probe, {b, v, p->GetOffsets(0), p->GetOffsets(3)});
  EXPECT_EQ(probe.callType, 4);
  EXPECT_EQ(probe.flagOnEntry, 1);
  EXPECT_EQ(probe.realCount, 2);
  EXPECT_EQ(probe.scratch, 0);
  EXPECT_EQ(probe.derivativeCount, 3);
  EXPECT_EQ(std::vector<int>(probe.rows, probe.rows + 4), (std::vector<int>{1, 1, 1, 0}));
  EXPECT_EQ(std::vector<int>(probe.cols, probe.cols + 4), (std::vector<int>{1, 2, 3, 0}));
  // Returned derivatives are negated into those of the residual.
  EXPECT_EQ(std::vector<double>(b.m_pDerivatives, b.m_pDerivatives + 3),
            (std::vector<double>{-0.5, -1.0, -1.5}));
  EXPECT_TRUE(b.LastCall(kDer));
  EXPECT_EQ(b.m_nHostReals, 2);

  int* rows = v.pRowIndices;
  Variables::Set(c, 9.0);
  ASSERT_EQ(Request(*p, kRes), 0);
  EXPECT_EQ(probe.calls, 2u);
  EXPECT_EQ(probe.arguments[11], rows);  // the same lists again
  EXPECT_EQ(p->View().pRowIndices, rows);

  // Without a derivative count: no lists, null passed.
  Config().derivatives = false;
  Held<qztest::Probe4> plain(new qztest::Probe4(false));
  BindTwice(*plain, {Arg::Var(c), Arg::Real(0.5), Arg::Var(vars.Real(1e-6)), Arg::Var(out)});
  ASSERT_EQ(Request(*plain, kRes), 0);
  EXPECT_EQ(probe.arguments[11], nullptr);
  EXPECT_EQ(probe.arguments[12], nullptr);
  EXPECT_EQ(plain->View().pRowIndices, nullptr);
  EXPECT_EQ(probe.derivativeCount, 0);
  EXPECT_EQ(probe.callType, 0);
}

// A text variable the solver solves for, and a variable whose write-backs
// go through its Assign.
class SolverText : public QZ_STRINGPARAMETER {
 public:
  bool IsSolverVariable() const override { return true; }
};
class AssignedReal : public QZ_REALVARIABLE {
 public:
  bool IsDefaultAssignment() const override { return true; }
  long Assign(QZ_Value* value) override {
    flags = value->Flags();
    SetCurrentValue(value->Real());
    return 0;
  }
  unsigned flags = 0;
};

// Inputs the routine changed go back only into solver variables of
// variable inputs, only when they differ, and each write is told to the
// update controller; nothing goes back after a failed call or where the
// declaration does not ask for it.
TEST_F(ProcedureCall, WriteBackOfChangedInputs) {
  Variables vars;
  QZ_VarParam* a = vars.Real(1.0);
  QZ_VarParam* e0 = vars.Real(2.0);
  QZ_VarParam* e1 = vars.Parameter(3.0);  // not a solver variable
  AssignedReal e2;
  e2.SetCurrentValue(4.0);
  QZ_VarParam* notVariable = vars.Real(5.0);
  SolverText text;
  text.SetCurrentValue("OLD");
  QZ_VarParam* out = vars.Real(0.0);

  for (bool postset : {true, false}) {
    SCOPED_TRACE(postset ? "written back" : "not asked for");
    e2.flags = 0;
    Config() = ProbeConfig{};
    Config().postsetInputs = postset;
    const int types[] = {4, 4, 4, 5, 4, 4};
    const int dims[] = {0, 1, 0, 0, 0, 0};
    const bool variable[] = {true, true, false, true, true};
    for (int i = 0; i < 6; ++i) {
      Config().types[i] = types[i];
      Config().dims[i] = dims[i];
      Config().variable[i] = i < 5 && variable[i];
    }
    a->SetCurrentValue(1.0);
    e0->SetCurrentValue(2.0);
    e2.SetCurrentValue(4.0);
    text.SetCurrentValue("OLD");
    Held<qztest::ProbeWide> p(new qztest::ProbeWide(false));
    BindTwice(*p, {Arg::Var(a), Arg::Array({3}, {e0, e1, &e2}), Arg::Var(notVariable),
                   Arg::Var(&text), Arg::Real(6.0), Arg::Var(out)});
    ASSERT_FALSE(p->IsBroken());
    QZ_IncrementalUpdate controller;
    zebexp::SetUpdateController(&controller);

    ProbeState& probe = ResetProbe();
    const int units[] = {p->GetOffset(0),     p->GetOffset(1), p->GetOffset(1) + 1,
                         p->GetOffset(1) + 2, p->GetOffset(2), p->GetOffset(4)};
    const double values[] = {10.0, 20.0, 30.0, 40.0, 50.0, 60.0};
    probe.changeCount = 6;
    for (int c = 0; c < 6; ++c) {
      probe.changeUnit[c] = units[c];
      probe.changeValue[c] = values[c];
    }
    probe.textUnit = p->GetOffset(3);
    std::memset(probe.text, ' ', 40);
    std::memcpy(probe.text + 2, "ABC", 3);

    probe.flagOut = 2;  // a failed call writes nothing back
    EXPECT_LT(Request(*p, kRes), 0);
    EXPECT_EQ(a->CurrentValue().Real(), 1.0);
    EXPECT_EQ(controller.Notices(), 0u);

    probe.flagOut = 0;
    ASSERT_EQ(Request(*p, kRes), 0);
    EXPECT_EQ(a->CurrentValue().Real(), postset ? 10.0 : 1.0);
    EXPECT_EQ(e0->CurrentValue().Real(), postset ? 20.0 : 2.0);
    EXPECT_EQ(e1->CurrentValue().Real(), 3.0);
    EXPECT_EQ(e2.CurrentValue().Real(), postset ? 40.0 : 4.0);
    EXPECT_EQ(e2.flags, postset ? 0x3e000000u : 0u);
    EXPECT_EQ(notVariable->CurrentValue().Real(), 5.0);
    EXPECT_STREQ(text.CurrentValue().String(), postset ? "  ABC" : "OLD");
    EXPECT_EQ(controller.Notices(), postset ? 4u : 0u);

    // The same values again: nothing differs, nothing is written. Without
    // write-back the packing finds its slots changed and calls again.
    ASSERT_EQ(Request(*p, kRes), 0);
    EXPECT_EQ(controller.Notices(), postset ? 4u : 0u);
    EXPECT_EQ(probe.calls, 3u);
    zebexp::SetUpdateController(nullptr);
  }
}

// Real routines: a residual is the output variable minus what the routine
// computed, over a component list whose id reaches the routine.
TEST_F(ProcedureCall, RealRoutines) {
  Variables vars;
  QZ_COMPONENTLISTNAME list;
  const char* names[] = {"BENZENE", "TOLUENE"};
  list.SetComponents(names, 2);

  {  // Molar weight of an equimolar mixture: 0.5 x 78.114 + 0.5 x 92.141.
    QZ_VarParam* m = vars.Real(90.0);
    Held<QZProc_PMOLWEIGHT> p(new QZProc_PMOLWEIGHT(false, 0, &list));
    BindTwice(*p, {Arg::Array({2}, {vars.Real(0.5), vars.Real(0.5)}), Arg::Var(m)});
    double r[1] = {};
    int k = 0;
    ASSERT_EQ(p->Residuals(r, k), 0) << p->LastFailureFlag();
    EXPECT_NEAR(r[0], 90.0 - (0.5 * 78.114 + 0.5 * 92.141), 1e-12);
    EXPECT_NE(p->m_hostInteger, 0);
    EXPECT_EQ(list.PropertiesCallCount(), 1u);
    EXPECT_EQ(list.PropertiesCallDepth(), 0);

    QZ_COMPONENTLISTNAME empty;  // no components: the routine refuses (3)
    Held<QZProc_PMOLWEIGHT> q(new QZProc_PMOLWEIGHT(false, 0, &empty));
    BindTwice(*q, {Arg::Array({2}, {vars.Real(0.5), vars.Real(0.5)}), Arg::Var(m)});
    EXPECT_EQ(q->Residuals(r, k), QZ_ProcedureType::kRoutineFailed);
    EXPECT_EQ(q->LastFailureFlag(), 3);
    EXPECT_EQ(q->m_hostInteger, 0);
  }

  {  // K-values by Raoult's law at 100 C and 1 atm, with derivatives:
     // K = p_sat / P, p_sat / mmHg = 10^(A - B / (t + C)), P = 760 mmHg.
    const double t = 100.0, P = 1.01325;
    const double A[] = {6.90565, 6.95464}, B[] = {1211.033, 1344.8}, C[] = {220.790, 219.482};
    std::vector<QZ_VarParam*> K = {vars.Real(1.0), vars.Real(1.0)};
    Held<QZProc_PKVALUES> p(new QZProc_PKVALUES(false, 0, &list));
    BindTwice(*p, {Arg::Var(vars.Real(t)), Arg::Var(vars.Real(P)),
                   Arg::Array({2}, {vars.Real(0.4), vars.Real(0.6)}),
                   Arg::Array({2}, {vars.Real(0.6), vars.Real(0.4)}), Arg::Array({2}, K)});
    double r[2] = {};
    int k = 0;
    ASSERT_EQ(p->Residuals(r, k), 0) << p->LastFailureFlag();
    ASSERT_EQ(p->m_nDerivatives, 12);  // 2 outputs x (T, P, 2 X, 2 Y)
    for (int i = 0; i < 2; ++i) {
      const double Ki = std::pow(10.0, A[i] - B[i] / (t + C[i])) / 760.0;
      EXPECT_NEAR(r[i], 1.0 - Ki, 1e-9 * Ki);
      // Residual derivatives: the routine's, negated.
      EXPECT_NEAR(p->m_pDerivatives[6 * i + 0],
                  -Ki * std::log(10.0) * B[i] / ((t + C[i]) * (t + C[i])), 1e-9);
      EXPECT_NEAR(p->m_pDerivatives[6 * i + 1], Ki / P, 1e-9);
      EXPECT_EQ(p->m_pDerivatives[6 * i + 2], 0.0);
    }
  }

  {  // A power at level 4: 4^0.5, and its derivatives by c and a.
    QZ_VarParam* y = vars.Real(0.0);
    Held<QZProc_PPOW> p(new QZProc_PPOW(false, 0));
    BindTwice(*p, {Arg::Var(vars.Real(4.0)), Arg::Var(vars.Real(0.5)), Arg::Var(vars.Real(1e-6)),
                   Arg::Var(y)});
    double r[1] = {};
    int k = 0;
    // No memory for the index lists: the call fails without reaching the
    // routine, and the next request builds them.
    zebexp::RoutineLibrary* library = zebexp::LoadRoutineLibrary("tarnbrook");
    QZR_CallRecord record{};
    ASSERT_TRUE(zebexp::LastRoutineCall(library, &record));
    const unsigned long calls = record.calls;
    zebexp::FailAllocationAt(1);
    EXPECT_EQ(p->Residuals(r, k), QZ_ProcedureType::kRoutineFailed);
    EXPECT_EQ(p->View().pRowIndices, nullptr);
    ASSERT_TRUE(zebexp::LastRoutineCall(library, &record));
    EXPECT_EQ(record.calls, calls);
    k = 0;
    ASSERT_EQ(p->Residuals(r, k), 0) << p->LastFailureFlag();
    EXPECT_NEAR(r[0], -2.0, 1e-12);
    EXPECT_NE(p->View().pRowIndices, nullptr);
    EXPECT_NEAR(p->m_pDerivatives[0], -0.25, 1e-12);
    EXPECT_NEAR(p->m_pDerivatives[1], -2.0 * std::log(4.0), 1e-12);
  }
}

}  // namespace
}  // namespace call_test
