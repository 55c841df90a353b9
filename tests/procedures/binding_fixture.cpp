/*
 * Turns argument lists written as data into calls on a binding adapter, and creates the host
 * variables those lists point to. PassSteps flattens a list into steps, and RunSteps replays them
 * in order through Apply, one adapter call per step. Steps hold raw pointers, so the Variables
 * object that owns the targets must outlive their use. The end of the code instantiates the test
 * declarations, whose argument tables come from the shared Tables().
 */
#include "binding_fixture.h"

#include "procedures/procedure_template_impl.h"

namespace qztest {

QZ_VarParam* Variables::Keep(QZ_VarParam* v, const YWValue& value) {
  // Ownership is taken before the value is set, so an exception from SetCurrentValue cannot leak
  // v.
  owned_.emplace_back(v);
  v->SetCurrentValue(value);
  return v;
}

QZ_VarParam* Variables::Real(double value) { return Keep(new QZ_REALVARIABLE, YWValue(value)); }
QZ_VarParam* Variables::Parameter(double value) {
  return Keep(new QZ_REALPARAMETER, YWValue(value));
}
QZ_VarParam* Variables::Integer(int value) { return Keep(new QZ_INTEGERPARAMETER, YWValue(value)); }
QZ_VarParam* Variables::Text(const char* value) {
  return Keep(new QZ_STRINGPARAMETER, YWValue(value));
}

// Array({2, 3}, six variables) becomes one kOpen, two kSize and six kElement steps; sizes and
// element count are not compared, so a test can write a mismatch.
std::vector<Step> PassSteps(const std::vector<Arg>& args, bool close) {
  std::vector<Step> steps;
  for (const Arg& a : args) {
    switch (a.kind) {
      case Arg::kVariable:
        // at(0) throws if the argument carries no variable.
        steps.push_back({Step::kOpenVariable, 0, 0.0, nullptr, a.vars.at(0)});
        break;
      case Arg::kArray:
        steps.push_back({Step::kOpen});
        for (int size : a.sizes) steps.push_back({Step::kSize, size});
        for (QZ_VarParam* v : a.vars) steps.push_back({Step::kElement, 0, 0.0, nullptr, v});
        break;
      case Arg::kInteger:
        steps.push_back({Step::kInteger, a.n});
        break;
      case Arg::kReal:
        steps.push_back({Step::kReal, 0, a.x});
        break;
      case Arg::kText:
        steps.push_back({Step::kText, 0, 0.0, a.text});
        break;
    }
  }
  if (close) steps.push_back({Step::kLast});
  return steps;
}

void Apply(QZ_DynamicProcExtensions& p, const Step& s) {
  switch (s.op) {
    case Step::kOpen:
      p.Argument();
      break;
    case Step::kOpenVariable:
      p.Argument(*s.var);
      break;
    case Step::kSize:
      p.SetDimensionSize(s.n);
      break;
    case Step::kElement:
      p.Element(*s.var);
      break;
    case Step::kInteger:
      p.Argument(s.n);
      break;
    case Step::kReal:
      p.Argument(s.x);
      break;
    case Step::kText:
      p.Argument(s.text);
      break;
    case Step::kLast:
      p.LastArgument();
      break;
  }
}

void RunSteps(QZ_DynamicProcExtensions& p, const std::vector<Step>& steps) {
  for (const Step& s : steps) Apply(p, s);
}

void BindTwice(QZ_DynamicProcExtensions& p, const std::vector<Arg>& args) {
  const std::vector<Step> pass = PassSteps(args, true);
  RunSteps(p, pass);
  RunSteps(p, pass);
}

// One static object serves every shape, so values set by one test stay until overwritten.
TestTables& Tables() {
  static TestTables tables;
  return tables;
}

// Must precede the explicit instantiations below, which only emit members already defined.
template <int nIn, int nOut, int nDimSlots, class Base>
TestProc<nIn, nOut, nDimSlots, Base>::~TestProc() = default;

}  // namespace qztest

#define QZTEST_SHAPE(NAME, NIN, NOUT, DIMS, BASE)                                               \
  template class QZ_ProcedureTemplate<qztest::TestProc<NIN, NOUT, DIMS, BASE>, NIN, NOUT, DIMS, \
                                      BASE, 1>;                                                 \
  template class qztest::TestProc<NIN, NOUT, DIMS, BASE>;
QZTEST_SHAPES(QZTEST_SHAPE)
#undef QZTEST_SHAPE
