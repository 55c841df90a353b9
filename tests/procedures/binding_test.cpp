// Argument binding: the layout of the packed buffer (offsets in 8-byte
// units, dimension sizes, what the host is asked for), the counts and the
// table of bound variables of both passes, constants and the queries, and
// every break of the protocol refused with the adapter marked broken.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "binding_fixture.h"
#include "common/host_balance.h"
#include "common/host_view.h"
#include "procedures/declarations.h"
#include "procedures/procedure_operations.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"

namespace binding_test {
namespace {

using qztest::Arg;
using qztest::BindTwice;
using qztest::Held;
using qztest::PassSteps;
using qztest::RunSteps;
using qztest::Step;
using qztest::Variables;

using qztest::FakeComponentList;

// n real variables.
std::vector<QZ_VarParam*> Reals(Variables& vars, int n, double first = 1.0) {
  std::vector<QZ_VarParam*> out;
  for (int k = 0; k < n; ++k) out.push_back(vars.Real(first + k));
  return out;
}

// What binding left in an adapter and its host base.
struct Layout {
  std::vector<int> offsets;  // GetOffset of every argument
  std::vector<int> stored;   // the entries handed to the routine
  std::vector<int> sizes;    // nDimSizes, including the entry never written
  int inputDims = 0;
  int first = 0, slots = 0;  // what FinalizeConstruction was told
  int solver = 0, inputs = 0, values = 0, outputs = 0;
  bool broken = false;
};

template <class D>
Layout Observe(D& p) {
  Layout l;
  const qz::ProcedureView v = p.View();
  for (int i = 0; i < v.shape.nIn + v.shape.nOut; ++i) {
    l.offsets.push_back(p.GetOffset(i));
    l.stored.push_back(*p.GetOffsets(i));
  }
  l.sizes.assign(v.nDimSizes, v.nDimSizes + v.shape.nDimSlots + 1);
  l.inputDims = v.iFirstOutputDim;
  l.first = p.m_iFirstOutputSlot;
  l.slots = p.m_nArgSlots;
  l.solver = p.m_nSolverInputs;
  l.inputs = p.m_nBoundInputs;
  l.values = p.m_nInputValues;
  l.outputs = p.m_nBoundOutputs;
  l.broken = p.IsBroken();
  return l;
}

using ProcedureBinding = qztest::HostBalancedTest;

// The three worked layouts. Offsets are plain units; the C form's table of
// text addresses takes CStringTableUnits(n) units (pointer-sized entries).
TEST_F(ProcedureBinding, WorkedLayouts) {
  Variables vars;
  QZ_VarParam* T = vars.Real(350.0);
  QZ_VarParam* P = vars.Real(1e5);

  {  // Conductivity of a liquid over 4 components.
    Held<QZProc_PCOND_LIQ> p(new QZProc_PCOND_LIQ(false, 0, FakeComponentList()));
    BindTwice(
        *p, {Arg::Var(T), Arg::Var(P), Arg::Array({4}, Reals(vars, 4)), Arg::Var(vars.Real(0.5))});
    const Layout l = Observe(*p);
    EXPECT_FALSE(l.broken);
    EXPECT_EQ(l.offsets, (std::vector<int>{0, 1, 2, 6}));
    EXPECT_EQ(l.stored, (std::vector<int>{1, 2, 3, 7}));  // Fortran form: base index 1
    EXPECT_EQ(l.first, 6);
    EXPECT_EQ(l.slots, 7);
    EXPECT_EQ(l.inputDims, 1);
    EXPECT_EQ(l.sizes, (std::vector<int>{4, 0}));
  }
  {  // Free-water flash, 3 components: a text input and array outputs.
    Held<QZProc_PFLASH3> p(new QZProc_PFLASH3(false, 100, FakeComponentList()));
    std::vector<Arg> args = {Arg::Var(T), Arg::Var(P), Arg::Array({3}, Reals(vars, 3)),
                             Arg::Var(vars.Text("FREE-WATER"))};
    for (int k = 0; k < 3; ++k) args.push_back(Arg::Array({3}, Reals(vars, 3)));
    for (int k = 0; k < 5; ++k) args.push_back(Arg::Var(vars.Real(k)));
    BindTwice(*p, args);
    const Layout l = Observe(*p);
    EXPECT_FALSE(l.broken);
    EXPECT_EQ(l.offsets, (std::vector<int>{0, 1, 2, 5, 10, 13, 16, 19, 20, 21, 22, 23}));
    EXPECT_EQ(l.first, 10);
    EXPECT_EQ(l.slots, 24);
    EXPECT_EQ(l.inputDims, 1);
    EXPECT_EQ(l.sizes, (std::vector<int>{3, 3, 3, 3, 0}));
    EXPECT_EQ(l.slots - l.first, l.outputs);  // one unit per output element
  }
  {  // The C-form declaration, every size 3.
    Held<QZProc_PVELMOR> p(new QZProc_PVELMOR(false, 0));
    std::vector<Arg> args = {Arg::Var(vars.Text("MODEL"))};
    for (int k = 0; k < 6; ++k)
      args.push_back(Arg::Array({3}, {vars.Text("A"), vars.Text("B"), vars.Text("C")}));
    for (int k = 0; k < 3; ++k) args.push_back(Arg::Array({3}, Reals(vars, 3)));
    args.push_back(Arg::Var(vars.Integer(2)));
    args.push_back(Arg::Var(vars.Real(0.1)));
    args.push_back(Arg::Array({3}, Reals(vars, 3)));
    BindTwice(*p, args);
    const Layout l = Observe(*p);
    EXPECT_FALSE(l.broken);
    const int textArray = static_cast<int>(QZ_ProcedureType_C::CStringTableUnits(3)) + 15;
    std::vector<int> expected = {0};
    for (int k = 0; k < 6; ++k) expected.push_back(5 + k * textArray);
    const int reals = 5 + 6 * textArray;
    for (int k = 0; k < 3; ++k) expected.push_back(reals + 3 * k);
    expected.push_back(reals + 9);   // the integer
    expected.push_back(reals + 10);  // the real
    expected.push_back(reals + 11);  // the output array
    EXPECT_EQ(l.offsets, expected);
    EXPECT_EQ(l.stored, expected);  // C form: base index 0
    EXPECT_EQ(l.first, reals + 11);
    EXPECT_EQ(l.slots, reals + 14);
    EXPECT_EQ(l.inputDims, 9);
    if (sizeof(char*) == 8) {
      EXPECT_EQ(l.slots, 127);  // 121 with 4-byte addresses
    }
  }
}

// Units of input 0 of a small declaration, by type, sizes and form.
TEST_F(ProcedureBinding, SlotSizes) {
  const int tableOf1 = static_cast<int>(QZ_ProcedureType_C::CStringTableUnits(1));
  const int tableOf3 = static_cast<int>(QZ_ProcedureType_C::CStringTableUnits(3));
  const int tableOf6 = static_cast<int>(QZ_ProcedureType_C::CStringTableUnits(6));
  const struct {
    const char* what;
    bool cForm;
    int type;
    std::vector<int> sizes;  // empty: a scalar
    int units;
  } cases[] = {
      {"integer", false, 2, {}, 1},
      {"integer, code 3", false, 3, {}, 1},
      {"real", false, 4, {}, 1},
      {"text, Fortran form", false, 5, {}, 5},
      {"text, C form: no table", true, 5, {}, 5},
      {"a type the host gives no width", false, 7, {}, 0},
      {"3 integers: 12 bytes rounded up", false, 2, {3}, 2},
      {"1 integer", true, 2, {1}, 1},
      {"3 reals", false, 4, {3}, 3},
      {"3 by 4 reals", false, 4, {3, 4}, 12},
      {"2 by 2 by 2 reals", true, 4, {2, 2, 2}, 8},
      {"3 texts, Fortran form", false, 5, {3}, 15},
      {"3 texts, C form", true, 5, {3}, tableOf3 + 15},
      {"1 text, C form", true, 5, {1}, tableOf1 + 5},
      {"2 by 3 texts, C form", true, 5, {2, 3}, tableOf6 + 30},
      {"empty array", false, 4, {0}, 0},
      {"empty text array, C form", true, 5, {0}, 0},
      {"3 by 0 integers", false, 2, {3, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qztest::TestTables& t = qztest::Tables();
    t = {};
    t.types[0] = c.type;
    t.dims[0] = static_cast<int>(c.sizes.size());
    t.types[1] = t.types[2] = t.types[3] = 4;
    Variables vars;
    int elements = 1;
    for (int s : c.sizes) elements *= s;
    const Arg first =
        c.sizes.empty() ? Arg::Var(vars.Real(1)) : Arg::Array(c.sizes, Reals(vars, elements));
    const std::vector<Arg> args = {first, Arg::Var(vars.Real(2)), Arg::Var(vars.Real(3)),
                                   Arg::Var(vars.Real(4))};
    auto unitsOf = [&](auto* adapter) {
      Held<std::remove_pointer_t<decltype(adapter)>> p(adapter);
      BindTwice(*p, args);
      EXPECT_FALSE(p->IsBroken());
      return p->GetOffset(1) - p->GetOffset(0);
    };
    const int units =
        c.cForm ? unitsOf(new qztest::SmallC(false)) : unitsOf(new qztest::SmallF(false));
    EXPECT_EQ(units, c.units);
  }
}

// Sizes are worked out in 64 bits against what the host can allocate: a
// total that 32-bit arithmetic would wrap is refused, the largest buffer the
// host can give is accepted. The array is the last argument of a set-up
// pass, after three one-unit scalars.
TEST_F(ProcedureBinding, SizesStayWithinTheHostsRange) {
  const int maxUnits = static_cast<int>(QZ_ProcedureType::kMaxBlockBytes / 8);
  const struct {
    const char* what;
    int type;
    std::vector<int> sizes;
    bool accepted;
  } cases[] = {
      {"the largest buffer", 4, {maxUnits - 3}, true},
      {"one unit more", 4, {maxUnits - 2}, false},
      {"2^30 integers: 4 GiB, 0 in 32 bits", 2, {1 << 30}, false},
      {"3 * 2^25 texts: in range alone, beyond with their table", 5, {3 << 25}, false},
      {"65536 by 65536 reals", 4, {65536, 65536}, false},
      {"the largest count of elements", 4, {INT32_MAX}, false},
  };
  Variables vars;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qztest::TestTables& t = qztest::Tables();
    t = {};
    t.types[0] = t.types[1] = t.types[2] = 4;
    t.types[3] = c.type;
    t.dims[3] = static_cast<int>(c.sizes.size());
    qztest::SmallC p(true);
    RunSteps(p, PassSteps({Arg::Var(vars.Real(1)), Arg::Var(vars.Real(2)), Arg::Var(vars.Real(3))},
                          false));
    p.Argument();
    for (int size : c.sizes) p.SetDimensionSize(size);
    EXPECT_EQ(p.IsBroken(), !c.accepted);
    if (c.accepted) {
      EXPECT_EQ(p.View().iNextOffset, maxUnits);
    }
  }
}

// The host refusing the blocks at the end of the first pass: the exception
// goes on to the model's pattern operation and the adapter stays broken.
TEST_F(ProcedureBinding, HostRefusesTheBlocks) {
  const std::size_t blocks = zebexp::LiveBlocks();
  {
    Variables vars;
    Held<QZProc_PGAUSS> p(new QZProc_PGAUSS(false, 0));
    RunSteps(*p, PassSteps({Arg::Real(1.0), Arg::Var(vars.Real(0))}, false));
    zebexp::FailAllocationAt(1);
    EXPECT_THROW(p->LastArgument(), std::bad_alloc);
    EXPECT_TRUE(p->IsBroken());
    EXPECT_EQ(p->m_pArgBuffer, nullptr);
    p->PackInputVars();  // nothing to pack into: ignored
  }
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);
}

// The K-values call of the two-phase flash, pass by pass: what each
// argument leaves, the host's blocks at the end of the first pass, the
// table the second pass fills.
TEST_F(ProcedureBinding, TwoPassesOfAPatternAdapter) {
  Variables vars;
  QZ_VarParam* T = vars.Real(300);
  QZ_VarParam* P = vars.Real(1e5);
  const std::vector<QZ_VarParam*> X = Reals(vars, 3), Y = Reals(vars, 3), K = Reals(vars, 3);
  const std::vector<Arg> args = {Arg::Var(T), Arg::Var(P), Arg::Array({3}, X), Arg::Array({3}, Y),
                                 Arg::Array({3}, K)};
  Held<QZProc_PKVALUES> p(new QZProc_PKVALUES(false, 0, FakeComponentList()));
  const qz::ProcedureView v = p->View();

  // After each argument: iArg, its offset, the next free unit, the sizes
  // recorded, and the counts solver/inputs/values/outputs.
  const struct {
    int arg, offset, next, sizes, solver, inputs, values, outputs;
  } rows[] = {{0, 0, 1, 0, 1, 1, 1, 0},
              {1, 1, 2, 0, 2, 2, 2, 0},
              {2, 2, 5, 1, 5, 5, 5, 0},
              {3, 5, 8, 2, 8, 8, 8, 0},
              {4, 8, 11, 3, 8, 8, 8, 3}};
  for (std::size_t i = 0; i < args.size(); ++i) {
    RunSteps(*p, PassSteps({args[i]}, false));
    const auto& r = rows[i];
    EXPECT_EQ(v.iArg, r.arg);
    EXPECT_EQ(p->GetOffset(r.arg), r.offset);
    EXPECT_EQ(v.iNextOffset, r.next);
    EXPECT_EQ(v.iDimCursor, r.sizes);
    EXPECT_EQ(p->m_nSolverInputs, r.solver);
    EXPECT_EQ(p->m_nBoundInputs, r.inputs);
    EXPECT_EQ(p->m_nInputValues, r.values);
    EXPECT_EQ(p->m_nBoundOutputs, r.outputs);
  }
  EXPECT_EQ(v.iFirstOutputDim, 2);
  EXPECT_TRUE(qz::proc::PassComplete(v));

  p->LastArgument();
  EXPECT_FALSE(v.bFirstPass);
  EXPECT_EQ(v.iArg, -1);
  EXPECT_EQ(p->m_iFirstOutputSlot, 8);
  EXPECT_EQ(p->m_nArgSlots, 11);
  EXPECT_EQ(p->m_nArgVarRoom, 11);
  EXPECT_EQ(p->m_nDerivatives, 3 * 8);  // its own CreateDerivatives ran first
  EXPECT_EQ(p->m_nBoundInputs + p->m_nBoundOutputs + p->m_nInputValues, 0);
  EXPECT_EQ(p->m_nSolverInputs, 8);

  RunSteps(*p, PassSteps(args, true));
  EXPECT_FALSE(p->IsBroken());
  EXPECT_TRUE(v.binding.bBound);
  EXPECT_EQ(p->m_nBoundInputs, 8);
  EXPECT_EQ(p->m_nInputValues, 8);
  EXPECT_EQ(p->m_nBoundOutputs, 3);
  EXPECT_EQ(p->m_nSolverInputs, 8);
  const std::vector<QZ_VarParam*> table(p->m_ppArgVars, p->m_ppArgVars + 11);
  const std::vector<QZ_VarParam*> expected = {T,    P,    X[0], X[1], X[2], Y[0],
                                              Y[1], Y[2], K[0], K[1], K[2]};
  EXPECT_EQ(table, expected);
  EXPECT_EQ(v.iDimCursor, 3);  // as the first pass left it
  EXPECT_EQ(v.iNextOffset, 11);

  // A later LastArgument changes nothing.
  const Layout before = Observe(*p);
  p->LastArgument();
  const Layout after = Observe(*p);
  EXPECT_EQ(after.offsets, before.offsets);
  EXPECT_EQ(after.inputs, before.inputs);
  EXPECT_EQ(after.outputs, before.outputs);
  EXPECT_FALSE(after.broken);
}

// A set-up adapter: one pass, never closed; its counts are the call's. A
// parameter input counts as an input but not as a solver input.
TEST_F(ProcedureBinding, SetUpAdapterCountsOnePass) {
  const std::size_t blocks = zebexp::LiveBlocks();
  {
    Variables vars;
    QZProc_PENTH_MOL_LIQL p(true, 0);
    RunSteps(p, PassSteps({Arg::Var(vars.Parameter(300)), Arg::Array({2}, Reals(vars, 2)),
                           Arg::Var(vars.Real(1e5)), Arg::Int(1), Arg::Var(vars.Real(0))},
                          false));
    EXPECT_TRUE(qz::proc::PassComplete(p.View()));
    EXPECT_EQ(p.m_nSolverInputs, 3);
    EXPECT_EQ(p.m_nBoundInputs, 4);
    EXPECT_EQ(p.m_nInputValues, 5);
    EXPECT_EQ(p.m_nBoundOutputs, 1);
    EXPECT_EQ(p.m_pArgBuffer, nullptr);
    EXPECT_FALSE(p.IsBroken());
  }
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);
}

// Constants: kept per argument, counted once per pass, read back by kind;
// a text from a set loop outlives the loop. Inputs bound to variables on
// either side of a constant are adjacent in the table.
TEST_F(ProcedureBinding, ConstantsAndQueries) {
  Variables vars;
  std::vector<Held<QZProc_PYKXL>> adapters;
  std::vector<std::vector<QZ_VarParam*>> bound;
  {
    QZ_StrSetValue components("WATER\"ETHANOL\"");
    for (QZ_StringSetIter it(components); it.More(); it.Next()) {
      Held<QZProc_PYKXL> p(new QZProc_PYKXL(false, 0, FakeComponentList()));
      std::vector<QZ_VarParam*> v = Reals(vars, 8);
      // Inputs 0-5 real, 6 text (the component), 7 real, 8 integer.
      for (int pass = 0; pass < 2; ++pass) {
        p->Argument(*v[0]);
        p->Argument(*v[1]);
        p->Argument(*v[2]);
        p->Argument(0.0);
        p->Argument(*v[3]);
        p->Argument(*v[4]);
        p->Argument(it);
        p->Argument(*v[5]);
        p->Argument(2);
        p->Argument(*v[6]);
        p->LastArgument();
      }
      adapters.push_back(std::move(p));
      bound.push_back(v);
    }
  }  // the set and its iterator are gone
  const char* names[] = {"WATER", "ETHANOL"};
  for (std::size_t a = 0; a < adapters.size(); ++a) {
    QZProc_PYKXL& p = *adapters[a];
    EXPECT_FALSE(p.IsBroken());
    const bool byRef[] = {true, true, true, false, true, true, false, true, false, true};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p.ByReference(i), byRef[i]) << i;
    EXPECT_EQ(p.GetRealArg(3), 0.0);
    EXPECT_STREQ(p.GetStringArg(6), names[a]);
    EXPECT_EQ(p.GetIntegerArg(8), 2);
    EXPECT_EQ(p.m_nInputValues, 9);  // once per pass, not twice
    EXPECT_EQ(p.m_nBoundInputs, 6);
    EXPECT_EQ(p.m_nBoundOutputs, 1);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(p.m_ppArgVars[k], bound[a][k]) << k;
    // Outside the arguments: the harmless answers.
    EXPECT_FALSE(p.ByReference(-1));
    EXPECT_FALSE(p.ByReference(10));
    EXPECT_EQ(p.GetIntegerArg(10), 0);
    EXPECT_STREQ(p.GetStringArg(-1), "");
    EXPECT_EQ(p.GetOffsets(10), nullptr);
  }
  // A text constant and a null text.
  Held<QZProc_PPARAM> p(new QZProc_PPARAM(false, 0, FakeComponentList()));
  BindTwice(*p, {Arg::Text(nullptr), Arg::Int(-7), Arg::Array({2}, Reals(vars, 2))});
  EXPECT_FALSE(p->IsBroken());
  EXPECT_STREQ(p->GetStringArg(0), "");
  EXPECT_EQ(p->GetIntegerArg(1), -7);
  EXPECT_EQ(p->m_nBoundInputs, 0);
  EXPECT_EQ(p->m_nInputValues, 2);
}

// No inputs: the first output starts at unit 0 and its sizes at entry 0.
TEST_F(ProcedureBinding, DeclarationWithoutInputs) {
  Variables vars;
  Held<QZProc_PMOLWEIGHTS> p(new QZProc_PMOLWEIGHTS(false, 0, FakeComponentList()));
  BindTwice(*p, {Arg::Array({4}, Reals(vars, 4))});
  const Layout l = Observe(*p);
  EXPECT_FALSE(l.broken);
  EXPECT_EQ(l.offsets, (std::vector<int>{0}));
  EXPECT_EQ(l.first, 0);
  EXPECT_EQ(l.slots, 4);
  EXPECT_EQ(l.inputDims, 0);
  EXPECT_EQ(l.outputs, 4);
}

// Every break of the protocol is refused, leaves the adapter broken, and
// the adapter ignores what follows. The declaration: PCOND_LIQ, inputs
// T, P and x over the components, output a scalar.
TEST_F(ProcedureBinding, BrokenProtocolIsRefused) {
  Variables vars;
  QZ_VarParam* T = vars.Real(300);
  QZ_VarParam* x0 = vars.Real(0.5);
  QZ_VarParam* x1 = vars.Real(0.5);
  QZ_VarParam* out = vars.Real(0.1);
  using S = Step;
  const std::vector<S> pass = {{S::kOpenVariable, 0, 0, nullptr, T},
                               {S::kOpenVariable, 0, 0, nullptr, T},
                               {S::kOpen},
                               {S::kSize, 2},
                               {S::kElement, 0, 0, nullptr, x0},
                               {S::kElement, 0, 0, nullptr, x1},
                               {S::kOpenVariable, 0, 0, nullptr, out},
                               {S::kLast}};
  auto with = [&](std::function<void(std::vector<S>&, std::vector<S>&)> change) {
    std::vector<S> first = pass, second = pass;
    change(first, second);
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  const S element{S::kElement, 0, 0, nullptr, x0};
  const struct {
    const char* what;
    std::vector<S> steps;
    bool setup = false;
  } cases[] = {
      {"a third pass", with([&](auto&, auto& b) { b.push_back(pass[0]); })},
      {"an argument too many", with([&](auto& a, auto&) { a.insert(a.end() - 1, pass[0]); })},
      {"an argument too few", with([&](auto& a, auto&) { a.erase(a.begin() + 1); })},
      {"an element before the array's size", with([&](auto& a, auto&) { a.erase(a.begin() + 3); })},
      {"a size too many", with([&](auto& a, auto&) {
         a.insert(a.begin() + 4, S{S::kSize, 2});
       })},
      {"an element too many", with([&](auto& a, auto&) { a.insert(a.begin() + 6, element); })},
      {"an element too few", with([&](auto& a, auto&) { a.erase(a.begin() + 5); })},
      {"a negative size", with([&](auto& a, auto&) { a[3].n = -1; })},
      {"a size beyond the host's range", with([&](auto& a, auto&) { a[3].n = INT32_MAX; })},
      {"a constant for an output", with([&](auto& a, auto&) {
         a[6] = S{S::kReal, 0, 1.0};
       })},
      {"a constant for an array", with([&](auto& a, auto&) {
         a.erase(a.begin() + 2, a.begin() + 6);
         a.insert(a.begin() + 2, S{S::kReal, 0, 1.0});
       })},
      {"a constant of another kind", with([&](auto& a, auto&) {
         a[1] = S{S::kInteger, 1};
       })},
      {"a text for a real", with([&](auto& a, auto&) {
         a[1] = S{S::kText, 0, 0, "SG"};
       })},
      {"an element before any argument",
       with([&](auto& a, auto&) { a.insert(a.begin(), element); })},
      {"a size before any argument", with([&](auto& a, auto&) {
         a.insert(a.begin(), S{S::kSize, 1});
       })},
      {"another size in the second pass", with([&](auto&, auto& b) { b[3].n = 1; })},
      {"a constant in the second pass where the first bound a variable", with([&](auto&, auto& b) {
         b[1] = S{S::kReal, 0, 1e5};
       })},
      {"an element fewer in the second pass", with([&](auto&, auto& b) {
         b[3].n = 2;
         b.erase(b.begin() + 5);
       })},
      {"an empty second pass", with([&](auto&, auto& b) { b = {{S::kLast}}; })},
      {"a closed set-up pass", pass, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zebexp::CallLog::Get().Clear();
    auto* p = new QZProc_PCOND_LIQ(c.setup, 0, FakeComponentList());
    RunSteps(*p, c.steps);
    EXPECT_TRUE(p->IsBroken());
    EXPECT_EQ(zebexp::CallLog::Get().Count("ProcedureBroken"), 1u);
    // Broken for good: binding and packing do nothing.
    const qz::ProcedureView v = p->View();
    const int arg = v.iArg, next = v.iNextOffset, inputs = p->m_nBoundInputs;
    RunSteps(*p, pass);
    p->PackInputVars();
    EXPECT_EQ(v.iArg, arg);
    EXPECT_EQ(v.iNextOffset, next);
    EXPECT_EQ(p->m_nBoundInputs, inputs);
    if (c.setup)
      delete p;
    else
      p->Release();
  }

  // An iterator past its set.
  QZ_StrSetValue one("A\"");
  QZ_StringSetIter it(one);
  it.Next();
  Held<QZProc_PPARAM> q(new QZProc_PPARAM(false, 0, FakeComponentList()));
  q->Argument(it);
  EXPECT_TRUE(q->IsBroken());

  // Packing before the second pass ended.
  Held<QZProc_PCOND_LIQ> r(new QZProc_PCOND_LIQ(false, 0, FakeComponentList()));
  RunSteps(*r, pass);
  r->PackInputVars();
  EXPECT_TRUE(r->IsBroken());
}

}  // namespace
}  // namespace binding_test
