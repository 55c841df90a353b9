// The three-phase flash's key-component argument as its calls pass it: the
// elements of KEYCOMPSA over {"0"} + KEYCOMPS that exist, their number as
// the dimension size, in both views alike; its stability check; its sums.
#include <gtest/gtest.h>

#include <string>

#include "flash_fixture.h"
#include "frame/equation_walk.h"
#include "zebexp/consistency.h"

namespace flash_test {
namespace flash3_walk_test {
namespace {

// The array arguments of a call over KEYCOMPSA, each as "size N: k ...",
// its elements named by their keys.
class KeyArrays : public ArgumentSink {
 public:
  explicit KeyArrays(qz::Array_S<QZ_STRINGPARAMETER>& keys) : m_keys(keys) {}
  Lines arrays;

  void Argument() override { m_open = true; }
  void SetDimensionSize(int size) override { m_text = "size " + std::to_string(size) + ":"; }
  void Element(QZ_VarParam& v) override {
    for (const char* k : {"0", "A", "B", "C"}) {
      if (m_keys.FindElement(k) != &v) continue;
      if (m_open) arrays.push_back(m_text);
      m_open = false;
      arrays.back() += std::string(" ") + k;
    }
  }

 private:
  qz::Array_S<QZ_STRINGPARAMETER>& m_keys;
  bool m_open = false;
  std::string m_text;
};

// A view that lists each key-component call with its key-component
// argument ("Loc_flash3_par size 3: 0 A B"), reading as the set-up view.
class KeyArguments : public qz::EquationSink {
 public:
  KeyArguments(QZ_ModelType& model, int& counter, qz::Array_S<QZ_STRINGPARAMETER>& keys)
      : EquationSink(model, 0, counter), m_keys(keys) {}
  void Equation(const char*, int, const qz::expr::Expr&) override {}
  void CloseBranch() override {}
  void Condition(int, const char*, int, const qz::expr::Expr&) override {}
  void ProcedureCall(const qz::ProcedureRequest& request) override {
    const std::string name = request.Name();
    if (name != "Loc_flash3_par" && name.rfind("Proc_flash", 0) != 0) return;
    KeyArrays arguments(m_keys);
    request.Arguments()(arguments);
    for (const std::string& array : arguments.arrays) calls.push_back(name + " " + array);
  }
  Lines calls;

 private:
  qz::Array_S<QZ_STRINGPARAMETER>& m_keys;
};

template <class Flash>
Lines KeyCalls(Driven<Flash>& d) {
  int counter = 0;
  KeyArguments sink(d.flash(), counter, d.flash().KEYCOMPSA);
  qz::EquationWalk walk(sink);
  d.flash().Equations(walk);
  return sink.calls;
}

// KEYCOMPS empty, given before the assignments, and given only after them
// (KEYCOMPSA then holds "0" alone, and only it is passed, counted once).
TEST_F(FlashTest, Flash3KeyComponentArgument) {
  const struct {
    const char* before;
    const char* after;
    const char* expected;
  } cases[] = {{"", nullptr, "Loc_flash3_par size 1: 0"},
               {"A\"B\"", nullptr, "Loc_flash3_par size 3: 0 A B"},
               {"", "A\"B\"", "Loc_flash3_par size 1: 0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " / " + (c.after ? c.after : "-"));
    Driven<QZ_PROPS_FLASH3> d({"A", "B", "C"});
    ASSERT_TRUE(d.Option("KEYCOMPS", c.before));
    ASSERT_GE(d.Assign(), 0);
    if (c.after != nullptr) {
      ASSERT_TRUE(d.Option("KEYCOMPS", c.after));
    }
    for (const char* mode : {"Rigorous", "Local"}) {
      ASSERT_TRUE(d.Option("PROPMODE", mode));
      EXPECT_EQ(KeyCalls(d), (Lines{c.expected})) << mode;
    }
    const zebexp::ConsistencyReport report = zebexp::CheckConsistency(d.flash(), 0);
    EXPECT_TRUE(report.ok()) << report.Text();
  }
}

// The procedure bases hand the key components to the flash routine.
TEST_F(FlashTest, Flash3ProcedureFlashGetsTheKeyComponents) {
  Driven<QZ_PROPS_FLASH3_ENTR> d({"A", "B"});
  ASSERT_TRUE(d.Option("KEYCOMPS", "B\""));
  ASSERT_GE(d.Assign(), 0);
  ASSERT_TRUE(d.Option("FLASHBASIS", "ProcedurePV"));
  int counter = 0;
  KeyArguments sink(d.flash(), counter, d.flash().KEYCOMPSA);
  qz::EquationWalk walk(sink);
  d.flash().Equations(walk);
  EXPECT_EQ(sink.calls, (Lines{"Proc_flashPVKC size 2: 0 B"}));
}

// The stability check: "On" calls the key-component routine, "Off" holds
// both locks at 0; a polymer system never checks.
TEST_F(FlashTest, Flash3StabilityCheckSelectsTheLocks) {
  const struct {
    const char* check;
    const char* polymer;
    Lines calls;
  } cases[] = {{"On", "No", {"Loc_flash3_par size 1: 0"}}, {"off", "No", {}}, {"On", "Yes", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.check) + " " + c.polymer);
    Driven<QZ_PROPS_FLASH3> d({"A"});
    ASSERT_GE(d.Assign(), 0);
    ASSERT_TRUE(d.Option("LLSTABILITYCHECK", c.check));
    ASSERT_TRUE(d.Option("POLYMERPROP", c.polymer));
    EXPECT_EQ(KeyCalls(d), c.calls);
  }
}

// The sums of the phase compositions over the component list, 0.0 over an
// empty one.
TEST_F(FlashTest, Flash3SumsOfThePhaseCompositions) {
  Driven<QZ_PROPS_FLASH3_ENTR> d({"A", "B", "C"});
  QZ_PROPS_FLASH3_ENTR& f = d.flash();
  const double y[] = {0.25, 0.25, 0.5};
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    f.Y.FindElement(names[i])->SetCurrentValue(YWValue(y[i]));
    f.X1.FindElement(names[i])->SetCurrentValue(YWValue(0.1));
    f.X2.FindElement(names[i])->SetCurrentValue(YWValue(0.2));
  }
  EXPECT_DOUBLE_EQ(f.Sigma127352832(), 1.0);
  EXPECT_DOUBLE_EQ(f.Sigma127353024(), 1.0);
  EXPECT_NEAR(f.Sigma127353280(), 0.6, 1e-15);
  EXPECT_NEAR(f.Sigma127353472(), 0.3, 1e-15);
  Driven<QZ_PROPS_FLASH3> empty({});
  EXPECT_EQ(empty.flash().Sigma126598192(), 0.0);
  EXPECT_EQ(empty.flash().Sigma127210008(), 0.0);
}

}  // namespace
}  // namespace flash3_walk_test
}  // namespace flash_test
