// The models a reactor holds, each the one instance R of a problem beside
// the configuration CFG (one reaction R1 over BENZENE and TOLUENE, active
// in "Vapor"): their members, their assignments, the equations of their
// walks for each setting (names, groups, own counts, procedure keys) with
// both views agreeing, the references of their sub-models, and what they
// do with a phase outside the configuration or a replaced sub-model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/sampling.h"
#include "common/token_listing.h"
#include "common/type_table.h"
#include "reactions/held_problem.h"
#include "reactions/reaction_types.h"
#include "zebexp/alloc.h"
#include "zebexp/consistency.h"
#include "zebexp/equations.h"
#include "zebexp/problem.h"
#include "zebexp/simulation.h"

namespace reactor_models_test {
namespace {

// Builds small reactor problems and compares what the models do with tables of expected text, so
// that a mismatch reads as a changed line. A test hands a type name and path/value pairs to
// ReactorProblem, whose constructor adds the instances, applies the values and runs the assignment
// step. Its Equations() then registers the model's equations, which Runs and Keys reduce to short
// strings and OwnCount checks against the model's own counter. The member test makes bare models
// without a problem, and the allocation test builds a fresh problem for each failure it injects.
struct Setting {
  // Address from the problem's root, such as "CFG.NCLS" or "CFG.RXNPARAM(\"R1\").PHASE"; the
  // allocation test at the end stores a type name here instead.
  std::string path;
  std::string value;
};

// CFG: R1 over BENZENE and TOLUENE, one class, one concentration type,
// active in "Vapor"; R names CFG and has the same two components.
class ReactorProblem : public reactions_test::HeldProblem {
 public:
  // Applies the common configuration first, then the caller's settings, then runs the assignment
  // step. The later settings are for paths that come into being with that first step, so they are
  // applied after it and followed by a second step. Any failure along the way shows as a test
  // failure with m_why as its text.
  ReactorProblem(const char* type, const std::vector<Setting>& settings,
                 const std::vector<Setting>& later = {}) {
    const qztest::TypeRow* row = qztest::FindType(type);
    // The chain stops at the first failure, so m_why keeps the reason of the step that failed. The
    // instances must be added before their component lists can be set.
    m_ok = row != nullptr && reactions_test::AddConfiguration(m_problem, &m_why) &&
           m_problem.Add("R", row->factory(), &m_why) &&
           m_problem.SetComponents("CFG", {"BENZENE", "TOLUENE"}, &m_why) &&
           m_problem.SetComponents("R", {"BENZENE", "TOLUENE"}, &m_why);
    m_model = m_problem.FindInstance("R");
    // These defaults go in before the caller's settings, so a case may replace them:
    // {"CFG.ACTIVEPHASE", "Liquid1"} overwrites "Vapor" because it is set later.
    for (const Setting& s : std::vector<Setting>{{"CFG.RXNSET", "R1"},
                                                 {"CFG.NCLS", "1"},
                                                 {"CFG.NCONCTYPE", "1"},
                                                 {"CFG.ACTIVEPHASE", "Vapor"}})
      Set(s);
    // The container has no IRXNCFG member, as its list in the Members test shows, so setting the
    // path there would fail. The other types need the name to find their configuration.
    if (std::string(type) != "VEXRXNCONTAINER") Set({"R.IRXNCFG", "CFG"});
    for (const Setting& s : settings) Set(s);
    // Skipped when the build failed, so the reported reason stays that of the build.
    m_ok = m_ok && m_problem.RunAssignmentStep(&m_why);
    // Settings of the sub-models the first step made, then the step again.
    if (!later.empty()) {
      // Paths such as R.IRXNCFGMODEL(1) name elements that the first step created; the second step
      // lets the assignments see the new values.
      for (const Setting& s : later) Set(s);
      m_ok = m_ok && m_problem.RunAssignmentStep(&m_why);
    }
    EXPECT_TRUE(m_ok) << m_why;
  }

  QZ_ModelType& model() { return *m_model; }
  QZ_Type* Find(const std::string& path) const { return m_problem.Find(path.c_str()); }
  bool ok() const { return m_ok; }

  // Both views through the consistency check, then what the pattern
  // registered.
  std::vector<qztest::ListedEquation> Equations() {
    // Has to run before Keys is used on the same model, because Keys reads the equations that this
    // call registers.
    return reactions_test::CheckedEquations(model());
  }

 private:
  // A value, or a list of components written "components:A,B".
  void Set(const Setting& s) {
    std::string why;
    const std::string prefix = "components:";
    // A search from position 0 backwards can match only at the start, so this is a starts-with
    // test. Only such values are split at commas; "Vapor,Liquid" for ACTIVEPHASE goes through
    // whole as one value.
    if (s.value.rfind(prefix, 0) == 0) {
      std::vector<std::string> names;
      std::stringstream list(s.value.substr(prefix.size()));
      // "components:BENZENE" gives the one name BENZENE, and nothing after the colon gives an
      // empty list.
      for (std::string name; std::getline(list, name, ',');) names.push_back(name);
      EXPECT_TRUE(m_problem.SetComponents(s.path.c_str(), names, &why)) << s.path << ": " << why;
      return;
    }
    EXPECT_TRUE(m_problem.Set(s.path.c_str(), s.value.c_str(), &why)) << s.path << ": " << why;
  }

  // Points at the instance R held by m_problem, so it is not deleted here and is valid only as
  // long as this object.
  QZ_ModelType* m_model = nullptr;
  bool m_ok = false;
};

using Reactor = qztest::HostBalancedTest;

// "NAME GROUP" of every registered equation, a procedure equation without
// its label, runs of the same line written once as "NAME GROUP xK".
std::vector<std::string> Runs(const std::vector<qztest::ListedEquation>& equations) {
  std::vector<std::string> out;
  std::string last;
  int count = 0;
  // Writes out the run collected so far. The count is still 0 at the first equation, so nothing is
  // written before a run has begun.
  const auto flush = [&] {
    if (count > 0) out.push_back(count == 1 ? last : last + " x" + std::to_string(count));
  };
  for (const qztest::ListedEquation& e : equations) {
    // A name without a bracket gives npos, and substr then keeps all of it. With the label cut
    // off, the equations of one procedure call share a line and can be counted together.
    const std::string line = e.name.substr(0, e.name.find('[')) + " " + std::to_string(e.group);
    // Only neighbours are joined, so the order of the walk stays visible. Lines "QZ_Eqn1 1",
    // "QZ_Eqn1 1", "QZ_Eqn5 4" become "QZ_Eqn1 1 x2", "QZ_Eqn5 4", while a name that comes back at
    // the next point starts a new entry.
    if (line == last) {
      ++count;
      continue;
    }
    flush();
    last = line;
    count = 1;
  }
  // The last run has no following line to push it out, so it is written here; with no equations at
  // all the count is 0 and the result stays empty.
  flush();
  return out;
}

// "NAME KEY" of every procedure call the pattern registered, by its first
// equation.
std::vector<std::string> Keys(const QZ_ModelType& model) {
  std::vector<std::string> out;
  const zebexp::EquationRecord record(model);
  for (int i = 0; i < record.EquationCount(); ++i) {
    // Equations that are not procedure equations give null here and are passed over, since they
    // carry no key.
    const auto* e = dynamic_cast<const QZ_ProcedureEquationType*>(record.Equation(i));
    // A call with several outputs registers one equation per output. Counting just number 1 gives
    // one key per call: QZ_Eqn1 over two components is two equations but one entry.
    if (e == nullptr || e->Number() != 1) continue;
    const std::string name = e->Name();
    out.push_back(name.substr(0, name.find('[')) + " " + std::to_string(e->Key()));
  }
  return out;
}

// The counter is a separate field in each concrete type, so the type has to be found by casting. A
// type not listed gives -1, which no expected count equals; a new reactor type needs its own line
// here.
int OwnCount(QZ_ModelType& m) {
  if (auto* x = dynamic_cast<QZ_VEXRXNRATE*>(&m)) return x->m_ownEquationCount;
  if (auto* x = dynamic_cast<QZ_VEXRXNRATECUSTOM*>(&m)) return x->m_ownEquationCount;
  if (auto* x = dynamic_cast<QZ_VEXPLUGRXNRATE*>(&m)) return x->m_ownEquationCount;
  if (auto* x = dynamic_cast<QZ_VEXPLUGRXNRATECUSTOM*>(&m)) return x->m_ownEquationCount;
  if (auto* x = dynamic_cast<QZ_VEXRXNCONTAINER*>(&m)) return x->m_ownEquationCount;
  return -1;
}

using reactions_test::Line;

// --- members -----------------------------------------------------------------------------------

// Registration order: each internal set right before what it indexes.
TEST_F(Reactor, Members) {
  struct Case {
    const char* type;
    // Expected tail of the member list, in order of registration; null stands where a member has
    // no description.
    qztest::Lines members;
  };
  // The two custom types and the container register their sub-model members first, while
  // VEXRXNRATE and VEXPLUGRXNRATE register them last. The comparison is by position, so moving a
  // registration fails the test even if the members stay the same.
  const Case cases[] = {
      {"VEXRXNRATE",
       {"IRXNCFG dir 0 null", "PHASE dir 0 \"Phase in which reaction occurs\"",
        "T dir 0 \"Temperature\"", "P dir 0 \"Pressure\"",
        "Z dir 0 \"Mole fractions in specified phase\"", "MWS dir 0 null",
        "RHO dir 0 \"Molar density in specified phase\"",
        "SOLIDCATALYSTPRESENT dir 0 \"Are solid-catalyzed reactions taking place?\"",
        "BEDVOIDAGE dir 0 \"Bed voidage\"", "CATDENSITY dir 0 \"Catalyst mass density\"",
        "RATE dir 0 \"Component generation rates per unit phase volume\"",
        "DHRXNREF dir 0 \"Heat of reaction at reference conditions\"", "QRXNCORR dir 0 null",
        "QZ_IRXNCFGMODEL_SET1 dir 0 null", "IRXNCFGMODEL dir 0 null", "IRXNMODEL dir 0 null"}},
      {"VEXRXNRATECUSTOM",
       {"QZ_IRXNCFGMODEL_SET1 dir 0 null", "IRXNCFGMODEL dir 0 null", "IRXNMODEL dir 0 null",
        "IRXNCFG dir 0 null", "PHASE dir 0 null", "T dir 0 \"Temperature\"", "P dir 0 \"Pressure\"",
        "Z dir 0 \"Mole fractions in specified phase\"", "MWS dir 0 null",
        "RHO dir 0 \"Molar density\"",
        "SOLIDCATALYSTPRESENT dir 0 \"Are solid-catalyzed reactions taking place?\"",
        "BEDVOIDAGE dir 0 \"Reactor bed voidage\"", "CATDENSITY dir 0 \"Catalyst mass density\"",
        "RATE dir 0 \"Component generation rates per unit phase volume\"",
        "DHRXNREF dir 0 \"Heat of reaction at reference conditions\"",
        "QRXNCORR dir 0 \"Heat of reaction correction to duty\""}},
      {"VEXRXNCONTAINER",
       {"QZ_IRXNCFGMODEL_SET1 dir 0 null", "IRXNCFGMODEL dir 0 null", "IRXNMODEL dir 0 null",
        "IMAXCFGS dir 0 null"}},
      {"VEXPLUGRXNRATE",
       {"IRXNCFG dir 0 null",
        "NPOINTS dir 0 \"Number of points at which rates are calculated\"",
        "PHASE dir 0 \"Phase in which reaction occurs\"",
        "QZ_T_SET1 dir 0 null",
        "T dir 0 \"Temperature at each point\"",
        "QZ_P_SET1 dir 0 null",
        "P dir 0 \"Pressure at each point\"",
        "QZ_Z_SET2 dir 0 null",
        "Z dir 0 \"Mole fractions in specified phase\"",
        "MWS dir 0 null",
        "QZ_RHO_SET1 dir 0 null",
        "RHO dir 0 \"Molar density of specified phase at each point\"",
        "SOLIDCATALYSTPRESENT dir 0 \"Are solid-catalyzed reactions taking place?\"",
        "BEDVOIDAGE dir 0 \"Reactor bed voidage\"",
        "CATDENSITY dir 0 \"Catalyst mass density\"",
        "QZ_RATE_SET2 dir 0 null",
        "RATE dir 0 \"Component generation rates per unit phase volume at each point\"",
        "DHRXNREF dir 0 null",
        "QZ_QRXNCORR_SET1 dir 0 null",
        "QRXNCORR dir 0 null",
        "QZ_IRXNCFGMODEL_SET1 dir 0 null",
        "IRXNCFGMODEL dir 0 null",
        "QZ_IRXNMODEL_SET1 dir 0 null",
        "IRXNMODEL dir 0 null"}},
      {"VEXPLUGRXNRATECUSTOM",
       {"QZ_IRXNCFGMODEL_SET1 dir 0 null",
        "IRXNCFGMODEL dir 0 null",
        "QZ_IRXNMODEL_SET1 dir 0 null",
        "IRXNMODEL dir 0 null",
        "IRXNCFG dir 0 null",
        "NPOINTS dir 0 null",
        "PHASE dir 0 null",
        "QZ_T_SET1 dir 0 null",
        "T dir 0 \"Temperature\"",
        "QZ_P_SET1 dir 0 null",
        "P dir 0 \"Pressure\"",
        "QZ_Z_SET2 dir 0 null",
        "Z dir 0 \"Mole fractions\"",
        "MWS dir 0 null",
        "QZ_RHO_SET1 dir 0 null",
        "RHO dir 0 \"Molar density in specified phase\"",
        "SOLIDCATALYSTPRESENT dir 0 null",
        "BEDVOIDAGE dir 0 \"Reactor bed voidage\"",
        "CATDENSITY dir 0 \"Catalyst mass density\"",
        "QZ_RATE_SET2 dir 0 null",
        "RATE dir 0 \"Component generation rates per unit phase volume at each point\"",
        "DHRXNREF dir 0 \"Heat of reaction at reference conditions\"",
        "QZ_QRXNCORR_SET1 dir 0 null",
        "QRXNCORR dir 0 \"Heat of reaction correction to duty\""}},
  };
  for (const Case& c : cases) {
    const qztest::TypeRow* row = qztest::FindType(c.type);
    ASSERT_NE(row, nullptr) << c.type;
    // A bare model, held by no problem, is enough here because members are registered on
    // construction. The test owns it and deletes it below.
    QZ_ModelType* model = row->make();
    qztest::Lines members = qztest::Members(*model);
    // Guards the subtraction below: with fewer members than expected, the end iterator minus the
    // expected size would point before the beginning.
    ASSERT_GE(members.size(), c.members.size()) << c.type;
    // Drops whatever is registered ahead of the type's own members, keeping as many from the end
    // as the table lists. With 20 members and 16 expected, the first 4 are removed.
    members.erase(members.begin(), members.end() - static_cast<long>(c.members.size()));
    EXPECT_EQ(members, c.members) << c.type;
    delete model;
  }
}

// --- assignments ---------------------------------------------------------------------------------

// The numbered assignments of one run of each type's own: the sets in both passes, the values
// between them, the point models' ICFG last.
TEST_F(Reactor, Assignments) {
  struct Case {
    const char* type;
    std::vector<Setting> settings;
    // The leading number is that of the assignment, so one that runs over an index repeats its
    // number: "12 IRXNMODEL(1).IRXNCFG" and "12 IRXNMODEL(2).IRXNCFG" are one assignment at two
    // points.
    qztest::Lines assigned;
  };
  // NPOINTS set to 2 by the user outlives the model's own assignment of 1, so the point sets are
  // {1, 2} while the configuration set stays {1}. Left unset, NPOINTS takes the assigned 1, as in
  // the custom plug flow case. The custom types also assign 0.0 to QRXNCORR, which their plain
  // counterparts do not. The container sizes its set by IMAXCFGS and assigns nothing into the
  // sub-models.
  const Case cases[] = {
      {"VEXRXNRATE",
       {},
       {"1 QZ_IRXNCFGMODEL_SET1 pass 0 := set {1}", "2 SOLIDCATALYSTPRESENT := text \"No\"",
        "3 IRXNCFGMODEL(1).IRXNCFG := text \"CFG\"", "4 IRXNMODEL.IRXNCFG := text \"CFG\"",
        "5 IRXNMODEL.ICFG := integer 1", "1 QZ_IRXNCFGMODEL_SET1 pass 1 := set {1}"}},
      {"VEXRXNRATECUSTOM",
       {},
       {"1 QZ_IRXNCFGMODEL_SET1 pass 0 := set {1}", "2 SOLIDCATALYSTPRESENT := text \"No\"",
        "3 QRXNCORR := real 0.0", "4 IRXNCFGMODEL(1).IRXNCFG := text \"CFG\"",
        "5 IRXNMODEL.IRXNCFG := text \"CFG\"", "6 IRXNMODEL.ICFG := integer 1",
        "1 QZ_IRXNCFGMODEL_SET1 pass 1 := set {1}"}},
      {"VEXRXNCONTAINER",
       {{"R.IMAXCFGS", "3"}},
       {"1 QZ_IRXNCFGMODEL_SET1 pass 0 := set {1, 2, 3}",
        "1 QZ_IRXNCFGMODEL_SET1 pass 1 := set {1, 2, 3}"}},
      {"VEXPLUGRXNRATE",
       {{"R.NPOINTS", "2"}},
       {"1 QZ_T_SET1 pass 0 := set {1, 2}",
        "2 QZ_P_SET1 pass 0 := set {1, 2}",
        "3 QZ_Z_SET2 pass 0 := set {1, 2}",
        "4 QZ_RHO_SET1 pass 0 := set {1, 2}",
        "5 QZ_RATE_SET2 pass 0 := set {1, 2}",
        "6 QZ_QRXNCORR_SET1 pass 0 := set {1, 2}",
        "7 QZ_IRXNCFGMODEL_SET1 pass 0 := set {1}",
        "8 QZ_IRXNMODEL_SET1 pass 0 := set {1, 2}",
        "9 NPOINTS := integer 1 (user's value stands)",
        "10 SOLIDCATALYSTPRESENT := text \"No\"",
        "11 IRXNCFGMODEL(1).IRXNCFG := text \"CFG\"",
        "12 IRXNMODEL(1).IRXNCFG := text \"CFG\"",
        "12 IRXNMODEL(2).IRXNCFG := text \"CFG\"",
        "13 IRXNMODEL(1).ICFG := integer 1",
        "13 IRXNMODEL(2).ICFG := integer 1",
        "1 QZ_T_SET1 pass 1 := set {1, 2}",
        "2 QZ_P_SET1 pass 1 := set {1, 2}",
        "3 QZ_Z_SET2 pass 1 := set {1, 2}",
        "4 QZ_RHO_SET1 pass 1 := set {1, 2}",
        "5 QZ_RATE_SET2 pass 1 := set {1, 2}",
        "6 QZ_QRXNCORR_SET1 pass 1 := set {1, 2}",
        "7 QZ_IRXNCFGMODEL_SET1 pass 1 := set {1}",
        "8 QZ_IRXNMODEL_SET1 pass 1 := set {1, 2}"}},
      {"VEXPLUGRXNRATECUSTOM",
       {},
       {"1 QZ_IRXNCFGMODEL_SET1 pass 0 := set {1}",
        "2 QZ_IRXNMODEL_SET1 pass 0 := set {1}",
        "3 QZ_T_SET1 pass 0 := set {1}",
        "4 QZ_P_SET1 pass 0 := set {1}",
        "5 QZ_Z_SET2 pass 0 := set {1}",
        "6 QZ_RHO_SET1 pass 0 := set {1}",
        "7 QZ_RATE_SET2 pass 0 := set {1}",
        "8 QZ_QRXNCORR_SET1 pass 0 := set {1}",
        "9 NPOINTS := integer 1",
        "10 SOLIDCATALYSTPRESENT := text \"No\"",
        "11 QRXNCORR(1) := real 0.0",
        "12 IRXNCFGMODEL(1).IRXNCFG := text \"CFG\"",
        "13 IRXNMODEL(1).IRXNCFG := text \"CFG\"",
        "14 IRXNMODEL(1).ICFG := integer 1",
        "1 QZ_IRXNCFGMODEL_SET1 pass 1 := set {1}",
        "2 QZ_IRXNMODEL_SET1 pass 1 := set {1}",
        "3 QZ_T_SET1 pass 1 := set {1}",
        "4 QZ_P_SET1 pass 1 := set {1}",
        "5 QZ_Z_SET2 pass 1 := set {1}",
        "6 QZ_RHO_SET1 pass 1 := set {1}",
        "7 QZ_RATE_SET2 pass 1 := set {1}",
        "8 QZ_QRXNCORR_SET1 pass 1 := set {1}"}},
  };
  for (const Case& c : cases) {
    ReactorProblem p(c.type, c.settings);
    // The last run of R's own assignments.
    zebexp::Simulation& simulation = p.problem().GetSimulation();
    ASSERT_EQ(qztest::Drive(simulation, p.model()), 0) << c.type;
    EXPECT_EQ(qztest::Assigned(p.model()), c.assigned) << c.type;
  }
}

// --- equations
// ------------------------------------------------------------------------------------

TEST_F(Reactor, SettingsDecideTheWalk) {
  struct Case {
    const char* what;
    const char* type;
    // Applied on top of the common configuration before the first assignment step. A case that
    // changes the phase usually sets both CFG.ACTIVEPHASE and R.PHASE, since the model's phase
    // must be active for the links through the point model to exist.
    std::vector<Setting> settings;
    std::vector<Setting> later;  // after the first step: the sub-models exist
    // Output of Runs, in the order of registration. The repeat counts add up to own: the default
    // single point has 2 + 2 + 1 + 1 + 1 + 1 + 2 + 1 + 2 + 1 + 1 = 15.
    std::vector<std::string> runs;
    // The model's own counter, kept apart from the registered list. By the formula below, n = 2, a
    // = 1 and m = 1 give 8 + 1 + 5 + 1 = 15, and a second active phase adds one holdup equation
    // for 16.
    int own;
    // One entry per call, repeats included: three points list the density call three times. The
    // choice between the vapour and liquid density call shows here as well as in the equation
    // name.
    std::vector<std::string> keys;
  };
  // Shared by the VEXRXNRATE cases in the vapour phase. Liquid, Liquid1 and Liquid2 all take the
  // other density call, which for this type is QZ_Eqn8 in place of QZ_Eqn9.
  const std::vector<std::string> singleVapour = {"QZ_Eqn1 126379904", "QZ_Eqn9 126379392"};
  // Read each case against the default of its type. A solid catalyst adds two links, 15 to 17, and
  // no heats of reaction drops the DHRXNREF link, 15 to 14. A phase that is not active loses two Z
  // links, one RHO link, two RATE links and one QRXNCORR link, 15 to 9. Lower-case "vapor" loses
  // nothing, so phases are matched without regard to case. For plug flow, three points with a
  // catalyst give 2 + (2 + 2) + 3 x 10 + 1 = 37, and no point leaves 2 + 2 + 1 = 5.
  const Case cases[] = {
      // n = 2 components, a = 1 active phase, m = 1 reaction: 4n + a + 5 + m.
      {"single point, defaults",
       "VEXRXNRATE",
       {},
       {},
       {"QZ_Eqn1 1 x2", "QZ_Eqn2 2 x2", "QZ_Eqn5 4", "QZ_Eqn6 5", "QZ_Eqn7 6", "QZ_Eqn9 7",
        "QZ_Eqn10 8 x2", "QZ_Eqn11 9", "QZ_Eqn12 10 x2", "QZ_Eqn13 11", "QZ_Eqn14 12"},
       15,
       singleVapour},
      {"single point, solid catalyst",
       "VEXRXNRATE",
       {{"R.SOLIDCATALYSTPRESENT", "Yes"}},
       {},
       {"QZ_Eqn1 1 x2", "QZ_Eqn2 2 x2", "QZ_Eqn3 3", "QZ_Eqn4 3", "QZ_Eqn5 4", "QZ_Eqn6 5",
        "QZ_Eqn7 6", "QZ_Eqn9 7", "QZ_Eqn10 8 x2", "QZ_Eqn11 9", "QZ_Eqn12 10 x2", "QZ_Eqn13 11",
        "QZ_Eqn14 12"},
       17,
       singleVapour},
      {"single point, no heats of reaction, phase in lower case",
       "VEXRXNRATE",
       {{"CFG.CALCHEATOFREACTION", "No"}, {"R.PHASE", "vapor"}},
       {},
       {"QZ_Eqn1 1 x2", "QZ_Eqn2 2 x2", "QZ_Eqn5 4", "QZ_Eqn6 5", "QZ_Eqn7 6", "QZ_Eqn9 7",
        "QZ_Eqn10 8 x2", "QZ_Eqn11 9", "QZ_Eqn12 10 x2", "QZ_Eqn14 12"},
       14,
       singleVapour},
      {"single point, Liquid1",
       "VEXRXNRATE",
       {{"CFG.ACTIVEPHASE", "Liquid1"}, {"R.PHASE", "Liquid1"}},
       {},
       {"QZ_Eqn1 1 x2", "QZ_Eqn2 2 x2", "QZ_Eqn5 4", "QZ_Eqn6 5", "QZ_Eqn7 6", "QZ_Eqn8 7",
        "QZ_Eqn10 8 x2", "QZ_Eqn11 9", "QZ_Eqn12 10 x2", "QZ_Eqn13 11", "QZ_Eqn14 12"},
       15,
       {"QZ_Eqn1 126379904", "QZ_Eqn8 126378880"}},
      {"single point, a holdup for each active phase",
       "VEXRXNRATE",
       {{"CFG.ACTIVEPHASE", "Vapor,Liquid"}},
       {},
       {"QZ_Eqn1 1 x2", "QZ_Eqn2 2 x2", "QZ_Eqn5 4", "QZ_Eqn6 5", "QZ_Eqn7 6 x2", "QZ_Eqn9 7",
        "QZ_Eqn10 8 x2", "QZ_Eqn11 9", "QZ_Eqn12 10 x2", "QZ_Eqn13 11", "QZ_Eqn14 12"},
       16,
       singleVapour},
      {"single point, TOLUENE missing from the configuration-level model",
       "VEXRXNRATE",
       {},
       {{"R.IRXNCFGMODEL(1)", "components:BENZENE"}},
       {"QZ_Eqn1 1 x2", "QZ_Eqn2 2", "QZ_Eqn5 4", "QZ_Eqn6 5", "QZ_Eqn7 6", "QZ_Eqn9 7",
        "QZ_Eqn10 8 x2", "QZ_Eqn11 9", "QZ_Eqn12 10 x2", "QZ_Eqn13 11", "QZ_Eqn14 12"},
       14,
       singleVapour},
      // A PHASE outside ACTIVEPHASE: the point model has no element of it,
      // so the links through it are skipped; the density call stays.
      {"single point, Liquid outside the active phases",
       "VEXRXNRATE",
       {{"R.PHASE", "Liquid"}},
       {},
       {"QZ_Eqn1 1 x2", "QZ_Eqn2 2 x2", "QZ_Eqn5 4", "QZ_Eqn6 5", "QZ_Eqn7 6", "QZ_Eqn8 7",
        "QZ_Eqn13 11"},
       9,
       {"QZ_Eqn1 126379904", "QZ_Eqn8 126378880"}},
      // The last two groups exchanged, other keys; the default base instances.
      {"replaceable single point, default instances",
       "VEXRXNRATECUSTOM",
       {},
       {},
       {"QZ_Eqn1 1 x2", "QZ_Eqn2 2 x2", "QZ_Eqn5 4", "QZ_Eqn6 5", "QZ_Eqn7 6", "QZ_Eqn9 7",
        "QZ_Eqn10 8 x2", "QZ_Eqn11 9", "QZ_Eqn12 10 x2", "QZ_Eqn13 11", "QZ_Eqn14 12"},
       15,
       {"QZ_Eqn1 126380864", "QZ_Eqn9 126382976"}},
      {"replaceable single point, Liquid2, no heats of reaction",
       "VEXRXNRATECUSTOM",
       {{"CFG.ACTIVEPHASE", "Liquid2"}, {"R.PHASE", "Liquid2"}, {"CFG.CALCHEATOFREACTION", "No"}},
       {},
       {"QZ_Eqn1 1 x2", "QZ_Eqn2 2 x2", "QZ_Eqn5 4", "QZ_Eqn6 5", "QZ_Eqn7 6", "QZ_Eqn8 7",
        "QZ_Eqn10 8 x2", "QZ_Eqn11 9", "QZ_Eqn12 10 x2", "QZ_Eqn13 11"},
       14,
       {"QZ_Eqn1 126380864", "QZ_Eqn8 126384192"}},
      // N points: n + |both lists| + N (2n + a + 5) + m.
      {"plug flow, NPOINTS assigned 1",
       "VEXPLUGRXNRATE",
       {},
       {},
       {"QZ_Eqn1 1 x2", "QZ_Eqn2 2 x2", "QZ_Eqn6 4", "QZ_Eqn7 4", "QZ_Eqn8 4", "QZ_Eqn9 4 x2",
        "QZ_Eqn10 4", "QZ_Eqn11 4", "QZ_Eqn12 5 x2", "QZ_Eqn13 6", "QZ_Eqn14 7"},
       15,
       {"QZ_Eqn1 126373376", "QZ_Eqn6 126373696"}},
      {"plug flow, three points and a solid catalyst",
       "VEXPLUGRXNRATE",
       {{"R.NPOINTS", "3"}, {"R.SOLIDCATALYSTPRESENT", "Yes"}},
       {},
       {"QZ_Eqn1 1 x2", "QZ_Eqn2 2 x2", "QZ_Eqn3 3",     "QZ_Eqn4 3",    "QZ_Eqn6 4",
        "QZ_Eqn7 4",    "QZ_Eqn8 4",    "QZ_Eqn9 4 x2",  "QZ_Eqn10 4",   "QZ_Eqn11 4",
        "QZ_Eqn6 4",    "QZ_Eqn7 4",    "QZ_Eqn8 4",     "QZ_Eqn9 4 x2", "QZ_Eqn10 4",
        "QZ_Eqn11 4",   "QZ_Eqn6 4",    "QZ_Eqn7 4",     "QZ_Eqn8 4",    "QZ_Eqn9 4 x2",
        "QZ_Eqn10 4",   "QZ_Eqn11 4",   "QZ_Eqn12 5 x6", "QZ_Eqn13 6",   "QZ_Eqn14 7 x3"},
       37,
       {"QZ_Eqn1 126373376", "QZ_Eqn6 126373696", "QZ_Eqn6 126373696", "QZ_Eqn6 126373696"}},
      {"plug flow, no point",
       "VEXPLUGRXNRATE",
       {{"R.NPOINTS", "0"}},
       {},
       {"QZ_Eqn1 1 x2", "QZ_Eqn2 2 x2", "QZ_Eqn13 6"},
       5,
       {"QZ_Eqn1 126373376"}},
      {"plug flow, Liquid outside the active phases, no heats of reaction",
       "VEXPLUGRXNRATE",
       {{"R.PHASE", "Liquid"}, {"CFG.CALCHEATOFREACTION", "No"}},
       {},
       {"QZ_Eqn1 1 x2", "QZ_Eqn2 2 x2", "QZ_Eqn5 4", "QZ_Eqn7 4", "QZ_Eqn8 4", "QZ_Eqn11 4"},
       8,
       {"QZ_Eqn1 126373376", "QZ_Eqn5 126372672"}},
      {"replaceable plug flow: no catalyst links, one group lower",
       "VEXPLUGRXNRATECUSTOM",
       {{"R.SOLIDCATALYSTPRESENT", "Yes"}},
       {},
       {"QZ_Eqn1 1 x2", "QZ_Eqn2 2 x2", "QZ_Eqn4 3", "QZ_Eqn5 3", "QZ_Eqn6 3", "QZ_Eqn7 3 x2",
        "QZ_Eqn8 3", "QZ_Eqn9 3", "QZ_Eqn10 4 x2", "QZ_Eqn11 5", "QZ_Eqn12 6"},
       15,
       {"QZ_Eqn1 126378496", "QZ_Eqn4 126377024"}},
      {"replaceable plug flow, Liquid2",
       "VEXPLUGRXNRATECUSTOM",
       {{"CFG.ACTIVEPHASE", "Liquid2"}, {"R.PHASE", "Liquid2"}},
       {},
       {"QZ_Eqn1 1 x2", "QZ_Eqn2 2 x2", "QZ_Eqn3 3", "QZ_Eqn5 3", "QZ_Eqn6 3", "QZ_Eqn7 3 x2",
        "QZ_Eqn8 3", "QZ_Eqn9 3", "QZ_Eqn10 4 x2", "QZ_Eqn11 5", "QZ_Eqn12 6"},
       15,
       {"QZ_Eqn1 126378496", "QZ_Eqn3 126376704"}},
      {"container", "VEXRXNCONTAINER", {{"R.IMAXCFGS", "3"}}, {}, {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReactorProblem p(c.type, c.settings, c.later);
    // Comes before the two checks below, because Keys reads the registrations this makes. It is
    // also where the two views are compared with each other.
    const std::vector<qztest::ListedEquation> equations = p.Equations();
    EXPECT_EQ(Runs(equations), c.runs);
    EXPECT_EQ(OwnCount(p.model()), c.own);
    EXPECT_EQ(Keys(p.model()), c.keys);
  }
}

// The links as tokens: differences, the holdup as a sum with -1.0, the
// point model's arrays addressed with PHASE's own text.
TEST_F(Reactor, LinkTokens) {
  // Liquid1 rather than the default phase, so that the phase text in the tokens is shown to come
  // from the setting.
  ReactorProblem single("VEXRXNRATE", {{"CFG.ACTIVEPHASE", "Liquid1"}, {"R.PHASE", "Liquid1"}});
  const auto e = single.Equations();
  // Whole lines are compared, so the order of the two operands counts: swapping the sides of a
  // difference would change the sign of the equation and fail here.
  EXPECT_EQ(Line(e, "QZ_Eqn2"), "QZ_Eqn2 2 [20] IRXNCFGMODEL(1).MWS(BENZENE) MWS(BENZENE)");
  EXPECT_EQ(Line(e, "QZ_Eqn5"), "QZ_Eqn5 4 [20] IRXNMODEL.T T");
  // The two terms sum to zero when the holdup is 1.0, so this link fixes the holdup of an active
  // phase at one. It carries [19] where the differences carry [20].
  EXPECT_EQ(Line(e, "QZ_Eqn7"), "QZ_Eqn7 6 [19] -1.0 IRXNMODEL.HOLDUP(Liquid1)");
  // The point model's Z is indexed by phase and component, the holder's by component alone, since
  // the holder knows a single phase.
  EXPECT_EQ(Line(e, "QZ_Eqn10"), "QZ_Eqn10 8 [20] IRXNMODEL.Z(Liquid1,BENZENE) Z(BENZENE)");
  EXPECT_EQ(Line(e, "QZ_Eqn12"),
            "QZ_Eqn12 10 [20] RATE(BENZENE) IRXNMODEL.COMPRATE(Liquid1,BENZENE)");
  EXPECT_EQ(Line(e, "QZ_Eqn13"), "QZ_Eqn13 11 [20] DHRXNREF(R1) IRXNCFGMODEL(1).DHRXNREF(R1)");
  EXPECT_EQ(Line(e, "QZ_Eqn14"), "QZ_Eqn14 12 [20] QRXNCORR IRXNMODEL.QRXNCORRPHASE(Liquid1)");

  // With two points the sub-model and the holder's arrays gain a point index; the lines below are
  // those of the first point.
  ReactorProblem plug("VEXPLUGRXNRATE", {{"R.NPOINTS", "2"}});
  const auto q = plug.Equations();
  // The holder puts the component before the point, Z(BENZENE,1), while the point number sits on
  // the sub-model itself, IRXNMODEL(1), and not in its Z.
  EXPECT_EQ(Line(q, "QZ_Eqn9"), "QZ_Eqn9 4 [20] IRXNMODEL(1).Z(Vapor,BENZENE) Z(BENZENE,1)");
  EXPECT_EQ(Line(q, "QZ_Eqn11"), "QZ_Eqn11 4 [19] -1.0 IRXNMODEL(1).HOLDUP(Vapor)");
  EXPECT_EQ(Line(q, "QZ_Eqn14"), "QZ_Eqn14 7 [20] QRXNCORR(1) IRXNMODEL(1).QRXNCORRPHASE(Vapor)");
}

// --- references
// ------------------------------------------------------------------------------------

// The point model finds the configuration-level models as the holder's
// member of that name; its concentration model, unions and the power-law
// rate model of R1 find theirs through it: every reference binds.
TEST_F(Reactor, PointModelReferencesBind) {
  // Puts R1 into class 1 with the power law and gives it concentration type 1, molarity in the
  // vapour. The index 1 suits NCLS and NCONCTYPE, both 1. Passed as later settings, because the
  // indexed elements they name come from the first assignment step.
  const std::vector<Setting> powerLaw = {{"CFG.ACTIVECLS(1)", "PowerLaw"},
                                         {"CFG.CLSCONCTYPE(1)", "1"},
                                         {"CFG.ACTIVECONCTYPE(1,1)", "Vapor"},
                                         {"CFG.ACTIVECONCTYPE(1,2)", "Molarity"},
                                         {"CFG.RXNLIST(1)", "R1"},
                                         {"CFG.RXNCLS(\"R1\",1)", "1"},
                                         {"CFG.RXNCLS(\"R1\",2)", "1"},
                                         {"CFG.RXNCONCTYPE(\"R1\")", "1"},
                                         {"CFG.RXNPARAM(\"R1\").PHASE", "Vapor"},
                                         {"CFG.RXNPARAM(\"R1\").REACTANTS", "BENZENE"},
                                         {"CFG.RXNPARAM(\"R1\").PRODUCTS", "TOLUENE"},
                                         {"CFG.RXNPARAM(\"R1\").ACTIVECOMPS", "BENZENE"}};
  for (const char* type : {"VEXRXNRATE", "VEXPLUGRXNRATE"}) {
    SCOPED_TRACE(type);
    ReactorProblem p(type, {}, powerLaw);
    // The fourth letter tells the types apart: 'P' in VEXPLUGRXNRATE, 'R' in VEXRXNRATE. Plug flow
    // holds an array of point models, so its path needs "(1)", which exists because NPOINTS is
    // assigned 1.
    const std::string point = std::string("R.IRXNMODEL") + (type[3] == 'P' ? "(1)" : "");
    auto* pt = dynamic_cast<QZ_VEXRXNMODEL*>(p.Find(point));
    ASSERT_NE(pt, nullptr);
    // The array itself, without an index: the references bind to the whole member and pick their
    // element later.
    QZ_Type* models = p.Find("R.IRXNCFGMODEL");
    EXPECT_EQ(pt->m_externals.IRXNCFGMODEL.ExternalLink(), models);
    auto* rate = dynamic_cast<QZ_POWERLAWRXNRATE*>(p.Find(point + ".RXNDIST(\"R1\").POWERLAW(1)"));
    ASSERT_NE(rate, nullptr);
    // The rate model sits two levels below the holder, yet must end at the same array object as
    // the point model, not at a copy or at another instance's array.
    EXPECT_EQ(rate->m_externals.IRXNCFGMODEL.ExternalLink(), models);
    // Comparing addresses shows that the rate model uses the point model's own temperature, not
    // the holder's T, which is a separate variable tied to it by a link equation.
    EXPECT_EQ(rate->m_externals.T.ExternalLink(), &pt->T);
    // Covers the references not looked at one by one above, over the whole problem.
    EXPECT_EQ(p.problem().UnboundReferences(), 0);
  }
}

// A replaceable holder with the derived point model attached: the host
// hands the holder's virtual references on to the point model's external
// IRXNCFGMODEL, so it reaches the holder's configuration-level models. Over
// derived ones it sets up; over the default base array, where no
// configuration model of the derived type exists, it refuses rather than
// read a base element as a derived one.
TEST_F(Reactor, DerivedPointModelBindsThroughTheReplaceableHolder) {
  // Made outside the block so that it outlives the problem it is attached to; the test keeps
  // ownership and releases it at the end.
  QZ_ModelType* point = VEXRXNMODELFactory();
  {
    // The configuration's entries of R1, without which the point model
    // refuses its set-up whatever it binds.
    ReactorProblem p("VEXRXNRATECUSTOM", {},
                     {{"CFG.RXNLIST(1)", "R1"},
                      {"CFG.ACTIVECLS(1)", "PowerLaw"},
                      {"CFG.RXNCONCTYPE(\"R1\")", "1"},
                      {"CFG.ACTIVECONCTYPE(1,1)", "Vapor"},
                      {"CFG.ACTIVECONCTYPE(1,2)", "Molarity"}});
    auto& holder = dynamic_cast<QZ_VEXRXNRATECUSTOM&>(p.model());
    auto& pt = dynamic_cast<QZ_VEXRXNMODEL&>(*point);
    // Attach lends the point model without giving it away, unlike AttachOwned further down, so it
    // has to be detached before the problem goes.
    holder.IRXNMODEL.Attach(point);
    // The constructor's assignment step ran before this model was attached, so the two values that
    // step gives a point model, IRXNCFG "CFG" and ICFG 1, are set by hand.
    pt.IRXNCFG.SetCurrentValue(YWValue("CFG"));
    pt.ICFG.SetCurrentValue(YWValue(1));
    EXPECT_EQ(p.problem().GetSimulation().Bind(holder), 0);
    // Binding itself succeeds over the default base array; the refusal comes only at set-up, when
    // an element of the derived type is looked for.
    EXPECT_EQ(pt.m_externals.IRXNCFGMODEL.ExternalLink(), holder.IRXNCFGMODEL.VirtualLink());
    // Remembers the place in the call log, so that the messages read below are only those of this
    // set-up.
    const std::size_t mark = qztest::Mark();
    EXPECT_LT(point->SetUpEquations(), 0);
    EXPECT_EQ(qztest::Calls(mark, {"Message"}, pt),
              qztest::Lines{"Message no configuration model IRXNCFGMODEL(1): nothing registered"});

    // Derived configuration-level models in the holder's array, made by the
    // assignment step: the point model finds element 1 and sets up.
    auto* models = new QZ_ARRAY_I<QZ_VEXRXNCFGMODEL, QZ_VEXRXNCFGMODEL>();
    // The holder takes the array over, so it is not deleted here. It is still empty; the step
    // below fills it and binds the references again.
    holder.IRXNCFGMODEL.AttachOwned(models);
    std::string why;
    ASSERT_TRUE(p.problem().RunAssignmentStep(&why)) << why;
    EXPECT_EQ(p.problem().UnboundReferences(), 0);
    // The link must have moved from the default base array to the new one; a stale link would
    // leave the point model refusing as before.
    EXPECT_EQ(pt.m_externals.IRXNCFGMODEL.ExternalLink(), models);
    EXPECT_NE(dynamic_cast<QZ_VEXRXNCFGMODEL*>(models->Find(1)), nullptr);
    EXPECT_GE(point->SetUpEquations(), 0);
    // Detaches the borrowed point model before the problem is destroyed at the end of the block,
    // so the holder does not go away with a link to a model it does not own.
    holder.IRXNMODEL.Attach(nullptr);
  }
  point->Release();
}

// --- allocation failures
// ------------------------------------------------------------------------------

// The assignment step and the model's two views with the nth allocation
// failing, for every n until they get through: nothing is left behind (the fixture
// counts the host's blocks). A sampled run fails every third allocation
// from the first (common/sampling.h).
TEST_F(Reactor, BuildSurvivesEachAllocationFailure) {
  // Setting serves here as a plain pair: the type name and the number of points. The "2" makes the
  // plug flow case set NPOINTS, so that arrays over more than one point are built while
  // allocations fail.
  for (const Setting& type : std::vector<Setting>{{"VEXRXNRATE", "1"}, {"VEXPLUGRXNRATE", "2"}}) {
    SCOPED_TRACE(type.path);
    // Has no upper bound: the loop ends with the first n that exceeds the number of allocations
    // the work asks for, or when an assertion fails.
    for (std::uint64_t n = 1;; n += qztest::FailureStep()) {
      bool through = false;
      {
        // A new problem for each n, so that nothing half built by an earlier failure carries over.
        // It is destroyed at the end of this block, which puts the clean-up after a failure under
        // the fixture's count too.
        zebexp::Problem problem(nullptr, &reactions_test::ListOf);
        std::string why;
        const qztest::TypeRow* row = qztest::FindType(type.path.c_str());
        ASSERT_TRUE(reactions_test::AddConfiguration(problem, &why) &&
                    problem.Add("R", row->factory(), &why) &&
                    problem.SetComponents("CFG", {"BENZENE", "TOLUENE"}, &why) &&
                    problem.SetComponents("R", {"BENZENE", "TOLUENE"}, &why) &&
                    problem.Set("CFG.RXNSET", "R1", &why) && problem.Set("CFG.NCLS", "1", &why) &&
                    problem.Set("CFG.NCONCTYPE", "1", &why) &&
                    problem.Set("CFG.ACTIVEPHASE", "Vapor", &why) &&
                    problem.Set("R.IRXNCFG", "CFG", &why))
            << why;
        if (type.value == "2") {
          ASSERT_TRUE(problem.Set("R.NPOINTS", "2", &why)) << why;
        }
        // Read after the problem is set up, so that only the requests of the assignment step and
        // the two views count towards n.
        const std::uint64_t before = zebexp::AllocationRequests();
        zebexp::FailAllocationAt(n);
        try {
          // A failed allocation may come back as false, as a negative result or as bad_alloc; all
          // three are accepted. The pattern is asked for only once the set-up has succeeded.
          if (problem.RunAssignmentStep(&why)) {
            QZ_ModelType& model = *problem.FindInstance("R");
            int* none = nullptr;
            through = model.SetUpEquations() >= 0 && model.JacPattern(none, none, nullptr) >= 0;
          }
        } catch (const std::bad_alloc&) {
        }
        // Disarms the failure before the problem is destroyed and the next one is built, since n
        // may not have been reached.
        zebexp::FailAllocationAt(0);
        // Fewer than n requests means that the failure never struck, so the work must have
        // succeeded. If it takes 40 requests, n = 40 still hits the last one and the loop goes on;
        // n = 41 finds 40 < 41 and ends it.
        if (zebexp::AllocationRequests() - before < n) {
          EXPECT_TRUE(through) << why;
          through = true;
        } else {
          // Clears the flag even if the work got through in spite of the failed allocation,
          // because later allocations still have to be tried.
          through = false;
        }
      }
      if (through) break;
    }
  }
}

}  // namespace
}  // namespace reactor_models_test
