// The material stream's feed block (its equations from "QZ_Eqn203" to
// "QZ_Eqn307"): a stream driven with the user's settings through the
// host's calls, its registered equations read back by name, their residuals
// evaluated at states worked out by hand, the degrees-of-freedom check of
// the block on its own, and the two views over a sample of settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/text_list.h"
#include "common/token_listing.h"
#include "frame/equation_walk.h"
#include "streams/stream_types.h"
#include "zebexp/alloc.h"
#include "zebexp/consistency.h"
#include "zebexp/evaluate.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/render.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace material_stream_feed_test {
namespace {

using Settings = std::vector<std::string>;

// --- a stream set as the user sets it -------------------------------------------------

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

QZ_StrSetValue TextSet(const std::vector<std::string>& words, std::size_t from) {
  QZ_StrSetValue set;
  for (std::size_t i = from; i < words.size(); ++i) set.Add(words[i].c_str());
  return set;
}

void SetComponents(QZ_COMPONENTLISTNAME& list, const std::vector<std::string>& words) {
  std::vector<const char*> names;
  for (std::size_t i = 1; i < words.size(); ++i) names.push_back(words[i].c_str());
  list.SetComponents(names.data(), static_cast<int>(names.size()));
}

QZ_Variable* VariableOf(QZ_MATERIALSTREAM& s, const std::string& name) {
  return dynamic_cast<QZ_Variable*>(s.FindProperty(name.c_str()));
}

// One setting made before the stream is dimensioned, as the user makes it:
//   lists A B ...      the stream's and both ports' component lists
//   inlet A B ...      the inlet's component list alone (after "lists")
//   NAME WORDS...      a member: a set takes the words, a logical "true" or
//                      "false", any other member the one word as its text
//   global NAME VALUE  a logical global parameter of the simulation
//   rf                 reverse flow: GLOBALRFLOW and PDRIVEN true
//   cut                IN_F connected, PASSTHROUGH "Cut"
//   connect PORT       the host connected the port
//   fixed NAME         the user fixed variable NAME
//   free NAME          the user freed variable NAME (a feed's own
//                      assignments fix its total flow)
//   linked NAME        the host connected variable NAME (its ISCONNECTED)
//   matched            the host matched IN_F.SLIP (its ISMATCHED)
// Settings for after the assignments ("assay", "blend", "value", and "fix
// PATH", a variable the dimensions make, such as an array's element) are
// passed over here.
void Apply(zebexp::Simulation& simulation, QZ_MATERIALSTREAM& s, const std::string& setting) {
  const std::vector<std::string> w = Words(setting);
  ASSERT_FALSE(w.empty());
  const std::string& first = w[0];
  if (first == "assay" || first == "blend" || first == "value" || first == "fix") return;
  if (first == "lists") {
    SetComponents(s.ComponentList, w);
    SetComponents(s.IN_F.ComponentList, w);
    SetComponents(s.OUT_P.ComponentList, w);
  } else if (first == "inlet") {
    SetComponents(s.IN_F.ComponentList, w);
  } else if (first == "rf") {
    Apply(simulation, s, "global GLOBALRFLOW true");
    Apply(simulation, s, "PDRIVEN true");
  } else if (first == "cut") {
    Apply(simulation, s, "connect IN_F");
    Apply(simulation, s, "PASSTHROUGH Cut");
  } else if (first == "connect") {
    auto* port = dynamic_cast<QZ_GENERICPORT*>(s.FindProperty(w.at(1).c_str()));
    ASSERT_NE(port, nullptr) << setting;
    port->IsConnected.SetCurrentValue(YWValue(true));
  } else if (first == "global") {
    auto* global = static_cast<QZ_VarParam*>(simulation.Global(w.at(1).c_str()));
    ASSERT_NE(global, nullptr) << setting;
    global->SetCurrentValue(YWValue(w.at(2) == "true"));
  } else if (first == "fixed" || first == "free" || first == "linked") {
    QZ_Variable* x = VariableOf(s, w.at(1));
    ASSERT_NE(x, nullptr) << setting;
    if (first == "fixed")
      x->SPEC().SetCurrentValue(YWValue(QZ_SPEC_FIXED));
    else if (first == "free")
      x->SPEC().SetCurrentValue(YWValue(QZ_SPEC_FREE));
    else
      x->ISCONNECTED().SetCurrentValue(YWValue(true));
  } else if (first == "matched") {
    s.IN_F.SLIP.ISMATCHED().SetCurrentValue(YWValue(true));
  } else {
    auto* member = dynamic_cast<QZ_VarParam*>(s.FindProperty(first.c_str()));
    ASSERT_NE(member, nullptr) << setting;
    if (dynamic_cast<QZ_Set*>(member) != nullptr)
      member->SetCurrentValue(TextSet(w, 1));
    else if (w.at(1) == "true" || w.at(1) == "false")
      member->SetCurrentValue(YWValue(w[1] == "true"));
    else
      member->SetCurrentValue(YWValue(w[1].c_str()));
  }
}

// An object by its path from the stream: "F", "ZR(A)", "IN_F.Z(A)",
// "ASSAYS(OIL).ZN(A)"; null when there is none.
QZ_Type* Find(QZ_Container& top, const std::string& path) {
  std::vector<std::string> parts(1);
  int depth = 0;
  for (const char ch : path) {
    depth += ch == '(' ? 1 : ch == ')' ? -1 : 0;
    if (ch == '.' && depth == 0)
      parts.emplace_back();
    else
      parts.back() += ch;
  }
  QZ_Type* at = &top;
  for (const std::string& part : parts) {
    auto* container = dynamic_cast<QZ_Container*>(at);
    if (container == nullptr) return nullptr;
    const std::size_t paren = part.find('(');
    at = container->FindProperty(part.substr(0, paren).c_str());
    if (at == nullptr || paren == std::string::npos) continue;
    auto* array = dynamic_cast<QZ_BASE_S*>(at);
    const std::string index = part.substr(paren + 1, part.size() - paren - 2);
    at = array != nullptr ? array->Find(index.c_str()) : nullptr;
  }
  return at;
}

// The settings that follow the assignments: an assay's or blend's
// components (ASSAYNAMES or BLENDNAMES names it), a value by path.
void ApplyAfter(QZ_MATERIALSTREAM& s, const std::string& setting) {
  const std::vector<std::string> w = Words(setting);
  if (w[0] == "assay" || w[0] == "blend") {
    QZ_GENERICMODEL* block =
        w[0] == "assay" ? static_cast<QZ_GENERICMODEL*>(s.ASSAYS.FindElement(w.at(1).c_str()))
                        : s.BLENDS.FindElement(w.at(1).c_str());
    ASSERT_NE(block, nullptr) << setting;
    SetComponents(block->ComponentList, std::vector<std::string>(w.begin() + 1, w.end()));
    block->SetDims();
  } else if (w[0] == "value") {
    auto* x = dynamic_cast<QZ_VarParam*>(Find(s, w.at(1)));
    ASSERT_NE(x, nullptr) << setting;
    x->SetCurrentValue(std::strtod(w.at(2).c_str(), nullptr));
  } else if (w[0] == "fix") {
    auto* x = dynamic_cast<QZ_Variable*>(Find(s, w.at(1)));
    ASSERT_NE(x, nullptr) << setting;
    x->SPEC().SetCurrentValue(YWValue(QZ_SPEC_FIXED));
  }
}

// A stream through the host's life up to its equations: references bound,
// the settings, the ports and the stream dimensioned, one assignment run
// with the host's arguments (1, 0), the references bound again, the
// settings that follow; then both equation views with the host's last group
// at 0, so the feed block lies in group 144.
class FeedStream {
 public:
  explicit FeedStream(const Settings& settings) {
    m_simulation.Bind(m_stream);
    for (const std::string& setting : settings) Apply(m_simulation, m_stream, setting);
    m_stream.IN_F.SetDims();
    m_stream.OUT_P.SetDims();
    m_stream.SetDims();
    EXPECT_EQ(m_stream.ExecuteAssignments(1, 0), 0);
    m_simulation.Bind(m_stream);
    for (const std::string& setting : settings) ApplyAfter(m_stream, setting);
  }

  QZ_MATERIALSTREAM& Stream() { return m_stream; }

  void Register() {
    QZ_ModelType::m_stLastGroup = 0;
    EXPECT_GE(m_stream.SetUpEquations(), 0);
    int* none = nullptr;
    EXPECT_GE(m_stream.JacPattern(none, none, nullptr), 0);
  }

 private:
  zebexp::Simulation m_simulation;  // outlives the stream, as the host's does
  QZ_MATERIALSTREAM m_stream;
};

// The statement number of "QZ_Eqn<n>"; 0 for any other name.
int Number(const char* name) {
  const std::string text = name;
  return text.rfind("QZ_Eqn", 0) == 0 ? std::atoi(text.c_str() + 6) : 0;
}

bool InFeedBlock(const QZ_EquationType& e) {
  return Number(e.Name()) >= 203 && Number(e.Name()) <= 307;
}

// The feed block's registered equations, in registration order.
std::vector<const QZ_EquationType*> FeedEquations(const QZ_ModelType& model) {
  const zebexp::EquationRecord record(model);
  std::vector<const QZ_EquationType*> out;
  for (int i = 0; i < record.EquationCount(); ++i)
    if (InFeedBlock(*record.Equation(i))) out.push_back(record.Equation(i));
  return out;
}

std::vector<std::string> Names(const std::vector<const QZ_EquationType*>& equations) {
  std::vector<std::string> out;
  for (const QZ_EquationType* e : equations) out.push_back(e->Name());
  return out;
}

class FeedTest : public qztest::HostBalancedTest {
 protected:
  FeedStream& Make(const Settings& settings) {
    m_feed = std::make_unique<FeedStream>(settings);
    m_feed->Register();
    return *m_feed;
  }
  ~FeedTest() override { m_feed.reset(); }

  std::unique_ptr<FeedStream> m_feed;
};

// --- residuals at states worked out by hand ----------------------------------------------

struct ResidualCase {
  const char* name;
  qztest::TextList settings;  // with the state, as values
  int statement;
  int instances;
};

// Every instance of the statement is 0 at the state, within 1e-12 of the
// largest of 1 and its operands.
// clang-format off
const ResidualCase kResidualCases[] = {
  // IN_F.Z(i) = ZR(i) / max(ZR(A) + ZR(B), 0.01).
  {"MoleFractions",
   {"lists A B", "COMPBASIS Mole-Frac",
    "value ZR(A) 0.6", "value ZR(B) 0.4", "value IN_F.Z(A) 0.6", "value IN_F.Z(B) 0.4"},
   261, 2},
  // Fractions summing to less than 0.01 are divided by 0.01: IN_F.Z =
  // (0.002, 0.003) / 0.01 = (0.2, 0.3).
  {"MoleFractionsBelowTheFloor",
   {"lists A B", "COMPBASIS Mole-Frac",
    "value ZR(A) 0.002", "value ZR(B) 0.003", "value IN_F.Z(A) 0.2", "value IN_F.Z(B) 0.3"},
   261, 2},
  // IN_F.Z(A) = (0.5/78.114) / (0.5/78.114 + 0.5/92.141) = 92.141/170.255
  // = 0.541194..., IN_F.Z(B) = 78.114/170.255 = 0.458806...; the sum
  // 0.0118 is above the floor 0.01/92.141.
  {"MassFractions",
   {"lists A B", "COMPBASIS Mass-Frac", "value ZMR(A) 0.5", "value ZMR(B) 0.5",
    "value MWC(A) 78.114", "value MWC(B) 92.141",
    "value IN_F.Z(A) 0.5411940912161171", "value IN_F.Z(B) 0.45880590878388305"},
   265, 2},
  // No specified mass flow at all: IN_F.Z(c) = 0 / (MWC(c) * (0.00001 + 0)).
  {"NoMassFlow",
   {"lists A B", "COMPBASIS Mass-Flow", "value FMCR(A) 0", "value FMCR(B) 0",
    "value MWC(A) 78.114", "value MWC(B) 92.141", "value IN_F.Z(A) 0", "value IN_F.Z(B) 0"},
   253, 2},
  // ZVLSTDN(c) = ZN(c) VLSTDC(c) / (ZN(A) VLSTDC(A) + ZN(B) VLSTDC(B)):
  // with ZN (0.5, 0.5) and VLSTDC (0.0887, 0.1063) the sum is 0.0975, so
  // ZVLSTDN = (0.04435, 0.05315) / 0.0975 = (0.454872, 0.545128), = 0.0887 /
  // 0.195 and 0.1063 / 0.195.
  {"StdVolFractionsFromMoleFractions",
   {"lists A B", "FLOWBASIS StdVol", "value ZN(A) 0.5", "value ZN(B) 0.5",
    "value VLSTDC(A) 0.0887", "value VLSTDC(B) 0.1063",
    "value ZVLSTDN(A) 0.45487179487179487", "value ZVLSTDN(B) 0.54512820512820513"},
   248, 2},
  // Z(i) = ZR(i) + ZR(OIL) * OIL.ZN(i) + ZR(MIX) * MIX.ZN(i):
  // Z(A) = 0.2 + 0.5 * 0.4 + 0.1 * 0.5 = 0.45, Z(B) = 0.2 + 0.5 * 0.6 + 0.1 * 0.5 = 0.55.
  {"AssayAndBlendMixedIn",
   {"lists A B", "COMPBASIS Mole-Frac", "ASSAYBLEND true", "ASSAYNAMES OIL", "BLENDNAMES MIX",
    "FEEDCOMPS A B OIL MIX", "assay OIL A B", "blend MIX A B",
    "value ZR(A) 0.2", "value ZR(B) 0.2", "value ZR(OIL) 0.5", "value ZR(MIX) 0.1",
    "value ASSAYS(OIL).ZN(A) 0.4", "value ASSAYS(OIL).ZN(B) 0.6",
    "value BLENDS(MIX).ZN(A) 0.5", "value BLENDS(MIX).ZN(B) 0.5",
    "value Z(A) 0.45", "value Z(B) 0.55"},
   258, 2},
};
// clang-format on

void PrintTo(const ResidualCase& c, std::ostream* os) { *os << c.name; }

class FeedResidualTest : public FeedTest, public ::testing::WithParamInterface<ResidualCase> {};

TEST_P(FeedResidualTest, ZeroAtTheHandWorkedState) {
  const ResidualCase& c = GetParam();
  FeedStream& feed = Make(qztest::Texts(c.settings));
  int instances = 0;
  for (const QZ_EquationType* e : FeedEquations(feed.Stream())) {
    if (Number(e->Name()) != c.statement) continue;
    ++instances;
    const zebexp::Evaluation r = zebexp::Evaluate(*e, true);
    ASSERT_TRUE(r.ok) << r.error;
    double scale = 1.0;
    for (const zebexp::Partial& p : r.partials)
      scale = std::max(scale, std::fabs(static_cast<QZ_Variable*>(p.variable)->v()));
    EXPECT_TRUE(std::isfinite(r.value));
    EXPECT_LE(std::fabs(r.value), 1e-12 * scale) << e->Name() << " residual " << r.value;
  }
  EXPECT_EQ(instances, c.instances);
}

INSTANTIATE_TEST_SUITE_P(Feed, FeedResidualTest, ::testing::ValuesIn(kResidualCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A specified flow's sign chooses the branch: 0 takes the inlet's.
TEST_F(FeedTest, AZeroSpecifiedFlowTakesTheInletBranch) {
  FeedStream& feed = Make({"lists A B", "fixed FR", "rf"});
  const zebexp::EquationRecord record(feed.Stream());
  int block = -1;
  for (int i = 0; i < record.ConditionCount(); ++i)
    if (std::string(record.ConditionName(i)) == "QZ_If55") block = i;
  ASSERT_GE(block, 0);
  auto active = [&feed] {
    std::vector<std::string> names;
    for (const QZ_EquationType* e : zebexp::ActiveEquations(feed.Stream()))
      if (e != nullptr && (Number(e->Name()) == 208 || Number(e->Name()) == 209))
        names.push_back(e->Name());
    return names;
  };
  for (const double fr : {0.0, 5.0, -5.0}) {
    SCOPED_TRACE(fr);
    feed.Stream().FR.SetCurrentValue(fr);
    EXPECT_EQ(zebexp::ConditionHolds(feed.Stream(), block), fr >= 0.0);
    EXPECT_EQ(active(), std::vector<std::string>{fr >= 0.0 ? "QZ_Eqn208" : "QZ_Eqn209"});
  }
}

// --- the block's degrees of freedom ------------------------------------------------------

// A stream whose equation views walk its feed block alone, so that the
// degrees-of-freedom check reads the block by itself, the quantities other
// blocks give fixed by hand.
class FeedOnlyStream : public QZ_MATERIALSTREAM {
 public:
  int SetUpEquations() override {
    const int base = QZ_GENERICSTREAM::SetUpEquations();
    if (base < 0) return base;
    m_groupBase = QZ_ModelType::m_stLastGroup;
    int count = base;
    qz::SetUpSink sink(*this, m_container, m_groupBase, count);
    qz::EquationWalk walk(sink);
    FeedEquations(walk);
    return SetLocalEqnCount(count);
  }
  int JacPattern(int*& rows, int*& cols, QZ_EquationType** equations) override {
    QZ_ModelExtensions& expressions = *this;
    expressions.ResetExpressions();
    int counter = QZ_GENERICSTREAM::JacPattern(rows, cols, equations);
    qz::PatternSink sink(*this, expressions, m_groupBase, counter, rows, cols);
    qz::EquationWalk walk(sink);
    FeedEquations(walk);
    return counter;
  }
};

// The problem's instance "S": the settings, the build, then the fixes.
class FeedProblem {
 public:
  FeedProblem(const Settings& settings, const std::vector<std::string>& fixed) {
    m_stream = new FeedOnlyStream;
    EXPECT_TRUE(m_problem.Add("S", m_stream));
    m_problem.GetSimulation().Bind(*m_stream);
    for (const std::string& setting : settings)
      Apply(m_problem.GetSimulation(), *m_stream, setting);
    std::string why;
    EXPECT_TRUE(m_problem.Build(&why)) << why;
    for (const std::string& path : fixed)
      EXPECT_TRUE(m_problem.Fix(("S." + path).c_str(), 1.0, &why)) << why;
  }

  // The check's under-determined variables of the stream's own (not of its
  // sub-models' elements), as paths from the stream.
  std::set<std::string> Underdetermined(const zebexp::StructureReport& report) const {
    std::set<std::string> out;
    for (const std::string_view name : report.underVariables)
      if (name.rfind("S.", 0) == 0 && name.find(").") == std::string_view::npos)
        out.emplace(name.substr(2));
    return out;
  }

  zebexp::Problem& Get() { return m_problem; }
  FeedOnlyStream& Stream() { return *m_stream; }

 private:
  zebexp::Problem m_problem;
  FeedOnlyStream* m_stream;
};

// On the "Volume" basis a set FVR is tied to FV only without reverse flow
// ("QZ_Eqn225"); with it the block leaves F and FV one equation short, and
// the degrees-of-freedom check says so before any solving. The quantities
// of other blocks are fixed: the phase split and densities, the
// composition and molar weights, the inlet's AV, the specified component
// flows and vapour fraction.
TEST_F(FeedTest, AVolumeFeedUnderReverseFlowLeavesItsFlowWithoutAnEquation) {
  const std::vector<std::string> others = {
      "VF",   "RHOV", "RHOL", "MW",         "MWC(\"A\")", "MWC(\"B\")", "ZN(\"A\")", "ZN(\"B\")",
      "RHOM", "MWV",  "VFR",  "FCR(\"A\")", "FCR(\"B\")", "IN_F.AV",    "FVR",       "RHO"};
  // No phase sub-model ("Plasma" selects none): their own equations would
  // leave unknowns of their own; the density they would give is fixed.
  const Settings volume = {"lists A B", "VALIDPHASES Plasma", "FLOWBASIS Volume", "fixed FVR"};
  {
    FeedProblem plain(volume, others);
    const std::vector<std::string> names = Names(FeedEquations(plain.Stream()));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "QZ_Eqn225");
    const zebexp::StructureReport report = zebexp::AnalyseStructure(plain.Get());
    EXPECT_TRUE(plain.Underdetermined(report).empty()) << report.Text();
  }
  Settings reverse = volume;
  reverse.push_back("rf");
  FeedProblem fault(reverse, others);
  const std::vector<std::string> names = Names(FeedEquations(fault.Stream()));
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2),
            (std::vector<std::string>{"QZ_Eqn227", "QZ_Eqn228"}));
  const zebexp::StructureReport report = zebexp::AnalyseStructure(fault.Get());
  // One equation short: F and FV (241 ties them), and what follows from F:
  // FM (242), FCN (272), FMCN (254).
  EXPECT_EQ(fault.Underdetermined(report),
            (std::set<std::string>{"F", "FV", "FM", "FCN(\"A\")", "FCN(\"B\")", "FMCN(\"A\")",
                                   "FMCN(\"B\")"}))
      << report.Text();
  EXPECT_EQ(report.underBy, 1) << report.Text();
  const zebexp::SolveReport solved = zebexp::Solve(fault.Get());
  EXPECT_FALSE(solved.converged);
  EXPECT_EQ(solved.iterations, 0) << solved.Text();
}

// A connected stream cut from its inlet keeps FEEDINDEX1 empty, while the
// gathered standard-liquid-volume composition names ZVLSTD(i) of every
// component: each such instance of "QZ_Eqn266" is left out in both views,
// and with it the inlet composition "QZ_Eqn267" would give (its loop runs
// over FEEDINDEX1). The check names the composition left without an
// equation. Fixed by hand: the flow, the phase split and densities, the
// stream's composition, molar weights and volumes, the vapour's molar
// weight and the specified vapour fraction.
TEST_F(FeedTest, ACutStreamOnTheStdVolBasisLeavesItsCompositionWithoutAnEquation) {
  FeedProblem cut({"lists A B", "cut", "COMPBASIS StdVol-Frac", "ASSAYBLEND true"},
                  {"F", "MW", "VF", "RHOV", "RHOL", "ZN(\"A\")", "ZN(\"B\")", "VLSTDC(\"A\")",
                   "VLSTDC(\"B\")", "MWC(\"A\")", "MWC(\"B\")", "VFR", "MWV"});
  EXPECT_EQ(cut.Stream().FEEDINDEX1.v().SetSize(), 0);
  // 213 215 216, the density, the totals, 245, the fractions and flows
  // (247, 251, 254 for A and B), 304 and 306: no 266, no 267.
  EXPECT_EQ(Names(FeedEquations(cut.Stream())),
            (std::vector<std::string>{"QZ_Eqn213", "QZ_Eqn215", "QZ_Eqn216", "QZ_Eqn238",
                                      "QZ_Eqn240", "QZ_Eqn241", "QZ_Eqn242", "QZ_Eqn245",
                                      "QZ_Eqn247", "QZ_Eqn247", "QZ_Eqn251", "QZ_Eqn251",
                                      "QZ_Eqn254", "QZ_Eqn254", "QZ_Eqn304", "QZ_Eqn306"}));
  const zebexp::StructureReport report = zebexp::AnalyseStructure(cut.Get());
  EXPECT_EQ(cut.Underdetermined(report),
            (std::set<std::string>{"IN_F.Z(\"A\")", "IN_F.Z(\"B\")", "VFMR"}))
      << report.Text();
  EXPECT_EQ(report.underBy, 2) << report.Text();
  const zebexp::SolveReport solved = zebexp::Solve(cut.Get());
  EXPECT_FALSE(solved.converged);
  EXPECT_EQ(solved.iterations, 0) << solved.Text();
}

// --- the two views over the settings --------------------------------------------------------

// One of the settings that matter to the feed block, drawn at random.
Settings DrawSettings(std::mt19937& random) {
  auto pick = [&random](std::initializer_list<const char*> choices) {
    std::uniform_int_distribution<std::size_t> at(0, choices.size() - 1);
    return std::string(*(choices.begin() + at(random)));
  };
  Settings s = {"lists A B"};
  if (pick({"open", "cut"}) == "cut") s.push_back("cut");
  s.push_back("FLOWBASIS " + pick({"Mole", "Mass", "Volume", "StdVol", "Other"}));
  s.push_back("COMPBASIS " + pick({"Mole-Frac", "Mass-Frac", "StdVol-Frac", "Mole-Flow",
                                   "Mass-Flow", "StdVol-Flow", "Mole-Conc", "Mass-Conc"}));
  s.push_back("TOTFLOWSPEC " + pick({"true", "false"}));
  s.push_back("TRUECOMPS " + pick({"Yes", "No"}));
  s.push_back("VALIDPHASES " +
              pick({"Vapor-Liquid", "Liquid-Only", "Vapor-Only", "Solid-Only", "Liquid-FreeWater",
                    "Vapor-Liquid-FreeWater", "Vapor-Liquid-Liquid", "Unknown"}));
  s.push_back("global GLOBALRFLOW " + pick({"true", "false"}));
  s.push_back("PDRIVEN " + pick({"true", "false"}));
  for (const char* total : {"FR", "FMR", "FVR", "FVLSTDR"}) {
    const std::string how = pick({"free", "fixed", "linked"});
    if (how != "free") s.push_back(how + " " + total);
  }
  if (pick({"unmatched", "matched"}) == "matched") s.push_back("matched");
  // Assays and blends: none, one or two of each; the second assay lacks B.
  std::string names = "A B";
  if (pick({"pure", "assays"}) == "assays") {
    s.push_back("ASSAYBLEND true");
    const std::string assays = pick({"", "OIL1", "OIL1 OIL2"});
    const std::string blends = pick({"", "MIX1", "MIX1 MIX2"});
    s.push_back("ASSAYNAMES " + assays);
    s.push_back("BLENDNAMES " + blends);
    names += " " + assays + " " + blends;
    s.push_back("FEEDCOMPS " + names);
    if (assays.find("OIL1") != std::string::npos) s.push_back("assay OIL1 A B");
    if (assays.find("OIL2") != std::string::npos) s.push_back("assay OIL2 A");
    if (blends.find("MIX1") != std::string::npos) s.push_back("blend MIX1 A B");
    if (blends.find("MIX2") != std::string::npos) s.push_back("blend MIX2 B");
  }
  // The feed index sets as the assignments leave them, or the user's.
  const std::string feed = pick({"assigned", "full", "partial", "empty"});
  if (feed == "full") s.push_back("FEEDINDEX " + names);
  if (feed == "partial") s.push_back("FEEDINDEX A OIL1 MIX2");
  if (feed == "empty") s.push_back("FEEDINDEX");
  const std::string feed1 = pick({"assigned", "full", "partial", "empty"});
  if (feed1 == "full") s.push_back("FEEDINDEX1 A B");
  if (feed1 == "partial") s.push_back("FEEDINDEX1 B");
  if (feed1 == "empty") s.push_back("FEEDINDEX1");
  return s;
}

std::string Text(const Settings& settings) {
  std::string text;
  for (const std::string& s : settings) text += (text.empty() ? "" : "; ") + s;
  return text;
}

// Over a seeded sample of the settings both views agree (the table of
// listed cases below registers every statement).
TEST_F(FeedTest, BothViewsAgreeOverASampleOfTheSettings) {
  zebexp::CallLog::Get().SetEnabled(false);  // the check reads the views, not the log
  std::mt19937 random(20240613);
  for (int i = 0; i < 100; ++i) {
    const Settings settings = DrawSettings(random);
    SCOPED_TRACE(Text(settings));
    FeedStream feed(settings);
    const zebexp::ConsistencyReport report = zebexp::CheckConsistency(feed.Stream(), 0);
    ASSERT_TRUE(report.ok()) << report.Text();
  }
}

// --- the registered equations by settings, as the listings write them --------------------

// The stream's and both ports' components are A and B unless a case says
// otherwise; the equations of the case's statement range are listed in
// registration order (group 144), with the run-time blocks' conditions.
struct ListedCase {
  const char* what;
  qztest::TextList settings;
  int first;
  int last;
  qztest::TextList equations;
  qztest::TextList conditions = {};
};

// clang-format off
const ListedCase kListedCases[] = {
  // Whether the block exists.
  {"a connected inlet passing through: no feed block", {"connect IN_F"}, 203, 307, {}},
  {"a connected inlet cut: the block", {"cut"}, 240, 240,
   {"QZ_Eqn240 144 [20] 1.0 [21] IN_F.V RHO"}},
  {"no mixed substream: no feed block", {"MIXEDSUBSTREAM No"}, 203, 307, {}},

  // The true-component feed and the total flow on the flow basis.
  {"true components, FR free", {"TRUECOMPS yes", "free FR"}, 203, 236,
   {"QZ_Eqn203 144 [20] FR [21] F_T [20] 1.0 [44] GEN(A) GEN(B) [0]",
    "QZ_Eqn204 144 [20] [21] FR ZR_N(A) [21] F_T [20] IN_F.Z(A) GEN(A)",
    "QZ_Eqn204 144 [20] [21] FR ZR_N(B) [21] F_T [20] IN_F.Z(B) GEN(B)",
    "QZ_Eqn205[1] 144 call YW55IF_gpi0wx",
    "QZ_Eqn212 144 [20] F_T F",
    "QZ_Eqn215 144 [20] FMR [21] FR MW",
    "QZ_Eqn216 144 [20] FR [21] FVR RHO"}},
  {"Mole, FR fixed, no reverse flow", {"fixed FR"}, 203, 236,
   {"QZ_Eqn211 144 [20] [21] FR IN_F.AV F",
    "QZ_Eqn215 144 [20] FMR [21] FR MW",
    "QZ_Eqn216 144 [20] FR [21] FVR RHO"}},
  {"Mole, FR free", {"free FR"}, 203, 236,
   {"QZ_Eqn213 144 [20] FR F",
    "QZ_Eqn215 144 [20] FMR [21] FR MW",
    "QZ_Eqn216 144 [20] FR [21] FVR RHO"}},
  {"Mole, FR fixed, reverse flow, true components", {"fixed FR", "rf", "TRUECOMPS Yes"}, 206, 236,
   {"QZ_Eqn206 144 [20] [21] F_T IN_F.AV F",
    "QZ_Eqn207 144 [20] [21] F_T OUT_P.AVREV F",
    "QZ_Eqn215 144 [20] FMR [21] FR MW",
    "QZ_Eqn216 144 [20] FR [21] FVR RHO"},
   {"QZ_If54 1 [11] FR 0"}},
  {"Mole, FR connected, reverse flow", {"linked FR", "rf"}, 206, 236,
   {"QZ_Eqn208 144 [20] [21] FR IN_F.AV F",
    "QZ_Eqn209 144 [20] [21] FR OUT_P.AVREV F",
    "QZ_Eqn215 144 [20] FMR [21] FR MW",
    "QZ_Eqn216 144 [20] FR [21] FVR RHO"},
   {"QZ_If55 1 [11] FR 0"}},
  {"Mole, FR fixed, true components on mass flows not normalised",
   {"fixed FR", "TRUECOMPS Yes", "COMPBASIS Mass-Flow", "TOTFLOWSPEC false"}, 206, 236,
   {"QZ_Eqn210 144 [20] [21] F_T IN_F.AV F",
    "QZ_Eqn214 144 [20] FMR [21] FR MW_A",
    "QZ_Eqn216 144 [20] FR [21] FVR RHO"}},
  {"Mole, true components on mass flows normalised",
   {"TRUECOMPS Yes", "COMPBASIS Mass-Flow", "TOTFLOWSPEC true", "free FR"}, 206, 236,
   {"QZ_Eqn212 144 [20] F_T F",
    "QZ_Eqn215 144 [20] FMR [21] FR MW",
    "QZ_Eqn216 144 [20] FR [21] FVR RHO"}},
  {"Mass, FMR fixed, reverse flow", {"FLOWBASIS Mass", "fixed FMR", "rf"}, 206, 236,
   {"QZ_Eqn217 144 [20] [21] FMR IN_F.AV FM",
    "QZ_Eqn218 144 [20] [21] FMR OUT_P.AVREV FM",
    "QZ_Eqn223 144 [20] FMR [21] FR MW",
    "QZ_Eqn224 144 [20] FR [21] FVR RHO"},
   {"QZ_If62 1 [11] FMR 0"}},
  {"Mass, FMR connected, true components", {"FLOWBASIS Mass", "linked FMR", "TRUECOMPS Yes"}, 206, 236,
   {"QZ_Eqn219 144 [20] [21] FMR IN_F.AV FM",
    "QZ_Eqn222 144 [20] FMR [21] FR MW_A",
    "QZ_Eqn224 144 [20] FR [21] FVR RHO"}},
  {"Mass, FMR free, true components", {"FLOWBASIS Mass", "TRUECOMPS Yes", "free FMR"}, 206, 236,
   {"QZ_Eqn220 144 [20] F_T F",
    "QZ_Eqn222 144 [20] FMR [21] FR MW_A",
    "QZ_Eqn224 144 [20] FR [21] FVR RHO"}},
  {"Mass, FMR free", {"FLOWBASIS Mass", "free FMR"}, 206, 236,
   {"QZ_Eqn221 144 [20] FMR FM",
    "QZ_Eqn223 144 [20] FMR [21] FR MW",
    "QZ_Eqn224 144 [20] FR [21] FVR RHO"}},
  {"Volume, FVR fixed", {"FLOWBASIS Volume", "fixed FVR"}, 206, 236,
   {"QZ_Eqn225 144 [20] [21] FVR IN_F.AV FV",
    "QZ_Eqn227 144 [20] FMR [21] FR MW",
    "QZ_Eqn228 144 [20] FR [21] FVR RHO"}},
  {"Volume, FVR free", {"FLOWBASIS Volume", "free FVR"}, 206, 236,
   {"QZ_Eqn226 144 [20] FVR FV",
    "QZ_Eqn227 144 [20] FMR [21] FR MW",
    "QZ_Eqn228 144 [20] FR [21] FVR RHO"}},
  {"Volume, FVR fixed, reverse flow: nothing ties FVR to FV",
   {"FLOWBASIS Volume", "fixed FVR", "rf"}, 206, 236,
   {"QZ_Eqn227 144 [20] FMR [21] FR MW",
    "QZ_Eqn228 144 [20] FR [21] FVR RHO"}},
  {"StdVol, FVLSTDR fixed, reverse flow, true components",
   {"FLOWBASIS StdVol", "fixed FVLSTDR", "rf", "TRUECOMPS Yes"}, 206, 236,
   {"QZ_Eqn229 144 [20] [21] F_T IN_F.AV F",
    "QZ_Eqn230 144 [20] [21] F_T OUT_P.AVREV F"},
   {"QZ_If72 1 [11] FVLSTDR 0"}},
  {"StdVol, FVLSTDR connected, reverse flow", {"FLOWBASIS StdVol", "linked FVLSTDR", "rf"}, 206, 236,
   {"QZ_Eqn231 144 [20] [21] FVLSTDR IN_F.AV FVLSTD",
    "QZ_Eqn232 144 [20] [21] FVLSTDR OUT_P.AVREV FVLSTD"},
   {"QZ_If73 1 [11] FVLSTDR 0"}},
  {"StdVol, FVLSTDR fixed, true components", {"FLOWBASIS StdVol", "fixed FVLSTDR", "TRUECOMPS Yes"}, 206, 236,
   {"QZ_Eqn233 144 [20] [21] F_T IN_F.AV F"}},
  {"StdVol, FVLSTDR fixed", {"FLOWBASIS StdVol", "fixed FVLSTDR"}, 206, 236,
   {"QZ_Eqn234 144 [20] [21] FVLSTDR IN_F.AV FVLSTD"}},
  {"StdVol, FVLSTDR free, true components", {"FLOWBASIS StdVol", "TRUECOMPS Yes", "free FVLSTDR"}, 206, 236,
   {"QZ_Eqn235 144 [20] F_T F"}},
  {"StdVol, FVLSTDR free", {"FLOWBASIS StdVol", "free FVLSTDR"}, 206, 236,
   {"QZ_Eqn236 144 [20] FVLSTDR FVLSTD"}},
  {"a flow basis of another name", {"FLOWBASIS Energy", "fixed FR"}, 206, 236, {}},

  // Densities, totals, fraction conversions and component flows.
  {"the defaults: S false", {}, 237, 257,
   {"QZ_Eqn238 144 [20] 1 [21] RHO [19] [22] VF RHOV [22] [20] 1 VF RHOL",
    "QZ_Eqn240 144 [20] 1.0 [21] IN_F.V RHO",
    "QZ_Eqn241 144 [20] F [21] FV RHO",
    "QZ_Eqn242 144 [20] FM [21] F MW",
    "QZ_Eqn247 144 [20] [21] ZMN(A) MW [21] ZN(A) MWC(A)",
    "QZ_Eqn247 144 [20] [21] ZMN(B) MW [21] ZN(B) MWC(B)",
    "QZ_Eqn250 144 [20] FCR(A) [21] [44] FCR(A) FCR(B) [0] IN_F.Z(A)",
    "QZ_Eqn250 144 [20] FCR(B) [21] [44] FCR(A) FCR(B) [0] IN_F.Z(B)",
    "QZ_Eqn254 144 [20] FMCN(A) [21] FM ZMN(A)",
    "QZ_Eqn254 144 [20] FMCN(B) [21] FM ZMN(B)"}},
  {"liquid and free water", {"VALIDPHASES Liquid-FreeWater"}, 237, 240,
   {"QZ_Eqn237 144 [20] 1 [21] RHO [19] [22] LF1 RHOL1 [22] [20] 1 LF1 RHOL2",
    "QZ_Eqn240 144 [20] 1.0 [21] IN_F.V RHO"}},
  {"vapour and two liquids", {"VALIDPHASES Vapor-Liquid-Liquid"}, 237, 239,
   {"QZ_Eqn239 144 [20] 1 [21] RHO [19] [19] [22] VF RHOV [22] LF1 RHOL1 [22] [20] [20] 1 VF LF1 RHOL2"}},
  {"vapour, liquid and free water", {"VALIDPHASES Vapor-Liquid-FreeWater"}, 237, 239,
   {"QZ_Eqn239 144 [20] 1 [21] RHO [19] [19] [22] VF RHOV [22] LF1 RHOL1 [22] [20] [20] 1 VF LF1 RHOL2"}},
  {"vapour only: no density from phases", {"VALIDPHASES Vapor-Only"}, 237, 240,
   {"QZ_Eqn240 144 [20] 1.0 [21] IN_F.V RHO"}},
  {"Mass with StdVol-Frac: S true", {"FLOWBASIS Mass", "COMPBASIS StdVol-Frac"}, 243, 257,
   {"QZ_Eqn245 144 [20] FVLSTD [21] F [44] [21] ZN(A) VLSTDC(A) [21] ZN(B) VLSTDC(B) [0]",
    "QZ_Eqn247 144 [20] [21] ZMN(A) MW [21] ZN(A) MWC(A)",
    "QZ_Eqn247 144 [20] [21] ZMN(B) MW [21] ZN(B) MWC(B)",
    // 248 gives ZVLSTDN from the mole fractions, normalised as 247 gives
    // ZMN: the listing's form is homogeneous in ZVLSTDN and leaves its
    // scale free (the case below keeps it where every ZVLSTDN is fixed).
    "QZ_Eqn248 144 [20] [21] ZVLSTDN(A) [44] [21] ZN(A) VLSTDC(A) [21] ZN(B) VLSTDC(B) [0] [21] ZN(A) VLSTDC(A)",
    "QZ_Eqn248 144 [20] [21] ZVLSTDN(B) [44] [21] ZN(A) VLSTDC(A) [21] ZN(B) VLSTDC(B) [0] [21] ZN(B) VLSTDC(B)",
    "QZ_Eqn251 144 [20] FCN(A) [21] F ZN(A)",
    "QZ_Eqn251 144 [20] FCN(B) [21] F ZN(B)",
    "QZ_Eqn254 144 [20] FMCN(A) [21] FM ZMN(A)",
    "QZ_Eqn254 144 [20] FMCN(B) [21] FM ZMN(B)",
    "QZ_Eqn257 144 [20] FVLSTDCN(A) [21] FVLSTD ZVLSTDN(A)",
    "QZ_Eqn257 144 [20] FVLSTDCN(B) [21] FVLSTD ZVLSTDN(B)"}},
  {"every ZVLSTDN fixed: the volume fractions give the mole fractions",
   {"FLOWBASIS StdVol", "fix ZVLSTDN(A)", "fix ZVLSTDN(B)"}, 248, 248,
   {"QZ_Eqn248 144 [20] [21] [21] ZN(A) [44] [22] ZVLSTDN(A) VLSTDC(A) [22] ZVLSTDN(B) VLSTDC(B) [0] VLSTDC(A) [39] ZVLSTDN(A)",
    "QZ_Eqn248 144 [20] [21] [21] ZN(B) [44] [22] ZVLSTDN(A) VLSTDC(A) [22] ZVLSTDN(B) VLSTDC(B) [0] VLSTDC(B) [39] ZVLSTDN(B)"}},
  {"one ZVLSTDN fixed: still from the mole fractions",
   {"FLOWBASIS StdVol", "fix ZVLSTDN(A)"}, 248, 248,
   {"QZ_Eqn248 144 [20] [21] ZVLSTDN(A) [44] [21] ZN(A) VLSTDC(A) [21] ZN(B) VLSTDC(B) [0] [21] ZN(A) VLSTDC(A)",
    "QZ_Eqn248 144 [20] [21] ZVLSTDN(B) [44] [21] ZN(A) VLSTDC(A) [21] ZN(B) VLSTDC(B) [0] [21] ZN(B) VLSTDC(B)"}},
  {"true components on StdVol flows, not normalised, not pressure driven",
   {"TRUECOMPS Yes", "COMPBASIS StdVol-Flow", "TOTFLOWSPEC false", "PDRIVEN false"}, 243, 257,
   {"QZ_Eqn243 144 [20] FVLSTDR [21] FR [44] [21] ZR_N(A) VLSTDC(A) [21] ZR_N(B) VLSTDC(B) [0]",
    "QZ_Eqn244 144 [20] F F_T",
    "QZ_Eqn246 144 [20] [21] ZMN(A) [44] [21] MWC(A) ZN(A) [21] MWC(B) ZN(B) [0] [21] [21] [44] ZN(A) ZN(B) [0] ZN(A) MWC(A)",
    "QZ_Eqn246 144 [20] [21] ZMN(B) [44] [21] MWC(A) ZN(A) [21] MWC(B) ZN(B) [0] [21] [21] [44] ZN(A) ZN(B) [0] ZN(B) MWC(B)",
    "QZ_Eqn251 144 [20] FCN(A) [21] F ZN(A)",
    "QZ_Eqn251 144 [20] FCN(B) [21] F ZN(B)",
    "QZ_Eqn254 144 [20] FMCN(A) [21] FM ZMN(A)",
    "QZ_Eqn254 144 [20] FMCN(B) [21] FM ZMN(B)",
    "QZ_Eqn255 144 [20] [21] [21] ZR_N(A) [44] [22] FVLSTDCR(A) VLSTDC(A) [22] FVLSTDCR(B) VLSTDC(B) [0] VLSTDC(A) FVLSTDCR(A)",
    "QZ_Eqn255 144 [20] [21] [21] ZR_N(B) [44] [22] FVLSTDCR(A) VLSTDC(A) [22] FVLSTDCR(B) VLSTDC(B) [0] VLSTDC(B) FVLSTDCR(B)"}},
  {"true components on StdVol flows, pressure driven: no 244",
   {"TRUECOMPS Yes", "COMPBASIS StdVol-Flow", "TOTFLOWSPEC false", "PDRIVEN true"}, 243, 244,
   {"QZ_Eqn243 144 [20] FVLSTDR [21] FR [44] [21] ZR_N(A) VLSTDC(A) [21] ZR_N(B) VLSTDC(B) [0]"}},
  {"StdVol flows", {"COMPBASIS StdVol-Flow"}, 255, 257,
   {"QZ_Eqn256 144 [20] [21] [21] IN_F.Z(A) [44] [22] FVLSTDCR(A) VLSTDC(A) [22] FVLSTDCR(B) VLSTDC(B) [0] VLSTDC(A) FVLSTDCR(A)",
    "QZ_Eqn256 144 [20] [21] [21] IN_F.Z(B) [44] [22] FVLSTDCR(A) VLSTDC(A) [22] FVLSTDCR(B) VLSTDC(B) [0] VLSTDC(B) FVLSTDCR(B)"}},
  {"true components on mole flows", {"TRUECOMPS Yes"}, 249, 251,
   {"QZ_Eqn249 144 [20] FCR(A) [21] [44] FCR(A) FCR(B) [0] ZR_N(A)",
    "QZ_Eqn249 144 [20] FCR(B) [21] [44] FCR(A) FCR(B) [0] ZR_N(B)"}},
  {"true components on mass flows", {"TRUECOMPS Yes", "COMPBASIS Mass-Flow"}, 252, 254,
   {"QZ_Eqn252 144 [20] [21] [21] ZR_N(A) [44] [22] FMCR(A) MWC(A) [22] FMCR(B) MWC(B) [0] MWC(A) FMCR(A)",
    "QZ_Eqn252 144 [20] [21] [21] ZR_N(B) [44] [22] FMCR(A) MWC(A) [22] FMCR(B) MWC(B) [0] MWC(B) FMCR(B)"}},
  {"mass flows", {"COMPBASIS Mass-Flow"}, 252, 254,
   {"QZ_Eqn253 144 [20] IN_F.Z(A) [22] FMCR(A) [21] MWC(A) [19] 0.00001 [44] [22] FMCR(A) MWC(A) [22] FMCR(B) MWC(B) [0]",
    "QZ_Eqn253 144 [20] IN_F.Z(B) [22] FMCR(B) [21] MWC(B) [19] 0.00001 [44] [22] FMCR(A) MWC(A) [22] FMCR(B) MWC(B) [0]"}},
  {"assays and blends on StdVol: the flows follow the fractions",
   {"ASSAYBLEND true", "FEEDCOMPS A B", "FLOWBASIS StdVol", "COMPBASIS Mole-Flow"}, 249, 257,
   {"QZ_Eqn251 144 [20] FCN(A) [21] F ZN(A)",
    "QZ_Eqn251 144 [20] FCN(B) [21] F ZN(B)",
    "QZ_Eqn254 144 [20] FMCN(A) [21] FM ZMN(A)",
    "QZ_Eqn254 144 [20] FMCN(B) [21] FM ZMN(B)",
    "QZ_Eqn257 144 [20] FVLSTDCN(A) [21] FVLSTD ZVLSTDN(A)",
    "QZ_Eqn257 144 [20] FVLSTDCN(B) [21] FVLSTD ZVLSTDN(B)"}},

  // The composition on a fraction basis: every row of the selection.
  {"Mole-Frac, assays and blends: each term that exists",
   {"COMPBASIS Mole-Frac", "ASSAYBLEND true", "ASSAYNAMES OIL", "BLENDNAMES MIX",
    "FEEDCOMPS A OIL MIX", "assay OIL A B", "blend MIX B"}, 258, 295,
   {"QZ_Eqn258 144 [20] Z(A) [19] [19] [44] ZR(A) [0] [44] [21] ZR(OIL) ASSAYS(OIL).ZN(A) [0] [44] [0]",
    "QZ_Eqn258 144 [20] Z(B) [19] [19] [44] [0] [44] [21] ZR(OIL) ASSAYS(OIL).ZN(B) [0] [44] [21] ZR(MIX) BLENDS(MIX).ZN(B) [0]",
    "QZ_Eqn259 144 [20] [21] IN_F.Z(A) [98] [44] Z(A) Z(B) [0] 0.01 Z(A)",
    "QZ_Eqn259 144 [20] [21] IN_F.Z(B) [98] [44] Z(A) Z(B) [0] 0.01 Z(B)"}},
  {"Mole-Frac, an assay the specified fractions do not name: it adds nothing",
   {"COMPBASIS Mole-Frac", "ASSAYBLEND true", "ASSAYNAMES OIL", "FEEDCOMPS A B", "assay OIL A B"},
   258, 258,
   {"QZ_Eqn258 144 [20] Z(A) [19] [19] [44] ZR(A) [0] [44] [0] [44] [0]",
    "QZ_Eqn258 144 [20] Z(B) [19] [19] [44] ZR(B) [0] [44] [0] [44] [0]"}},
  {"Mole-Frac, true components", {"COMPBASIS Mole-Frac", "TRUECOMPS Yes"}, 258, 295,
   {"QZ_Eqn260 144 [20] [21] ZR_N(A) [98] [44] ZR(A) ZR(B) [0] 0.01 ZR(A)",
    "QZ_Eqn260 144 [20] [21] ZR_N(B) [98] [44] ZR(A) ZR(B) [0] 0.01 ZR(B)"}},
  {"Mole-Frac (the worked example)", {"COMPBASIS Mole-Frac"}, 258, 295,
   {"QZ_Eqn261 144 [20] [21] IN_F.Z(A) [98] [44] ZR(A) ZR(B) [0] 0.01 ZR(A)",
    "QZ_Eqn261 144 [20] [21] IN_F.Z(B) [98] [44] ZR(A) ZR(B) [0] 0.01 ZR(B)"}},
  {"Mass-Frac, assays and blends", {"COMPBASIS Mass-Frac", "ASSAYBLEND true", "FEEDCOMPS A B"}, 258, 295,
   {"QZ_Eqn262 144 [20] ZM(A) [19] [19] [44] ZMR(A) [0] [44] [0] [44] [0]",
    "QZ_Eqn262 144 [20] ZM(B) [19] [19] [44] ZMR(B) [0] [44] [0] [44] [0]",
    "QZ_Eqn263 144 [20] [21] [21] IN_F.Z(A) [98] [44] [22] ZM(A) MWC(A) [22] ZM(B) MWC(B) [0] [22] 0.01 [46] MWC(A) MWC(B) [0] MWC(A) ZM(A)",
    "QZ_Eqn263 144 [20] [21] [21] IN_F.Z(B) [98] [44] [22] ZM(A) MWC(A) [22] ZM(B) MWC(B) [0] [22] 0.01 [46] MWC(A) MWC(B) [0] MWC(B) ZM(B)"}},
  {"Mass-Frac, true components", {"COMPBASIS Mass-Frac", "TRUECOMPS Yes"}, 258, 295,
   {"QZ_Eqn264 144 [20] [21] [21] ZR_N(A) [98] [44] [22] ZMR(A) MWC(A) [22] ZMR(B) MWC(B) [0] [22] 0.01 [46] MWC(A) MWC(B) [0] MWC(A) ZMR(A)",
    "QZ_Eqn264 144 [20] [21] [21] ZR_N(B) [98] [44] [22] ZMR(A) MWC(A) [22] ZMR(B) MWC(B) [0] [22] 0.01 [46] MWC(A) MWC(B) [0] MWC(B) ZMR(B)"}},
  {"mass-frac in another case", {"COMPBASIS mass-frac"}, 258, 295,
   {"QZ_Eqn265 144 [20] [21] [21] IN_F.Z(A) [98] [44] [22] ZMR(A) MWC(A) [22] ZMR(B) MWC(B) [0] [22] 0.01 [46] MWC(A) MWC(B) [0] MWC(A) ZMR(A)",
    "QZ_Eqn265 144 [20] [21] [21] IN_F.Z(B) [98] [44] [22] ZMR(A) MWC(A) [22] ZMR(B) MWC(B) [0] [22] 0.01 [46] MWC(A) MWC(B) [0] MWC(B) ZMR(B)"}},
  {"StdVol-Frac, assays and blends", {"COMPBASIS StdVol-Frac", "ASSAYBLEND true", "FEEDCOMPS A B"}, 258, 295,
   {"QZ_Eqn266 144 [20] ZVLSTD(A) [19] [19] [44] ZVLSTDR(A) [0] [44] [0] [44] [0]",
    "QZ_Eqn266 144 [20] ZVLSTD(B) [19] [19] [44] ZVLSTDR(B) [0] [44] [0] [44] [0]",
    "QZ_Eqn267 144 [20] [21] [21] IN_F.Z(A) [44] [22] ZVLSTD(A) VLSTDC(A) [22] ZVLSTD(B) VLSTDC(B) [0] VLSTDC(A) ZVLSTD(A)",
    "QZ_Eqn267 144 [20] [21] [21] IN_F.Z(B) [44] [22] ZVLSTD(A) VLSTDC(A) [22] ZVLSTD(B) VLSTDC(B) [0] VLSTDC(B) ZVLSTD(B)"}},
  {"StdVol-Frac, true components", {"COMPBASIS StdVol-Frac", "TRUECOMPS Yes"}, 258, 295,
   {"QZ_Eqn268 144 [20] [21] [21] ZR_N(A) [44] [22] ZVLSTDR(A) VLSTDC(A) [22] ZVLSTDR(B) VLSTDC(B) [0] VLSTDC(A) ZVLSTDR(A)",
    "QZ_Eqn268 144 [20] [21] [21] ZR_N(B) [44] [22] ZVLSTDR(A) VLSTDC(A) [22] ZVLSTDR(B) VLSTDC(B) [0] VLSTDC(B) ZVLSTDR(B)"}},
  {"StdVol-Frac", {"COMPBASIS StdVol-Frac"}, 258, 295,
   {"QZ_Eqn269 144 [20] [21] [21] IN_F.Z(A) [44] [22] ZVLSTDR(A) VLSTDC(A) [22] ZVLSTDR(B) VLSTDC(B) [0] VLSTDC(A) ZVLSTDR(A)",
    "QZ_Eqn269 144 [20] [21] [21] IN_F.Z(B) [44] [22] ZVLSTDR(A) VLSTDC(A) [22] ZVLSTDR(B) VLSTDC(B) [0] VLSTDC(B) ZVLSTDR(B)"}},
  {"a fraction basis without specified fractions", {"COMPBASIS Mole-Frac", "FEEDINDEX"}, 258, 295, {}},
  {"a concentration basis", {"COMPBASIS Mole-Conc"}, 258, 295, {}},

  // The composition on a flow basis: every row of the selection.
  {"Mole-Flow normalised, assays and blends",
   {"COMPBASIS Mole-Flow", "TOTFLOWSPEC true", "ASSAYBLEND true", "FEEDCOMPS A B"}, 258, 295,
   {"QZ_Eqn270 144 [20] FC(A) [19] [19] [44] FCR(A) [0] [44] [0] [44] [0]",
    "QZ_Eqn270 144 [20] FC(B) [19] [19] [44] FCR(B) [0] [44] [0] [44] [0]",
    "QZ_Eqn271 144 [20] FC(A) [21] ZN(A) [44] FC(A) FC(B) [0]",
    "QZ_Eqn271 144 [20] FC(B) [21] ZN(B) [44] FC(A) FC(B) [0]"}},
  {"Mole-Flow normalised (the worked example)", {"COMPBASIS Mole-Flow", "TOTFLOWSPEC true"}, 258, 295,
   {"QZ_Eqn272 144 [20] FCN(A) [21] ZN(A) F",
    "QZ_Eqn272 144 [20] FCN(B) [21] ZN(B) F"}},
  {"Mole-Flow, assays and blends, true components",
   {"TOTFLOWSPEC false", "ASSAYBLEND true", "FEEDCOMPS A B", "TRUECOMPS Yes"}, 258, 295,
   {"QZ_Eqn273 144 [20] FC(A) [19] [19] [44] FCR(A) [0] [44] [0] [44] [0]",
    "QZ_Eqn273 144 [20] FC(B) [19] [19] [44] FCR(B) [0] [44] [0] [44] [0]",
    "QZ_Eqn274 144 [20] FCN(A) FC(A)",
    "QZ_Eqn274 144 [20] FCN(B) FC(B)"}},
  {"Mole-Flow, assays and blends", {"TOTFLOWSPEC false", "ASSAYBLEND true", "FEEDCOMPS A B"}, 258, 295,
   {"QZ_Eqn273 144 [20] FC(A) [19] [19] [44] FCR(A) [0] [44] [0] [44] [0]",
    "QZ_Eqn273 144 [20] FC(B) [19] [19] [44] FCR(B) [0] [44] [0] [44] [0]",
    "QZ_Eqn274 144 [20] FCN(A) FC(A)",
    "QZ_Eqn274 144 [20] FCN(B) FC(B)",
    "QZ_Eqn278 144 [20] F [44] FCN(A) FCN(B) [0]"}},
  {"Mole-Flow, true components", {"TOTFLOWSPEC false", "TRUECOMPS Yes"}, 258, 295,
   {"QZ_Eqn275 144 [20] FR [44] FCR(A) FCR(B) [0]",
    "QZ_Eqn276 144 [20] FCN(A) [21] ZN(A) F",
    "QZ_Eqn276 144 [20] FCN(B) [21] ZN(B) F"}},
  {"Mole-Flow", {"TOTFLOWSPEC false"}, 258, 295,
   {"QZ_Eqn277 144 [20] FCN(A) FCR(A)",
    "QZ_Eqn277 144 [20] FCN(B) FCR(B)",
    "QZ_Eqn278 144 [20] F [44] FCN(A) FCN(B) [0]"}},
  {"Mass-Flow normalised, assays and blends",
   {"COMPBASIS Mass-Flow", "ASSAYBLEND true", "FEEDCOMPS A B"}, 258, 295,
   {"QZ_Eqn279 144 [20] FMC(A) [19] [19] [44] FMCR(A) [0] [44] [0] [44] [0]",
    "QZ_Eqn279 144 [20] FMC(B) [19] [19] [44] FMCR(B) [0] [44] [0] [44] [0]",
    "QZ_Eqn280 144 [20] FMC(A) [21] ZMN(A) [44] FMC(A) FMC(B) [0]",
    "QZ_Eqn280 144 [20] FMC(B) [21] ZMN(B) [44] FMC(A) FMC(B) [0]"}},
  {"Mass-Flow normalised", {"COMPBASIS Mass-Flow"}, 258, 295,
   {"QZ_Eqn281 144 [20] FMCN(A) [21] ZMN(A) FM",
    "QZ_Eqn281 144 [20] FMCN(B) [21] ZMN(B) FM"}},
  {"Mass-Flow, assays and blends, true components",
   {"COMPBASIS Mass-Flow", "TOTFLOWSPEC false", "ASSAYBLEND true", "FEEDCOMPS A B", "TRUECOMPS Yes"},
   258, 295,
   {"QZ_Eqn282 144 [20] FMC(A) [19] [19] [44] FMCR(A) [0] [44] [0] [44] [0]",
    "QZ_Eqn282 144 [20] FMC(B) [19] [19] [44] FMCR(B) [0] [44] [0] [44] [0]",
    "QZ_Eqn283 144 [20] FMCN(A) FMC(A)",
    "QZ_Eqn283 144 [20] FMCN(B) FMC(B)"}},
  {"Mass-Flow, assays and blends",
   {"COMPBASIS Mass-Flow", "TOTFLOWSPEC false", "ASSAYBLEND true", "FEEDCOMPS A B"}, 258, 295,
   {"QZ_Eqn282 144 [20] FMC(A) [19] [19] [44] FMCR(A) [0] [44] [0] [44] [0]",
    "QZ_Eqn282 144 [20] FMC(B) [19] [19] [44] FMCR(B) [0] [44] [0] [44] [0]",
    "QZ_Eqn283 144 [20] FMCN(A) FMC(A)",
    "QZ_Eqn283 144 [20] FMCN(B) FMC(B)",
    "QZ_Eqn287 144 [20] FM [44] FMCN(A) FMCN(B) [0]"}},
  {"Mass-Flow, true components", {"COMPBASIS Mass-Flow", "TOTFLOWSPEC false", "TRUECOMPS Yes"}, 258, 295,
   {"QZ_Eqn284 144 [20] FMR [44] FMCR(A) FMCR(B) [0]",
    "QZ_Eqn285 144 [20] FMCN(A) [21] ZMN(A) FM",
    "QZ_Eqn285 144 [20] FMCN(B) [21] ZMN(B) FM"}},
  {"Mass-Flow", {"COMPBASIS Mass-Flow", "TOTFLOWSPEC false"}, 258, 295,
   {"QZ_Eqn286 144 [20] FMCN(A) FMCR(A)",
    "QZ_Eqn286 144 [20] FMCN(B) FMCR(B)",
    "QZ_Eqn287 144 [20] FM [44] FMCN(A) FMCN(B) [0]"}},
  {"StdVol-Flow normalised, assays and blends",
   {"COMPBASIS StdVol-Flow", "ASSAYBLEND true", "FEEDCOMPS A B"}, 258, 295,
   {"QZ_Eqn288 144 [20] FVLSTDC(A) [19] [19] [44] FVLSTDCR(A) [0] [44] [0] [44] [0]",
    "QZ_Eqn288 144 [20] FVLSTDC(B) [19] [19] [44] FVLSTDCR(B) [0] [44] [0] [44] [0]",
    "QZ_Eqn289 144 [20] FVLSTDC(A) [21] [44] FVLSTDC(A) FVLSTDC(B) [0] ZVLSTDN(A)",
    "QZ_Eqn289 144 [20] FVLSTDC(B) [21] [44] FVLSTDC(A) FVLSTDC(B) [0] ZVLSTDN(B)"}},
  {"StdVol-Flow normalised, true components", {"COMPBASIS StdVol-Flow", "TRUECOMPS Yes"}, 258, 295, {}},
  {"StdVol-Flow normalised", {"COMPBASIS StdVol-Flow"}, 258, 295,
   {"QZ_Eqn290 144 [20] FVLSTDCN(A) [21] FVLSTD ZVLSTDN(A)",
    "QZ_Eqn290 144 [20] FVLSTDCN(B) [21] FVLSTD ZVLSTDN(B)"}},
  {"StdVol-Flow, assays and blends, true components",
   {"COMPBASIS StdVol-Flow", "TOTFLOWSPEC false", "ASSAYBLEND true", "FEEDCOMPS A B",
    "TRUECOMPS Yes"}, 258, 295,
   {"QZ_Eqn291 144 [20] FVLSTDC(A) [19] [19] [44] FVLSTDCR(A) [0] [44] [0] [44] [0]",
    "QZ_Eqn291 144 [20] FVLSTDC(B) [19] [19] [44] FVLSTDCR(B) [0] [44] [0] [44] [0]",
    "QZ_Eqn292 144 [20] FVLSTDCN(A) FVLSTDC(A)",
    "QZ_Eqn292 144 [20] FVLSTDCN(B) FVLSTDC(B)"}},
  {"StdVol-Flow, assays and blends",
   {"COMPBASIS StdVol-Flow", "TOTFLOWSPEC false", "ASSAYBLEND true", "FEEDCOMPS A B"}, 258, 295,
   {"QZ_Eqn291 144 [20] FVLSTDC(A) [19] [19] [44] FVLSTDCR(A) [0] [44] [0] [44] [0]",
    "QZ_Eqn291 144 [20] FVLSTDC(B) [19] [19] [44] FVLSTDCR(B) [0] [44] [0] [44] [0]",
    "QZ_Eqn292 144 [20] FVLSTDCN(A) FVLSTDC(A)",
    "QZ_Eqn292 144 [20] FVLSTDCN(B) FVLSTDC(B)",
    "QZ_Eqn295 144 [20] FVLSTD [44] FVLSTDCN(A) FVLSTDCN(B) [0]"}},
  {"StdVol-Flow, true components", {"COMPBASIS StdVol-Flow", "TOTFLOWSPEC false", "TRUECOMPS Yes"},
   258, 295,
   {"QZ_Eqn293 144 [20] FVLSTDR [44] FVLSTDCR(A) FVLSTDCR(B) [0]"}},
  {"StdVol-Flow", {"COMPBASIS StdVol-Flow", "TOTFLOWSPEC false"}, 258, 295,
   {"QZ_Eqn294 144 [20] FVLSTDCN(A) FVLSTDCR(A)",
    "QZ_Eqn294 144 [20] FVLSTDCN(B) FVLSTDCR(B)",
    "QZ_Eqn295 144 [20] FVLSTD [44] FVLSTDCN(A) FVLSTDCN(B) [0]"}},
  {"no specified flows, Mole-Flow", {"TOTFLOWSPEC false", "TRUECOMPS Yes", "FEEDINDEX"}, 258, 295,
   {"QZ_Eqn275 144 [20] FR [44] [0]",
    "QZ_Eqn276 144 [20] FCN(A) [21] ZN(A) F",
    "QZ_Eqn276 144 [20] FCN(B) [21] ZN(B) F"}},
  {"no specified flows, Mass-Flow",
   {"COMPBASIS Mass-Flow", "TOTFLOWSPEC false", "FEEDINDEX"}, 258, 295,
   {"QZ_Eqn287 144 [20] FM [44] FMCN(A) FMCN(B) [0]"}},
  {"no specified flows, Mass-Flow, true components",
   {"COMPBASIS Mass-Flow", "TOTFLOWSPEC false", "TRUECOMPS Yes", "FEEDINDEX"}, 284, 284,
   {"QZ_Eqn284 144 [20] FMR [44] [0]"}},
  {"no specified flows, StdVol-Flow, true components",
   {"COMPBASIS StdVol-Flow", "TOTFLOWSPEC false", "TRUECOMPS Yes", "FEEDINDEX"}, 258, 295,
   {"QZ_Eqn293 144 [20] FVLSTDR [44] [0]"}},
  {"no StdVol index, StdVol-Flow", {"COMPBASIS StdVol-Flow", "TOTFLOWSPEC false", "FEEDINDEX1"},
   258, 295,
   {"QZ_Eqn295 144 [20] FVLSTD [44] [0]"}},
  // A cut stream keeps FEEDINDEX and FEEDINDEX1 empty: the gathered
  // StdVol composition and flows name ZVLSTD(i) and FVLSTDC(i), which do
  // not exist, and those instances are left out in both views.
  {"cut, StdVol-Frac, assays and blends",
   {"cut", "COMPBASIS StdVol-Frac", "ASSAYBLEND true"}, 258, 295, {}},
  {"cut, StdVol-Flow normalised, assays and blends",
   {"cut", "COMPBASIS StdVol-Flow", "ASSAYBLEND true"}, 258, 295, {}},
  {"cut, StdVol-Flow, assays and blends",
   {"cut", "COMPBASIS StdVol-Flow", "TOTFLOWSPEC false", "ASSAYBLEND true"}, 258, 295,
   {"QZ_Eqn295 144 [20] FVLSTD [44] [0]"}},

  // Concentrations, specified fractions, the outlet's slip.
  {"the defaults", {}, 296, 307,
   {"QZ_Eqn297 144 [20] C(A) [21] ZN(A) RHO",
    "QZ_Eqn297 144 [20] C(B) [21] ZN(B) RHO",
    "QZ_Eqn299 144 [20] CM(A) [21] ZMN(A) RHOM",
    "QZ_Eqn299 144 [20] CM(B) [21] ZMN(B) RHOM",
    "QZ_Eqn301 144 [20] ZMR(A) ZMN(A)",
    "QZ_Eqn301 144 [20] ZMR(B) ZMN(B)",
    "QZ_Eqn303 144 [20] ZR(A) ZN(A)",
    "QZ_Eqn303 144 [20] ZR(B) ZN(B)",
    "QZ_Eqn304 144 [20] [21] VFMR [44] [21] MWC(A) IN_F.Z(A) [21] MWC(B) IN_F.Z(B) [0] [21] [21] VFR MWV [44] IN_F.Z(A) IN_F.Z(B) [0]",
    "QZ_Eqn307 144 [19] -1.0 OUT_P.SLIP"}},
  {"true components on mole concentrations", {"TRUECOMPS Yes", "COMPBASIS Mole-Conc"}, 296, 303,
   {"QZ_Eqn296 144 [20] C(A) [21] ZR_N(A) RHO_A",
    "QZ_Eqn296 144 [20] C(B) [21] ZR_N(B) RHO_A",
    "QZ_Eqn299 144 [20] CM(A) [21] ZMN(A) RHOM",
    "QZ_Eqn299 144 [20] CM(B) [21] ZMN(B) RHOM",
    "QZ_Eqn300 144 [20] [21] ZMR(A) [44] [21] MWC(A) ZR_N(A) [21] MWC(B) ZR_N(B) [0] [21] [21] [44] ZR_N(A) ZR_N(B) [0] ZR_N(A) MWC(A)",
    "QZ_Eqn300 144 [20] [21] ZMR(B) [44] [21] MWC(A) ZR_N(A) [21] MWC(B) ZR_N(B) [0] [21] [21] [44] ZR_N(A) ZR_N(B) [0] ZR_N(B) MWC(B)",
    "QZ_Eqn302 144 [20] ZR(A) ZR_N(A)",
    "QZ_Eqn302 144 [20] ZR(B) ZR_N(B)"}},
  {"mass-conc and yes in other cases", {"TRUECOMPS yes", "COMPBASIS mass-conc"}, 296, 299,
   {"QZ_Eqn297 144 [20] C(A) [21] ZN(A) RHO",
    "QZ_Eqn297 144 [20] C(B) [21] ZN(B) RHO",
    "QZ_Eqn298 144 [20] CM(A) [21] [21] ZR_N(A) MWC(A) RHO_A",
    "QZ_Eqn298 144 [20] CM(B) [21] [21] ZR_N(B) MWC(B) RHO_A"}},
  {"mole concentrations", {"COMPBASIS Mole-Conc"}, 296, 297,
   {"QZ_Eqn297 144 [20] C(A) [21] ZN(A) RHO",
    "QZ_Eqn297 144 [20] C(B) [21] ZN(B) RHO"}},
  {"Mass-Frac: no specified mass fractions tied", {"COMPBASIS Mass-Frac"}, 300, 303,
   {"QZ_Eqn303 144 [20] ZR(A) ZN(A)",
    "QZ_Eqn303 144 [20] ZR(B) ZN(B)"}},
  {"Mole-Frac: no specified mole fractions tied", {"COMPBASIS Mole-Frac"}, 300, 303,
   {"QZ_Eqn301 144 [20] ZMR(A) ZMN(A)",
    "QZ_Eqn301 144 [20] ZMR(B) ZMN(B)"}},
  {"no specified fractions", {"FEEDINDEX"}, 296, 307,
   {"QZ_Eqn304 144 [20] [21] VFMR [44] [21] MWC(A) IN_F.Z(A) [21] MWC(B) IN_F.Z(B) [0] [21] [21] VFR MWV [44] IN_F.Z(A) IN_F.Z(B) [0]",
    "QZ_Eqn307 144 [19] -1.0 OUT_P.SLIP"}},
  {"vapour only", {"VALIDPHASES Vapor-Only"}, 304, 307, {"QZ_Eqn307 144 [19] -1.0 OUT_P.SLIP"}},
  {"an inlet component the stream lacks", {"inlet A B C"}, 304, 304,
   {"QZ_Eqn304 144 [20] [21] VFMR [44] [21] MWC(A) IN_F.Z(A) [21] MWC(B) IN_F.Z(B) [0] [21] [21] VFR MWV [44] IN_F.Z(A) IN_F.Z(B) IN_F.Z(C) [0]"}},
  {"cut, the inlet's slip matched", {"cut", "matched", "VALIDPHASES Liquid-Only"}, 296, 307,
   {"QZ_Eqn305 144 [20] OUT_P.SLIP IN_F.SLIP"}},
  {"cut, the inlet's slip not matched", {"cut", "VALIDPHASES Liquid-Only"}, 296, 307,
   {"QZ_Eqn306 144 [19] -1.0 OUT_P.SLIP"}},
};
// clang-format on

// Every case registers what its listing says, both views agree on it, and
// together the cases register every statement of the block.
TEST_F(FeedTest, RegistersWhatTheListingsSayAndEveryStatement) {
  zebexp::CallLog::Get().SetEnabled(false);  // the listings read what was registered
  std::set<int> registered;
  for (const ListedCase& c : kListedCases) {
    SCOPED_TRACE(c.what);
    Settings settings = {"lists A B"};
    settings.insert(settings.end(), c.settings.begin(), c.settings.end());
    FeedStream feed(settings);
    const zebexp::ConsistencyReport report = zebexp::CheckConsistency(feed.Stream(), 0);
    EXPECT_TRUE(report.ok()) << report.Text();
    EXPECT_EQ(qztest::ListingDiff(qztest::Texts(c.equations), feed.Stream(), 0, {c.first, c.last}),
              "");
    EXPECT_EQ(qztest::ConditionDiff(qztest::Texts(c.conditions), feed.Stream(), {54, 73}), "");
    for (const QZ_EquationType* e : FeedEquations(feed.Stream()))
      registered.insert(Number(e->Name()));
  }
  std::vector<int> missing;
  for (int n = 203; n <= 307; ++n)
    if (registered.count(n) == 0) missing.push_back(n);
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

// The worked examples' set-up view: the variables of each equation declared
// in token order, repeats included, in group 144 ("QZ_Eqn261" for A and B;
// "QZ_Eqn272" for A and B). Their pattern view is a case of the listings.
TEST_F(FeedTest, TheWorkedExamplesDeclareTheirOperandsInTokenOrder) {
  struct Example {
    Settings settings;
    std::vector<std::string> declared;
  };
  const Example examples[] = {
      {{"lists A B", "COMPBASIS Mole-Frac"},
       {"IN_F.Z(\"A\")", "ZR(\"A\")", "ZR(\"B\")", "ZR(\"A\")",  //
        "IN_F.Z(\"B\")", "ZR(\"A\")", "ZR(\"B\")", "ZR(\"B\")"}},
      {{"lists A B"}, {"FCN(\"A\")", "ZN(\"A\")", "F", "FCN(\"B\")", "ZN(\"B\")", "F"}},
  };
  for (const Example& example : examples) {
    SCOPED_TRACE(Text(example.settings));
    FeedStream feed(example.settings);
    QZ_ModelType::m_stLastGroup = 0;
    ASSERT_GE(feed.Stream().SetUpEquations(), 0);
    const zebexp::EquationRecord record(feed.Stream());
    const zebexp::Names names(&feed.Stream(), zebexp::Names::Unnamed::ByAddress);
    std::vector<std::string> declared;
    for (int i = 0; i < record.NonZeroCalls(); ++i)
      if (record.NonZeroGroup(i) == 144) declared.push_back(names.Of(record.NonZeroVariable(i)));
    EXPECT_NE(std::search(declared.begin(), declared.end(), example.declared.begin(),
                          example.declared.end()),
              declared.end())
        << ::testing::PrintToString(declared);
  }
}

// The pattern of a true-component feed, whose call "QZ_Eqn205" allocates
// its adapter, with the host failing its 1st, 2nd, ... allocation until a
// run no longer meets the fault: each run ends with std::bad_alloc or
// completes, and the next pattern without the fault registers the whole
// block again, both views agreeing. Nothing may be left behind (the
// fixture's check).
TEST_F(FeedTest, APatternThatRunsOutOfMemoryLeavesNothingBehind) {
  FeedStream feed({"lists A B", "TRUECOMPS Yes", "fixed FR", "rf"});
  QZ_ModelType::m_stLastGroup = 0;
  const int count = feed.Stream().SetUpEquations();
  ASSERT_GT(count, 0);
  int* none = nullptr;
  const int whole = feed.Stream().JacPattern(none, none, nullptr);
  int failures = 0;
  for (std::uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    const std::uint64_t before = zebexp::AllocationRequests();
    zebexp::FailAllocationAt(n);
    try {
      feed.Stream().JacPattern(none, none, nullptr);
    } catch (const std::bad_alloc&) {
      ++failures;
    }
    zebexp::FailAllocationAt(0);
    const bool met = zebexp::AllocationRequests() - before >= n;
    EXPECT_EQ(feed.Stream().JacPattern(none, none, nullptr), whole);
    if (!met) break;
  }
  EXPECT_GT(failures, 0);
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(feed.Stream(), 0);
  EXPECT_TRUE(report.ok()) << report.Text();
}

}  // namespace
}  // namespace material_stream_feed_test
