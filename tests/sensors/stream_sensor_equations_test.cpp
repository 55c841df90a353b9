// The stream sensor's equations under the test holder: both views agree
// over a sample of its option space, and every call is registered under
// its own name and key somewhere in it; the edge cases of its groups as
// rows of one table (names in order with their groups); the token
// sequences the tables spell out; the run-time block of the cumulative
// flows as the host evaluates it; the links that meet the element's
// component list and segments; and a pattern run that survives every
// allocation failure.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/sampling.h"
#include "common/text_list.h"
#include "common/token_listing.h"
#include "flash_fixture.h"
#include "zebexp/alloc.h"
#include "zebexp/consistency.h"
#include "zebexp/equations.h"
#include "zebexp/evaluate.h"
#include "zebexp/log.h"

namespace flash_test {
namespace stream_sensor_equations_test {
namespace {

using Held = Driven<QZ_STRMSENSOR>;
using Options = std::vector<std::pair<const char*, const char*>>;

// What a host gives a new element: its holder's component list, then its
// arrays' bindings.
template <class A>
void ListOfTheHolder(A& array, const std::vector<const char*>& components) {
  if (auto* element = array.FindElement(1)) {
    element->ComponentList.SetComponents(components.data(), static_cast<int>(components.size()));
    element->SetDims();
  }
}

// The sensor as a stream leaves it: the options given as the user's values,
// DOFLASH the user's too when given (then one run makes the selected
// element), else the two runs that make it, each followed by the binding
// the host makes.
void Settle(Held& d, const Options& options, const bool* doFlash = nullptr) {
  for (const auto& [name, text] : options) ASSERT_TRUE(d.Option(name, text)) << name;
  if (doFlash != nullptr) d.flash().DOFLASH.SetCurrentValue(YWValue(*doFlash));
  for (int run = doFlash != nullptr ? 1 : 0; run < 2; ++run) {
    ASSERT_GE(d.Assign(), 0);
    d.simulation().Bind(d.top());
  }
  QZ_STRMSENSOR& s = d.flash();
  std::vector<const char*> components;
  for (QZ_StringSetIter c(s.ComponentList.v()); c.More(); c.Next()) components.push_back(c.v());
  ListOfTheHolder(s.PVAP, components);
  ListOfTheHolder(s.PLIQ, components);
  ListOfTheHolder(s.PLIQW, components);
  ListOfTheHolder(s.PFLASH2, components);
  ListOfTheHolder(s.PFLASH2W, components);
  ListOfTheHolder(s.PFLASH3, components);
}

// "NAME@GROUP" for every registered equation in order, a call's equations
// under the call's name.
std::vector<std::string> Names(const QZ_ModelType& model) {
  std::vector<std::string> names;
  for (const qztest::ListedEquation& e : qztest::RegisteredEquations(model, 0))
    names.push_back(e.name.substr(0, e.name.find('[')) + "@" + std::to_string(e.group));
  return names;
}

std::vector<std::string> InGroups(const std::vector<std::string>& names, int from, int to) {
  std::vector<std::string> kept;
  for (const std::string& name : names) {
    const int group = std::stoi(name.substr(name.find('@') + 1));
    if (group >= from && group <= to) kept.push_back(name);
  }
  return kept;
}

// Every call the model's last pattern registered: its name and key.
using Calls = std::set<std::pair<std::string, int>>;
void CollectCalls(const QZ_ModelType& model, Calls& calls) {
  const zebexp::EquationRecord record(model);
  for (int i = 0; i < record.EquationCount(); ++i) {
    const auto* call = dynamic_cast<const QZ_ProcedureEquationType*>(record.Equation(i));
    if (call == nullptr) continue;
    const std::string name = call->Name();
    calls.insert({name.substr(0, name.find('[')), call->Key()});
  }
}

// --- both views over the option space ---------------------------------------------------

const std::vector<const char*> kCalcPhaseProps = {"Yes", "No"};
const std::vector<const char*> kValidPhases = {"Vapor-Only",
                                               "Liquid-Only",
                                               "Liquid-FreeWater",
                                               "Vapor-Liquid",
                                               "Vapor-Liquid-FreeWater",
                                               "Vapor-Liquid-Liquid",
                                               "Solid-Only"};
const std::vector<const char*> kPropPhases = {"Total",      "Vapor",      "Liquid",
                                              "1st liquid", "2nd liquid", "Unknown"};
const std::vector<const char*> kPolymer = {"No", "Yes"};
const std::vector<const char*> kPropertyLists = {
    "",
    "ASTM D1160 Temperature\"ASTM D86 Temperature\"Cetane Number\"Critical Pressure\""
    "Critical Temperature\"Cumulative flows\"Dew Temperature\"Dynamic Viscosity\"Entropy\""
    "Heat Capacity\"Low Heating Values\"pH\"Reid Vapor Pressure\"Specific Gravity (60/60 F)\""
    "Thermal Conductivity\"True Composition\"Vapor Pressure\"Watson UOP K-factor\"",
    "Dynamic Viscosity\"",
    "Heat Capacity\"",
    "Thermal Conductivity\"",
    "Entropy\"",
    "pH\"Specific Gravity (60/60 F)\""};

// The calls of the sensor's tables, by hand: each name with its key.
const Calls kEveryCall = {
    {"QZ_Eqn101", 129895856}, {"QZ_Eqn110", 129897456}, {"QZ_Eqn111", 129897328},
    {"QZ_Eqn112", 129899056}, {"QZ_Eqn113", 129898096}, {"QZ_Eqn114", 129897840},
    {"QZ_Eqn115", 129899440}, {"QZ_Eqn116", 129898288}, {"QZ_Eqn117", 129898160},
    {"QZ_Eqn118", 129899184}, {"QZ_Eqn119", 129898736}, {"QZ_Eqn120", 129897904},
    {"QZ_Eqn121", 129898544}, {"QZ_Eqn122", 129898608}, {"QZ_Eqn123", 129901488},
    {"QZ_Eqn124", 129900464}, {"QZ_Eqn125", 129900080}, {"QZ_Eqn126", 129900016},
    {"QZ_Eqn127", 129900272}, {"QZ_Eqn128", 129901744}, {"QZ_Eqn129", 129900976},
    {"QZ_Eqn130", 129901552}, {"QZ_Eqn131", 129900592}, {"QZ_Eqn132", 129900784},
    {"QZ_Eqn133", 129901872}, {"QZ_Eqn134", 129903344}, {"QZ_Eqn135", 129903600},
    {"QZ_Eqn136", 129902768}, {"QZ_Eqn137", 129902448}, {"QZ_Eqn138", 129902640},
    {"QZ_Eqn139", 129903728}, {"QZ_Eqn140", 129902256}, {"QZ_Eqn141", 129903088},
    {"QZ_Eqn142", 129903152}, {"QZ_Eqn143", 129904048}, {"QZ_Eqn144", 129905584},
    {"QZ_Eqn146", 129904624}, {"QZ_Eqn147", 129905264}, {"QZ_Eqn148", 129904816},
    {"QZ_Eqn149", 129904880}, {"QZ_Eqn153", 129905648}, {"QZ_Eqn154", 129905840},
    {"QZ_Eqn155", 129905904}, {"QZ_Eqn156", 129904304}, {"QZ_Eqn157", 129906800},
    {"QZ_Eqn158", 129906544}, {"QZ_Eqn159", 129906736}, {"QZ_Eqn160", 129907760},
    {"QZ_Eqn161", 129906992}, {"QZ_Eqn162", 129907824}, {"QZ_Eqn163", 129907440},
    {"QZ_Eqn164", 129906224}, {"QZ_Eqn165", 129906672}, {"QZ_Eqn166", 129907184},
    {"QZ_Eqn167", 129909360}, {"QZ_Eqn168", 129908400}, {"QZ_Eqn169", 129908528},
    {"QZ_Eqn170", 129909040}, {"QZ_Eqn171", 129908784}, {"QZ_Eqn172", 129908592},
    {"QZ_Eqn173", 129908144}, {"QZ_Eqn174", 129908848}, {"QZ_Eqn176", 129909744},
    {"QZ_Eqn177", 129910000}, {"QZ_Eqn178", 129908272}, {"QZ_Eqn179", 129910576},
    {"QZ_Eqn183", 129911024}};

// A seeded sample of the product CALCPHASEPROPS x VALIDPHASES x PROPPHASE x
// DOFLASH x POLYMER_IN_STREAM x PROPERTYLIST x n in {0, 1, 3} x SEGMENTS
// {none, two}: every combination of the options the assignments read
// (DOFLASH the user's value, so that the list's flash rule does not
// decide it), each with every PROPPHASE and a drawn PROPERTYLIST, which
// only the walk reads. Both views agree in every row, and every call
// of the tables is registered in some row under its name and key (and no
// other). A sampled run (common/sampling.h) takes the first and the last
// combination with every list and segment setting, and each other one
// once, with those six settings in turn.
TEST_F(FlashTest, SensorViewsAgreeOverTheOptionSpace) {
  zebexp::CallLog::Get().SetEnabled(false);  // many calls, none read
  std::mt19937 pick(20261212);
  auto any = [&pick](const std::vector<const char*>& texts) {
    return texts[std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(pick)];
  };
  const std::vector<std::vector<const char*>> lists = {{}, {"A"}, {"A", "B", "C"}};
  Calls seen;
  int rows = 0;
  const bool sampled = qztest::Sampled();
  const std::size_t settings = 2 * lists.size();
  const std::size_t combinations =
      kCalcPhaseProps.size() * kValidPhases.size() * kPolymer.size() * 2;
  std::size_t setting = 0;
  for (const auto& components : lists) {
    for (bool segmented : {false, true}) {
      Held d(components);
      if (segmented) d.Segments({"S1", "S2"});
      std::size_t combination = 0;
      for (const char* calc : kCalcPhaseProps)
        for (const char* phases : kValidPhases)
          for (const char* polymer : kPolymer)
            for (bool doFlash : {false, true}) {
              const std::size_t c = combination++;
              if (sampled && c != 0 && c + 1 != combinations && c % settings != setting) {
                any(kPropertyLists);  // the same draws as a whole run
                continue;
              }
              Settle(d,
                     {{"CALCPHASEPROPS", calc},
                      {"VALIDPHASES", phases},
                      {"POLYMER_IN_STREAM", polymer}},
                     &doFlash);
              const char* properties = any(kPropertyLists);
              for (const char* phase : kPropPhases) {
                ++rows;
                SCOPED_TRACE(std::to_string(components.size()) + " components" +
                             (segmented ? ", 2 segments, " : ", ") + calc + ", " + phases +
                             ", polymer " + polymer + ", DOFLASH " + (doFlash ? "true" : "false") +
                             ", " + phase + ", " + properties);
                ASSERT_TRUE(d.Option("PROPPHASE", phase));
                ASSERT_TRUE(d.Option("PROPERTYLIST", properties));
                const zebexp::ConsistencyReport report = zebexp::CheckConsistency(d.flash(), 0);
                ASSERT_TRUE(report.ok()) << report.Text();
                CollectCalls(d.flash(), seen);
              }
            }
      ++setting;
    }
  }
  EXPECT_GE(rows, sampled ? 2000 / static_cast<int>(settings) : 2000);
  EXPECT_EQ(seen, kEveryCall);
}

// --- the edge cases of the groups ---------------------------------------------------------

constexpr char kAllFour[] = "Dynamic Viscosity\"Heat Capacity\"Thermal Conductivity\"Entropy\"";

struct EdgeCase {
  const char* what;
  qztest::TextList components;
  std::initializer_list<Options::value_type> options;
  int doFlash;   // -1: as the assignments decide; 0, 1: the user's value
  int from, to;  // the groups compared
  qztest::TextList names;
};

// clang-format off
const EdgeCase kEdgeCases[] = {
  {"Vapor-Only takes ZPROPS from Z whatever PROPPHASE says", {"A"},
   {{"CALCPHASEPROPS", "yes"}, {"VALIDPHASES", "Vapor-Only"}, {"PROPPHASE", "Vapor"}}, -1, 1, 100,
   {"QZ_Eqn1@1", "QZ_Eqn3@2", "QZ_Eqn9@3", "QZ_Eqn10@4", "QZ_Eqn11@5", "QZ_Eqn12@6",
    "QZ_Eqn13@7", "QZ_Eqn14@8", "QZ_Eqn100@81"}},
  {"Solid-Only, Total", {"A"}, {{"VALIDPHASES", "Solid-Only"}}, -1, 1, 100,
   {"QZ_Eqn2@1", "QZ_Eqn3@2"}},
  {"Solid-Only, Vapor", {"A"}, {{"VALIDPHASES", "Solid-Only"}, {"PROPPHASE", "Vapor"}}, -1, 1, 100,
   {"QZ_Eqn2@1", "QZ_Eqn4@2"}},
  {"Solid-Only, a liquid: no ZPROPS equation", {"A"},
   {{"VALIDPHASES", "Solid-Only"}, {"PROPPHASE", "1st liquid"}}, 1, 1, 100, {"QZ_Eqn2@1"}},
  {"Liquid of Vapor-Liquid", {"A"}, {{"VALIDPHASES", "Vapor-Liquid"}, {"PROPPHASE", "Liquid"}}, -1,
   1, 100, {"QZ_Eqn2@1", "QZ_Eqn7@2"}},
  {"Liquid of two liquids, weighted", {"A"},
   {{"VALIDPHASES", "Vapor-Liquid-FreeWater"}, {"PROPPHASE", "Liquid"}}, -1, 1, 100,
   {"QZ_Eqn2@1", "QZ_Eqn8@2"}},
  {"2nd liquid of Liquid-FreeWater", {"A"},
   {{"VALIDPHASES", "Liquid-FreeWater"}, {"PROPPHASE", "2nd liquid"}}, -1, 1, 100,
   {"QZ_Eqn2@1", "QZ_Eqn6@2"}},
  {"DOFLASH false: no link in any group", {"A"},
   {{"VALIDPHASES", "Vapor-Liquid"}}, 0, 1, 100, {"QZ_Eqn2@1", "QZ_Eqn3@2"}},
  {"Vapor-Liquid-Liquid with phase properties: 19 links, then 95 to 100", {"A"},
   {{"CALCPHASEPROPS", "Yes"}, {"VALIDPHASES", "Vapor-Liquid-Liquid"}}, -1, 1, 100,
   {"QZ_Eqn1@1", "QZ_Eqn3@2", "QZ_Eqn68@62", "QZ_Eqn69@63", "QZ_Eqn70@64", "QZ_Eqn71@65",
    "QZ_Eqn72@66", "QZ_Eqn73@67", "QZ_Eqn74@68", "QZ_Eqn75@69", "QZ_Eqn76@70", "QZ_Eqn77@71",
    "QZ_Eqn78@72", "QZ_Eqn79@73", "QZ_Eqn80@74", "QZ_Eqn81@75", "QZ_Eqn82@76", "QZ_Eqn83@77",
    "QZ_Eqn84@78", "QZ_Eqn85@79", "QZ_Eqn86@80", "QZ_Eqn95@81", "QZ_Eqn96@81", "QZ_Eqn97@81",
    "QZ_Eqn98@81", "QZ_Eqn99@81", "QZ_Eqn100@81"}},
  {"a user's DOFLASH false with a polymer: no element, no polymer link", {"A"},
   {{"POLYMER_IN_STREAM", "Yes"}, {"CALCPHASEPROPS", "Yes"}, {"VALIDPHASES", "Liquid-Only"}}, 0,
   1, 100, {"QZ_Eqn1@1", "QZ_Eqn3@2", "QZ_Eqn100@81"}},
  {"polymer links of the liquid, one per shared segment", {"A"},
   {{"POLYMER_IN_STREAM", "Yes"}, {"CALCPHASEPROPS", "Yes"}, {"VALIDPHASES", "Liquid-Only"}}, -1,
   1, 100,
   {"QZ_Eqn1@1", "QZ_Eqn3@2", "QZ_Eqn15@9", "QZ_Eqn16@10", "QZ_Eqn17@11", "QZ_Eqn18@12",
    "QZ_Eqn19@13", "QZ_Eqn20@14", "QZ_Eqn100@81", "QZ_Eqn192@100", "QZ_Eqn193@100",
    "QZ_Eqn193@100", "QZ_Eqn194@100"}},
  {"polymer with Vapor-Only: no polymer link", {"A"},
   {{"POLYMER_IN_STREAM", "Yes"}, {"CALCPHASEPROPS", "Yes"}, {"VALIDPHASES", "Vapor-Only"}}, -1,
   100, 100, {}},
  {"True Composition, three components: 28 equations", {"A", "B", "C"},
   {{"PROPERTYLIST", "True Composition\""}}, -1, 82, 98,
   {"QZ_Eqn101@82", "QZ_Eqn101@82", "QZ_Eqn101@82", "QZ_Eqn101@82", "QZ_Eqn101@82",
    "QZ_Eqn101@82", "QZ_Eqn101@82", "QZ_Eqn101@82", "QZ_Eqn101@82", "QZ_Eqn101@82",
    "QZ_Eqn101@82", "QZ_Eqn101@82", "QZ_Eqn102@82", "QZ_Eqn103@82", "QZ_Eqn104@82",
    "QZ_Eqn105@82", "QZ_Eqn106@82", "QZ_Eqn107@82", "QZ_Eqn108@82", "QZ_Eqn106@82",
    "QZ_Eqn107@82", "QZ_Eqn108@82", "QZ_Eqn106@82", "QZ_Eqn107@82", "QZ_Eqn108@82",
    "QZ_Eqn109@82", "QZ_Eqn109@82", "QZ_Eqn109@82"}},
  {"pH listed first still comes after specific gravity", {"A"},
   {{"PROPERTYLIST", "pH\"Specific Gravity (60/60 F)\""}}, -1, 82, 98,
   {"QZ_Eqn110@83", "QZ_Eqn118@90"}},
  {"Low Heating Values: gross then net", {"A"}, {{"PROPERTYLIST", "Low Heating Values\""}}, -1,
   82, 98, {"QZ_Eqn114@87", "QZ_Eqn115@87"}},
  {"Heat Capacity, Total, Vapor-Liquid-Liquid", {"A"},
   {{"PROPERTYLIST", "Heat Capacity\""}, {"VALIDPHASES", "Vapor-Liquid-Liquid"}}, -1, 82, 98,
   {"QZ_Eqn140@96", "QZ_Eqn146@96", "QZ_Eqn147@96", "QZ_Eqn151@96", "QZ_Eqn152@96"}},
  {"a single phase without phase properties: nothing", {"A"},
   {{"PROPERTYLIST", kAllFour}, {"PROPPHASE", "Vapor"}}, -1, 82, 98, {}},
  {"Dynamic Viscosity, Total, Vapor-Liquid: no VISC", {"A"},
   {{"PROPERTYLIST", "Dynamic Viscosity\""}, {"VALIDPHASES", "Vapor-Liquid"}}, -1, 82, 98,
   {"QZ_Eqn126@95", "QZ_Eqn128@95"}},
  {"Heat Capacity, Total, Liquid-FreeWater", {"A"},
   {{"PROPERTYLIST", "Heat Capacity\""}, {"VALIDPHASES", "Liquid-FreeWater"}}, -1, 82, 98,
   {"QZ_Eqn146@96", "QZ_Eqn147@96", "QZ_Eqn150@96"}},
  {"Total, Liquid-Only with a polymer: the polymer liquid routines on Z", {"A"},
   {{"PROPERTYLIST", kAllFour}, {"VALIDPHASES", "Liquid-Only"}, {"POLYMER_IN_STREAM", "yes"}},
   -1, 82, 98, {"QZ_Eqn133@95", "QZ_Eqn142@96", "QZ_Eqn159@97", "QZ_Eqn172@98"}},
  {"Total, Solid-Only: nothing", {"A"},
   {{"PROPERTYLIST", kAllFour}, {"VALIDPHASES", "Solid-Only"}}, -1, 82, 98, {}},
  {"1st liquid with phase properties: the liquid routine on ZPROPS", {"A"},
   {{"PROPERTYLIST", kAllFour}, {"PROPPHASE", "1st liquid"}, {"CALCPHASEPROPS", "Yes"}}, -1, 82,
   98, {"QZ_Eqn124@95", "QZ_Eqn137@96", "QZ_Eqn154@97", "QZ_Eqn167@98"}},
  {"letter case: total, no polymer", {"A"},
   {{"PROPERTYLIST", "Entropy\""}, {"PROPPHASE", "total"}, {"POLYMER_IN_STREAM", "no"}}, -1, 82,
   98, {"QZ_Eqn170@98", "QZ_Eqn173@98", "QZ_Eqn175@98"}},
  {"cumulative flows: the call, both branches, the sums", {"A", "B"},
   {{"PROPERTYLIST", "Cumulative flows\""}}, -1, 82, 100,
   {"QZ_Eqn183@99", "QZ_Eqn184@99", "QZ_Eqn184@99", "QZ_Eqn185@99", "QZ_Eqn185@99",
    "QZ_Eqn186@99", "QZ_Eqn187@99", "QZ_Eqn187@99", "QZ_Eqn188@99", "QZ_Eqn188@99",
    "QZ_Eqn189@99", "QZ_Eqn190@99", "QZ_Eqn191@99"}},
};
// clang-format on

TEST_F(FlashTest, SensorEdgeCasesOfItsGroups) {
  for (const EdgeCase& row : kEdgeCases) {
    SCOPED_TRACE(row.what);
    Held d(row.components);
    d.Segments({"S1", "S2"});
    const bool doFlash = row.doFlash == 1;
    Settle(d, Options(row.options), row.doFlash >= 0 ? &doFlash : nullptr);
    const zebexp::ConsistencyReport report = zebexp::CheckConsistency(d.flash(), 0);
    ASSERT_TRUE(report.ok()) << report.Text();
    EXPECT_EQ(InGroups(Names(d.flash()), row.from, row.to), qztest::Texts(row.names));
  }
}

// --- token sequences and the run-time block ------------------------------------------------

// The sequences the tables spell out: the fraction-weighted liquid
// composition, the three-phase density with its integer 1, the true liquid
// flow with its integer 1, the mean liquid heat capacity with its real
// 1e-05, the cumulative flows' block (condition, both branches, the
// integer 3600) and its sums.
TEST_F(FlashTest, SensorTokenSequences) {
  {
    Held d({"A"});
    Settle(d, {{"VALIDPHASES", "Vapor-Liquid-FreeWater"}, {"PROPPHASE", "Liquid"}});
    ASSERT_TRUE(zebexp::CheckConsistency(d.flash(), 0).ok());
    EXPECT_EQ(qztest::ListingDiff(
                  {"QZ_Eqn8 2 [20] [21] [19] LF1 LF2 ZPROPS(A) [19] [21] LF1 X1(A) [21] LF2 X2(A)"},
                  d.flash(), 0, {8, 8}),
              "");
  }
  {
    Held d({"A"});
    Settle(d, {{"CALCPHASEPROPS", "Yes"},
               {"VALIDPHASES", "Vapor-Liquid-Liquid"},
               {"PROPERTYLIST", "Heat Capacity\"True Composition\""}});
    ASSERT_TRUE(zebexp::CheckConsistency(d.flash(), 0).ok());
    EXPECT_EQ(qztest::ListingDiff({"QZ_Eqn96 81 [20] 1 [21] RHO [19] [19] [22] VF RHOV [22] LF1 "
                                   "RHOL1 [22] [20] [20] 1 VF LF1 RHOL2"},
                                  d.flash(), 0, {96, 96}),
              "");
    EXPECT_EQ(qztest::ListingDiff({"QZ_Eqn103 82 [20] TRUETOTALLIQUIDFLOW [21] TRUETOTALFLOW [20] "
                                   "[20] 1 TRUE_SF TRUE_VF"},
                                  d.flash(), 0, {103, 103}),
              "");
    EXPECT_EQ(qztest::ListingDiff({"QZ_Eqn151 96 [20] CPL [22] [19] [21] LF1 CPL1 [21] LF2 CPL2 "
                                   "[19] 1e-05 [19] LF1 LF2"},
                                  d.flash(), 0, {151, 151}),
              "");
  }
  Held d({"A"});
  Settle(d, {{"PROPERTYLIST", "Cumulative flows\""}});
  ASSERT_TRUE(zebexp::CheckConsistency(d.flash(), 0).ok());
  EXPECT_EQ(qztest::ConditionDiff({"QZ_If81 1 [10] [39] [19] -1.0 SOLMODE 1e-05"}, d.flash()), "");
  EXPECT_EQ(qztest::ListingDiff(
                {"QZ_Eqn184 99 [19] $FCCUM(A) FCCUM(A)", "QZ_Eqn185 99 [19] $FMCCUM(A) FMCCUM(A)",
                 "QZ_Eqn186 99 [19] $FVCUM FVCUM"},
                d.flash(), 0, {184, 186}),
            "");
  EXPECT_EQ(qztest::ListingDiff({"QZ_Eqn189 99 [20] [21] $FVCUM [22] 3600 TIMESCALER FV",
                                 "QZ_Eqn190 99 [20] FCUM [44] FCCUM(A) [0]",
                                 "QZ_Eqn191 99 [20] FMCUM [44] FMCCUM(A) [0]"},
                                d.flash(), 0, {189, 191}),
            "");
  // Z and MWC reach the holder's arrays (Z its ZN), named from the holder.
  EXPECT_EQ(Tokens(d.flash(), d.top(), "QZ_Eqn187"),
            "20 21 $FLASH.FCCUM(\"A\") 22 int(3600) FLASH.TIMESCALER 21 F ZN(\"A\")");
  EXPECT_EQ(
      Tokens(d.flash(), d.top(), "QZ_Eqn188"),
      "20 21 $FLASH.FMCCUM(\"A\") 22 int(3600) FLASH.TIMESCALER 21 21 F ZN(\"A\") MWC(\"A\")");
}

// The host takes the steady-state branch within 1e-05 of mode 1 and the
// dynamic one at 0; the block counts its shared numbers once, so the group
// adds 2n + 4 to the set-up's total.
TEST_F(FlashTest, SensorCumulativeFlowsFollowTheSolutionMode) {
  Held d({"A", "B"});
  Settle(d, {});
  const int without = zebexp::CheckConsistency(d.flash(), 0).setUpResult;
  ASSERT_TRUE(d.Option("PROPERTYLIST", "Cumulative flows\""));
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(d.flash(), 0);
  ASSERT_TRUE(report.ok()) << report.Text();
  EXPECT_EQ(report.setUpResult - without, 2 * 2 + 4);
  auto active = [&d] {
    std::vector<std::string> names;
    for (const QZ_EquationType* e : zebexp::ActiveEquations(d.flash())) {
      if (e == nullptr) continue;
      const std::string name = e->Name();
      if (name >= "QZ_Eqn184" && name <= "QZ_Eqn189") names.push_back(name);
    }
    return names;
  };
  d.flash().SOLMODE.SetCurrentValue(1.000001);
  EXPECT_TRUE(zebexp::ConditionHolds(d.flash(), 0));
  EXPECT_EQ(active(), (std::vector<std::string>{"QZ_Eqn184", "QZ_Eqn184", "QZ_Eqn185", "QZ_Eqn185",
                                                "QZ_Eqn186"}));
  d.flash().SOLMODE.SetCurrentValue(0.0);
  EXPECT_FALSE(zebexp::ConditionHolds(d.flash(), 0));
  EXPECT_EQ(active(), (std::vector<std::string>{"QZ_Eqn187", "QZ_Eqn187", "QZ_Eqn188", "QZ_Eqn188",
                                                "QZ_Eqn189"}));
}

// --- links that meet the element's sets ------------------------------------------------------

// A component of the sensor's list that the flash's list lacks gets no
// component link (the ZPROPS equations still cover the sensor's list), and
// a segment the flash's SEGMENTS lacks no segment link.
TEST_F(FlashTest, SensorLinksMeetTheElementsSets) {
  Held d({"A", "B"});
  d.Segments({"S1", "S2"});
  Settle(d, {{"CALCPHASEPROPS", "Yes"}, {"POLYMER_IN_STREAM", "Yes"}});
  QZ_PROPS_FLASH2* flash = d.flash().PFLASH2.FindElement(1);
  ASSERT_NE(flash, nullptr);
  const char* one[] = {"A"};
  flash->ComponentList.SetComponents(one, 1);
  flash->SEGMENTS.SetCurrentValue(QZ_StrSetValue("S2\""));
  flash->SetDims();
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(d.flash(), 0);
  ASSERT_TRUE(report.ok()) << report.Text();
  const std::vector<std::string> names = Names(d.flash());
  EXPECT_EQ(InGroups(names, 2, 2), (std::vector<std::string>{"QZ_Eqn3@2", "QZ_Eqn3@2"}));
  EXPECT_EQ(InGroups(names, 31, 33),
            (std::vector<std::string>{"QZ_Eqn37@31", "QZ_Eqn38@32", "QZ_Eqn39@33"}));
  EXPECT_EQ(InGroups(names, 100, 100),
            (std::vector<std::string>{"QZ_Eqn198@100", "QZ_Eqn199@100", "QZ_Eqn200@100"}));
  EXPECT_EQ(qztest::ListingDiff({"QZ_Eqn199 100 [20] PFLASH2(1).SFLOWC(S2) SFLOWC(S2)"}, d.flash(),
                                0, {199, 199}),
            "");
}

// A pattern run with every block selected, failing at each allocation in
// turn: it ends with the failure, leaves no call without its adapter, and
// the host is left balanced (the fixture's check).
TEST_F(FlashTest, SensorPatternSurvivesEveryAllocationFailure) {
  Held d({"A", "B"});
  d.Segments({"S1"});
  Settle(d, {{"CALCPHASEPROPS", "Yes"},
             {"VALIDPHASES", "Vapor-Liquid-Liquid"},
             {"POLYMER_IN_STREAM", "Yes"},
             {"PROPERTYLIST", kPropertyLists[1]}});
  QZ_ModelType::m_stLastGroup = 0;
  ASSERT_GE(d.flash().SetUpEquations(), 0);
  EXPECT_GT(PatternRunsUnderEachAllocationFailure(d.flash()), 0);
}

}  // namespace
}  // namespace stream_sensor_equations_test
}  // namespace flash_test
