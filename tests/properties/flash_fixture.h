// What the flash tests share: a flash built alone or inside a test holder,
// driven through the host's life up to its equations; its options and
// component list set as the user sets them; the equations it registered,
// read with their calls' declarations, modes, keys and flags.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/expected_texts.h"
#include "common/host_balance.h"
#include "common/host_view.h"
#include "frame/container_ops.h"
#include "holder/externals_holder.h"
#include "properties/property_types.h"
#include "zebexp/simulation.h"

namespace flash_test {

using qztest::Lines;

class FlashTest : public qztest::HostBalancedTest {};

// The test holder (tools/holder): the objects that external-variable
// sub-models expect of their enclosing model, and one of them as FLASH.
using qzhold::ExternalsHolder;

// The option values of one row of an option table, as texts.
struct Options {
  const char* basis = "Equation";
  const char* propmode = "Rigorous";
  const char* polymer = "No";
  const char* efftype = "Vaporization";
  const char* damping = "Off";
};

// A flash of type Flash with its simulation, alone (FLASH2, FLASH2_ENTR)
// or, for an external-variable type, as the test holder's member: built,
// bound and dimensioned with the given components (the holder's list the
// same unless `holderComponents` says otherwise). Options and sets are
// given as the user's values, which the flash's assignments leave alone.
template <class Flash>
class Driven {
 public:
  static constexpr bool kHeld = qz::detail::OwnsExternals<Flash>::value;

  explicit Driven(const std::vector<const char*>& components,
                  const std::vector<const char*>* holderComponents = nullptr);
  Driven(const Driven&) = delete;
  Driven& operator=(const Driven&) = delete;

  Flash& flash() { return kHeld ? m_holder->FLASH : *m_alone; }
  QZ_GENERICMODEL& top() { return kHeld ? static_cast<QZ_GENERICMODEL&>(*m_holder) : *m_alone; }
  ExternalsHolder<Flash>& holder() { return *m_holder; }
  zebexp::Simulation& simulation() { return m_simulation; }

  // One assignment run with the host's arguments (1, 0), the assignment
  // log cleared first.
  long Assign();
  void Set(const Options& options);
  // The option NAME of the flash, or the holder's object its external
  // reference NAME reaches, or the global parameter its link NAME reaches,
  // := text (a user's value); false when there is no such option. A set's
  // text lists its members, each ended by '"'.
  bool Option(const char* name, const char* text);
  // SEGMENTS := the names given (a user's value); nothing for a flash
  // without segments.
  void Segments(const std::vector<const char*>& names);

 private:
  zebexp::Simulation m_simulation;  // outlives the models, as the host's does
  std::unique_ptr<ExternalsHolder<Flash>> m_holder;
  std::unique_ptr<Flash> m_alone;
};

// Both views of the model's equations (zebexp::CheckConsistency, the
// host's last group 0), then its registrations in order: each equation as
// the renderer writes it, objects named from `top`, and for a procedure
// call's equation its declaration, mode, key and flag:
//   "Equilibrium3[1] (group 3): call YW55IF_spphasef, equation 1 | PPHASEFAC mode 20 key 126425600
//   flag 0"
// then one "views differ: ..." line per problem of the check.
Lines Registrations(QZ_ModelType& model, const QZ_Container& top);

// What the "given" lines of a case written by hand give: the components of
// its "components NAME..." line and its "option NAME TEXT" lines in order;
// a line of another keyword fails the test.
struct Given {
  std::vector<std::string> components;
  std::vector<std::pair<std::string, std::string>> options;
  // The components as the drivers take them (valid while this lives).
  std::vector<const char*> Components() const;
};
Given ReadGiven(const qztest::ExpectedCase& c);

// Where two line lists part, for a failure message; empty when they agree.
std::string FirstDifference(const Lines& got, const Lines& expected);

// The driven model's members, the assignments of its run and its
// registrations against the case's; a list the case leaves empty is not
// compared.
template <class D>
void ExpectAsWrittenByHand(D& d, const qztest::ExpectedCase& c) {
  if (!c.members.empty()) {
    const Lines members = qztest::Members(d.flash());
    EXPECT_EQ(members, c.members) << c.where << FirstDifference(members, c.members);
  }
  if (!c.assignments.empty()) {
    const Lines assigned = qztest::Assigned(d.top());
    EXPECT_EQ(assigned, c.assignments) << c.where << FirstDifference(assigned, c.assignments);
  }
  if (!c.equations.empty()) {
    const Lines registered = Registrations(d.flash(), d.top());
    EXPECT_EQ(registered, c.equations) << c.where << FirstDifference(registered, c.equations);
  }
}

// The tokens of the model's first equation of that name: operators by
// code, reals as real(x), integers as int(n), operands by their path from
// `top`.
std::string Tokens(QZ_ModelType& model, const QZ_Container& top, const char* name);

// The text of a user's value for an option.
void SetText(QZ_VarParam& parameter, const char* text);
// The option NAME of a flash, or the holder's object its external reference
// NAME reaches, or the global parameter its link NAME reaches, := text (a
// user's value); a set's text lists its members, each ended by '"'. False
// when there is no such option.
bool SetOption(QZ_ModelType& flash, const char* name, const char* text);

// A procedure adapter that takes a call's arguments and registers nothing:
// a test overrides what it records.
class ArgumentSink : public QZ_DynamicProcExtensions {
 public:
  void Argument() override {}
  void SetDimensionSize(int) override {}
  void Element(QZ_VarParam&) override {}
  void Argument(QZ_VarParam&) override {}
  void Argument(double) override {}
  void Argument(QZ_IntegerSetIter&) override {}
  void Argument(int) override {}
  void Argument(QZ_StringSetIter&) override {}
  void Argument(const char*) override {}
  void LastArgument() override {}
  int NZAndEqnContribution(QZ_StructureTypeEx*, int, int&) override { return 0; }
  int NZAndEqnContribution(QZ_ModelTypeEx*, int, int&) override { return 0; }
  void CreateEquationsAndSetGroup(int, int, int*&, int*&, int&, QZ_StructureTypeEx*, const char*,
                                  int) override {}
  void CreateEquationsAndSetGroup(int, int, int*&, int*&, int&, QZ_ModelTypeEx*, const char*,
                                  int) override {}
};

// --- the option-table harness ----------------------------------------------------------

// One option of a table and the texts it takes; a row of the table is one
// text of each option, and the table every combination of them.
struct OptionColumn {
  const char* option;  // a member of the flash, or the holder's through a reference
  std::vector<const char*> texts;
};
using OptionRow = std::vector<const char*>;  // one text per column, in column order
// What a form registers in its own level for a row with n components.
using CountFormula = std::function<int(const OptionRow& row, int n)>;
// A statement as some row registered it: its name, and the key of a call
// (0 for an equation).
using Seen = std::set<std::pair<std::string, int>>;

// Every row of the table for each component list (by default A, A B C and
// none), each with SEGMENTS empty and with two segments: both views agree
// (zebexp::CheckConsistency), the own equation count is the formula's,
// every call's mode is its declaration's (procedures.def). What was
// registered goes into `seen`. A column may name a global link of the
// flash (WATERID): the row sets the global parameter it reaches. A sampled
// run takes each row with one list and segment setting, in turn, and the
// first and the last row with all of them.
using ComponentLists = std::vector<std::vector<const char*>>;
template <class Flash>
void EveryOptionRow(const std::vector<OptionColumn>& table, const CountFormula& count, Seen& seen,
                    const ComponentLists& lists = {{}, {"A"}, {"A", "B", "C"}});

// Each statement of a form's site table (rows with a `site`: number, label,
// key) was registered in some row under its name ("QZ_Eqn<number>" without
// a label) and key.
template <class Table>
void ExpectEverySite(const Table& sites, const Seen& seen) {
  for (const auto& row : sites) {
    const std::string name =
        row.site.label != nullptr ? row.site.label : "QZ_Eqn" + std::to_string(row.site.number);
    EXPECT_EQ(seen.count({name, row.site.key}), 1u)
        << "statement " << row.site.number << " " << name << " key " << row.site.key;
  }
}

// A form's site table holds `statements` statements, and the unlabelled
// ones ("QZ_Eqn<number>") stand at exactly the numbers `unlabelled`.
template <class Table>
void ExpectStatementsAndGeneratedLabels(const Table& sites, int statements,
                                        const std::vector<int>& unlabelled) {
  int count = 0;
  std::vector<int> numbered;
  for (const auto& row : sites) {
    ++count;
    if (row.site.label == nullptr) numbered.push_back(row.site.number);
  }
  EXPECT_EQ(count, statements);
  EXPECT_EQ(numbered, unlabelled);
}

// --- tokens and refusals -----------------------------------------------------------------

// The tokens of the first equation of that name: operators by code, reals
// as real(x), integers as int(n), operands by their path from `top`.
std::string Tokens(QZ_ModelType& model, const QZ_Container& top, const char* name);
// The same, operands named by `nameOf`.
std::string Tokens(QZ_ModelType& model, const char* name,
                   const std::function<std::string(const QZ_VarParam*)>& nameOf);

// The tokens of the equation `name` of a flash driven with the options and
// components given (both views agreeing).
template <class Flash>
std::string TokensIn(const Options& options, std::vector<const char*> components,
                     const char* name) {
  Driven<Flash> d(components);
  d.Set(options);
  EXPECT_GE(d.Assign(), 0);
  EXPECT_EQ(Registrations(d.flash(), d.top()).back().rfind("views differ", 0), std::string::npos);
  return Tokens(d.flash(), d.top(), name);
}

// --- refusals and allocation failures ---------------------------------------------------

// What a model's three operations answered, and what they left: assignments
// made, groups opened by set-up, equations registered by the pattern.
struct Refusals {
  long assigned;
  std::size_t assignments;
  int setUp;
  int setUpGroups;
  int pattern;
  int patternEquations;
};
// Assignments (1, 0), set-up from the host's last group 0, then the pattern.
Refusals Operate(QZ_ModelType& model);
// Each operation refused as with an unbound reference, nothing left.
void ExpectRefusedWithNothingLeft(const Refusals& r);

// The same for a model whose holder's X lacks the element of its component
// C, each operation logging one message that names X and the component.
void ExpectRefusedWithoutComponentC(QZ_ModelType& model);

// An external-variable flash of components A and B alone, its `externals`
// references unbound, refuses as ExpectRefusedWithNothingLeft says; in a
// holder whose arrays lack its component C, as ExpectRefusedWithoutComponentC
// says; once the holder has C, its operations go through and it counts
// `ownEquations` (its default options, components A, B and C).
template <class Flash>
void ExpectRefusalsUntilTheHolderHasC(int externals, int ownEquations) {
  {
    zebexp::Simulation simulation;
    Flash flash(true, nullptr);
    const char* names[] = {"A", "B"};
    flash.ComponentList.SetComponents(names, 2);
    EXPECT_EQ(simulation.Bind(flash), externals);
    flash.SetDims();
    ExpectRefusedWithNothingLeft(Operate(flash));
  }
  const std::vector<const char*> holderList = {"A", "B"};
  Driven<Flash> d({"A", "B", "C"}, &holderList);
  ExpectRefusedWithoutComponentC(d.flash());
  const char* all[] = {"A", "B", "C"};
  d.holder().ComponentList.SetComponents(all, 3);
  d.holder().SetDims();
  const Refusals r = Operate(d.flash());
  EXPECT_GE(r.assigned, 0);
  EXPECT_GT(r.assignments, 0u);
  EXPECT_EQ(r.setUp, r.pattern);
  EXPECT_EQ(d.flash().m_ownEquationCount, ownEquations);
}

using qztest::PatternRunsUnderEachAllocationFailure;

extern template class Driven<QZ_PROPS_FLASH2>;
extern template class Driven<QZ_PROPS_FLASH2_EXT>;
extern template class Driven<QZ_PROPS_FLASH2_ENTR>;
extern template class Driven<QZ_PROPS_FLASH2W>;
extern template class Driven<QZ_PROPS_FLASH2W_EXT>;
extern template class Driven<QZ_PROPS_FLASH2W_ENTR>;
extern template class Driven<QZ_PROPS_FLASH3>;
extern template class Driven<QZ_PROPS_FLASH3_ENTR>;
extern template class Driven<QZ_PROPS_FLASH3_EXT>;

// The single-phase and point models the same harness drives.
#define QZ_PHASE_MODELS(X) \
  X(QZ_PROPS_VAPOR)        \
  X(QZ_PROPS_VAP_ENTR)     \
  X(QZ_PROPS_LIQUID)       \
  X(QZ_PROPS_LIQUID_EXT)   \
  X(QZ_PROPS_LIQ_ENTR) X(QZ_PROPS_SOLID) X(QZ_PROPS_ENTR) X(QZ_PROPS_BUB2) X(QZ_PROPS_DEW2)

}  // namespace flash_test
