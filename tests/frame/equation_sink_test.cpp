// A third view of an equation walk, written as a sink of its own: the walk
// and the type need no change, and a procedure call reaches the sink as a
// request that it may only read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/host_balance.h"
#include "frame/container_ops.h"
#include "procedures/declarations.h"
#include "quorlith/generic.h"
#include "types/value_types.h"
#include "zebexp/render.h"

namespace equation_sink_test {

namespace {

using namespace qz::expr;

// Lists the statements in walk order: name, group and, for a call, its key
// and flag; a block's condition with the counter it started from.
class ListingSink : public qz::EquationSink {
 public:
  ListingSink(QZ_ModelType& model, int groupBase, int& counter)
      : EquationSink(model, groupBase, counter) {}

  void Equation(const char* name, int group, const Expr&) override {
    ++m_counter;
    lines.push_back(std::string(name) + " group " + std::to_string(m_groupBase + group));
  }
  void CloseBranch() override { lines.push_back("end of branch"); }
  void Condition(int saved, const char* name, int depth, const Expr&) override {
    lines.push_back(std::string(name) + " from " + std::to_string(saved) + " depth " +
                    std::to_string(depth));
  }
  void ProcedureCall(const qz::ProcedureRequest& request) override {
    lines.push_back(std::string(request.Name()) + " group " +
                    std::to_string(m_groupBase + request.Group()) + " call key " +
                    std::to_string(request.Key()) + " flag " + std::to_string(request.Flag()) +
                    (&request.Model() == &m_model ? "" : " of another model"));
  }

  std::vector<std::string> lines;
};

}  // namespace

#define QZ_BODY_KITLISTED(ROW)            \
  ROW(MEMBER, IN, QZ_NOTYPE, 0, nullptr)  \
  ROW(MEMBER, OUT, QZ_NOTYPE, 0, nullptr) \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, KITLISTED, QZ_GENERICMODEL)
QZ_CONTAINER_DEFINE(MODEL, KITLISTED, QZ_GENERICMODEL)

void QZ_KITLISTED::Equations(qz::EquationWalk& eq) {
  eq.Equation(1, 1, Equals(IN, 2.0));
  eq.If(
      1, Gt(IN, 0), [&] { eq.Equation(2, 2, EqualsZero(OUT)); },
      [&] { eq.Equation(3, 2, Equals(OUT, 1.0)); });
  eq.Call<QZProc_PCOPY1>(
      *this, 4, 3, 7, 1,
      [&](QZ_DynamicProcExtensions& p) {
        p.Argument(IN);
        p.Argument(OUT);
      },
      0);
  eq.Call<QZProc_PCOPY1>(
      *this, "Proc_copy", 4, 8, 0,
      [&](QZ_DynamicProcExtensions& p) {
        p.Argument(OUT);
        p.Argument(IN);
      },
      0);
}

namespace {

class EquationSinkTest : public qztest::HostBalancedTest {};

TEST_F(EquationSinkTest, AThirdSinkListsTheStatementsWithoutRegisteringAny) {
  QZ_KITLISTED model;
  int counter = 0;
  ListingSink sink(model, 10, counter);
  qz::EquationWalk walk(sink);
  model.Equations(walk);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{
                            "QZ_Eqn1 group 11",
                            "QZ_Eqn2 group 12",
                            "end of branch",
                            "QZ_If1 from 1 depth 1",
                            "QZ_Eqn3 group 12",
                            "end of branch",
                            "QZ_Eqn4 group 13 call key 7 flag 1",
                            "Proc_copy group 14 call key 8 flag 0",
                        }));
  EXPECT_EQ(counter, 2) << "the ELSE branch takes the THEN branch's index";
  EXPECT_TRUE(zebexp::RenderModel(model).empty()) << "nothing registered with the host";
}

}  // namespace

}  // namespace equation_sink_test
