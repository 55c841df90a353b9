// The stand-in host's procedure base on its own: its answers by calling
// form, the blocks it provides at the end of the first argument pass and
// frees when the object goes, and the constant holder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include "common/host_balance.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/messages.h"
#include "zebexp/procedures.h"

namespace host_base_test {
namespace {

// The smallest procedure the host can hold: a name and a library.
template <class Form>
class Routine : public Form {
 public:
  const char* ProcedureName() const override { return "YW55IF_test"; }
  const char* DLLName() const override { return "testlib"; }
};

using ProcedureHostBase = qztest::HostBalancedTest;

TEST_F(ProcedureHostBase, AnswersByCallingForm) {
  Routine<QZ_ProcedureType_F> f;
  Routine<QZ_ProcedureType_C> c;
  EXPECT_TRUE(f.IsFortran());
  EXPECT_EQ(f.LanguageBaseIndex(), 1);
  EXPECT_FALSE(c.IsFortran());
  EXPECT_EQ(c.LanguageBaseIndex(), 0);
  const struct {
    int code, size;
  } sizes[] = {{2, 4}, {3, 4}, {4, 8}, {5, 40}, {0, 0}, {1, 0}, {6, 0}, {-1, 0}};
  for (const auto& s : sizes) {
    EXPECT_EQ(f.TypeSize(s.code), s.size) << s.code;
    EXPECT_EQ(c.TypeSize(s.code), s.size) << s.code;
  }
  // The defaults a declaration without its own members gets.
  EXPECT_FALSE(QZ_ProcedureType::AlwaysCall());
  EXPECT_FALSE(QZ_ProcedureType::ReturnsDerivatives());
  EXPECT_FALSE(QZ_ProcedureType::PostsetInputs());
  EXPECT_FALSE(f.PresetOutputs());
  EXPECT_EQ(f.ComponentListName(), nullptr);
  EXPECT_EQ(f.Precall(true), 0);
  EXPECT_EQ(f.Postcall(false), 0);
}

// An object that never reached SetMode is not counted: it belongs to its
// storage, and Release leaves it alone.
TEST_F(ProcedureHostBase, OnlyPatternModeIsCounted) {
  Routine<QZ_ProcedureType_F> plain;
  EXPECT_EQ(plain.Release(), 0u);
  EXPECT_EQ(plain.RefCount(), 0u);

  Routine<QZ_ProcedureType_F> setUp;
  setUp.SetMode(true, 5);
  EXPECT_EQ(setUp.AddRef(), 0u);
  EXPECT_EQ(setUp.Release(), 0u);
  EXPECT_EQ(setUp.RefCount(), 0u);

  const std::size_t blocks = zebexp::LiveBlocks();
  auto* pattern = new Routine<QZ_ProcedureType_F>;
  pattern->SetMode(false, 5);
  EXPECT_EQ(pattern->RefCount(), 1u);
  EXPECT_TRUE(zebexp::CallLog::Get().Calls().back().text == "testlib:YW55IF_test setup=0 mode=5");
  EXPECT_EQ(pattern->Release(), 0u);
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);
}

// The end of the first pass: a zeroed buffer of the size asked for, a table
// with room for every bound variable, the output value count. Called again,
// the old blocks go back first.
TEST_F(ProcedureHostBase, FinalizeConstructionProvidesTheBuffers) {
  const std::size_t blocks = zebexp::LiveBlocks();
  {
    Routine<QZ_ProcedureType_F> r;
    r.m_nBoundInputs = 4;
    r.m_nBoundOutputs = 3;
    r.FinalizeConstruction(6, 9);
    ASSERT_NE(r.m_pArgBuffer, nullptr);
    ASSERT_NE(r.m_ppArgVars, nullptr);
    EXPECT_EQ(r.m_nArgSlots, 9);
    EXPECT_EQ(r.m_iFirstOutputSlot, 6);
    EXPECT_EQ(r.m_nArgVarRoom, 7);
    EXPECT_EQ(r.m_ppNextVar, r.m_ppArgVars);
    EXPECT_EQ(r.m_nOutputValues, 3);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.m_pArgBuffer[i], 0.0);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(r.m_ppArgVars[i], nullptr);
    EXPECT_EQ(zebexp::LiveBlocks(), blocks + 2);
    r.FinalizeConstruction(1, 2);
    EXPECT_EQ(zebexp::LiveBlocks(), blocks + 2);
    // No inputs, no outputs bound: still real blocks, never null.
    r.m_nBoundInputs = 0;
    r.m_nBoundOutputs = 0;
    r.FinalizeConstruction(0, 0);
    EXPECT_NE(r.m_pArgBuffer, nullptr);
    EXPECT_NE(r.m_ppArgVars, nullptr);
  }
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);
}

TEST_F(ProcedureHostBase, FinalizeConstructionRefusesWithoutLeaking) {
  const std::size_t blocks = zebexp::LiveBlocks();
  Routine<QZ_ProcedureType_F> r;
  r.m_nBoundInputs = 1;
  r.m_nBoundOutputs = 1;
  const struct { int first, slots; } bad[] = {{0, -1}, {-1, 4}, {5, 4}, {0, INT32_MAX}};
  for (const auto& b : bad)
    EXPECT_THROW(r.FinalizeConstruction(b.first, b.slots), std::length_error) << b.slots;
  r.m_nBoundOutputs = -1;
  EXPECT_THROW(r.FinalizeConstruction(0, 1), std::length_error);
  r.m_nBoundOutputs = 1;
  // The buffer is given, the table refused: the buffer goes back.
  zebexp::FailAllocationAt(2);
  EXPECT_THROW(r.FinalizeConstruction(1, 2), std::bad_alloc);
  EXPECT_EQ(r.m_pArgBuffer, nullptr);
  EXPECT_EQ(r.m_ppArgVars, nullptr);
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);
}

TEST_F(ProcedureHostBase, DerivativeBlockFollowsTheCounts) {
  const std::size_t blocks = zebexp::LiveBlocks();
  {
    Routine<QZ_ProcedureType_F> r;
    r.HandleDerivatives(false);  // nothing counted yet
    EXPECT_EQ(r.m_pDerivatives, nullptr);
    EXPECT_EQ(r.m_nDerivatives, 0);
    r.m_nBoundOutputs = 2;
    r.m_nInputValues = 3;
    r.HandleDerivatives(false);
    ASSERT_EQ(r.m_nDerivatives, 6);
    r.m_pDerivatives[0] = 1.0;
    r.m_pDerivatives[5] = -0.0;
    r.HandleDerivatives(true);
    EXPECT_EQ(r.m_pDerivatives[0], -1.0);
    EXPECT_FALSE(std::signbit(r.m_pDerivatives[5]));
    r.HandleDerivatives(false);  // again: the old block goes back
    EXPECT_EQ(zebexp::LiveBlocks(), blocks + 1);
    zebexp::FailAllocationAt(1);
    EXPECT_THROW(r.HandleDerivatives(false), std::bad_alloc);
    EXPECT_EQ(r.m_pDerivatives, nullptr);
    EXPECT_EQ(r.m_nDerivatives, 0);
  }
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);
}

TEST_F(ProcedureHostBase, ConstantHolderKeepsWhatWasAssigned) {
  ConstProcValue v;
  EXPECT_EQ(v.Integer(), 0);
  EXPECT_EQ(v.Real(), 0.0);
  EXPECT_STREQ(v.String(), "");
  v = 7;
  v = 2.5;
  std::string text = "DECANT";
  v = text.c_str();
  text = "FULL";  // the holder has its own copy
  EXPECT_EQ(v.Integer(), 7);
  EXPECT_EQ(v.Real(), 2.5);
  EXPECT_STREQ(v.String(), "DECANT");
  v = static_cast<const char*>(nullptr);
  EXPECT_STREQ(v.String(), "");
}

// The message of a failed request names the flag of the call that failed:
// a finite-difference pass calls again after a moved point's call failed,
// and a later call's flag 0 is no reason ("success").
TEST_F(ProcedureHostBase, AFailureNamesTheCallThatFailed) {
  Routine<QZ_ProcedureType_F> f;
  const int failed = QZ_ProcedureType::kRoutineFailed;
  EXPECT_EQ(failed, f.CheckIFailAndOutputs(5, QZ_ProcedureType::CallTypeResiduals, false));
  EXPECT_EQ(zebexp::ProcedureFailureText(f, failed),
            "no solution in the searched range (flag 5); routine testlib YW55IF_test");
  EXPECT_EQ(0, f.CheckIFailAndOutputs(0, QZ_ProcedureType::CallTypeResiduals, false));
  EXPECT_EQ(zebexp::ProcedureFailureText(f, failed),
            "no solution in the searched range (flag 5) at a point a finite difference moved to; "
            "routine testlib YW55IF_test");
  EXPECT_EQ(failed, f.CheckIFailAndOutputs(4, QZ_ProcedureType::CallTypeResiduals, false));
  EXPECT_EQ(zebexp::ProcedureFailureText(f, failed),
            "input out of range (flag 4); routine testlib YW55IF_test");
}

}  // namespace
}  // namespace host_base_test
