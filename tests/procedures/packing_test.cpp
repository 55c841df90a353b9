// Packing: the change rule of scalar values, the text fields of both calling
// forms, a whole input pass with its cursors, arrays in binding order,
// output presetting, and the C form's tables of text addresses.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "binding_fixture.h"
#include "common/host_balance.h"
#include "common/host_view.h"
#include "procedures/declarations.h"

namespace packing_test {
namespace {

using qztest::Arg;
using qztest::BindTwice;
using qztest::FieldAt;
using qztest::Held;
using qztest::IntegerAt;
using qztest::RealAt;
using qztest::Variables;

using qztest::FakeComponentList;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::uint64_t Bits(double x) {
  std::uint64_t b = 0;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

std::string Padded(const std::string& text, char fill) {
  return text + std::string(40 - text.size(), fill);
}

// A declaration of three scalar inputs: an integer, a real and a text.
Held<qztest::SmallF> ThreeScalars(Variables& vars) {
  qztest::Tables() = {};
  qztest::Tables().types[0] = 2;
  qztest::Tables().types[1] = 4;
  qztest::Tables().types[2] = 5;
  qztest::Tables().types[3] = 4;
  Held<qztest::SmallF> p(new qztest::SmallF(false));
  BindTwice(*p, {Arg::Int(0), Arg::Real(0.0), Arg::Text(""), Arg::Var(vars.Real(0))});
  EXPECT_FALSE(p->IsBroken());
  return p;
}

using ProcedurePacking = qztest::HostBalancedTest;

// One value packed into a slot that holds `before`, the call-needed flag
// preset as the call would: whether the slot was written, the flag after.
TEST_F(ProcedurePacking, ChangeRule) {
  Variables vars;
  Held<qztest::SmallF> p = ThreeScalars(vars);
  const qz::ProcedureView v = p->View();
  const struct {
    const char* what;
    int arg;  // 0 integer, 1 real, 2 text
    double before, value;
    const char *textBefore, *text;
    bool preset, written, flag;
  } cases[] = {
      {"equal integer", 0, 5, 5, "", "", false, false, false},
      {"other integer", 0, 5, -6, "", "", false, true, true},
      {"equal integer, call already wanted", 0, 5, 5, "", "", true, false, true},
      {"equal real", 1, 2.5, 2.5, "", "", false, false, false},
      {"other real", 1, 2.5, 3.0, "", "", false, true, true},
      {"NaN over the same NaN", 1, kNaN, kNaN, "", "", false, true, true},
      {"NaN over a number", 1, 1.0, kNaN, "", "", false, true, true},
      {"number over a NaN", 1, kNaN, 1.0, "", "", false, true, true},
      {"-0 over +0", 1, 0.0, -0.0, "", "", false, false, false},
      {"+0 over -0", 1, -0.0, 0.0, "", "", false, false, false},
      {"equal text", 2, 0, 0, "SG", "SG", false, false, false},
      {"other text", 2, 0, 0, "SG", "WAT", false, true, true},
      {"text differing past its end", 2, 0, 0, "SG", "SG ", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int unit = p->GetOffset(c.arg);
    bool result = false;
    if (c.arg == 0) {
      const int before = static_cast<int>(c.before);
      unsigned char* slot = reinterpret_cast<unsigned char*>(p->m_pArgBuffer) + 8 * unit;
      std::memcpy(slot, &before, 4);
      std::memset(slot + 4, 0xA5, 4);  // the upper half is never compared or written
      p->m_bCallNeeded = c.preset;
      v.iArg = 0;
      result = p->PackVal(static_cast<int>(c.value));
      EXPECT_EQ(IntegerAt(*p, unit), c.written ? static_cast<int>(c.value) : before);
      EXPECT_EQ(slot[4] & slot[5] & slot[6] & slot[7], 0xA5);
    } else if (c.arg == 1) {
      qztest::PutReal(*p, unit, c.before);
      p->m_bCallNeeded = c.preset;
      v.iArg = 1;
      result = p->PackVal(c.value);
      EXPECT_EQ(Bits(RealAt(*p, unit)), Bits(c.written ? c.value : c.before));
    } else {
      v.iArg = 2;
      p->PackVal(c.textBefore);
      p->m_bCallNeeded = c.preset;
      v.iArg = 2;
      result = p->PackVal(c.text);
      EXPECT_EQ(FieldAt(*p, unit), Padded(c.written ? c.text : c.textBefore, ' '));
    }
    EXPECT_EQ(v.iArg, c.arg + 1);
    EXPECT_EQ(p->m_bCallNeeded, c.flag);
    EXPECT_EQ(result, c.flag);
  }
  EXPECT_FALSE(p->IsBroken());
}

// A text in its 40-byte field: blank-padded in the Fortran form, zero-
// terminated in the C form; cut to fit; null is empty.
TEST_F(ProcedurePacking, TextFields) {
  const std::string long50(50, 'x'), just39(39, 'y');
  const struct {
    bool cForm;
    const char* text;
    std::string field;
  } cases[] = {
      {false, "SG", Padded("SG", ' ')},
      {true, "SG", Padded("SG", '\0')},
      {false, nullptr, Padded("", ' ')},
      {true, nullptr, Padded("", '\0')},
      {false, long50.c_str(), std::string(40, 'x')},
      {true, long50.c_str(), Padded(std::string(39, 'x'), '\0')},
      {true, just39.c_str(), Padded(just39, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cForm ? "C form: " : "Fortran form: ") + (c.text ? c.text : "null"));
    qztest::Tables() = {};
    qztest::Tables().types[0] = 5;
    qztest::Tables().types[1] = qztest::Tables().types[2] = qztest::Tables().types[3] = 4;
    Variables vars;
    const std::vector<Arg> args = {Arg::Text(c.text), Arg::Real(1), Arg::Real(2),
                                   Arg::Var(vars.Real(0))};
    auto field = [&](auto* adapter) {
      Held<std::remove_pointer_t<decltype(adapter)>> p(adapter);
      BindTwice(*p, args);
      p->PackInputVars();
      EXPECT_FALSE(p->IsBroken());
      return FieldAt(*p, p->GetOffset(0));
    };
    EXPECT_EQ(c.cForm ? field(new qztest::SmallC(false)) : field(new qztest::SmallF(false)),
              c.field);
  }
}

// A whole input pass: each input in its slot, the cursors past the inputs,
// the flag set only by a change.
TEST_F(ProcedurePacking, InputPass) {
  Variables vars;
  QZ_VarParam* T = vars.Real(350.0);
  QZ_VarParam* x0 = vars.Real(0.25);
  QZ_VarParam* x1 = vars.Real(0.75);
  QZ_VarParam* P = vars.Parameter(2e5);
  Held<QZProc_PENTH_MOL_LIQL> p(new QZProc_PENTH_MOL_LIQL(false, 0));
  BindTwice(*p, {Arg::Var(T), Arg::Array({2}, {x0, x1}), Arg::Var(P), Arg::Int(2),
                 Arg::Var(vars.Real(-1))});
  const qz::ProcedureView v = p->View();
  p->m_bCallNeeded = false;
  p->PackInputVars();
  EXPECT_FALSE(p->IsBroken());
  EXPECT_TRUE(p->m_bCallNeeded);
  EXPECT_EQ(RealAt(*p, 0), 350.0);
  EXPECT_EQ(RealAt(*p, 1), 0.25);
  EXPECT_EQ(RealAt(*p, 2), 0.75);
  EXPECT_EQ(RealAt(*p, 3), 2e5);
  EXPECT_EQ(IntegerAt(*p, 4), 2);
  EXPECT_EQ(IntegerAt(*p, 4, 1), 0);  // the upper half stays zero
  EXPECT_EQ(v.iArg, 4);
  EXPECT_EQ(v.iDimCursor, 1);
  EXPECT_EQ(p->m_ppNextVar, p->m_ppArgVars + 4);  // at the output variable

  const struct {
    const char* what;
    QZ_VarParam* var;
    double value;
    bool flag;
  } changes[] = {{"nothing", nullptr, 0, false}, {"an array element", x1, 0.5, true},
                 {"+0 to -0", T, 0.0, true},     {"", T, -0.0, false},
                 {"NaN", x0, kNaN, true},        {"NaN stays NaN", nullptr, 0, true}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    if (c.var != nullptr) Variables::Set(c.var, c.value);
    p->m_bCallNeeded = false;
    p->PackInputVars();
    EXPECT_EQ(p->m_bCallNeeded, c.flag);
  }
  EXPECT_EQ(RealAt(*p, 2), 0.5);
}

// Arrays: element k at position k in binding order (first index fastest),
// integers 4 bytes apart, texts 40.
TEST_F(ProcedurePacking, ArraysInBindingOrder) {
  qztest::TestTables& t = qztest::Tables();
  t = {};
  t.types[0] = 2;  // 3 by 2 integers
  t.dims[0] = 2;
  t.types[1] = 5;  // 2 texts
  t.dims[1] = 1;
  t.types[2] = t.types[3] = 4;
  Variables vars;
  std::vector<QZ_VarParam*> ints;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) ints.push_back(vars.Integer(10 * i + j));
  Held<qztest::SmallF> p(new qztest::SmallF(false));
  BindTwice(*p, {Arg::Array({3, 2}, ints), Arg::Array({2}, {vars.Text("N2"), vars.Text("O2")}),
                 Arg::Var(vars.Real(1)), Arg::Var(vars.Real(2))});
  p->PackInputVars();
  ASSERT_FALSE(p->IsBroken());
  const int expected[] = {0, 10, 20, 1, 11, 21};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(IntegerAt(*p, p->GetOffset(0), k), expected[k]) << k;
  EXPECT_EQ(p->GetOffset(1), 3);  // 24 bytes of integers
  EXPECT_EQ(FieldAt(*p, p->GetOffset(1), 0), Padded("N2", ' '));
  EXPECT_EQ(FieldAt(*p, p->GetOffset(1), 1), Padded("O2", ' '));
  EXPECT_EQ(p->GetOffset(2), 13);
}

// Presetting: every output element's value, in binding order, from the
// first output's unit on; unconditional; the flag untouched.
TEST_F(ProcedurePacking, OutputPresetting) {
  Variables vars;
  const std::vector<QZ_VarParam*> x = {vars.Real(0.2), vars.Real(0.8)};
  const std::vector<QZ_VarParam*> outs = {vars.Real(1),    vars.Real(2), vars.Real(3), vars.Real(4),
                                          vars.Real(kNaN), vars.Real(6), vars.Real(7)};
  Held<QZProc_PFLASH> p(new QZProc_PFLASH(false, 100, FakeComponentList()));
  EXPECT_TRUE(p->PresetOutputs());
  BindTwice(*p, {Arg::Var(vars.Real(300)), Arg::Var(vars.Real(1e5)), Arg::Array({2}, x),
                 Arg::Array({2}, {outs[0], outs[1]}), Arg::Array({2}, {outs[2], outs[3]}),
                 Arg::Var(outs[4]), Arg::Var(outs[5]), Arg::Var(outs[6])});
  const int first = p->GetOffset(3);
  EXPECT_EQ(first, 4);
  p->PackInputVars();
  qztest::PutReal(*p, first + 1, 2.0);  // equal values are written all the same
  p->m_bCallNeeded = false;
  p->PackOutputVars();
  EXPECT_FALSE(p->m_bCallNeeded);
  for (int k = 0; k < 7; ++k)
    EXPECT_EQ(Bits(RealAt(*p, first + k)), Bits(outs[k]->CurrentValue().Real())) << k;
  EXPECT_EQ(p->m_ppNextVar, p->m_ppArgVars + 11);

  // Nothing to preset: nothing written, the cursor stays.
  p->PackInputVars();
  qztest::PutReal(*p, first, -1.0);
  p->m_nOutputValues = 0;
  p->PackOutputVars();
  EXPECT_EQ(RealAt(*p, first), -1.0);
  EXPECT_EQ(p->m_ppNextVar, p->m_ppArgVars + 4);
  // More outputs than the buffer holds: refused, nothing written.
  p->PackInputVars();
  p->m_nOutputValues = 8;
  p->PackOutputVars();
  EXPECT_TRUE(p->IsBroken());
  EXPECT_EQ(RealAt(*p, first), -1.0);

  // Without inputs the first output is unit 0 and the first table entry.
  Held<QZProc_PSOLMODE> q(new QZProc_PSOLMODE(false, 0));
  BindTwice(*q, {Arg::Var(vars.Real(42))});
  q->PackInputVars();
  q->PackOutputVars();
  EXPECT_EQ(RealAt(*q, 0), 42.0);
  EXPECT_FALSE(q->IsBroken());
}

// The address of field k of the text array whose slot starts at `unit`.
const char* FieldAddress(const QZ_ProcedureType& b, int unit, int elements, int k) {
  const int table = static_cast<int>(QZ_ProcedureType_C::CStringTableUnits(elements));
  return reinterpret_cast<const char*>(b.m_pArgBuffer) + 8 * (unit + table) + 40 * k;
}

// Entry k of the address table at `unit`, one pointer wide.
const char* TableEntry(const QZ_ProcedureType& b, int unit, int k) {
  const char* address = nullptr;
  std::memcpy(&address,
              reinterpret_cast<const unsigned char*>(b.m_pArgBuffer) + 8 * unit +
                  k * QZ_ProcedureType_C::kCStringEntryBytes,
              sizeof address);
  return address;
}

// The C form: each text array's slot starts with pointer-wide addresses of
// its fields, in place as soon as the buffer is; the texts are found
// through them. Filling again writes the same; the Fortran form has none.
TEST_F(ProcedurePacking, CStringTables) {
  static_assert(QZ_ProcedureType_C::kCStringEntryBytes == sizeof(char*), "pointer-wide entries");
  Variables vars;
  const int sizes[] = {1, 2, 3, 0, 2, 1};
  std::vector<Arg> args = {Arg::Var(vars.Text("MODEL"))};
  for (int n : sizes) {
    std::vector<QZ_VarParam*> texts;
    for (int k = 0; k < n; ++k) texts.push_back(vars.Text(std::string(k + 1, 'a' + n).c_str()));
    args.push_back(Arg::Array({n}, texts));
  }
  for (int k = 0; k < 3; ++k) args.push_back(Arg::Array({2}, {vars.Real(1), vars.Real(2)}));
  args.push_back(Arg::Int(3));
  args.push_back(Arg::Real(0.5));
  args.push_back(Arg::Array({2}, {vars.Real(0), vars.Real(0)}));
  Held<QZProc_PVELMOR> p(new QZProc_PVELMOR(false, 0));
  BindTwice(*p, args);
  p->PackInputVars();
  ASSERT_FALSE(p->IsBroken());
  for (int a = 0; a < 6; ++a) {
    const int unit = p->GetOffset(a + 1);
    for (int k = 0; k < sizes[a]; ++k) {
      SCOPED_TRACE("array " + std::to_string(a) + " element " + std::to_string(k));
      const char* entry = TableEntry(*p, unit, k);
      EXPECT_EQ(entry, FieldAddress(*p, unit, sizes[a], k));
      EXPECT_STREQ(entry, std::string(k + 1, 'a' + sizes[a]).c_str());
    }
  }
  EXPECT_EQ(p->GetOffset(5), p->GetOffset(4));       // the empty array takes nothing
  EXPECT_EQ(FieldAt(*p, 0), Padded("MODEL", '\0'));  // a scalar text has no table

  const std::vector<double> before(p->m_pArgBuffer, p->m_pArgBuffer + p->m_nArgSlots);
  p->InitializeCStrings();
  EXPECT_EQ(std::memcmp(before.data(), p->m_pArgBuffer, before.size() * 8), 0);

  // A two-dimensional text array: 6 entries, the fields after them.
  qztest::Tables() = {};
  qztest::Tables().types[0] = 5;
  qztest::Tables().dims[0] = 2;
  qztest::Tables().types[1] = qztest::Tables().types[2] = qztest::Tables().types[3] = 4;
  std::vector<QZ_VarParam*> six;
  for (int k = 0; k < 6; ++k) six.push_back(vars.Text(std::to_string(k).c_str()));
  const std::vector<Arg> two = {Arg::Array({2, 3}, six), Arg::Real(1), Arg::Real(2),
                                Arg::Var(vars.Real(0))};
  Held<qztest::SmallC> c(new qztest::SmallC(false));
  BindTwice(*c, two);
  c->PackInputVars();
  for (int k = 0; k < 6; ++k) EXPECT_STREQ(TableEntry(*c, 0, k), std::to_string(k).c_str());
  EXPECT_EQ(c->GetOffset(1), static_cast<int>(QZ_ProcedureType_C::CStringTableUnits(6)) + 30);

  // The Fortran form: the fields start the slot, and the filler does nothing.
  Held<qztest::SmallF> f(new qztest::SmallF(false));
  BindTwice(*f, two);
  f->PackInputVars();
  const std::vector<double> packed(f->m_pArgBuffer, f->m_pArgBuffer + f->m_nArgSlots);
  f->InitializeCStrings();
  EXPECT_EQ(std::memcmp(packed.data(), f->m_pArgBuffer, packed.size() * 8), 0);
  EXPECT_EQ(FieldAt(*f, 0, 5), Padded("5", ' '));
}

}  // namespace
}  // namespace packing_test
