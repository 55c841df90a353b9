// The 174 procedure declarations as members of equation set-up: every
// declaration counts and creates the equations its outputs give, for a
// model and a structure owner, with the labels of the member table. Each is
// bound with two elements per array dimension: reals to solver variables,
// integers and texts to parameters.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "binding_fixture.h"
#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/text_list.h"
#include "procedures/declarations.h"
#include "procedures/procedure_table.h"
#include "quorlith/generic.h"
#include "zebexp/equations.h"

namespace equation_members_test {
namespace {

using qztest::FakeComponentList;

// A table of constant data: the shape is asked for where it is read.
struct Member {
  const char* name;
  const qz::ProcedureShape& (*shape)();
  // The caller owns the new object: a set-up one is deleted through a unique_ptr, a pattern one is
  // given up with Release.
  QZ_ProcedureType* (*make)(bool setup, int mode);
  // Gives the argument-passing side of the object. The cast has to go down to the concrete
  // declaration first, so p must come from the same member's make.
  QZ_DynamicProcExtensions* (*binding)(QZ_ProcedureType* p);
};

// Erases the declaration type D into plain function pointers. The lambdas capture nothing, so they
// convert to pointers and the whole table can be constexpr.
template <class D>
constexpr Member MemberOf(const char* name) {
  return Member{
      name,
      &D::Shape,
      [](bool setup, int mode) -> QZ_ProcedureType* {
        // Declarations that take a component list get the fake one. The branch not taken is
        // discarded at compile time, so a D with only one of the two constructors still compiles.
        if constexpr (std::is_constructible_v<D, bool, int, QZ_COMPONENTLISTNAME*>)
          return new D(setup, mode, FakeComponentList());
        else
          return new D(setup, mode);
      },
      [](QZ_ProcedureType* p) -> QZ_DynamicProcExtensions* { return static_cast<D*>(p); },
  };
}

// Turns an entry of the included list into one table element, comma included; arguments after the
// name are dropped.
#define QZ_PROCEDURE(NAME, ...) MemberOf<QZProc_##NAME>(#NAME),
constexpr Member kMembers[] = {

#include "procedures/procedures.def"
};
static_assert(std::size(kMembers) == 174, "one member per declaration");

// --- the member table ------------------------------------------------------------

// Output dimension counts of every member; a member not named here has one
// scalar output.
// clang-format off
struct OutputDimensionRow {
  // One number per output in order, 0 for a scalar. "0 1 1 0 0" means five outputs, of which the
  // second and third are one-dimensional arrays.
  const char* dims;
  qztest::TextList names;
};
const OutputDimensionRow kOutputDimensions[] = {
    {"1",
     {"PACT_COEFF_LIQ", "PACT_COEFF_LIQ_UNSYMMETRIC", "PCOPYZ", "PDIFFUS_LIQ", "PDIFFUS_VAP",
      "PFUGA_LIQ", "PFUGA_MOL_LIQP", "PFUGA_MOL_VAPP", "PFUGA_SOL", "PFUGA_VAP",
      "PGIBBS_MOL_IDLGAS", "PKLLVALUES", "PKLLVALUESL", "PKLLVALUESP_MOL", "PKVALUES",
      "PKVALUESL", "PKVALUESP_MOL", "PMOLWEIGHTS", "PMOLWEIGHTS_SEG", "PPARAM", "PPROPZTP",
      "PVAP_PRESSURES", "PVELMOR", "PYKX", "PYKXP", "PYKX_MURPHREE", "PYKX_MURPHREE_WAT",
      "PYKX_WAT"}},
    {"2", {"PDIFFUS_BIN_LIQ", "PDIFFUS_BIN_VAP", "PPARAMBIN", "PPARAMT"}},
    {"3", {"PPARAMBINT"}},
    {"0 0", {"PKVALUESP_WAT", "PKVALUES_WAT", "PLOG_RATIO_LIQ", "PLOG_RATIO_VAP"}},
    {"0 0 0", {"PFLASH3KC_PAR", "PFLASH3_PAR", "PLLEKC_PAR", "PLLE_PAR", "PMANW"}},
    {"1 0 0", {"PTRUECOMP"}},
    {"1 1 2", {"PREACTIONP_MOL"}},
    {"1 2 3 2", {"PREACTIONPIO_MOL"}},
    {"0 1 1 0 0", {"PFLASHPV", "PFLASHPVP", "PFLASHTV", "PFLASHTVP"}},
    {"1 1 0 0 0", {"PFLASH", "PFLASHP_MOL"}},
    {"1 1 1 0 0", {"PTRUECMP2"}},
    {"1 2 3 1 2", {"PREACTIONPZN_MOL"}},
    {"0 0 1 1 0 0", {"PFLASHPH", "PFLASHPHP", "PFLASHTH"}},
    {"1 1 1 0 0 0", {"PTRUECMPVLS"}},
    {"0 1 1 1 0 0 0 0",
     {"PFLASH3PV", "PFLASH3PVKC", "PFLASH3PVP", "PFLASH3TV", "PFLASH3TVKC", "PFLASH3TVP"}},
    {"1 1 1 0 0 0 0 0", {"PFLASH3", "PFLASH3KC", "PFLASH3P_MOL"}},
    {"0 0 1 1 1 0 0 0 0", {"PFLASH3PH", "PFLASH3PHKC", "PFLASH3PHP", "PFLASH3TH", "PFLASH3THKC"}},
};
// clang-format on

// The telling rows: inputs, outputs, dimension slots, calling form, level and
// input dimension counts.
struct TellingRow {
  const char* name;
  // slots is the sum of the dimension counts over inputs and outputs. PREACTIONP_MOL has inputs 0
  // 0 1 1 2 1, which make 5, and outputs 1 1 2, which make 4, so 9 slots.
  int nIn, nOut, slots;
  char form;
  int level;
  const char* inputDimensions;
};
const TellingRow kTellingRows[] = {
    {"PKVALUES", 4, 1, 3, 'F', 2, "0 0 1 1"},
    {"PKVALUES_WAT", 4, 2, 2, 'F', 2, "0 0 1 1"},
    {"PYKX", 7, 1, 4, 'F', 1, "1 1 1 0 0 0 0"},
    {"PFLASH", 3, 5, 3, 'F', 2, "0 0 1"},
    {"PTRUECMPVLS", 3, 6, 4, 'F', 2, "0 0 1"},
    {"PFLASH3", 4, 8, 4, 'F', 2, "0 0 1 0"},
    {"PFLASH3PV", 4, 8, 4, 'F', 2, "0 0 1 0"},
    {"PFLASH3PH", 4, 9, 4, 'F', 2, "0 0 1 0"},
    {"PDIFFUS_BIN_LIQ", 3, 1, 3, 'F', 2, "0 0 1"},
    {"PPARAMBIN", 2, 1, 2, 'F', 2, "0 0"},
    {"PPARAMBINT", 2, 1, 3, 'F', 2, "0 0"},
    {"PREACTIONP_MOL", 6, 3, 9, 'F', 2, "0 0 1 1 2 1"},
    {"PREACTIONPIO_MOL", 7, 4, 17, 'F', 2, "0 0 1 2 3 2 1"},
    {"PREACTIONPZN_MOL", 8, 5, 19, 'F', 2, "0 0 1 2 3 1 2 1"},
    {"PFLASH3KC_PAR", 23, 3, 6, 'F', 1, "0 0 1 1 1 0 0 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 1"},
    {"PFLASH3_PAR", 21, 3, 5, 'F', 1, "0 0 1 1 1 0 0 1 1 0 0 0 0 0 0 0 0 0 0 0 0"},
    {"PFLASH2W_PAR", 18, 1, 3, 'F', 1, "0 0 1 1 0 0 1 0 0 0 0 0 0 0 0 0 0 0"},
    {"PLLEKC_PAR", 17, 3, 4, 'F', 1, "0 0 1 1 0 0 1 0 0 0 0 0 0 0 0 0 1"},
    {"PLWE_PAR", 13, 1, 1, 'F', 1, "0 0 1 0 0 0 0 0 0 0 0 0 0"},
    {"PMANW", 12, 3, 0, 'F', 2, "0 0 0 0 0 0 0 0 0 0 0 0"},
    {"PSOLMODE", 0, 1, 0, 'F', 2, ""},
    {"PSPRMOD", 0, 1, 0, 'F', 2, ""},
    {"PMOLWEIGHTS", 0, 1, 1, 'F', 2, ""},
    {"PMOLWEIGHTS_SEG", 0, 1, 1, 'F', 2, ""},
    {"PVELMOR", 12, 1, 10, 'C', 2, "0 1 1 1 1 1 1 1 1 1 0 0"},
    {"PDENS_MASS_NCSOLID", 7, 1, 9, 'F', 4, "0 0 1 2 2 2 2"},
    {"PENTH_MASS_NCSOLID", 7, 1, 9, 'F', 4, "0 0 1 2 2 2 2"},
    {"PPOW", 3, 1, 0, 'F', 4, "0 0 0"},
    {"PAWCONESIMPSON", 6, 1, 0, 'F', 4, "0 0 0 0 0 0"},
    {"PAWTORUSSIMPSON", 9, 1, 0, 'F', 4, "0 0 0 0 0 0 0 0 0"},
    {"PVHORIZCONE", 5, 1, 0, 'F', 4, "0 0 0 0 0"},
    {"PVOLHORIZTORVL", 7, 1, 0, 'F', 4, "0 0 0 0 0 0 0"},
};

// Reads whitespace-separated integers until extraction fails. An empty text gives an empty vector,
// which is what the rows without inputs rely on.
std::vector<int> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<int> out;
  for (int n; in >> n;) out.push_back(n);
  return out;
}

// Looks the name up by content, row by row. A member missing from the table by mistake is taken
// for one with a scalar output and then fails the comparison with its shape.
std::vector<int> OutputDimensions(const std::string& name) {
  for (const auto& [dims, names] : kOutputDimensions)
    for (const char* n : names)
      if (n == name) return Numbers(dims);

  return {0};
}

// The labels of one call with two elements per array dimension.
std::vector<std::string> ExpectedLabels(const std::vector<int>& outputDims) {
  std::vector<std::string> labels;
  for (std::size_t k = 0; k < outputDims.size(); ++k) {
    // Labels count outputs from 1, while k counts from 0.
    const std::string number = std::to_string(k + 1);
    if (outputDims[k] == 0) {
      labels.push_back("[" + number + "]");
      continue;
    }
    // An array of d dimensions with two elements each has 2^d elements, numbered in one run
    // whatever d is. Dimensions {0, 2} give [1], [2_1], [2_2], [2_3], [2_4].
    for (int e = 1; e <= 1 << outputDims[k]; ++e)
      labels.push_back("[" + number + "_" + std::to_string(e) + "]");
  }
  return labels;
}

// --- one call of a member ---------------------------------------------------------

// The variables of one call: per argument its elements, two per dimension.
struct CallArguments {
  qztest::Variables pool;
  std::vector<std::vector<QZ_VarParam*>> elements;
  // Counts elements, not arguments: a real input array of two dimensions adds 4.
  int solverInputs = 0;

  explicit CallArguments(const qz::ProcedureShape& s) {
    // Shape positions run over the inputs first and then the outputs, so i >= s.nIn marks an
    // output.
    for (int i = 0; i < s.nIn + s.nOut; ++i) {
      std::vector<QZ_VarParam*> list;
      const int type = s.type(i);
      for (int e = 0; e < 1 << s.dimensions(i); ++e) {
        // Outputs get a real solver variable whatever their type code. Among inputs only type 4
        // does; 5 gets a text and the rest an integer.
        if (i >= s.nIn || type == 4)
          list.push_back(pool.Real(1.0 + e));
        else if (type == 5)
          list.push_back(pool.Text("water"));
        else
          list.push_back(pool.Integer(e));
      }
      // Only real inputs are counted, because these are the elements that add an entry to the
      // equations beside the output's own.
      if (i < s.nIn && type == 4) solverInputs += static_cast<int>(list.size());
      elements.push_back(list);
    }
  }

  // Changes nothing in the arguments, so the same set can be replayed for both passes, both
  // adapters and both owners.
  void Pass(QZ_DynamicProcExtensions& p, const qz::ProcedureShape& s) const {
    for (int i = 0; i < s.nIn + s.nOut; ++i) {
      const int d = s.dimensions(i);
      if (d == 0) {
        p.Argument(*elements[i][0]);
        continue;
      }
      // An array is opened without a variable, then sized once per dimension, then filled. The 2^d
      // elements made in the constructor match the product of these sizes.
      p.Argument();
      for (int j = 0; j < d; ++j) p.SetDimensionSize(2);
      for (QZ_VarParam* v : elements[i]) p.Element(*v);
    }
  }
};

struct Observed {
  int counted = 0, entries = 0, group = 0;
  std::vector<std::string> labels;
  std::vector<int> numbers, entriesPerEquation;
  int counter = 0;
  bool callRegistered = false;
  bool broken = false;
};

// Runs one member through both views on a fresh owner: a set-up adapter that only counts, then a
// pattern adapter that creates the equations. Results are copied out, because owner and record end
// with the function.
template <class Owner>
Observed Observe(const Member& m, const CallArguments& args) {
  Observed o;
  Owner owner;
  const zebexp::EquationRecord record(owner);
  const qz::ProcedureShape& s = m.shape();

  std::unique_ptr<QZ_ProcedureType> setup(m.make(true, 0));
  args.Pass(*m.binding(setup.get()), s);
  // The count is passed by reference and grows by the number of equations, while the return value
  // is the number of entries. o.counted starts at 0, so it ends as the equation count itself.
  o.entries = m.binding(setup.get())->NZAndEqnContribution(&owner, 4, o.counted);
  // Read before the pattern view runs, so the value comes from the set-up call.
  o.group = record.CurrentGroup();
  o.broken = setup->IsBroken();

  // Held by a raw pointer because a pattern object is reference counted and starts with one
  // reference, which Release below gives back.
  QZ_ProcedureType* pattern = m.make(false, 0);
  QZ_DynamicProcExtensions* p = m.binding(pattern);
  // The pattern view needs two complete passes: buffers are provided at the end of the first, and
  // creating equations after a single pass is refused and marks the adapter broken.
  for (int pass = 0; pass < 2; ++pass) {
    args.Pass(*p, s);
    p->LastArgument();
  }
  // No row or column blocks are supplied here; entries are read from the equations instead.
  int* rows = nullptr;
  int* cols = nullptr;
  p->CreateEquationsAndSetGroup(4, 1, rows, cols, o.counter, &owner, "Proc", 0);
  o.broken = o.broken || pattern->IsBroken();
  // This and the broken flag must be read before Release. If nothing was registered, the host
  // holds no reference and Release frees the object.
  o.callRegistered = record.ProcedureCallCount() == 1 && record.ProcedureCall(0) == pattern;
  pattern->Release();
  for (int i = 0; i < record.EquationCount(); ++i) {
    // Equations of another kind are skipped, so a wrong kind shows up later as a missing label.
    const auto* e = dynamic_cast<const QZ_ProcedureEquationType*>(record.Equation(i));
    if (e == nullptr) continue;
    o.labels.push_back(e->Label());
    o.numbers.push_back(e->Number());
    o.entriesPerEquation.push_back(e->EntryCount());
  }
  return o;
}

using ProcedureEquationMembers = qztest::HostBalancedTest;

TEST_F(ProcedureEquationMembers, EveryMemberCountsAndCreatesItsEquations) {
  std::map<int, int> byOutputCount;
  int onlyScalar = 0, singleScalar = 0;
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.name);
    const qz::ProcedureShape& s = m.shape();
    std::vector<int> outputDims;
    for (int i = s.nIn; i < s.nIn + s.nOut; ++i) outputDims.push_back(s.dimensions(i));
    // Checks the declared shape against the table written by hand. The expected labels below are
    // built from the shape, so this line is what ties them to the table.
    EXPECT_EQ(outputDims, OutputDimensions(m.name));
    ++byOutputCount[s.nOut];
    bool scalar = true;
    for (int d : outputDims) scalar = scalar && d == 0;
    onlyScalar += scalar ? 1 : 0;
    singleScalar += scalar && s.nOut == 1 ? 1 : 0;

    // One set of variables serves both owners.
    const CallArguments args(s);
    const std::vector<std::string> labels = ExpectedLabels(outputDims);
    const int equations = static_cast<int>(labels.size());
    std::vector<int> numbers;
    for (int n = 1; n <= equations; ++n) numbers.push_back(n);

    for (const Observed& o :
         {Observe<QZ_GENERICMODEL>(m, args), Observe<QZ_GENERICSTRUCTURE>(m, args)}) {
      EXPECT_FALSE(o.broken);
      EXPECT_EQ(o.counted, equations);
      // An equation holds its output element plus all solver inputs. With 2 equations and 3 solver
      // inputs that is 2 x 4 = 8 entries.
      EXPECT_EQ(o.entries, equations * (args.solverInputs + 1));
      EXPECT_EQ(o.group, 4);
      EXPECT_EQ(o.labels, labels);
      EXPECT_EQ(o.numbers, numbers);
      EXPECT_EQ(o.entriesPerEquation, std::vector<int>(labels.size(), args.solverInputs + 1));
      // The counter starts at 0 and advances by one per equation created.
      EXPECT_EQ(o.counter, equations);
      EXPECT_TRUE(o.callRegistered);
    }
  }
  // The counts add up to the 174 members. A changed declaration moves a member between groups, so
  // these totals change with the table.
  EXPECT_EQ(byOutputCount,
            (std::map<int, int>{{1, 136}, {2, 4}, {3, 7}, {4, 1}, {5, 8}, {6, 4}, {8, 9}, {9, 5}}));
  // The 103 members with one scalar output, plus the 4 with two scalars and the 5 with three.
  EXPECT_EQ(onlyScalar, 112);
  EXPECT_EQ(singleScalar, 103);
}

TEST_F(ProcedureEquationMembers, TellingRows) {
  for (const TellingRow& r : kTellingRows) {
    SCOPED_TRACE(r.name);
    const Member* m = nullptr;
    for (const Member& candidate : kMembers)
      if (std::string(candidate.name) == r.name) m = &candidate;
    // Must be an ASSERT: m is dereferenced next, so a name missing from the declarations has to
    // end the test here.
    ASSERT_NE(m, nullptr);
    const qz::ProcedureShape& s = m->shape();
    EXPECT_EQ(s.nIn, r.nIn);
    EXPECT_EQ(s.nOut, r.nOut);
    EXPECT_EQ(s.nDimSlots, r.slots);
    EXPECT_EQ(s.compat, r.level);
    std::vector<int> inputDims;
    for (int i = 0; i < s.nIn; ++i) inputDims.push_back(s.dimensions(i));
    EXPECT_EQ(inputDims, Numbers(r.inputDimensions));
    std::unique_ptr<QZ_ProcedureType> p(m->make(true, 0));
    // The calling form is asked of an object, not the shape, so a set-up instance is built just
    // for this check.
    EXPECT_EQ(p->IsFortran() ? 'F' : 'C', r.form);
  }
}

}  // namespace
}  // namespace equation_members_test
