// What every rate model shows, as one table of properties by model, each
// model held in the test holder over a configuration CFG of one reaction R1
// and started from its worked example (rate_cases.h): the members it
// registers, the tokens of its statements, the walk each setting makes
// (names, groups, the count of the model's formula) with both views
// agreeing, the values it never assigns because they are not finite, and a
// pattern that survives each allocation failure.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/host_balance.h"
#include "common/host_view.h"
#include "common/token_listing.h"
#include "held_rate.h"
#include "rate_cases.h"

namespace rate_model_properties_test {
namespace {

using qztest::Lines;
using reactions_test::HeldRate;
using reactions_test::kR1;
using reactions_test::Settings;
using reactions_test::With;

// --- the rows of the table -------------------------------------------------------------

// The settings of a case are added to the row's worked example, or are
// the whole list when the case says so.
enum class From { kExample, kWhole };

// A statement's tokens as the listing writes them. Marks in the line stand
// for operands the listing names by their address, "{A}" for the object at
// the path given; with `prefix` the line only starts so.
struct TokenCase {
  // Goes through SettingsOf, so by default these entries are laid on top of the row's worked
  // example; an empty list takes the example as it stands.
  Settings settings;
  // Name that LineOf looks up. It takes the first registered equation of that name, so a statement
  // made once per component is checked for one component: "QZ_Eqn6" of the power law is compared
  // in its form for CONCUSER(A).
  std::string name;
  // The listing begins with the statement's name and its group, then the tokens. It is compared as
  // text, blanks included. Literals split over several source lines are joined without a
  // separator, so each piece has to carry its own blank at the break.
  std::string line;
  // Pairs of a mark and the path of an object. An address exists only once the holder is built, so
  // StatementTokens puts it into the line at run time. A mark that does not occur in the line has
  // no effect, which lets Equil give the same pairs to all its cases.
  std::vector<std::pair<std::string, std::string>> marks = {};
  // Serves statements that end in an operand listed by its address: the line stops before that
  // operand and the rest of the listing is not compared.
  bool prefix = false;
  // Use kWhole when the settings already begin with a base of their own, such as LhhwData() or
  // GlhhwCase(0); with kExample the row's example would be put in front of them.
  From from = From::kExample;
};

// The walk a setting makes, and the own count of the model's formula.
struct WalkCase {
  // Becomes the SCOPED_TRACE text, so it has to tell the cases of a row apart in a failure
  // message.
  std::string what;
  Settings settings;
  // The lines in the order of the walk, in the form the row's Walk writes. That is a name and a
  // group, as in "QZ_Eqn6 2", except for Equil, which writes "(group 2)" and adds lines for the
  // run-time block.
  Lines expected;
  // Compared with m_ownEquationCount, not with the length of `expected`. The two differ in Equil,
  // where an IF block prints four lines but counts once: the correlation case with quotient and
  // standard powers walks 1 + 2 + 1 + 4 = 8 lines and has an own count of 5. The sums are written
  // in the order of the model's formula, so a changed addend points to its part of the walk.
  int own;
  // Handed to HeldRate as the component list. Cases that leave it empty run with the holder's own
  // components; the one Custom case with three active components names A, B and C because its
  // settings use C.
  std::vector<std::string> components = {};
  From from = From::kExample;
};

// Row::Case() is called anew for each case, so the settings of one case cannot carry over into the
// next.
template <class Row>
Settings SettingsOf(const Settings& settings, From from) {
  return from == From::kWhole ? settings : With(Row::Case(), settings);
}

// Settings that would make values that are not finite: the assignments
// skipped and logged, and what else must hold of the problem.
template <class Model>
struct NotFiniteCase {
  std::string what;
  // There is no From member here: NoValueThatIsNotFinite adds these to Row::Case() in every case,
  // so a list that has its own base still lands on top of the example.
  Settings settings;
  // The numbers belong to one model's assignment step and cannot be carried over to another: the
  // same zero unit factor is 18 and 19 in PowerLaw and Glhhw, but 35 and 36 in Custom. The test
  // searches the log for "assignment 18 skipped" and so on.
  std::vector<int> skipped;
  // Runs last, after the log and the assigned values have been checked, on the same holder. It is
  // the place to show that a target kept its earlier value.
  std::function<void(HeldRate<Model>&)> check;  // null: nothing more
};

// A pattern with procedure calls: its equations and the failed runs at least.
struct PatternCase {
  std::string what;
  Settings settings;
  // Compared with the number of equations in an undisturbed walk before the failures are tried, so
  // that a setting that no longer takes effect is noticed first.
  std::size_t equations;  // 0: not counted
  // A lower bound, one for each procedure adapter the pattern allocates. An adapter is one
  // allocation however many equations it yields, so a fugacity call with two outputs adds 1 here
  // and 2 to the equations.
  int failures;
};

// Takes its parts by value so that braced lists of names and Lines held in variables can be mixed
// in one call. The order of the parts is the order of the walk, and an empty part adds nothing.
Lines Join(std::vector<Lines> parts) {
  Lines all;
  for (Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The reaction's concentrations in partial pressures over a unit factor of
// zero: a bound and a concentration over it would not be finite.
Settings ZeroUnitFactor() {
  // With a second factor of 0.0011 a concentration of zero gives (0 - 0.0011) / 0, which is an
  // infinity and not 0 / 0. PRESUNIT is "bar" and not "N/sqm", which would also change the rate
  // constant's statement to "RateConstantP".
  return {{kR1 + "CBASIS", "Partial pressure"},
          {kR1 + "PRESUNIT", "bar"},
          {kR1 + "CONCUNITCONV1", "0"},
          {kR1 + "CONCUNITCONV2", "0.0011"}};
}

// A reversible reaction whose powers are procedure calls.
const Settings kReversibleProcedurePowers = {{kR1 + "REVERSIBLE", "Yes"},
                                             {kR1 + "ACTIVECOMPSREV", "B"},
                                             {"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"}};

// The zero unit factor with the user's concentration of A at 2.5: the
// bound stays 0 and the concentration keeps the user's value, assignments
// `bound` and `concentration` skipped.
template <class Model>
NotFiniteCase<Model> ZeroUnitFactorKeepsTheUsersValue(int bound, int concentration) {
  Settings settings = ZeroUnitFactor();
  // The user's value has to be one the model would not reach by itself, so that finding 2.5
  // afterwards shows the skipped assignment left the target alone.
  settings.push_back({"H.FLASH.CONCUSER(\"A\")", "2.5"});
  return {"zero unit factor", settings, {bound, concentration}, [](HeldRate<Model>& p) {
            // The bound is read from the model's own element, because an infinite lower bound
            // would not show in the value read by path below.
            EXPECT_EQ(p.model().CONCUSER.FindElement("A")->LOWER().v(), 0.0);
            // Exact comparison is right here: 2.5 has an exact binary form, and the value must
            // come back untouched rather than recomputed.
            EXPECT_EQ(p.Real("H.FLASH.CONCUSER(\"A\")"), 2.5);
          }};
}

// The line of the first registered equation of that name, or of the
// condition for a "QZ_If..." name; both views checked to agree.
template <class Model>
std::string LineOf(HeldRate<Model>& p, const std::string& name) {
  // Called before the branch on purpose: Equations() also checks that the two views agree, so a
  // "QZ_If..." case gets that check although it does not use the result.
  const auto equations = p.Equations();
  // rfind with position 0 can match at the start only, which makes this a test for a prefix.
  // Conditions are not among the equations, so they are read from their own list.
  if (name.rfind("QZ_If", 0) == 0)
    return reactions_test::Line(qztest::RegisteredConditions(p.model()), name);
  return reactions_test::Line(equations, name);
}

// --- power law -------------------------------------------------------------------------

struct PowerLaw {
  using Model = QZ_POWERLAWRXNRATE;
  // Used by RowNames as the type's part of the test name, so it has to be unique among the rows.
  static constexpr const char* kName = "PowerLaw";
  static Settings Case() { return reactions_test::PowerLawCase(); }
  static bool Ready(HeldRate<Model>&) { return true; }
  static Lines Walk(HeldRate<Model>& p) { return reactions_test::NamesAndGroups(p.Equations()); }

  // The links, the externals, IRXNCFG, then the model's own,
  // QZ_EQUILCALC_SET1 before the array it indexes.
  static Lines Members() {
    // RateModelMembers puts the common members in front of these. The descriptions are compared
    // letter for letter and differ in wording between models: COMPDRVFORCETERM is a contribution
    // "for a component" here and "of a component" in Lhhw.
    return reactions_test::RateModelMembers({
        "DFC dir 0 \"Driving force constant for forward reaction\"",
        "DFCREV dir 0 \"Driving force constant for reverse reaction\"",
        "QZ_EQUILCALC_SET1 dir 0 null",
        "EQUILCALC dir 0 null",
        "COMPDRVFORCETERM dir 0 \"Driving force contribution for a component\"",
        "COMPDRVFORCETERMREV dir 0 \"Reverse driving force contribution for a component\"",
        "ACTIVECOMPS dir 0 null",
        "CONCUSER dir 0 \"Concentration in user-specified units\"",
        "DRVSCALE dir 0 \"Scaling factor for driving force\"",
    });
  }

  // The statements whose operands all have names.
  static std::vector<TokenCase> Tokens() {
    // The cases come in pairs that differ in one choice. KMETHOD "Reference" brings TREF into the
    // rate constant, partial pressure in N/sqm turns it into "RateConstantP", and "Cat-Wt" adds
    // HOLDUP, CATEFF, BEDVOIDAGE and CATDENSITY to the rate. The lower-case "yes" of one case
    // shows that the option is read without regard to case.
    return {
        {{},
         "RateConstant",
         "RateConstant 1 [20] K(R1) [21] [21] PRE_EXP [24] [19] T C_TO_K TEMP_EXP [36] [22] [21] "
         "-1000000.0 ACT_ENERGY [21] R [19] T C_TO_K"},
        {{{kR1 + "KMETHOD", "Reference"}},
         "RateConstant",
         "RateConstant 1 [20] K(R1) [21] [21] PRE_EXP [24] [22] [19] T C_TO_K [19] TREF C_TO_K "
         "TEMP_EXP [36] [15] [21] [22] [21] 1000000.0 ACT_ENERGY R [20] [22] 1 [19] T C_TO_K [22] "
         "1 "
         "[19] TREF C_TO_K"},
        {{{kR1 + "CBASIS", "Partial pressure"}, {kR1 + "PRESUNIT", "N/sqm"}},
         "RateConstantP",
         "RateConstantP 1 [20] [22] K(R1) [19] 1e-35 PRE_EXP [21] [24] [19] T C_TO_K TEMP_EXP [36] "
         "[22] [21] -1000000.0 ACT_ENERGY [21] R [19] T C_TO_K"},
        {{{kR1 + "CBASIS", "Partial pressure"},
          {kR1 + "PRESUNIT", "N/sqm"},
          {kR1 + "KMETHOD", "Reference"}},
         "RateConstantP",
         "RateConstantP 1 [20] [22] K(R1) [19] 1e-35 PRE_EXP [21] [24] [22] [19] T C_TO_K [19] "
         "TREF "
         "C_TO_K TEMP_EXP [36] [15] [21] [22] [21] 1000000.0 ACT_ENERGY R [20] [22] 1 [19] T "
         "C_TO_K "
         "[22] 1 [19] TREF C_TO_K"},
        {{{kR1 + "ACTIVECOMPS", ""}},
         "DFTerm",
         "DFTerm 4 [20] DRVFORCETERM(R1) [21] [21] [22] 1.0 DRVSCALE DFC [45] [0]"},
        {{},
         "QZ_Eqn6",
         "QZ_Eqn6 2 [20] CONCUSER(A) [22] [20] DRVFORCE(1).CONC(A) CONCUNITCONV2 CONCUNITCONV1"},
        {{}, "QZ_Eqn20", "QZ_Eqn20 5 [19] -1.0 DFC"},
        {{}, "QZ_Eqn21", "QZ_Eqn21 5 [1] DRVFORCETERMREV(R1)"},
        {{}, "QZ_Eqn22", "QZ_Eqn22 5 [1] KREV(R1)"},
        {{{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "REVPARAMCALC", "User-Specified"}},
         "DFConst",
         "DFConst 5 [20] DFC [36] [19] [19] AF [22] BF [19] T C_TO_K [19] [21] CF [37] [19] T "
         "C_TO_K "
         "[21] DF [19] T C_TO_K"},
        {{{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "REVPARAMCALC", "User-Specified"}},
         "DFConstRev",
         "DFConstRev 5 [20] DFCREV [36] [19] [19] AR [22] BR [19] T C_TO_K [19] [21] CR [37] [19] "
         "T "
         "C_TO_K [21] DR [19] T C_TO_K"},
        {{{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "REVPARAMCALC", "User-Specified"}},
         "RateConstantRev",
         "RateConstantRev 5 [20] KREV(R1) K(R1)"},
        {{{kR1 + "REVERSIBLE", "yes"}}, "QZ_Eqn16", "QZ_Eqn16 5 [20] [21] KREV(R1) KEQ(R1) K(R1)"},
        {{{kR1 + "REVERSIBLE", "Yes"}}, "QZ_Eqn15", "QZ_Eqn15 5 [19] -1.0 DFCREV"},
        {{{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "ACTIVECOMPSREV", "B"}},
         "DFTermrev",
         "DFTermrev 5 [20] DRVFORCETERMREV(R1) [21] [21] [22] 1.0 DRVSCALE DFCREV [45] "
         "COMPDRVFORCETERMREV(B) [0]"},
        {{},
         "ReactionRate",
         "ReactionRate 6 [20] RATE(R1) [21] [21] HR_TO_S RATEUNITCONV [21] DRVSCALE [20] [21] "
         "K(R1) "
         "DRVFORCETERM(R1) [21] KREV(R1) DRVFORCETERMREV(R1)"},
        {{{kR1 + "RBASIS", "Cat-Wt"}, {kR1 + "PHASE", "Vapor"}},
         "ReactionRate",
         "ReactionRate 6 [20] [21] RATE(R1) HOLDUP(Vapor) [21] [21] HR_TO_S RATEUNITCONV [21] [21] "
         "DRVSCALE [20] 1.0 IRXNCFGMODEL(1).BEDVOIDAGE [21] [21] IRXNCFGMODEL(1).CATDENSITY "
         "CATEFF(Vapor) [20] [21] K(R1) "
         "DRVFORCETERM(R1) [21] KREV(R1) DRVFORCETERMREV(R1)"},
    };
  }

  // 1 + |ACTIVECOMPS| + |RP ACTIVECOMPS| + 1 + (|ACTIVECOMPSREV| + 4
  // reversible, else 3) + (1 with a valid RBASIS).
  static std::vector<WalkCase> Walks() {
    // One concentration equation per active component. The cases with the example's single
    // component A use this list, the ones that set "A,B" use the longer one.
    const Lines conc1 = {"QZ_Eqn6 2"};
    const Lines conc2 = {"QZ_Eqn6 2", "QZ_Eqn6 2"};
    // An irreversible reaction still gets equations for DFC, DRVFORCETERMREV and KREV.
    // ReactionRate names the two reverse variables in either case, so without these they would
    // have no equation to fix them.
    const Lines off = {"QZ_Eqn20 5", "QZ_Eqn21 5", "QZ_Eqn22 5"};
    // User-specified parameters replace these three one for one by DFConst, DFConstRev and
    // RateConstantRev, so the own count is the same for both ways.
    const Lines automatic = {"QZ_Eqn14 5", "QZ_Eqn15 5", "QZ_Eqn16 5"};
    // Traced for this list: 1 rate constant, 2 concentrations, 2 forward powers, 1 forward term,
    // then 1 reverse power with 4 further reverse equations, and 1 rate make 12, the number of
    // lines in the walk.
    const Settings reversible = {{kR1 + "ACTIVECOMPS", "A,B"},
                                 {kR1 + "REVERSIBLE", "Yes"},
                                 {kR1 + "ACTIVECOMPSREV", "B"},
                                 {kR1 + "EXPONENT(\"B\")", "1"}};
    // The basis decides which power statement appears: partial pressure and fugacity give
    // "QZ_Eqn7", molarity and mole fraction "QZ_Eqn8", and the power procedure "QZ_Eqn9[1]". The
    // number of equations stays the same, so only the names in the walk can tell these cases
    // apart.
    return {
        {"irreversible, two components",
         {{kR1 + "ACTIVECOMPS", "A,B"}, {kR1 + "EXPONENT(\"B\")", "1"}},
         Join({{"RateConstant 1"},
               conc2,
               {"QZ_Eqn8 3", "QZ_Eqn8 3", "DFTerm 4"},
               off,
               {"ReactionRate 6"}}),
         1 + 2 + 2 + 1 + 3 + 1},
        {"reversible, automatic", reversible,
         Join({{"RateConstant 1"},
               conc2,
               {"QZ_Eqn8 3", "QZ_Eqn8 3", "DFTerm 4"},
               automatic,
               {"QZ_Eqn17 5", "DFTermrev 5", "ReactionRate 6"}}),
         1 + 2 + 2 + 1 + (1 + 4) + 1},
        {"reversible, user-specified", With(reversible, {{kR1 + "REVPARAMCALC", "User-Specified"}}),
         Join({{"RateConstant 1"},
               conc2,
               {"QZ_Eqn8 3", "QZ_Eqn8 3", "DFTerm 4"},
               {"DFConst 5", "DFConstRev 5", "RateConstantRev 5", "QZ_Eqn17 5", "DFTermrev 5",
                "ReactionRate 6"}}),
         1 + 2 + 2 + 1 + (1 + 4) + 1},
        {"procedure powers", With(reversible, {{"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"}}),
         Join({{"RateConstant 1"},
               conc2,
               {"QZ_Eqn9[1] 3", "QZ_Eqn9[1] 3", "DFTerm 4"},
               automatic,
               {"QZ_Eqn18[1] 5", "DFTermrev 5", "ReactionRate 6"}}),
         1 + 2 + 2 + 1 + (1 + 4) + 1},
        {"partial pressure in N/sqm",
         {{kR1 + "CBASIS", "Partial pressure"}, {kR1 + "PRESUNIT", "N/sqm"}},
         Join({{"RateConstantP 1"}, conc1, {"QZ_Eqn7 3", "DFTerm 4"}, off, {"ReactionRate 6"}}),
         1 + 1 + 1 + 1 + 3 + 1},
        {"partial pressure in bar",
         {{kR1 + "CBASIS", "Partial pressure"}, {kR1 + "PRESUNIT", "bar"}},
         Join({{"RateConstant 1"}, conc1, {"QZ_Eqn7 3", "DFTerm 4"}, off, {"ReactionRate 6"}}),
         1 + 1 + 1 + 1 + 3 + 1},
        {"fugacity",
         {{kR1 + "CBASIS", "Fugacity"}},
         Join({{"RateConstant 1"}, conc1, {"QZ_Eqn7 3", "DFTerm 4"}, off, {"ReactionRate 6"}}),
         1 + 1 + 1 + 1 + 3 + 1},
        {"mole fraction",
         {{kR1 + "CBASIS", "Mole fraction"}},
         Join({{"RateConstant 1"}, conc1, {"QZ_Eqn8 3", "DFTerm 4"}, off, {"ReactionRate 6"}}),
         1 + 1 + 1 + 1 + 3 + 1},
        {"catalyst weight in a phase the holder has",
         {{kR1 + "RBASIS", "Cat-Wt"}, {kR1 + "PHASE", "Vapor"}},
         Join({{"RateConstant 1"}, conc1, {"QZ_Eqn8 3", "DFTerm 4"}, off, {"ReactionRate 6"}}),
         1 + 1 + 1 + 1 + 3 + 1},
        // No HOLDUP or CATEFF element for the phase: the rate is left out.
        {"catalyst weight in a phase the holder lacks",
         {{kR1 + "RBASIS", "Cat-Wt"}, {kR1 + "PHASE", "Liquid"}},
         Join({{"RateConstant 1"}, conc1, {"QZ_Eqn8 3", "DFTerm 4"}, off}),
         1 + 1 + 1 + 1 + 3},
    };
  }

  // A zero unit factor would make the lower bound and the concentration,
  // (CONC - CONCUNITCONV2) / 0, infinite: the bound stays 0 and the
  // concentration keeps the user's value.
  static std::vector<NotFiniteCase<Model>> NotFinite() {
    // 18 is the lower bound and 19 the concentration. Both numbers move if an assignment is added
    // or taken out ahead of them.
    return {ZeroUnitFactorKeepsTheUsersValue<Model>(18, 19)};
  }

  // Both power calls.
  static std::vector<PatternCase> Patterns() {
    // The example has A as its forward component and the settings add B as the reverse one, so
    // ACTIVECOMPS holds two: 1 + 2 + 1 + 1 + (1 + 4) + 1 = 11 equations. One power call for A and
    // one for B are the 2 adapters.
    return {{"reversible, procedure powers", kReversibleProcedurePowers, 11, 2}};
  }
};

// --- LHHW ------------------------------------------------------------------------------

struct Lhhw {
  using Model = QZ_LHHWRXNRATE;
  static constexpr const char* kName = "Lhhw";
  static Settings Case() { return reactions_test::LhhwCase(); }
  static bool Ready(HeldRate<Model>&) { return true; }
  static Lines Walk(HeldRate<Model>& p) { return reactions_test::NamesAndGroups(p.Equations()); }

  // The links, the externals, IRXNCFG, then the model's own,
  // QZ_EQUILCALC_SET1 before the array it indexes.
  static Lines Members() {
    // QZ_EQUILCALC_SET1 has to stand right before EQUILCALC in the list, as an array is registered
    // after the set it is indexed by.
    return reactions_test::RateModelMembers({
        "DFC dir 0 \"Driving force constant for forward reaction\"",
        "DFCREV dir 0 \"Driving force constant for reverse reaction\"",
        "ADSTERMSET dir 0 \"Set of LHHW adsorption terms\"",
        "ACTIVECOMPS dir 0 null",
        "DRVSCALE dir 0 \"Scaling factor for driving force\"",
        "ADSSCALE dir 0 \"Scaling factor for the adsorption expression\"",
        "KADTERMSCALE dir 0 \"Scaling factor for kadterm\"",
        "LNKADS dir 0 null",
        "KADS dir 0 null",
        "ADSEXPRESS dir 0 null",
        "COMPDRVFORCETERM dir 0 \"Driving force contribution of a component\"",
        "COMPDRVFORCETERMREV dir 0 \"Reverse driving force contribution of a component\"",
        "CONCUSER dir 0 \"Concentration in user-specified units\"",
        "ADSCOMPDRVFORCETERM dir 0 null",
        "QZ_EQUILCALC_SET1 dir 0 null",
        "EQUILCALC dir 0 null",
    });
  }

  // The model's own statements; "QZ_Eqn6" from the LHHW defaults without
  // a term.
  static std::vector<TokenCase> Tokens() {
    using reactions_test::kLH;
    // Two components in the first term and one in the second, so the expected line has to show
    // that the inner product ends with its own term: A and B go with KADS(1), C with KADS(2).
    const Settings twoTerms = {{kLH + "ADSPARAM(1).ACTIVECOMPS", "A,B"},
                               {kLH + "ADSPARAM(2).ACTIVECOMPS", "C"}};
    // The case without a term takes a whole list built on LhhwData(), because the worked example
    // brings adsorption terms of its own. The other cases add to the example.
    return {
        {{},
         "QZ_Eqn1",
         "QZ_Eqn1 1 [20] CONCUSER(A) [22] [20] DRVFORCE(1).CONC(A) CONCUNITCONV2 CONCUNITCONV1"},
        {{}, "KadsTerm", "KadsTerm 2 [20] KADS(1) [36] LNKADS(1)"},
        {twoTerms, "AdsExpressTerm",
         "AdsExpressTerm 4 [20] ADSEXPRESS [21] [22] 1.0 ADSSCALE [24] [44] [21] KADS(1) [45] "
         "ADSCOMPDRVFORCETERM(1,A) ADSCOMPDRVFORCETERM(1,B) [0] [21] KADS(2) [45] "
         "ADSCOMPDRVFORCETERM(2,C) [0] [0] ADS_POWER"},
        {With(reactions_test::LhhwData(), {{kLH + "NADSTERM", "0"}}),
         "QZ_Eqn6",
         "QZ_Eqn6 4 [19] -1.0 ADSEXPRESS",
         {},
         false,
         From::kWhole},
        {{{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "ACTIVECOMPSREV", "B"}},
         "QZ_Eqn21",
         "QZ_Eqn21 8 [20] [21] KREV(R1) KEQ(R1) K(R1)"},
        {{{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "REVPARAMCALC", "User-Specified"}},
         "DFConst",
         "DFConst 8 [20] DFC [36] [19] [19] AF [22] BF [19] T C_TO_K [19] [21] CF [37] [19] T "
         "C_TO_K "
         "[21] DF [19] T C_TO_K"},
        {{}, "QZ_Eqn25", "QZ_Eqn25 8 [19] -1.0 DFC"},
        {{}, "QZ_Eqn26", "QZ_Eqn26 8 [1] DFCREV"},
        {{},
         "ReactionRate",
         "ReactionRate 9 [20] [21] RATE(R1) ADSEXPRESS [21] [21] [22] DRVSCALE ADSSCALE HR_TO_S "
         "[21] "
         "RATEUNITCONV [20] [21] K(R1) DRVFORCETERM(R1) [21] KREV(R1) DRVFORCETERMREV(R1)"},
        {{{kR1 + "RBASIS", "Cat-Wt"}, {kR1 + "PHASE", "Vapor"}},
         "ReactionRate",
         "ReactionRate 9 [20] [21] [21] RATE(R1) ADSEXPRESS HOLDUP(Vapor) [21] [21] [22] DRVSCALE "
         "ADSSCALE HR_TO_S [21] [21] RATEUNITCONV [20] 1.0 IRXNCFGMODEL(1).BEDVOIDAGE [21] [21] "
         "IRXNCFGMODEL(1).CATDENSITY CATEFF(Vapor) [20] [21] K(R1) DRVFORCETERM(R1) [21] KREV(R1) "
         "DRVFORCETERMREV(R1)"},
    };
  }

  // |ACTIVECOMPS| + 2|ADSTERMSET| + sum of the terms' |ACTIVECOMPS| + 1 + 1
  // + |RP ACTIVECOMPS| + 1 + r + b, r = 4 + |ACTIVECOMPSREV| reversible,
  // else 4; b = 1 for "Reac-Vol" or "Cat-Wt".
  static std::vector<WalkCase> Walks() {
    using reactions_test::kLH;
    using reactions_test::LhhwData;
    // The two terms of the example give their constants in pairs, the logarithm before the
    // constant, term by term. A single "QZ_Eqn4" follows because the terms have one active
    // component between them.
    const Lines adsorption = {"LnKadsTerm 2", "KadsTerm 2", "LnKadsTerm 2",
                              "KadsTerm 2",   "QZ_Eqn4 3",  "AdsExpressTerm 4"};
    // Four equations here against three in the power law: this model also has one for DFCREV when
    // the reaction is irreversible. That is why r is 4 in both directions and grows only by the
    // reverse components.
    const Lines off = {"QZ_Eqn25 8", "QZ_Eqn26 8", "QZ_Eqn27 8", "QZ_Eqn28 8"};
    // Three of the four fixed reverse equations; the fourth is DFTermrev, which follows the
    // reverse powers. For one reverse component that makes r = 3 + 1 + 1 = 5.
    const Lines automatic = {"QZ_Eqn19 8", "QZ_Eqn20 8", "QZ_Eqn21 8"};
    // Seventeen own equations: one term of one component, two forward and
    // one reverse component, three components in all.
    const Settings seventeen = With(LhhwData(), {{kR1 + "ACTIVECOMPS", "A,B"},
                                                 {kR1 + "EXPONENT(\"B\")", "1"},
                                                 {kR1 + "REVERSIBLE", "Yes"},
                                                 {kR1 + "ACTIVECOMPSREV", "C"},
                                                 {kLH + "ADSPARAM(1).ACTIVECOMPS", "A"}});
    // By the formula: 3 concentrations, 2 for the constants of one term, 1 adsorption power, 1
    // adsorption expression, 1 rate constant, 2 forward powers, 1 forward term, 5 for the reverse
    // side and 1 rate, 17 in all.
    const Lines seventeenNames =
        Join({{"QZ_Eqn1 1", "QZ_Eqn1 1", "QZ_Eqn1 1"},
              {"LnKadsTerm 2", "KadsTerm 2", "QZ_Eqn4 3", "AdsExpressTerm 4"},
              {"RateConstant 5", "QZ_Eqn13 6", "QZ_Eqn13 6", "DFTerm 7"},
              automatic,
              {"QZ_Eqn22 8", "DFTermrev 8", "ReactionRate 9"}});
    // Lists built on `seventeen` already contain LhhwData() and are marked kWhole; without the
    // mark they would be added to the worked example, whose terms and components could then change
    // the counts.
    return {
        {"the worked example",
         {},
         Join({{"QZ_Eqn1 1"},
               adsorption,
               {"RateConstant 5", "QZ_Eqn13 6", "DFTerm 7"},
               off,
               {"ReactionRate 9"}}),
         1 + 2 * 2 + 1 + 1 + 1 + 1 + 1 + 4 + 1},
        {"seventeen own equations",
         seventeen,
         seventeenNames,
         3 + 2 + 1 + 1 + 1 + 2 + 1 + 5 + 1,
         {},
         From::kWhole},
        // The three calls replace the three powers one for one.
        {"procedure powers",
         With(seventeen, {{"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"}}),
         Join({{"QZ_Eqn1 1", "QZ_Eqn1 1", "QZ_Eqn1 1"},
               {"LnKadsTerm 2", "KadsTerm 2", "QZ_Eqn5[1] 3", "AdsExpressTerm 4"},
               {"RateConstant 5", "QZ_Eqn14[1] 6", "QZ_Eqn14[1] 6", "DFTerm 7"},
               automatic,
               {"QZ_Eqn23[1] 8", "DFTermrev 8", "ReactionRate 9"}}),
         3 + 2 + 1 + 1 + 1 + 2 + 1 + 5 + 1,
         {},
         From::kWhole},
        {"user-specified reverse parameters",
         With(seventeen, {{kR1 + "REVPARAMCALC", "User-Specified"}}),
         Join({{"QZ_Eqn1 1", "QZ_Eqn1 1", "QZ_Eqn1 1"},
               {"LnKadsTerm 2", "KadsTerm 2", "QZ_Eqn4 3", "AdsExpressTerm 4"},
               {"RateConstant 5", "QZ_Eqn13 6", "QZ_Eqn13 6", "DFTerm 7"},
               {"DFConst 8", "DFConstRev 8", "RateConstantRev 8"},
               {"QZ_Eqn22 8", "DFTermrev 8", "ReactionRate 9"}}),
         3 + 2 + 1 + 1 + 1 + 2 + 1 + 5 + 1,
         {},
         From::kWhole},
        // No terms: no constants, no powers, ADSEXPRESS = 1.
        {"no adsorption term",
         With(LhhwData(), {{kLH + "NADSTERM", "0"}}),
         Join({{"QZ_Eqn1 1", "QZ_Eqn6 4", "RateConstant 5", "QZ_Eqn13 6", "DFTerm 7"},
               off,
               {"ReactionRate 9"}}),
         1 + 0 + 0 + 1 + 1 + 1 + 1 + 4 + 1,
         {},
         From::kWhole},
        // Options compare without regard to case.
        {"partial pressure in N/sqm",
         {{kR1 + "CBASIS", "partial PRESSURE"},
          {kR1 + "PRESUNIT", "n/sqm"},
          {kR1 + "KMETHOD", "standard"}},
         Join({{"QZ_Eqn1 1"},
               adsorption,
               {"RateConstantP 5", "QZ_Eqn13 6", "DFTerm 7"},
               off,
               {"ReactionRate 9"}}),
         1 + 4 + 1 + 1 + 1 + 1 + 1 + 4 + 1},
        {"partial pressure in bar",
         {{kR1 + "CBASIS", "Partial pressure"}, {kR1 + "PRESUNIT", "bar"}},
         Join({{"QZ_Eqn1 1"},
               adsorption,
               {"RateConstant 5", "QZ_Eqn13 6", "DFTerm 7"},
               off,
               {"ReactionRate 9"}}),
         1 + 4 + 1 + 1 + 1 + 1 + 1 + 4 + 1},
        // No HOLDUP or CATEFF element for the phase: the rate is left out.
        {"catalyst weight in a phase the holder lacks",
         {{kR1 + "RBASIS", "Cat-Wt"}, {kR1 + "PHASE", "Liquid"}},
         Join({{"QZ_Eqn1 1"}, adsorption, {"RateConstant 5", "QZ_Eqn13 6", "DFTerm 7"}, off}),
         1 + 4 + 1 + 1 + 1 + 1 + 1 + 4},
    };
  }

  // A zero unit factor would make the lower bounds and the concentrations
  // infinite, a temperature below absolute zero the logarithm of the
  // adsorption constants NaN.
  static std::vector<NotFiniteCase<Model>> NotFinite() {
    // The settings come from a lambda called on the spot, since the shared list has to be extended
    // inside a braced initialiser. At -300 C the absolute temperature is -300 + 273.15 = -26.85,
    // and its logarithm is NaN.
    return {{"zero unit factor, below absolute zero",
             [] {
               Settings settings = ZeroUnitFactor();
               settings.push_back({"H.T", "-300.0"});
               return settings;
             }(),
             {23, 24, 26},
             [](HeldRate<Model>& p) {
               // No concentration of the user's is set in this case, so the bound is held to 0
               // while the concentration need only be finite.
               EXPECT_EQ(p.model().CONCUSER.FindElement("A")->LOWER().v(), 0.0);
               EXPECT_TRUE(std::isfinite(p.Real("H.FLASH.CONCUSER(\"A\")")));
               // Element 2 stands for the adsorption constants: the logarithm keeps a finite value
               // when its assignment is skipped, and KADS, which is tied to it by "KadsTerm", must
               // stay finite with it.
               EXPECT_TRUE(std::isfinite(p.Real("H.FLASH.LNKADS(2)")));
               EXPECT_TRUE(std::isfinite(p.Real("H.FLASH.KADS(2)")));
             }}};
  }

  // All three power calls.
  static std::vector<PatternCase> Patterns() {
    // Two more equations than the worked example's 15: the reverse component B adds one
    // concentration and one reverse power. The 3 adapters are the power calls of the adsorption
    // term, the forward and the reverse component.
    return {{"reversible, procedure powers", kReversibleProcedurePowers, 17, 3}};
  }
};

// --- generalised LHHW: the rate model and the adsorption model of its class ----------

struct Glhhw {
  using Model = QZ_GLHHWRXNRATE;
  static constexpr const char* kName = "Glhhw";
  static Settings Case() { return reactions_test::GlhhwCase(); }
  static bool Ready(HeldRate<Model>&) { return true; }
  static Lines Walk(HeldRate<Model>& p) { return reactions_test::NamesAndGroups(p.Equations()); }

  // IRXNCFG and the model's own; an internal index set before the array it
  // indexes.
  static Lines Members() {
    // The list begins at IRXNCFG and leaves out what is registered before it. That works because
    // the test asks the model for as many of its last members as are listed here.
    return {"IRXNCFG dir 0 null",
            "DFC dir 0 \"Driving force constant for forward reaction\"",
            "DFCREV dir 0 \"Driving force constant for reverse reaction\"",
            "COMPDRVFORCETERM dir 0 \"Driving force contribution of a component\"",
            "COMPDRVFORCETERMREV dir 0 \"Reverse driving force contribution of a component\"",
            "ACTIVECOMPS dir 0 null",
            "CONCUSER dir 0 \"Concentration in user-specified units\"",
            "DRVSCALE dir 0 \"Scaling factor for driving force\"",
            "QZ_EQUILCALC_SET1 dir 0 null",
            "EQUILCALC dir 0 null"};
  }

  // The forward and reverse powers as ratios, up to their exponent, which
  // is the configuration's.
  static std::vector<TokenCase> Tokens() {
    // B is the reverse component, so the reverse power is expected for CONCUSER(B) while the
    // forward one stays with A.
    const Settings reverse = {{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "ACTIVECOMPSREV", "B"}};
    // "QZ_Eqn13" and "QZ_Eqn19" have the same tokens under different names: the first is DFC in a
    // reversible reaction with automatic parameters, the second in an irreversible one. The two
    // prefix lines end in a blank after 1e-35, so the match stops at the edge of a token and the
    // exponent's address is left out.
    return {
        {{},
         "ConcU",
         "ConcU 2 [20] CONCUSER(A) [22] [20] DRVFORCE(1).CONC(A) CONCUNITCONV2 CONCUNITCONV1"},
        {{{kR1 + "REVERSIBLE", "Yes"}}, "QZ_Eqn13", "QZ_Eqn13 5 [19] -1.0 DFC"},
        {{{kR1 + "REVERSIBLE", "Yes"}}, "QZ_Eqn14", "QZ_Eqn14 5 [19] -1.0 DFCREV"},
        {{{kR1 + "REVERSIBLE", "Yes"}}, "QZ_Eqn15", "QZ_Eqn15 5 [20] [21] KREV(R1) KEQ(R1) K(R1)"},
        {{}, "QZ_Eqn19", "QZ_Eqn19 5 [19] -1.0 DFC"},
        {{{kR1 + "REVERSIBLE", "Yes"}, {kR1 + "REVPARAMCALC", "User-Specified"}},
         "DFConst",
         "DFConst 5 [20] DFC [36] [19] [19] AF [22] BF [19] T C_TO_K [19] [21] CF [37] [19] T "
         "C_TO_K "
         "[21] DF [19] T C_TO_K"},
        {{},
         "ReactionRate",
         "ReactionRate 6 [20] [21] RATE(R1) CLSDIST(1).GLHHW(1).ADSEXPRESS [21] [21] [22] DRVSCALE "
         "CLSDIST(1).GLHHW(1).ADSSCALE HR_TO_S [21] RATEUNITCONV [20] [21] K(R1) DRVFORCETERM(R1) "
         "[21] KREV(R1) DRVFORCETERMREV(R1)"},
        {{{kR1 + "RBASIS", "Cat-Wt"}, {kR1 + "PHASE", "Vapor"}},
         "ReactionRate",
         "ReactionRate 6 [20] [21] [21] RATE(R1) CLSDIST(1).GLHHW(1).ADSEXPRESS HOLDUP(Vapor) [21] "
         "[21] [22] DRVSCALE CLSDIST(1).GLHHW(1).ADSSCALE HR_TO_S [21] [21] RATEUNITCONV [20] 1.0 "
         "IRXNCFGMODEL(1).BEDVOIDAGE [21] [21] IRXNCFGMODEL(1).CATDENSITY CATEFF(Vapor) [20] [21] "
         "K(R1) DRVFORCETERM(R1) [21] KREV(R1) DRVFORCETERMREV(R1)"},
        {reverse,
         "QZ_Eqn7",
         "QZ_Eqn7 3 [20] 1 [22] COMPDRVFORCETERM(A) [24] [98] CONCUSER(A) 1e-35 ",
         {},
         true},
        {reverse,
         "QZ_Eqn16",
         "QZ_Eqn16 5 [20] 1 [22] COMPDRVFORCETERMREV(B) [24] [98] CONCUSER(B) 1e-35 ",
         {},
         true},
    };
  }

  // 1 + |ACTIVECOMPS| + |RP ACTIVECOMPS| + 1 + (|RP ACTIVECOMPSREV| + 4
  // reversible, else 3) + (1 with a valid RBASIS and a class model).
  static std::vector<WalkCase> Walks() {
    // As in the power law, the irreversible case fixes three variables and the reversible one
    // needs four equations plus one per reverse component.
    const Lines off = {"QZ_Eqn19 5", "QZ_Eqn20 5", "QZ_Eqn21 5"};
    const Lines automatic = {"QZ_Eqn13 5", "QZ_Eqn14 5", "QZ_Eqn15 5"};
    // ACTIVECOMPS is not set here, unlike in the power law's list, so A stays the one forward
    // component and B comes in through the reverse side alone.
    const Settings reversible = {{kR1 + "REVERSIBLE", "Yes"},
                                 {kR1 + "ACTIVECOMPSREV", "B"},
                                 {kR1 + "EXPONENTREV(\"B\")", "1"}};
    // The rate divides its work with the class's adsorption model, whose ADSEXPRESS and ADSSCALE
    // it names. With no such model for the subclass the rate equation cannot be written, and the
    // own count drops by one to 1 + 1 + 1 + 1 + 3 = 7.
    return {
        {"irreversible, two components",
         {{kR1 + "ACTIVECOMPS", "A,B"}, {kR1 + "EXPONENT(\"B\")", "1"}},
         Join({{"RateConstant 1", "ConcU 2", "ConcU 2", "QZ_Eqn7 3", "QZ_Eqn7 3", "DFTerm 4"},
               off,
               {"ReactionRate 6"}}),
         1 + 2 + 2 + 1 + 3 + 1},
        // "ConcU" over the forward and reverse components, "QZ_Eqn7" over
        // the forward ones.
        {"reversible, automatic", reversible,
         Join({{"RateConstant 1", "ConcU 2", "ConcU 2", "QZ_Eqn7 3", "DFTerm 4"},
               automatic,
               {"QZ_Eqn16 5", "DFTermrev 5", "ReactionRate 6"}}),
         1 + 2 + 1 + 1 + (1 + 4) + 1},
        {"reversible, user-specified",
         With(reversible, {{kR1 + "REVPARAMCALC", "User-Specified"}}),
         {"RateConstant 1", "ConcU 2", "ConcU 2", "QZ_Eqn7 3", "DFTerm 4", "DFConst 5",
          "DFConstRev 5", "RateConstantRev 5", "QZ_Eqn16 5", "DFTermrev 5", "ReactionRate 6"},
         1 + 2 + 1 + 1 + (1 + 4) + 1},
        {"procedure powers", With(reversible, {{"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"}}),
         Join({{"RateConstant 1", "ConcU 2", "ConcU 2", "QZ_Eqn8[1] 3", "DFTerm 4"},
               automatic,
               {"QZ_Eqn17[1] 5", "DFTermrev 5", "ReactionRate 6"}}),
         1 + 2 + 1 + 1 + (1 + 4) + 1},
        {"partial pressure in N/sqm",
         {{kR1 + "CBASIS", "Partial pressure"}, {kR1 + "PRESUNIT", "N/sqm"}},
         Join({{"RateConstantP 1", "ConcU 2", "QZ_Eqn7 3", "DFTerm 4"}, off, {"ReactionRate 6"}}),
         1 + 1 + 1 + 1 + 3 + 1},
        {"partial pressure in bar",
         {{kR1 + "CBASIS", "Partial pressure"}, {kR1 + "PRESUNIT", "bar"}},
         Join({{"RateConstant 1", "ConcU 2", "QZ_Eqn7 3", "DFTerm 4"}, off, {"ReactionRate 6"}}),
         1 + 1 + 1 + 1 + 3 + 1},
        // Subclass 2 of a class that holds one adsorption model: no rate.
        {"no class model for the subclass",
         {{"H.ISUBCLS", "2"}},
         Join({{"RateConstant 1", "ConcU 2", "QZ_Eqn7 3", "DFTerm 4"}, off}),
         1 + 1 + 1 + 1 + 3},
    };
  }

  // A zero unit factor given by the user would make the bound and the
  // concentration infinite.
  static std::vector<NotFiniteCase<Model>> NotFinite() {
    return {ZeroUnitFactorKeepsTheUsersValue<Model>(18, 19)};
  }

  static std::vector<PatternCase> Patterns() {
    // 1 rate constant, 2 concentrations for A and B, 1 forward power, 1 forward term, 5 on the
    // reverse side and 1 rate make 11. The adsorption power belongs to the class's model, so just
    // 2 adapters are expected here against 3 in Lhhw.
    return {{"reversible, procedure powers", kReversibleProcedurePowers, 11, 2}};
  }
};

// The class's adsorption model, held by itself over the same worked example as the rate model. It
// supplies ADSEXPRESS and ADSSCALE, which the rate statement of Glhhw reads through
// CLSDIST(1).GLHHW(1), so a change of these names concerns both rows.
struct GlhhwClass {
  using Model = QZ_GLHHWCLSDIST;
  static constexpr const char* kName = "GlhhwClass";
  static Settings Case() { return reactions_test::GlhhwCase(); }
  static bool Ready(HeldRate<Model>&) { return true; }
  static Lines Walk(HeldRate<Model>& p) { return reactions_test::NamesAndGroups(p.Equations()); }

  static Lines Members() {
    // This list is written out in full and does not use RateModelMembers, because the references
    // of this model are a different set: RATE, K and KREV are not among them.
    return {"BAR_TO_N_M2 dir 0 null",
            "C_TO_K dir 0 null",
            "CATEFF dir 0 null",
            "DRVFORCE dir 0 null",
            "HOLDUP dir 0 null",
            "ICFG dir 0 null",
            "ICLS dir 0 null",
            "IRXNCFGMODEL dir 0 null",
            "MW dir 0 null",
            "P dir 0 null",
            "RHO dir 0 null",
            "T dir 0 null",
            "Z dir 0 null",
            "IRXNCFG dir 0 null",
            "ISUBCLS dir 0 \"VEX internal parameter; do not modify.\"",
            "ICLSCONCTYPE dir 0 \"VEX internal parameter; do not modify.\"",
            "ADSTERMSET dir 0 \"Set for adsorption terms\"",
            "ACTIVECOMPS dir 0 null",
            "CONCUSER dir 0 \"Concentration is user-specified units\"",
            "LNKADS dir 0 null",
            "KADS dir 0 null",
            "ADSEXPRESS dir 0 null",
            "ADSSCALE dir 0 \"Scaling factor for the adsorption expression\"",
            "KADTERMSCALE dir 0 \"Scaling factor for kadterm\"",
            "ADSCOMPDRVFORCETERM dir 0 null"};
  }

  // "AdsExpressTerm" over two terms of two and one components, the
  // constant of a term, the concentration and the ratio power of one pair;
  // without a term, ADSEXPRESS = 1.
  static std::vector<TokenCase> Tokens() {
    using reactions_test::kGP;
    // B and C are brought in along with concentrations and exponents of their own, so that both
    // terms have complete data when the holder is built.
    const Settings twoTerms = {
        {kGP + "ADSPARAM(1).ACTIVECOMPS", "A,B"},   {kGP + "ADSPARAM(1).EXPONENT(\"A\")", "1"},
        {kGP + "ADSPARAM(1).EXPONENT(\"B\")", "1"}, {kGP + "ADSPARAM(2).ACTIVECOMPS", "C"},
        {kGP + "ADSPARAM(2).EXPONENT(\"C\")", "1"}, {"H.DRVFORCE(1).CONC(\"B\")", "1.0"},
        {"H.DRVFORCE(1).CONC(\"C\")", "1.0"}};
    // GlhhwCase(0) is the example with no adsorption term and therefore a whole list. Added to the
    // normal example it would not describe a class without terms.
    return {
        {twoTerms, "AdsExpressTerm",
         "AdsExpressTerm 4 [20] ADSEXPRESS [21] [22] 1.0 ADSSCALE [24] [44] [21] KADS(1) [45] "
         "ADSCOMPDRVFORCETERM(1,A) ADSCOMPDRVFORCETERM(1,B) [0] [21] KADS(2) [45] "
         "ADSCOMPDRVFORCETERM(2,C) [0] [0] ADS_POWER"},
        {twoTerms, "KadsTerm", "KadsTerm 1 [20] KADS(1) [36] LNKADS(1)"},
        {twoTerms, "QZ_Eqn3",
         "QZ_Eqn3 2 [20] CONCUSER(A) [22] [20] DRVFORCE(1).CONC(A) CONCUNITCONV2 CONCUNITCONV1"},
        {twoTerms,
         "QZ_Eqn4",
         "QZ_Eqn4 3 [20] 1 [22] ADSCOMPDRVFORCETERM(1,A) [24] [98] CONCUSER(A) 1e-35 ",
         {},
         true},
        {reactions_test::GlhhwCase(0),
         "QZ_Eqn6",
         "QZ_Eqn6 4 [19] -1.0 ADSEXPRESS",
         {},
         false,
         From::kWhole},
    };
  }

  // 2N + M + Q + 1 (N terms, M components, Q active pairs).
  static std::vector<WalkCase> Walks() {
    using reactions_test::GlhhwCase;
    using reactions_test::kGP;
    // In this model the constants of the two terms come first, in group 1, ahead of the
    // concentrations; in Lhhw the concentrations lead and the constants are in group 2.
    const Lines constants = {"LnKadsTerm 1", "KadsTerm 1", "LnKadsTerm 1", "KadsTerm 1"};
    // Sharing a component shows why M and Q are counted apart: A in both terms is M = 1 component
    // but Q = 2 active pairs, so 2 * 2 + 1 + 2 + 1 = 8. In the last case the trailing "- 1" is the
    // missing "QZ_Eqn3", which the count has to leave out as well.
    return {
        {"the worked example",
         {},
         Join({constants, {"QZ_Eqn3 2", "QZ_Eqn4 3", "AdsExpressTerm 4"}}),
         2 * 2 + 1 + 1 + 1},
        {"procedure powers",
         {{"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"}},
         Join({constants, {"QZ_Eqn3 2", "QZ_Eqn5[1] 3", "AdsExpressTerm 4"}}),
         2 * 2 + 1 + 1 + 1},
        {"no term", GlhhwCase(0), {"QZ_Eqn6 4"}, 1, {}, From::kWhole},
        // A shared component: one concentration, one factor per term.
        {"two terms sharing a component",
         {{kGP + "ADSPARAM(1).ACTIVECOMPS", "A"}, {kGP + "ADSPARAM(1).EXPONENT(\"A\")", "1"}},
         Join({constants, {"QZ_Eqn3 2", "QZ_Eqn4 3", "QZ_Eqn4 3", "AdsExpressTerm 4"}}),
         2 * 2 + 1 + 2 + 1},
        // No concentration type of the configuration in moles fractions:
        // ICLSCONCTYPE unassigned, no DRVFORCE element there, no "QZ_Eqn3".
        {"no matching concentration type",
         {{kGP + "CBASIS", "Mole fraction"}},
         Join({constants, {"QZ_Eqn4 3", "AdsExpressTerm 4"}}),
         2 * 2 + 1 + 1 + 1 - 1},
    };
  }

  // A zero unit factor in "psig" would make the bound infinite.
  static std::vector<NotFiniteCase<Model>> NotFinite() {
    using reactions_test::kGP;
    // Only one skip is expected, that of the lower bound. The settings bring the whole
    // pressure-based class list and are still added to the example by the test.
    return {{"zero unit factor in psig",
             With(reactions_test::GlhhwPressureClass(),
                  {{kGP + "PRESUNIT", "psig"}, {kGP + "CONCUNITCONV1", "0"}}),
             {16},
             [](HeldRate<Model>& p) {
               EXPECT_EQ(p.model().CONCUSER.FindElement("A")->LOWER().v(), 0.0);
             }}};
  }

  static std::vector<PatternCase> Patterns() {
    // The worked example's count, 2 * 2 + 1 + 1 + 1 = 7, since the procedure replaces the one
    // ratio power without adding an equation. That power is also the one adapter.
    return {{"procedure powers", {{"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"}}, 7, 1}};
  }
};

// --- equilibrium-based -----------------------------------------------------------------

struct Equil {
  using Model = QZ_EQUILRXNRATE;
  static constexpr const char* kName = "Equil";
  static Settings Case() { return reactions_test::EquilCase(); }
  static bool Ready(HeldRate<Model>&) { return true; }
  // The statements in order with the one run-time block, both views
  // checked to agree.
  static Lines Walk(HeldRate<Model>& p) {
    // Called for its check of the two views; the result is dropped, because the names and groups
    // alone would not show which branch of the IF block a rate statement is in.
    p.Equations();
    return reactions_test::Statements(p.model());
  }

  // The fifteen references, then the model's own, EQUILCALC as one member.
  static Lines Members() {
    // EQUILCALC has no index set ahead of it here, in contrast to the rate models above, so it
    // takes up one line.
    return {"CLSDIST dir 0 null",
            "DRVFORCE dir 0 null",
            "ICFG dir 0 null",
            "ICLS dir 0 null",
            "IRXN dir 0 null",
            "IRXNCFGMODEL dir 0 null",
            "IRXNCONCTYPE dir 0 null",
            "ISUBCLS dir 0 null",
            "KEQ dir 0 null",
            "LNKEQ dir 0 null",
            "MW dir 0 null",
            "P dir 0 null",
            "RATE dir 0 null",
            "T dir 0 null",
            "Z dir 0 null",
            "IRXNCFG dir 0 null",
            "P_REF dir 0 null",
            "EPS dir 0 null",
            "ZEQ dir 0 null",
            "FUGA_COEFF_VAP dir 0 null",
            "FUGA_COEFF_LIQ dir 0 null",
            "A dir 0 null",
            "GAMMA dir 0 null",
            "ACTIVECOMPS dir 0 null",
            "COMPDRVFORCETERM dir 0 \"Driving force contribution of a component\"",
            "CONCUSER dir 0 \"Concentration in user-specified units\"",
            "EQUILCALC dir 0 null",
            "CONCPROD dir 0 null",
            "SOLMODE dir 0 null"};
  }

  // The quotient with its guarded powers ("{A}" and "{B}" stand for the
  // configuration's CSTOICH(PHASE, i).COEF(R1)), the activities as
  // left-nested products, and the six rate branches with the one condition
  // abs(-1.0 + SOLMODE) < 1e-05.
  static std::vector<TokenCase> Tokens() {
    using reactions_test::kEquilClass;
    using reactions_test::kPowers;
    using reactions_test::Stoich;
    // The paths name the liquid phase. That is enough although some cases set "Vapor", because the
    // vapour lines contain neither mark.
    const std::vector<std::pair<std::string, std::string>> coefficients = {
        {"{A}", Stoich("Liquid", "A") + "COEF(\"R1\")"},
        {"{B}", Stoich("Liquid", "B") + "COEF(\"R1\")"}};
    // HASIONS "No" selects fugacity coefficients for a liquid; with "Yes" the activities come from
    // GAMMA instead. For a vapour the phase decides.
    const Settings rigorous = {{kR1 + "KEQMETHOD", "Rigorous"}, {kR1 + "HASIONS", "No"}};
    // Without the quotient the rate statements spell out the products themselves, and CONCPROD
    // does not occur in them. "QZ_Eqn18" and "EquilRateRig" do so with activities, "QZ_Eqn20" and
    // "EquilRate" with concentrations.
    const Settings noQuotient = {{kEquilClass + "USECONCPRODUCT", "false"}};
    // The three blocks differ in name only, so they share this tail. The condition holds when
    // SOLMODE is within 1e-05 of 1, and the THEN branch is then the one in force.
    const std::string steady = " 1 [10] [39] [19] -1.0 SOLMODE 1e-05";
    // An empty reaction still has its "QZ_Eqn3", with an empty product. Its line has no marks,
    // which matters because the coefficients' paths are then not looked up at all.
    std::vector<TokenCase> cases = {
        {{},
         "QZ_Eqn3",
         "QZ_Eqn3 2 [20] CONCPROD [45] [24] [98] CONCUSER(A) 1e-35 {A} [24] [98] CONCUSER(B) "
         "1e-35 {B} [0]"},
        {{{kR1 + "REACTANTS", ""}, {kR1 + "PRODUCTS", ""}},
         "QZ_Eqn3",
         "QZ_Eqn3 2 [20] CONCPROD [45] [0]"},
        {{},
         "QZ_Eqn2",
         "QZ_Eqn2 2 [20] CONCUSER(A) [22] [20] DRVFORCE(1).CONC(A) CONCUNITCONV2 CONCUNITCONV1"},
        {{{kPowers, "Procedure"}},
         "QZ_Eqn5",
         "QZ_Eqn5 2 [20] CONCPROD [45] COMPDRVFORCETERM(A) COMPDRVFORCETERM(B) [0]"},
        {With(rigorous, {{kR1 + "PHASE", "Vapor"}}), "QZ_Eqn6", "QZ_Eqn6 2 [20] ZEQ(A) Z(Vapor,A)"},
        {With(rigorous, {{kR1 + "PHASE", "Vapor"}}), "VapAct",
         "VapAct 2 [20] A(A) [22] [21] [21] FUGA_COEFF_VAP(A) P ZEQ(A) P_REF"},
        {rigorous, "LiqAct", "LiqAct 2 [20] A(A) [22] [21] [21] FUGA_COEFF_LIQ(A) ZEQ(A) P P_REF"},
        {{{kR1 + "KEQMETHOD", "Rigorous"}, {kR1 + "HASIONS", "Yes"}},
         "ElecAct",
         "ElecAct 2 [20] A(A) [21] GAMMA(A) ZEQ(A)"},
        {rigorous, "QZ_Eqn13",
         "QZ_Eqn13 2 [20] CONCPROD [45] [24] [98] A(A) 1e-35 {A} [24] [98] A(B) 1e-35 {B} [0]"},
        {With(rigorous, {{kPowers, "Procedure"}}), "QZ_Eqn15",
         "QZ_Eqn15 2 [20] CONCPROD [45] COMPDRVFORCETERM(A) COMPDRVFORCETERM(B) [0]"},
        {{}, "SSEquilRate", "SSEquilRate 3 [20] KEQ(R1) CONCPROD"},
        {{},
         "DynEquilRate",
         "DynEquilRate 3 [20] RATE(R1) [22] [21] K [20] KEQ(R1) CONCPROD [98] KEQ(R1) 1e-05"},
        {{}, "QZ_If11", "QZ_If11" + steady},
        {With(rigorous, noQuotient), "QZ_Eqn18",
         "QZ_Eqn18 3 [20] [22] [45] [24] [98] A(B) 1e-35 {B} [0] [98] KEQ(R1) 1e-05 [45] [24] [98] "
         "A(A) 1e-35 [15] {A} [0]"},
        {With(rigorous, noQuotient), "EquilRateRig",
         "EquilRateRig 3 [20] RATE(R1) [21] K [20] [45] [24] [98] A(A) 1e-35 [15] {A} [0] [22] "
         "[45] "
         "[24] [98] A(B) 1e-35 {B} [0] [98] KEQ(R1) 1e-05"},
        {With(rigorous, noQuotient), "QZ_If13", "QZ_If13" + steady},
        {noQuotient, "QZ_Eqn20",
         "QZ_Eqn20 3 [20] [22] [45] [24] [98] CONCUSER(B) 1e-35 {B} [0] [98] KEQ(R1) 1e-05 [45] "
         "[24] "
         "[98] CONCUSER(A) 1e-35 [15] {A} [0]"},
        {noQuotient, "EquilRate",
         "EquilRate 3 [20] RATE(R1) [21] K [20] [45] [24] [98] CONCUSER(A) 1e-35 [15] {A} [0] [22] "
         "[45] [24] [98] CONCUSER(B) 1e-35 {B} [0] [98] KEQ(R1) 1e-05"},
        {noQuotient, "QZ_If14", "QZ_If14" + steady},
    };
    // Set in one place after the list is built, so a new case gets its marks without naming them.
    // The list is not const for this reason, and marks written in a case would be overwritten
    // here.
    for (TokenCase& c : cases) c.marks = coefficients;
    return cases;
  }

  // Concentration path 1 + nA + q + 1, activity path 1 + 2 nC + nRP + q +
  // 1, neither 1 + 1, with q = 1 (quotient, "Standard"), n + 1 (quotient,
  // "Procedure": n the power calls), 0 (no quotient). Here nA = nC = nRP =
  // 2 (A and B) unless the reaction is empty.
  static std::vector<WalkCase> Walks() {
    using reactions_test::kEquilClass;
    using reactions_test::kPowers;
    // Parentheses are needed: Lines(n, line) makes n copies of the line, while braces would ask
    // for a list of elements.
    const auto times = [](int n, const std::string& line) { return Lines(n, line); };
    // Builds the four lines of the one run-time block. block(11, "SSEquilRate", "DynEquilRate")
    // gives "IF QZ_If11 (depth 1)", the THEN line, the ELSE line and "END QZ_If11", both rates in
    // group 3.
    const auto block = [](int n, const char* first, const char* second) {
      const std::string name = "QZ_If" + std::to_string(n);
      return Lines{"IF " + name + " (depth 1)", "  THEN " + std::string(first) + " (group 3)",
                   "  ELSE " + std::string(second) + " (group 3)", "END " + name};
    };
    // The procedure call for the solution mode heads every walk of this model, the empty and the
    // unknown method included. It is the first 1 of each sum and the first adapter of each
    // pattern.
    const Lines mode = {"QZ_Eqn1[1] (group 1)"};
    // The block used whenever the quotient is kept, on either path, because both of its branches
    // read CONCPROD and do not care how it was made.
    const Lines quotient = block(11, "SSEquilRate", "DynEquilRate");
    // Needs the activities A(i), so it belongs to the rigorous path without the quotient. The
    // concentration form below also serves when neither path applies.
    const Lines activityForm = block(13, "QZ_Eqn18", "EquilRateRig");
    const Lines concentrationForm = block(14, "QZ_Eqn20", "EquilRate");
    const Lines conc = times(2, "QZ_Eqn2 (group 2)");
    // One per component and not per reactant or product, so these two lines stay in the walk when
    // the reaction is empty.
    const Lines zeq = times(2, "QZ_Eqn6 (group 2)");
    // A call's equations, one per output: "[1]" for a single value, "[1_i]"
    // for element i of an array output.
    const auto call = [](const char* label, int elements) {
      // An element count of 0 means a single value, not an empty result: call("QZ_Eqn4", 0) gives
      // one line, "QZ_Eqn4[1] (group 2)", and call("VapFugCoef", 2) gives two, ending in "[1_1]"
      // and "[1_2]" before the group.
      Lines lines;
      if (elements == 0) lines.push_back(std::string(label) + "[1] (group 2)");
      for (int i = 1; i <= elements; ++i)
        lines.push_back(std::string(label) + "[1_" + std::to_string(i) + "] (group 2)");
      return lines;
    };
    const Settings rigorous = {{kR1 + "KEQMETHOD", "Rigorous"}, {kR1 + "HASIONS", "No"}};
    const Settings procedure = {{kPowers, "Procedure"}, {"H.IRXNCFGMODEL(1).EPSPOW", "0.0001"}};
    const Settings noQuotient = {{kEquilClass + "USECONCPRODUCT", "false"}};
    // Takes nRP and nA to 0 while nC stays 2. The rigorous path then keeps its compositions and
    // coefficients but has no activities: 1 + 2 * 2 + 0 + 1 + 1 = 7. The correlation path keeps
    // only mode, quotient and rate, 3 in all.
    const Settings empty = {{kR1 + "REACTANTS", ""}, {kR1 + "PRODUCTS", ""}};
    // A method outside the list, as a host that does not check it holds it.
    const Settings other = {{kR1 + "KEQMETHOD", "!Other"}};
    // With the power procedure q is the calls plus the product over them: two calls and "QZ_Eqn5"
    // make 2 + 1, and the whole sum 1 + 2 + (2 + 1) + 1 = 7. "Rigorous" with the simple property
    // option falls back to the concentration path, so the method's name alone does not decide.
    return {
        {"correlation, quotient, standard powers",
         {},
         Join({mode, conc, {"QZ_Eqn3 (group 2)"}, quotient}),
         1 + 2 + 1 + 1},
        {"correlation, quotient, power procedure", procedure,
         Join(
             {mode, conc, call("QZ_Eqn4", 0), call("QZ_Eqn4", 0), {"QZ_Eqn5 (group 2)"}, quotient}),
         1 + 2 + (2 + 1) + 1},
        {"correlation, no quotient: the concentration form", noQuotient,
         Join({mode, conc, concentrationForm}), 1 + 2 + 0 + 1},
        {"rigorous with the simple property option: the concentration path",
         With(With(rigorous, {{"CFG.PROPOPTION", "Simple"}}), noQuotient),
         Join({mode, conc, concentrationForm}), 1 + 2 + 0 + 1},
        {"rigorous, vapour, quotient", With(rigorous, {{kR1 + "PHASE", "Vapor"}}),
         Join({mode,
               zeq,
               call("VapFugCoef", 2),
               times(2, "VapAct (group 2)"),
               {"QZ_Eqn13 (group 2)"},
               quotient}),
         1 + 2 * 2 + 2 + 1 + 1},
        {"rigorous in lower case",
         {{kR1 + "KEQMETHOD", "rigorous"}, {kR1 + "HASIONS", "no"}, {kR1 + "PHASE", "vapor"}},
         Join({mode,
               zeq,
               call("VapFugCoef", 2),
               times(2, "VapAct (group 2)"),
               {"QZ_Eqn13 (group 2)"},
               quotient}),
         1 + 2 * 2 + 2 + 1 + 1},
        {"rigorous, liquid, power procedure", With(rigorous, procedure),
         Join({mode,
               zeq,
               call("LiqFugCoef", 2),
               times(2, "LiqAct (group 2)"),
               call("QZ_Eqn14", 0),
               call("QZ_Eqn14", 0),
               {"QZ_Eqn15 (group 2)"},
               quotient}),
         1 + 2 * 2 + 2 + (2 + 1) + 1},
        {"rigorous, second liquid without ions, no quotient: the activity form",
         With(With(rigorous, {{kR1 + "PHASE", "Liquid2"}}), noQuotient),
         Join({mode, zeq, call("LiqFugCoef", 2), times(2, "LiqAct (group 2)"), activityForm}),
         1 + 2 * 2 + 2 + 0 + 1},
        {"rigorous, second liquid with ions",
         {{kR1 + "KEQMETHOD", "Rigorous"}, {kR1 + "HASIONS", "Yes"}, {kR1 + "PHASE", "Liquid2"}},
         Join({mode,
               zeq,
               call("ActCoeff", 2),
               times(2, "ElecAct (group 2)"),
               {"QZ_Eqn13 (group 2)"},
               quotient}),
         1 + 2 * 2 + 2 + 1 + 1},
        {"rigorous, no reactants or products",
         With(With(rigorous, {{kR1 + "PHASE", "Vapor"}}), empty),
         Join({mode, zeq, call("VapFugCoef", 2), {"QZ_Eqn13 (group 2)"}, quotient}),
         1 + 2 * 2 + 0 + 1 + 1},
        {"rigorous, no reactants or products, power procedure",
         With(With(rigorous, procedure), empty),
         Join({mode, zeq, call("LiqFugCoef", 2), {"QZ_Eqn15 (group 2)"}, quotient}),
         1 + 2 * 2 + 0 + (0 + 1) + 1},
        {"correlation, no reactants or products", empty,
         Join({mode, {"QZ_Eqn3 (group 2)"}, quotient}), 1 + 0 + 1 + 1},
        // Neither path: the solution mode and the rate, 1 + 1; without the
        // quotient, the concentration form.
        {"neither path, quotient", other, Join({mode, quotient}), 1 + 1},
        {"neither path, no quotient", With(noQuotient, other), Join({mode, concentrationForm}),
         1 + 1},
    };
  }

  // No setting of the user's makes a start that is not finite.
  static std::vector<NotFiniteCase<Model>> NotFinite() { return {}; }

  // Each case's adapters: the mode's call and one per power or property
  // call.
  static std::vector<PatternCase> Patterns() {
    using reactions_test::kPowers;
    const Settings procedure = {{kPowers, "Procedure"}, {"H.IRXNCFGMODEL(1).EPSPOW", "0.0001"}};
    const Settings rigorous = {{kR1 + "KEQMETHOD", "Rigorous"}, {kR1 + "HASIONS", "No"}};
    // Adapters are counted, not equations: the vapour case has 1 for the mode, 1 for the fugacity
    // call with its two outputs and 1 for each of the two powers, 4 in all. The equations are
    // given as 0 and are left unchecked.
    return {
        {"concentration path, power procedure", procedure, 0, 1 + 2},
        {"vapour fugacities, power procedure",
         With(With(rigorous, procedure), {{kR1 + "PHASE", "Vapor"}}), 0, 1 + 1 + 2},
        {"liquid fugacities", rigorous, 0, 1 + 1},
        {"activity coefficients",
         {{kR1 + "KEQMETHOD", "Rigorous"}, {kR1 + "HASIONS", "Yes"}},
         0,
         1 + 1},
    };
  }
};

// --- custom ----------------------------------------------------------------------------

struct Custom {
  using Model = QZ_CUSTOMRXNRATE;
  static constexpr const char* kName = "Custom";
  static Settings Case() { return reactions_test::CustomCase(); }
  // The assignment step again with the values set since, then the build.
  static bool Ready(HeldRate<Model>& p) { return p.Build(); }
  static Lines Walk(HeldRate<Model>& p) { return reactions_test::NamesAndGroups(p.Equations()); }

  // The members as the model's table lists them.
  static Lines Members() {
    // Names alone, in the order of registration. The few with a description get it from the table
    // below, so the order has to be kept in this list only.
    const char* const names[] = {"BAR_TO_N_M2",
                                 "C_TO_K",
                                 "HR_TO_S",
                                 "R",
                                 "CATEFF",
                                 "CLSDIST",
                                 "DRVFORCE",
                                 "DRVFORCETERM",
                                 "DRVFORCETERMREV",
                                 "HOLDUP",
                                 "ICFG",
                                 "ICLS",
                                 "IRXN",
                                 "IRXNCFGMODEL",
                                 "IRXNCONCTYPE",
                                 "ISUBCLS",
                                 "K",
                                 "KEQ",
                                 "KREV",
                                 "LNKEQ",
                                 "MW",
                                 "P",
                                 "RATE",
                                 "RHO",
                                 "T",
                                 "Z",
                                 "IRXNCFG",
                                 "CALCULATEPSAT",
                                 "CALCULATEPP",
                                 "CALCULATEPHI",
                                 "CALCULATEGAMMA",
                                 "MOLARCOMPNEEDED",
                                 "MOLALCOMPNEEDED",
                                 "MOLEFRACCOMPNEEDED",
                                 "MASSFRACCOMPNEEDED",
                                 "MASSCONCCOMPNEEDED",
                                 "LIQUIDPHASE",
                                 "L1PHASE",
                                 "L2PHASE",
                                 "SLPHASE",
                                 "VAPORPHASE",
                                 "PSAT",
                                 "PARTIALPRESSURE",
                                 "GAMMA",
                                 "GAMMA1",
                                 "GAMMA2",
                                 "GAMMASL",
                                 "PHIL",
                                 "PHIL1",
                                 "PHIL2",
                                 "PHISL",
                                 "PHIV",
                                 "FUGL",
                                 "FUGL1",
                                 "FUGL2",
                                 "FUGSL",
                                 "FUGV",
                                 "X",
                                 "X1",
                                 "X2",
                                 "XSL",
                                 "Y",
                                 "XM",
                                 "XM1",
                                 "XM2",
                                 "XMSL",
                                 "YM",
                                 "CONCL",
                                 "CONCL1",
                                 "CONCL2",
                                 "CONCSL",
                                 "CONCV",
                                 "MOLALL",
                                 "MOLALL1",
                                 "MOLALL2",
                                 "MOLALSL",
                                 "CONCML",
                                 "CONCML1",
                                 "CONCML2",
                                 "CONCMSL",
                                 "CONCMV",
                                 "DFC",
                                 "DFCREV",
                                 "ACTIVECOMPS",
                                 "CONCUSER",
                                 "DRVSCALE",
                                 "CUSTOMTERM",
                                 "COMPDRVFORCETERM",
                                 "COMPDRVFORCETERMREV",
                                 "VARNAMELIST",
                                 "OUTPUTVARNAME",
                                 "CUSTOMVARS"};
    const std::pair<std::string, std::string> described[] = {
        {"R", "Ideal gas constant (kJ/kmol/k)"},
        {"DFC", "Driving force constant for forward reaction"},
        {"DFCREV", "Driving force constant for reverse reaction"},
        {"CONCUSER", "Concentration in user-specified units"},
        {"DRVSCALE", "Scaling factor for driving force"},
        {"COMPDRVFORCETERM", "Driving force contribution for a component"},
        {"COMPDRVFORCETERMREV", "Reverse driving force contribution for a component"}};
    Lines expected;
    for (const char* name : names) {
      // Most members have no description, so the line is made in that form first and replaced if
      // the table knows the name.
      std::string line = std::string(name) + " dir 0 null";
      // `member` is a std::string, so the comparison is by content and needs the whole name: the
      // entry "R" does not touch RATE or RHO.
      for (const auto& [member, text] : described)
        if (member == name) line = member + " dir 0 \"" + text + "\"";
      expected.push_back(line);
    }
    // Guards the list itself. LastMembers is asked for as many members as the list has, so a name
    // lost from the front would otherwise shorten the comparison without a failure.
    EXPECT_EQ(expected.size(), 92u);
    return expected;
  }

  // The statements whose operands all have names.
  static std::vector<TokenCase> Tokens() {
    // An unknown KMETHOD still gives a "RateConstant", with K(R1) as its one operand, so the
    // variable is not left without an equation. Unlike the other rate models, the rate here has
    // CUSTOMTERM as a factor and does not name KREV or DRVFORCETERMREV.
    return {
        {{},
         "QZ_Eqn1",
         "QZ_Eqn1 1 [20] CONCUSER(A) [22] [20] DRVFORCE(1).CONC(A) CONCUNITCONV2 CONCUNITCONV1"},
        {{{"H.FLASH.CALCULATEPP", "true"}},
         "QZ_Eqn3",
         "QZ_Eqn3 3 [20] PARTIALPRESSURE(A) [21] Y(A) P"},
        {{{"H.FLASH.CALCULATEPHI", "true"}, {"H.FLASH.VAPORPHASE", "true"}},
         "QZ_Eqn13",
         "QZ_Eqn13 4 [20] FUGV(A) [21] [21] PHIV(A) P Y(A)"},
        {{}, "QZ_Eqn27", "QZ_Eqn27 6 [19] -1.0 DFC"},
        {{}, "QZ_Eqn28", "QZ_Eqn28 6 [1] DRVFORCETERMREV(R1)"},
        {{}, "QZ_Eqn29", "QZ_Eqn29 6 [1] KREV(R1)"},
        {{},
         "ReactionRate",
         "ReactionRate 6 [20] RATE(R1) [21] [21] HR_TO_S RATEUNITCONV [21] [21] DRVSCALE [21] "
         "K(R1) DRVFORCETERM(R1) CUSTOMTERM"},
        {{{kR1 + "RBASIS", "Cat-Wt"}, {kR1 + "PHASE", "Vapor"}},
         "ReactionRate",
         "ReactionRate 6 [20] [21] RATE(R1) HOLDUP(Vapor) [21] [21] HR_TO_S RATEUNITCONV [21] [21] "
         "DRVSCALE [20] 1.0 IRXNCFGMODEL(1).BEDVOIDAGE [21] [21] IRXNCFGMODEL(1).CATDENSITY "
         "CATEFF(Vapor) [21] [21] K(R1) DRVFORCETERM(R1) CUSTOMTERM"},
        {{{kR1 + "ACTIVECOMPS", ""}},
         "DFTerm",
         "DFTerm 6 [20] DRVFORCETERM(R1) [21] [21] [22] 1.0 DRVSCALE DFC [45] [0]"},
        {{{kR1 + "KMETHOD", "!Other"}}, "RateConstant", "RateConstant 6 [1] K(R1)"},
    };
  }

  // nA + nC per call over the components (B, D, E) + nC (C) + nC per phase
  // of D + (F: 1 + nR + 1 + 3 + 1 with a rate basis), with nC = 2 (A, B)
  // and nA = nR = 1 (A) where a case does not say otherwise.
  static std::vector<WalkCase> Walks() {
    // The whole rate block F for one active component on a molarity basis: 1 constant, 1 power, 1
    // term, 3 for the reverse side switched off and 1 rate, 7 lines in group 6.
    const Lines rate = {"RateConstant 6", "QZ_Eqn24 6", "DFTerm 6",      "QZ_Eqn27 6",
                        "QZ_Eqn28 6",     "QZ_Eqn29 6", "ReactionRate 6"};
    // The block after its constant and powers. Cases that change the basis, the unit or the power
    // method write those first lines themselves and join this.
    const Lines tail = {"DFTerm 6", "QZ_Eqn27 6", "QZ_Eqn28 6", "QZ_Eqn29 6", "ReactionRate 6"};
    // Takes the rate block out, so that the cases for the switches show only the equations the
    // switches add to "QZ_Eqn1".
    const Settings off = {{kR1 + "CORVANECUSTOM", "No"}};
    // Two outputs are written in because these cases run with the components A and B;
    // call("QZ_Eqn2", 2) gives "QZ_Eqn2[1_1] 2" and "QZ_Eqn2[1_2] 2".
    const auto call = [](const char* name, int group) {
      const std::string g = " " + std::to_string(group);
      return Lines{std::string(name) + "[1_1]" + g, std::string(name) + "[1_2]" + g};
    };
    const auto twice = [](const char* name, int group) {
      const std::string line = std::string(name) + " " + std::to_string(group);
      return Lines{line, line};
    };
    // Five phases for the fugacities but four for the activities, where the vapour flag has no
    // effect. Hence 1 + 5 * (2 + 2) = 21 equations in one case and 1 + 4 * 2 = 9 in the other.
    const Settings allPhases = {{"H.FLASH.LIQUIDPHASE", "true"},
                                {"H.FLASH.L1PHASE", "true"},
                                {"H.FLASH.L2PHASE", "true"},
                                {"H.FLASH.SLPHASE", "true"},
                                {"H.FLASH.VAPORPHASE", "true"}};
    // A switch and a phase flag are needed together: fugacities without a flag, or activities with
    // the vapour flag alone, leave just "QZ_Eqn1". An unknown rate basis takes away the last line
    // of the block, which is why that case ends its range one before rate.end().
    return {
        {"all switches false, no rate block", off, {"QZ_Eqn1 1"}, 1},
        {"nothing at all", With(off, {{kR1 + "ACTIVECOMPS", ""}}), {}, 0},
        {"two active components", With(off, {{kR1 + "ACTIVECOMPS", "A,B"}}), twice("QZ_Eqn1", 1),
         2},
        // No concentration model of that type: each "QZ_Eqn1" is left out.
        {"no concentration model", With(off, {{"H.IRXNCONCTYPE", "9"}}), {}, 0},
        {"saturation pressures", With(off, {{"H.FLASH.CALCULATEPSAT", "true"}}),
         Join({{"QZ_Eqn1 1"}, call("QZ_Eqn2", 2)}), 1 + 2},
        {"partial pressures alone", With(off, {{"H.FLASH.CALCULATEPP", "true"}}),
         Join({{"QZ_Eqn1 1"}, twice("QZ_Eqn3", 3)}), 1 + 2},
        {"fugacities with no phase flag",
         With(off, {{"H.FLASH.CALCULATEPHI", "true"}}),
         {"QZ_Eqn1 1"},
         1},
        {"fugacities of every phase",
         With(With(off, {{"H.FLASH.CALCULATEPHI", "true"}}), allPhases),
         Join({{"QZ_Eqn1 1"},
               call("QZ_Eqn4", 4),
               twice("QZ_Eqn5", 4),
               call("QZ_Eqn6", 4),
               twice("QZ_Eqn7", 4),
               call("QZ_Eqn8", 4),
               twice("QZ_Eqn9", 4),
               call("QZ_Eqn10", 4),
               twice("QZ_Eqn11", 4),
               call("QZ_Eqn12", 4),
               twice("QZ_Eqn13", 4)}),
         1 + 5 * (2 + 2)},
        {"activities with only the vapour flag",
         With(off, {{"H.FLASH.CALCULATEGAMMA", "true"}, {"H.FLASH.VAPORPHASE", "true"}}),
         {"QZ_Eqn1 1"},
         1},
        {"activities of every liquid phase",
         With(With(off, {{"H.FLASH.CALCULATEGAMMA", "true"}}), allPhases),
         Join({{"QZ_Eqn1 1"},
               call("QZ_Eqn14", 5),
               call("QZ_Eqn15", 5),
               call("QZ_Eqn16", 5),
               call("QZ_Eqn17", 5)}),
         1 + 4 * 2},
        {"rate block, molarity", {}, Join({{"QZ_Eqn1 1"}, rate}), 1 + 1 + 1 + 1 + 3 + 1},
        {"rate block, fugacity",
         {{kR1 + "CBASIS", "Fugacity"}},
         Join({{"QZ_Eqn1 1", "RateConstant 6", "QZ_Eqn23 6"}, tail}),
         1 + 1 + 1 + 1 + 3 + 1},
        {"rate block, partial pressure in N/sqm",
         {{kR1 + "CBASIS", "Partial pressure"}, {kR1 + "PRESUNIT", "N/sqm"}},
         Join({{"QZ_Eqn1 1", "RateConstantP 6", "QZ_Eqn23 6"}, tail}),
         1 + 1 + 1 + 1 + 3 + 1},
        {"rate block, catalyst weight",
         {{kR1 + "RBASIS", "Cat-Wt"}, {kR1 + "PHASE", "Vapor"}},
         Join({{"QZ_Eqn1 1"}, rate}),
         1 + 1 + 1 + 1 + 3 + 1},
        {"rate block, no rate basis",
         {{kR1 + "RBASIS", "!Other"}},
         Join({{"QZ_Eqn1 1"}, Lines(rate.begin(), rate.end() - 1)}),
         1 + 1 + 1 + 1 + 3},
        {"rate block, powers by procedure for three components",
         {{kR1 + "ACTIVECOMPS", "A,B,C"},
          {"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"},
          {kR1 + "EXPONENT(\"B\")", "1"},
          {kR1 + "EXPONENT(\"C\")", "1"}},
         Join({twice("QZ_Eqn1", 1),
               {"QZ_Eqn1 1", "RateConstant 6"},
               twice("QZ_Eqn25[1]", 6),
               {"QZ_Eqn25[1] 6"},
               tail}),
         3 + 1 + 3 + 1 + 3 + 1,
         {"A", "B", "C"}},
    };
  }

  // A zero unit factor (35, 36); absolute zero with TEMP_EXP -1 (39) or a
  // reference temperature at absolute zero (40); a power of 1e-35 beyond
  // the reals (42); a scale of 0 from BAR_TO_N_M2 ^ -400 (43 assigns it),
  // so 1 / DRVSCALE (45).
  static std::vector<NotFiniteCase<Model>> NotFinite() {
    // The numbers behind two of the cases: 1e-35 to the power -10 is 1e350, above the largest
    // double of about 1.8e308. The scale goes the other way and underflows to 0, which is finite
    // and so is assigned; only the division by it is skipped. The cases have no check of their own
    // and pass nullptr.
    return {
        {"zero unit factor", ZeroUnitFactor(), {35, 36}, nullptr},
        {"absolute zero", {{kR1 + "TEMP_EXP", "-1"}, {"H.T", "-273.15"}}, {39}, nullptr},
        {"reference at absolute zero",
         {{kR1 + "KMETHOD", "Reference"}, {kR1 + "TREF", "-273.15"}},
         {40},
         nullptr},
        {"power beyond the reals",
         {{"H.DRVFORCE(1).CONC(\"A\")", "0"}, {kR1 + "EXPONENT(\"A\")", "-10"}},
         {42},
         nullptr},
        {"scale of zero",
         {{kR1 + "CBASIS", "Partial pressure"},
          {kR1 + "PRESUNIT", "N/sqm"},
          {kR1 + "EXPONENT(\"A\")", "-400"}},
         {45},
         nullptr},
    };
  }

  // Every kind of call: saturation pressures, fugacity coefficients of
  // both kinds, activity coefficients, powers.
  static std::vector<PatternCase> Patterns() {
    // 1 concentration, 2 saturation pressures, 2 coefficients and 2 fugacities for each of two
    // phases, 2 activity coefficients for the liquid, then the rate block's 7, make 20. The 5
    // adapters are one saturation call, one fugacity call per phase, one activity call and one
    // power call.
    return {{"every kind of call",
             {{"H.FLASH.CALCULATEPSAT", "true"},
              {"H.FLASH.CALCULATEPHI", "true"},
              {"H.FLASH.CALCULATEGAMMA", "true"},
              {"H.FLASH.LIQUIDPHASE", "true"},
              {"H.FLASH.VAPORPHASE", "true"},
              {"H.IRXNCFGMODEL(1).POWMETHOD", "Procedure"}},
             1u + 2 + (2 + 2) * 2 + 2 + 1 + 1 + 1 + 3 + 1,
             5}};
  }
};

// --- the properties --------------------------------------------------------------------

template <class Row>
class RateModelProperties : public qztest::HostBalancedTest {};

using Rows = ::testing::Types<PowerLaw, Lhhw, Glhhw, GlhhwClass, Equil, Custom>;
// GoogleTest asks this class for the name of each type, so the suites are called
// RateModelProperties/PowerLaw and so on instead of being numbered by position.
class RowNames {
 public:
  template <class Row>
  static std::string GetName(int) {
    return Row::kName;
  }
};
// Has to stand before the first TYPED_TEST, which takes its types from here. A new model is added
// as a row struct with the same static functions and an entry in Rows.
TYPED_TEST_SUITE(RateModelProperties, Rows, RowNames);

// The members in registration order.
TYPED_TEST(RateModelProperties, Members) {
  // Made directly and not through HeldRate: registration happens in construction, so no
  // configuration or settings are needed to read the members.
  typename TypeParam::Model model(true, nullptr);
  const Lines expected = TypeParam::Members();
  EXPECT_EQ(reactions_test::LastMembers(model, expected.size()), expected);
}

// Every case gets a fresh holder, and the addresses put into the line come from that same holder,
// as they differ from one to the next.
TYPED_TEST(RateModelProperties, StatementTokens) {
  for (const TokenCase& c : TypeParam::Tokens()) {
    SCOPED_TRACE(c.name);
    HeldRate<typename TypeParam::Model> p(SettingsOf<TypeParam>(c.settings, c.from));
    ASSERT_TRUE(TypeParam::Ready(p)) << p.why();
    std::string line = c.line;
    // The inner loop goes on until the mark is no longer found, so a mark may occur more than once
    // in a line. The path is looked up only after a hit, which lets a case carry pairs for objects
    // its settings do not create. The text put in must not contain the mark, or the loop would not
    // end.
    for (const auto& [mark, path] : c.marks)
      for (std::size_t at; (at = line.find(mark)) != std::string::npos;)
        line.replace(at, mark.size(), p.Address(path));
    // Read after Ready, since the custom model has its statements only once that step has built
    // them.
    const std::string listed = LineOf(p, c.name);
    if (c.prefix)
      EXPECT_EQ(listed.substr(0, line.size()), line) << listed;
    else
      EXPECT_EQ(listed, line);
  }
}

// Settings -> the walk, both views agreeing, and the own count the model's
// formula gives.
TYPED_TEST(RateModelProperties, SettingsDecideTheWalk) {
  // The walk and the count are two separate statements about one model: the first shows what was
  // registered, the second what the model's formula predicts. A setting handled in one place and
  // not in the other fails exactly one of them.
  for (const WalkCase& c : TypeParam::Walks()) {
    SCOPED_TRACE(c.what);
    HeldRate<typename TypeParam::Model> p(SettingsOf<TypeParam>(c.settings, c.from), c.components);
    ASSERT_TRUE(TypeParam::Ready(p)) << p.why();
    EXPECT_EQ(TypeParam::Walk(p), c.expected);
    EXPECT_EQ(p.model().m_ownEquationCount, c.own);
  }
}

// A value that is not finite is never assigned: the assignment is skipped,
// its target keeps its earlier value, and the log names the assignment.
TYPED_TEST(RateModelProperties, NoValueThatIsNotFinite) {
  // Reported as skipped so that a row without such cases, Equil at present, does not look as if
  // something had been checked.
  if (TypeParam::NotFinite().empty()) GTEST_SKIP() << "no setting makes a value that is not finite";
  for (const NotFiniteCase<typename TypeParam::Model>& c : TypeParam::NotFinite()) {
    SCOPED_TRACE(c.what);
    // Taken before the holder is made, because assignments run while it is set up. Messages from
    // an earlier case lie before the mark and cannot satisfy this one.
    const std::size_t from = qztest::Mark();
    HeldRate<typename TypeParam::Model> p(With(TypeParam::Case(), c.settings));
    // The result is not asserted here, in contrast to the other tests: the aim is to have the
    // assignment step run with the case's settings, and what counts is the log and the values it
    // leaves.
    TypeParam::Ready(p);
    for (int k : c.skipped) {
      // The words on both sides of the number keep short numbers from matching longer ones:
      // "assignment 4 skipped" is not part of "assignment 43 skipped".
      const std::string text = "assignment " + std::to_string(k) + " skipped";
      EXPECT_TRUE(qztest::Logged(from, p.model(), text)) << text;
    }
    // Goes through everything the model assigned, not just the targets of the skipped assignments,
    // so a bad value that spread to a later one is found too.
    for (const std::string& a : qztest::Assigned(p.model()))
      for (const char* bad : {"inf", "nan"}) EXPECT_EQ(a.find(bad), std::string::npos) << a;
    // An empty std::function, as made from nullptr in the Custom cases, tests false; calling it
    // would throw std::bad_function_call.
    if (c.check) c.check(p);
  }
}

// The procedure adapters of the pattern come from the throwing allocation:
// an allocation failure anywhere in the pattern ends it with std::bad_alloc
// and leaves nothing behind (the fixture counts the host's blocks); each
// adapter's allocation fails once at least.
TYPED_TEST(RateModelProperties, PatternSurvivesEachAllocationFailure) {
  for (const PatternCase& c : TypeParam::Patterns()) {
    SCOPED_TRACE(c.what);
    HeldRate<typename TypeParam::Model> p(With(TypeParam::Case(), c.settings));
    ASSERT_TRUE(TypeParam::Ready(p)) << p.why();
    // Counted from a normal walk first, so the holder is known to give a complete pattern before
    // allocations are made to fail.
    const std::size_t equations = p.Equations().size();
    if (c.equations != 0) {
      ASSERT_EQ(equations, c.equations);
    }
    // Compared with "at least" because other allocations in the pattern can fail as well; the case
    // gives the adapters that must be among them.
    EXPECT_GE(qztest::PatternRunsUnderEachAllocationFailure(p.model()), c.failures);
  }
}

}  // namespace
}  // namespace rate_model_properties_test
