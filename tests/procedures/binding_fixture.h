// What the binding and packing tests share: host variables with values, an
// argument list written as data and passed the way model code passes it,
// adapters handed to the host, and procedure declarations of any shape whose
// argument tables the test sets at run time.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "procedures/procedure_template.h"
#include "zebexp/procedures.h"
#include "zebexp/values.h"
#include "zebexp/vars.h"

namespace qztest {

// Host variables and parameters owned by the test, each with its value.
class Variables {
 public:
  QZ_VarParam* Real(double value);       // a solver variable
  QZ_VarParam* Parameter(double value);  // a real parameter: no solver variable
  QZ_VarParam* Integer(int value);
  QZ_VarParam* Text(const char* value);
  static void Set(QZ_VarParam* v, double value) { v->SetCurrentValue(YWValue(value)); }

 private:
  QZ_VarParam* Keep(QZ_VarParam* v, const YWValue& value);
  std::vector<std::unique_ptr<QZ_VarParam>> owned_;
};

// One argument as model code binds it.
struct Arg {
  enum Kind { kVariable, kArray, kInteger, kReal, kText };
  Kind kind = kVariable;
  std::vector<int> sizes;          // kArray
  std::vector<QZ_VarParam*> vars;  // kVariable: one; kArray: one per element
  int n = 0;
  double x = 0.0;
  const char* text = nullptr;

  static Arg Var(QZ_VarParam* v) { return Arg{kVariable, {}, {v}, 0, 0.0, nullptr}; }
  static Arg Array(std::vector<int> sizes, std::vector<QZ_VarParam*> vars) {
    return Arg{kArray, std::move(sizes), std::move(vars), 0, 0.0, nullptr};
  }
  static Arg Int(int n) { return Arg{kInteger, {}, {}, n, 0.0, nullptr}; }
  static Arg Real(double x) { return Arg{kReal, {}, {}, 0, x, nullptr}; }
  static Arg Text(const char* s) { return Arg{kText, {}, {}, 0, 0.0, s}; }
};

// One call of the binding interface.
struct Step {
  enum Op { kOpen, kOpenVariable, kSize, kElement, kInteger, kReal, kText, kLast };
  Op op;
  int n = 0;  // a size or an integer
  double x = 0.0;
  const char* text = nullptr;
  QZ_VarParam* var = nullptr;
};

// The calls of one pass over the list; `close` adds LastArgument.
std::vector<Step> PassSteps(const std::vector<Arg>& args, bool close);
void Apply(QZ_DynamicProcExtensions& p, const Step& step);
void RunSteps(QZ_DynamicProcExtensions& p, const std::vector<Step>& steps);
// Both passes of a pattern adapter, each closed.
void BindTwice(QZ_DynamicProcExtensions& p, const std::vector<Arg>& args);

// A pattern adapter held by the test, released when the holder goes.
struct Release {
  void operator()(QZ_ProcedureType* p) const { p->Release(); }
};
template <class D>
using Held = std::unique_ptr<D, Release>;

// The buffer's bytes, read with memcpy.
inline double RealAt(const QZ_ProcedureType& b, int unit) {
  double x = 0.0;
  std::memcpy(&x, reinterpret_cast<const unsigned char*>(b.m_pArgBuffer) + 8 * unit, sizeof x);
  return x;
}
inline int IntegerAt(const QZ_ProcedureType& b, int unit, int index = 0) {
  int n = 0;
  std::memcpy(&n, reinterpret_cast<const unsigned char*>(b.m_pArgBuffer) + 8 * unit + 4 * index,
              sizeof n);
  return n;
}
inline std::string FieldAt(const QZ_ProcedureType& b, int unit, int index = 0) {
  const char* at = reinterpret_cast<const char*>(b.m_pArgBuffer) + 8 * unit + 40 * index;
  return std::string(at, 40);
}
inline void PutReal(QZ_ProcedureType& b, int unit, double x) {
  std::memcpy(reinterpret_cast<unsigned char*>(b.m_pArgBuffer) + 8 * unit, &x, sizeof x);
}

// Declarations of any shape: their type and dimension tables are read from
// TestTables at run time, so a test sets them before it builds an object
// and keeps them while the object lives. Every output is real, as in the
// library's declarations.
struct TestTables {
  static constexpr int kMaxArgs = 16;
  int types[kMaxArgs] = {};
  int dims[kMaxArgs] = {};
};
TestTables& Tables();

template <int nIn, int nOut, int nDimSlots, class Base>
class TestProc : public QZ_ProcedureTemplate<TestProc<nIn, nOut, nDimSlots, Base>, nIn, nOut,
                                             nDimSlots, Base, 1> {
  static_assert(nIn + nOut <= TestTables::kMaxArgs, "test tables too small");

 public:
  explicit TestProc(bool setup) { this->SetMode(setup, 0); }
  ~TestProc() override;
  const char* ProcedureName() const override { return "YW55IF_test"; }
  const char* DLLName() const override { return "testlib"; }
  static int Type(int i) { return Tables().types[i]; }
  static int Dimensions(int i) { return Tables().dims[i]; }
  static bool IsVariableInput(int) { return false; }
};

// The shapes the tests use, X(NAME, NIN, NOUT, DIMS, BASE), each
// instantiated once in binding_fixture.cpp.
#define QZTEST_SHAPES(X)                 \
  X(SmallF, 3, 1, 4, QZ_ProcedureType_F) \
  X(SmallC, 3, 1, 4, QZ_ProcedureType_C) \
  X(WideF, 6, 3, 8, QZ_ProcedureType_F)  \
  X(WideC, 6, 3, 8, QZ_ProcedureType_C)  \
  X(NoInputsF, 0, 2, 3, QZ_ProcedureType_F)

#define QZTEST_SHAPE_ALIAS(NAME, NIN, NOUT, DIMS, BASE) \
  using NAME = TestProc<NIN, NOUT, DIMS, BASE>;
QZTEST_SHAPES(QZTEST_SHAPE_ALIAS)
#undef QZTEST_SHAPE_ALIAS

}  // namespace qztest

#define QZTEST_SHAPE(NAME, NIN, NOUT, DIMS, BASE)                                                \
  extern template class QZ_ProcedureTemplate<qztest::TestProc<NIN, NOUT, DIMS, BASE>, NIN, NOUT, \
                                             DIMS, BASE, 1>;                                     \
  extern template class qztest::TestProc<NIN, NOUT, DIMS, BASE>;
QZTEST_SHAPES(QZTEST_SHAPE)
#undef QZTEST_SHAPE
