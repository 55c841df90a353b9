// The material stream's statements from "QZ_Eqn308": the connected inlet's
// flows, the open outlet under reverse flow, the sensor's vapour fraction
// and the solid substreams. A stream built by the host's own assignment step
// (its ports, elements and lists as the host gives them), its equations read
// back as the listings write them, the run-time blocks evaluated, the views
// compared, and the pattern run out of memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "common/text_list.h"
#include "common/token_listing.h"
#include "material_stream_equations_fixture.h"
#include "reactions/reaction_types.h"
#include "streams/stream_types.h"
#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/equations.h"
#include "zebexp/evaluate.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/procedures.h"
#include "zebexp/simulation.h"
#include "zebexp/solver.h"

namespace material_stream_inlet_test {
namespace {

using Settings = std::vector<std::string>;

QZ_VarParam* GenericFlag(QZ_PortType& port) {
  auto* generic = dynamic_cast<QZ_GENERICPORT*>(&port);
  return generic != nullptr ? &generic->IsConnected : nullptr;
}

QZ_COMPONENTLISTNAME* GenericList(QZ_ModelType& object) {
  if (auto* port = dynamic_cast<QZ_GENERICPORT*>(&object)) return &port->ComponentList;
  if (auto* model = dynamic_cast<QZ_GENERICMODEL*>(&object)) return &model->ComponentList;
  return nullptr;
}

std::vector<std::string> Words(const std::string& line, char separator = ' ') {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; std::getline(in, w, separator);)
    if (!w.empty()) words.push_back(w);
  return words;
}

// The stream S of a problem, built by the host. Settings, one a line:
//   components A,B         the stream's components (default A,B; "-": none)
//   list NAME C1,...       a named list (the solid lists NC1 and CI1)
//   set PATH VALUE         the user's value ("S.PASSTHROUGH Cut"; "" empty)
//   global NAME VALUE      a global parameter of the simulation
//   connect PORT           the host has connected the stream's port
//   rf                     reverse flow: GLOBALRFLOW and PDRIVEN true
//   fixed NAME, linked NAME  the user fixed the stream's variable NAME;
//                          the host connected it (its ISCONNECTED)
//   matched                the host matched IN_F.SLIP
//   after PATH VALUE       a user's value once the problem is built
// A stream of true components reads a chemistry: the simulation holds
// CHEM1 over the stream's components, and the stream names it.
// Once built, both equation views run with the host's last group at 0.
class Built {
 public:
  explicit Built(const Settings& settings) : m_problem(GenericFlag, GenericList) {
    m_stream = new QZ_MATERIALSTREAM;
    EXPECT_TRUE(m_problem.Add("S", m_stream));
    Make(settings);
    m_views = zebexp::CheckConsistency(*m_stream, 0);
  }

  QZ_MATERIALSTREAM& Stream() { return *m_stream; }
  zebexp::Problem& Problem() { return m_problem; }
  const zebexp::ConsistencyReport& Views() const { return m_views; }

 private:
  void Make(const Settings& settings) {
    std::string why;
    bool components = false;
    std::vector<std::string> names = {"A", "B"};
    for (const std::string& line : settings) {
      const std::vector<std::string> w = Words(line);
      const std::string& first = w.at(0);
      auto text = [&w](std::size_t k) {
        return w.size() > k && w[k] != "\"\"" ? w[k] : std::string();
      };
      if (first == "components") {
        components = true;
        names = text(1) == "-" ? Settings{} : Words(text(1), ',');
        EXPECT_TRUE(m_problem.SetComponents("S", names, &why)) << why;
      } else if (first == "list") {
        EXPECT_TRUE(m_problem.DefineList(text(1).c_str(), Words(text(2), ','), &why)) << why;
      } else if (first == "set") {
        EXPECT_TRUE(m_problem.Set(text(1).c_str(), text(2).c_str(), &why)) << line << ": " << why;
      } else if (first == "global") {
        EXPECT_TRUE(m_problem.SetGlobal(text(1).c_str(), text(2).c_str(), &why)) << why;
      } else if (first == "connect") {
        auto* port = dynamic_cast<QZ_GENERICPORT*>(m_stream->FindProperty(text(1).c_str()));
        ASSERT_NE(port, nullptr) << line;
        port->IsConnected.SetCurrentValue(YWValue(true));
      } else if (first == "rf") {
        EXPECT_TRUE(m_problem.SetGlobal("GLOBALRFLOW", "true", &why)) << why;
        EXPECT_TRUE(m_problem.Set("S.PDRIVEN", "true", &why)) << why;
      } else if (first == "fixed" || first == "linked") {
        auto* x = dynamic_cast<QZ_Variable*>(m_stream->FindProperty(text(1).c_str()));
        ASSERT_NE(x, nullptr) << line;
        if (first == "fixed")
          x->SPEC().SetCurrentValue(YWValue(QZ_SPEC_FIXED));
        else
          x->ISCONNECTED().SetCurrentValue(YWValue(true));
      } else if (first == "matched") {
        m_stream->IN_F.SLIP.ISMATCHED().SetCurrentValue(YWValue(true));
      } else if (first != "after") {
        ADD_FAILURE() << "unknown setting " << line;
      }
    }
    if (!components) {
      EXPECT_TRUE(m_problem.SetComponents("S", {"A", "B"}, &why)) << why;
    }
    if (std::find(settings.begin(), settings.end(), "set S.TRUECOMPS Yes") != settings.end()) {
      m_chemistry = std::make_unique<QZ_CHEMISTRY>(true, nullptr);
      std::vector<const char*> list;
      for (const std::string& n : names) list.push_back(n.c_str());
      m_chemistry->ComponentList.SetComponents(list.data(), static_cast<int>(list.size()));
      m_chemistry->SetDims();
      EXPECT_TRUE(m_problem.GetSimulation().AddGlobalStructure("CHEM1", m_chemistry.get()));
      EXPECT_TRUE(m_problem.Set("S.CHEMISTRYNAME", "CHEM1", &why)) << why;
    }
    EXPECT_TRUE(m_problem.Build(&why)) << why;
    for (const std::string& line : settings) {
      const std::vector<std::string> w = Words(line);
      if (w.at(0) != "after") continue;
      auto* member = dynamic_cast<QZ_VarParam*>(m_problem.Find(w.at(1).c_str()));
      ASSERT_NE(member, nullptr) << line;
      member->SetCurrentValue(YWValue(w.at(2).c_str()));
    }
  }

  std::unique_ptr<QZ_CHEMISTRY> m_chemistry;  // outlives the problem's references to it
  zebexp::Problem m_problem;
  QZ_MATERIALSTREAM* m_stream = nullptr;
  zebexp::ConsistencyReport m_views;
};

// The statement number of "QZ_Eqn<n>..."; 0 for any other name.
int Number(const std::string& name) {
  return name.rfind("QZ_Eqn", 0) == 0 ? std::atoi(name.c_str() + 6) : 0;
}

class InletTest : public qztest::HostBalancedTest {
 protected:
  Built& Make(const Settings& settings) {
    m_built = std::make_unique<Built>(settings);
    return *m_built;
  }
  ~InletTest() override { m_built.reset(); }
  std::unique_ptr<Built> m_built;
};

// --- what registers, by settings -------------------------------------------------------

// The equations of statements 308 to 373 in registration order (groups
// from the group base 0), with the conditions of the blocks QZ_If144 and
// QZ_If150.
struct ListedCase {
  const char* what;
  qztest::TextList settings;
  qztest::TextList equations;
  qztest::TextList conditions = {};
};

#define SLIP_UNMATCHED "QZ_Eqn340 144 [19] -1.0 OUT_P.SLIP"
#define CONNECTED_FLOWS                                                                     \
  "QZ_Eqn311 144 [20] FCN(A) [21] F ZN(A)", "QZ_Eqn311 144 [20] FCN(B) [21] F ZN(B)",       \
      "QZ_Eqn312 144 [20] [21] ZMN(A) [44] [21] ZN(A) MWC(A) [21] ZN(B) MWC(B) [0] "        \
      "[21] ZN(A) MWC(A)",                                                                  \
      "QZ_Eqn312 144 [20] [21] ZMN(B) [44] [21] ZN(A) MWC(A) [21] ZN(B) MWC(B) [0] "        \
      "[21] ZN(B) MWC(B)",                                                                  \
      "QZ_Eqn313 144 [20] FMCN(A) [21] FCN(A) MWC(A)",                                      \
      "QZ_Eqn313 144 [20] FMCN(B) [21] FCN(B) MWC(B)",                                      \
      "QZ_Eqn314 144 [20] FM [44] FMCN(A) FMCN(B) [0]", "QZ_Eqn315 144 [20] F [21] FV RHO", \
      "QZ_Eqn316 144 [20] 1.0 [21] IN_F.V RHO"
#define TRUE_FEED                                                              \
  "QZ_Eqn308 144 [20] FR [21] F_T [20] 1.0 [44] GEN(A) GEN(B) [0]",            \
      "QZ_Eqn309 144 [20] [21] FR ZR_N(A) [21] F_T [20] OUT_P.ZREV(A) GEN(A)", \
      "QZ_Eqn309 144 [20] [21] FR ZR_N(B) [21] F_T [20] OUT_P.ZREV(B) GEN(B)", \
      "QZ_Eqn310[1] 144 call YW55IF_gpi0wx"

// clang-format off
const ListedCase kListedCases[] = {
  // The connected inlet's flows.
  {"an open inlet: none of them", {}, {}},
  {"a connected inlet, forward", {"connect IN_F"},
   {CONNECTED_FLOWS, "QZ_Eqn323 144 [20] F FR", "QZ_Eqn329 144 [20] FM FMR", SLIP_UNMATCHED}},
  {"cut: the true-component feed alone", {"connect IN_F", "set S.PASSTHROUGH Cut", "rf",
                                          "set S.TRUECOMPS Yes", "connect OUT_P"},
   {TRUE_FEED}},
  {"true components without PDRIVEN, totals fixed",
   {"connect IN_F", "set S.TRUECOMPS Yes", "global GLOBALRFLOW true", "fixed FR", "fixed FMR"},
   {CONNECTED_FLOWS, "QZ_Eqn321 144 [20] F [21] FR IN_F.AV", "QZ_Eqn327 144 [20] FM [21] FMR IN_F.AV",
    SLIP_UNMATCHED}},
  {"true components under reverse flow, totals free",
   {"connect IN_F", "connect OUT_P", "set S.TRUECOMPS Yes", "rf", "matched"},
   {TRUE_FEED, CONNECTED_FLOWS, "QZ_Eqn322 144 [20] F_T FR", "QZ_Eqn328 144 [20] [21] F_T MW FMR",
    "QZ_Eqn339 144 [20] OUT_P.SLIP IN_F.SLIP"}},
  {"reverse flow, totals fixed and connected", {"connect IN_F", "connect OUT_P", "rf", "fixed FR",
                                                "linked FMR"},
   {CONNECTED_FLOWS, "QZ_Eqn318 144 [20] F [21] FR IN_F.AV", "QZ_Eqn320 144 [20] F [21] FR OUT_P.AVREV",
    "QZ_Eqn324 144 [20] FM [21] FMR IN_F.AV", "QZ_Eqn325 144 [20] FM [21] FMR OUT_P.AVREV",
    SLIP_UNMATCHED},
   {"QZ_If144 1 [11] FR 0", "QZ_If150 1 [11] FMR 0"}},
  {"reverse flow, true components, totals fixed",
   {"connect IN_F", "connect OUT_P", "rf", "set S.TRUECOMPS Yes", "fixed FR", "fixed FMR"},
   {TRUE_FEED, CONNECTED_FLOWS, "QZ_Eqn317 144 [20] F [21] F_T IN_F.AV",
    "QZ_Eqn319 144 [20] F [21] F_T OUT_P.AVREV", "QZ_Eqn324 144 [20] FM [21] FMR IN_F.AV",
    "QZ_Eqn325 144 [20] FM [21] FMR OUT_P.AVREV", "QZ_Eqn326 144 [20] FMR [21] FR MW_A",
    SLIP_UNMATCHED},
   {"QZ_If144 1 [11] FR 0", "QZ_If150 1 [11] FMR 0"}},
  {"no components: empty sums, a call of none",
   {"components -", "connect IN_F", "connect OUT_P", "rf", "set S.TRUECOMPS Yes"},
   {"QZ_Eqn308 144 [20] FR [21] F_T [20] 1.0 [44] [0]", "QZ_Eqn310[1] 144 call YW55IF_gpi0wx",
    "QZ_Eqn314 144 [20] FM [44] [0]", "QZ_Eqn315 144 [20] F [21] FV RHO",
    "QZ_Eqn316 144 [20] 1.0 [21] IN_F.V RHO", "QZ_Eqn322 144 [20] F_T FR",
    "QZ_Eqn328 144 [20] [21] F_T MW FMR", SLIP_UNMATCHED}},

  // The open outlet under reverse flow (statements from 330 listed).
  {"mass basis, specified fractions", {"connect IN_F", "rf", "set S.COMPBASIS Mass-Conc",
                                       "set S.FEEDINDEX A,B"},
   {"QZ_Eqn333 144 [20] [21] [21] [44] OUT_P.ZREV(A) OUT_P.ZREV(B) [0] OUT_P.ZREV(A) "
    "[21] MWC(A) [44] ZMR(A) ZMR(B) [0] [21] ZMR(A) [44] [21] MWC(A) OUT_P.ZREV(A) "
    "[21] MWC(B) OUT_P.ZREV(B) [0]",
    "QZ_Eqn333 144 [20] [21] [21] [44] OUT_P.ZREV(A) OUT_P.ZREV(B) [0] OUT_P.ZREV(B) "
    "[21] MWC(B) [44] ZMR(A) ZMR(B) [0] [21] ZMR(B) [44] [21] MWC(A) OUT_P.ZREV(A) "
    "[21] MWC(B) OUT_P.ZREV(B) [0]",
    "QZ_Eqn338 144 [19] -1.0 OUT_P.AVREV", SLIP_UNMATCHED}},
  {"mass basis, true components", {"connect IN_F", "rf", "set S.COMPBASIS Mass-Flow",
                                   "set S.FEEDINDEX A", "set S.TRUECOMPS Yes"},
   {"QZ_Eqn332 144 [20] [21] [21] [44] OUT_P.ZREV(A) OUT_P.ZREV(B) [0] ZR_N(A) "
    "[21] MWC(A) [44] ZMR(A) [0] [21] ZMR(A) [44] [21] MWC(A) OUT_P.ZREV(A) "
    "[21] MWC(B) OUT_P.ZREV(B) [0]",
    "QZ_Eqn338 144 [19] -1.0 OUT_P.AVREV", SLIP_UNMATCHED}},
  {"mass basis, assays and blends", {"connect IN_F", "rf", "set S.COMPBASIS Mass-Frac",
                                     "set S.ASSAYBLEND true", "set S.TRUECOMPS Yes"},
   {"QZ_Eqn330 144 [20] ZM(A) [19] [19] [44] [0] [44] [0] [44] [0]",
    "QZ_Eqn330 144 [20] ZM(B) [19] [19] [44] [0] [44] [0] [44] [0]",
    "QZ_Eqn331 144 [20] [21] [21] [44] OUT_P.ZREV(A) OUT_P.ZREV(B) [0] OUT_P.ZREV(A) "
    "[21] MWC(A) [44] ZM(A) ZM(B) [0] [21] ZM(A) [44] [21] MWC(A) OUT_P.ZREV(A) "
    "[21] MWC(B) OUT_P.ZREV(B) [0]",
    "QZ_Eqn331 144 [20] [21] [21] [44] OUT_P.ZREV(A) OUT_P.ZREV(B) [0] OUT_P.ZREV(B) "
    "[21] MWC(B) [44] ZM(A) ZM(B) [0] [21] ZM(B) [44] [21] MWC(A) OUT_P.ZREV(A) "
    "[21] MWC(B) OUT_P.ZREV(B) [0]",
    "QZ_Eqn338 144 [19] -1.0 OUT_P.AVREV", SLIP_UNMATCHED}},
  {"mole basis, assays and blends", {"connect IN_F", "rf", "set S.COMPBASIS StdVol-Flow",
                                     "set S.ASSAYBLEND true", "set S.FEEDINDEX A"},
   {"QZ_Eqn334 144 [20] Z(A) [19] [19] [44] ZR(A) [0] [44] [0] [44] [0]",
    "QZ_Eqn334 144 [20] Z(B) [19] [19] [44] [0] [44] [0] [44] [0]",
    "QZ_Eqn335 144 [20] [21] OUT_P.ZREV(A) [44] Z(A) Z(B) [0] Z(A)",
    "QZ_Eqn335 144 [20] [21] OUT_P.ZREV(B) [44] Z(A) Z(B) [0] Z(B)",
    "QZ_Eqn338 144 [19] -1.0 OUT_P.AVREV", SLIP_UNMATCHED}},
  {"mole basis, true components", {"connect IN_F", "rf", "set S.COMPBASIS Mole-Frac",
                                   "set S.FEEDINDEX B", "set S.TRUECOMPS Yes"},
   {"QZ_Eqn336 144 [20] [21] ZR_N(B) [44] ZR(B) [0] ZR(B)",
    "QZ_Eqn338 144 [19] -1.0 OUT_P.AVREV", SLIP_UNMATCHED}},
  {"mole basis, specified fractions", {"connect IN_F", "rf", "set S.COMPBASIS Mole-Flow",
                                       "set S.FEEDINDEX A,B", "matched"},
   {"QZ_Eqn337 144 [20] [21] OUT_P.ZREV(A) [44] ZR(A) ZR(B) [0] ZR(A)",
    "QZ_Eqn337 144 [20] [21] OUT_P.ZREV(B) [44] ZR(A) ZR(B) [0] ZR(B)",
    "QZ_Eqn338 144 [19] -1.0 OUT_P.AVREV", "QZ_Eqn339 144 [20] OUT_P.SLIP IN_F.SLIP"}},
  {"no specified fractions: AVREV alone", {"connect IN_F", "rf", "set S.COMPBASIS Mole-Flow",
                                           "set S.FEEDINDEX \"\""},
   {"QZ_Eqn338 144 [19] -1.0 OUT_P.AVREV", SLIP_UNMATCHED}},
  {"the outlet connected: the slip alone", {"connect IN_F", "rf", "connect OUT_P",
                                            "set S.FEEDINDEX A,B"},
   {SLIP_UNMATCHED}},

  // The sensor (statements from 341 listed).
  {"an active sensor computing phase properties",
   {"connect IN_F", "set S.SENSORACTIVE Yes", "set S.VALIDPHASES Vapor-Liquid-FreeWater",
    "after S.SSENSOR(1).CALCPHASEPROPS yes"},
   {"QZ_Eqn341 145 [20] VF SSENSOR(1).VF"}},
  {"an active sensor of a feed", {"set S.SENSORACTIVE Yes", "after S.SSENSOR(1).CALCPHASEPROPS Yes"},
   {}},
  {"a vapour-only sensor", {"connect IN_F", "set S.SENSORACTIVE Yes", "set S.VALIDPHASES Vapor-Only",
                            "after S.SSENSOR(1).CALCPHASEPROPS Yes"},
   {}},
  {"a sensor without phase properties", {"connect IN_F", "set S.SENSORACTIVE Yes",
                                         "after S.SSENSOR(1).CALCPHASEPROPS No"},
   {}},
  {"a sensor made active after the assignments: no element, no equation",
   {"connect IN_F", "after S.SENSORACTIVE Yes"}, {}},

  // The solid substreams (statements from 342 listed).
  {"solids not present", {"list NC1 COAL", "list CI1 SALT", "global GLOBALSTREAMCLASS MIXCINC"}, {}},
  {"solids present, conventional class: no substream",
   {"set S.SOLIDSPRESENT Yes", "global GLOBALSTREAMCLASS CONVEN"}, {}},
  {"a CI feed", {"list CI1 SALT", "set S.SOLIDSPRESENT yes", "global GLOBALSTREAMCLASS MIXCISLD"},
   {"QZ_Eqn355[1] 146 call YW55IF_gpisexci", "QZ_Eqn356[1] 146 call YW55IF_gpismxci",
    "QZ_Eqn357 146 [20] OUT_P.V_CI(1) [22] 1 RHO_CI",
    "QZ_Eqn360 146 [20] OUT_P.F_CI(1) IN_F.F_CI(1)", "QZ_Eqn361 146 [20] OUT_P.T_CI(1) IN_F.T_CI(1)",
    "QZ_Eqn362 146 [20] OUT_P.Z_CI(1,SALT) IN_F.Z_CI(1,SALT)"}},
  {"an NC feed with its attributes", {"list NC1 COAL", "set S.SOLIDSPRESENT Yes",
                                      "global GLOBALSTREAMCLASS MIXNC", "global PROXANALCOMPS COAL",
                                      "global PROXANALATTS FC,VM", "global SULFANALCOMPS COAL"},
   {"QZ_Eqn342[1] 146 call ZEB13_gpenth_mass_ncsolid",
    "QZ_Eqn343[1] 146 call ZEB13_gpdens_mass_ncsolid",
    "QZ_Eqn344 146 [20] OUT_P.VM_NC(1) [22] 0.001 RHOM_NC",
    "QZ_Eqn347 146 [20] OUT_P.FM_NC(1) IN_F.FM_NC(1)", "QZ_Eqn348 146 [20] OUT_P.T_NC(1) IN_F.T_NC(1)",
    "QZ_Eqn349 146 [20] OUT_P.ZM_NC(1,COAL) IN_F.ZM_NC(1,COAL)",
    "QZ_Eqn351 146 [20] OUT_P.PROXANAL(1,COAL,FC) IN_F.PROXANAL(1,COAL,FC)",
    "QZ_Eqn351 146 [20] OUT_P.PROXANAL(1,COAL,VM) IN_F.PROXANAL(1,COAL,VM)",
    "QZ_Eqn354 146 [20] OUT_P.SULFANAL(1,COAL,ORGANIC) IN_F.SULFANAL(1,COAL,ORGANIC)",
    "QZ_Eqn354 146 [20] OUT_P.SULFANAL(1,COAL,PYRITIC) IN_F.SULFANAL(1,COAL,PYRITIC)",
    "QZ_Eqn354 146 [20] OUT_P.SULFANAL(1,COAL,SULFATE) IN_F.SULFANAL(1,COAL,SULFATE)"}},
  {"NC with a distribution of 2 intervals on both ports",
   {"list NC1 COAL", "set S.SOLIDSPRESENT Yes", "global GLOBALSTREAMCLASS MIXNCPSD",
    "global NINTERVALSNC 2", "connect IN_F", "global ULTANALCOMPS COAL", "global ULTANALATTS C",
    "global GENANALCOMPS COAL", "global GENANALATTS G"},
   {"QZ_Eqn345 146 [20] OUT_P.HM_NC(1) IN_F.HM_NC(1)", "QZ_Eqn346 146 [20] OUT_P.VM_NC(1) IN_F.VM_NC(1)",
    "QZ_Eqn347 146 [20] OUT_P.FM_NC(1) IN_F.FM_NC(1)", "QZ_Eqn348 146 [20] OUT_P.T_NC(1) IN_F.T_NC(1)",
    "QZ_Eqn349 146 [20] OUT_P.ZM_NC(1,COAL) IN_F.ZM_NC(1,COAL)",
    "QZ_Eqn350 146 [20] OUT_P.PSD_NC(1,1) IN_F.PSD_NC(1,1)",
    "QZ_Eqn350 146 [20] OUT_P.PSD_NC(1,2) IN_F.PSD_NC(1,2)",
    "QZ_Eqn352 146 [20] OUT_P.ULTANAL(1,COAL,C) IN_F.ULTANAL(1,COAL,C)",
    "QZ_Eqn353 146 [20] OUT_P.GENANAL(1,COAL,G) IN_F.GENANAL(1,COAL,G)"}},
  {"a distribution of no intervals", {"list NC1 COAL", "set S.SOLIDSPRESENT Yes",
                                      "global GLOBALSTREAMCLASS MIXNCPSD", "global NINTERVALSNC 0",
                                      "connect IN_F"},
   {"QZ_Eqn345 146 [20] OUT_P.HM_NC(1) IN_F.HM_NC(1)", "QZ_Eqn346 146 [20] OUT_P.VM_NC(1) IN_F.VM_NC(1)",
    "QZ_Eqn347 146 [20] OUT_P.FM_NC(1) IN_F.FM_NC(1)", "QZ_Eqn348 146 [20] OUT_P.T_NC(1) IN_F.T_NC(1)",
    "QZ_Eqn349 146 [20] OUT_P.ZM_NC(1,COAL) IN_F.ZM_NC(1,COAL)"}},
  {"both kinds, connected, CI with its distribution and attributes",
   {"list NC1 COAL", "list CI1 SALT", "set S.SOLIDSPRESENT Yes", "global GLOBALSTREAMCLASS MCINCPSD",
    "global NINTERVALSCI 1", "global NINTERVALSNC 1", "connect IN_F", "global CAUSRATTS K",
    "global CAUSR1COMPS SALT", "global CAUSR2COMPS SALT", "global CAUSR3COMPS SALT",
    "global CAUSR4COMPS SALT", "global CAUSR5COMPS SALT", "global CAUSRACOMPS SALT",
    "global CAUSRBCOMPS SALT", "global CAUSRCCOMPS SALT", "global CAUSRDCOMPS SALT",
    "global CAUSRECOMPS SALT"},
   {"QZ_Eqn345 146 [20] OUT_P.HM_NC(1) IN_F.HM_NC(1)", "QZ_Eqn346 146 [20] OUT_P.VM_NC(1) IN_F.VM_NC(1)",
    "QZ_Eqn347 146 [20] OUT_P.FM_NC(1) IN_F.FM_NC(1)", "QZ_Eqn348 146 [20] OUT_P.T_NC(1) IN_F.T_NC(1)",
    "QZ_Eqn349 146 [20] OUT_P.ZM_NC(1,COAL) IN_F.ZM_NC(1,COAL)",
    "QZ_Eqn350 146 [20] OUT_P.PSD_NC(1,1) IN_F.PSD_NC(1,1)",
    "QZ_Eqn358 146 [20] OUT_P.H_CI(1) IN_F.H_CI(1)", "QZ_Eqn359 146 [20] OUT_P.V_CI(1) IN_F.V_CI(1)",
    "QZ_Eqn360 146 [20] OUT_P.F_CI(1) IN_F.F_CI(1)", "QZ_Eqn361 146 [20] OUT_P.T_CI(1) IN_F.T_CI(1)",
    "QZ_Eqn362 146 [20] OUT_P.Z_CI(1,SALT) IN_F.Z_CI(1,SALT)",
    "QZ_Eqn363 146 [20] OUT_P.PSD_CI(1,1) IN_F.PSD_CI(1,1)",
    "QZ_Eqn364 146 [20] OUT_P.CAUSR1(1,SALT,K) IN_F.CAUSR1(1,SALT,K)",
    "QZ_Eqn365 146 [20] OUT_P.CAUSR2(1,SALT,K) IN_F.CAUSR2(1,SALT,K)",
    "QZ_Eqn366 146 [20] OUT_P.CAUSR3(1,SALT,K) IN_F.CAUSR3(1,SALT,K)",
    "QZ_Eqn367 146 [20] OUT_P.CAUSR4(1,SALT,K) IN_F.CAUSR4(1,SALT,K)",
    "QZ_Eqn368 146 [20] OUT_P.CAUSR5(1,SALT,K) IN_F.CAUSR5(1,SALT,K)",
    "QZ_Eqn369 146 [20] OUT_P.CAUSRA(1,SALT,K) IN_F.CAUSRA(1,SALT,K)",
    "QZ_Eqn370 146 [20] OUT_P.CAUSRB(1,SALT,K) IN_F.CAUSRB(1,SALT,K)",
    "QZ_Eqn371 146 [20] OUT_P.CAUSRC(1,SALT,K) IN_F.CAUSRC(1,SALT,K)",
    "QZ_Eqn372 146 [20] OUT_P.CAUSRD(1,SALT,K) IN_F.CAUSRD(1,SALT,K)",
    "QZ_Eqn373 146 [20] OUT_P.CAUSRE(1,SALT,K) IN_F.CAUSRE(1,SALT,K)"}},
  // The inlet's substream set emptied by the user: the calls, which read
  // IN_F.T_NC(1), are not made (in either view); OUT_P's substream keeps
  // its volume, and nothing passes through.
  {"a substream on the outlet only", {"list NC1 COAL", "set S.SOLIDSPRESENT Yes",
                                      "global GLOBALSTREAMCLASS MIXNC", "set S.IN_F.NCSOLID \"\""},
   {"QZ_Eqn344 146 [20] OUT_P.VM_NC(1) [22] 0.001 RHOM_NC"}},
};
// clang-format on

// The first statement a case lists: that of its first equation, or of its
// group (341 for the sensor cases, 342 for the solids).
int FirstListed(const ListedCase& c) {
  if (c.equations.size() != 0) {
    qztest::ListedEquation e;
    std::string error;
    if (qztest::ParseListedEquation(*c.equations.begin(), e, error))
      return Number(e.name) < 330   ? 308
             : Number(e.name) < 341 ? 330
             : Number(e.name) < 342 ? 341
                                    : 342;
  }
  const std::string what = c.what;
  if (what.find("sensor") != std::string::npos) return 341;
  if (what.find("solid") != std::string::npos) return 342;
  return 308;
}

// Every case registers what its listing says from its first statement on,
// both views agree, and together the cases register every statement.
TEST_F(InletTest, RegistersWhatTheListingsSayAndEveryStatement) {
  zebexp::CallLog::Get().SetEnabled(false);
  std::set<int> registered;
  for (const ListedCase& c : kListedCases) {
    SCOPED_TRACE(c.what);
    Built& built = Make(qztest::Texts(c.settings));
    EXPECT_TRUE(built.Views().ok()) << built.Views().Text();
    EXPECT_EQ(
        qztest::ListingDiff(qztest::Texts(c.equations), built.Stream(), 0, {FirstListed(c), 373}),
        "");
    EXPECT_EQ(qztest::ConditionDiff(qztest::Texts(c.conditions), built.Stream(), {144, 150}), "");

    for (const qztest::ListedEquation& e :
         qztest::RegisteredEquations(built.Stream(), 0, {308, 373}))
      registered.insert(Number(e.name));
  }
  std::vector<int> missing;
  for (int n = 308; n <= 373; ++n)
    if (registered.count(n) == 0) missing.push_back(n);
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

// --- the run-time blocks at solution time --------------------------------------------------

// A fixed FR of -5 puts the ELSE branch of QZ_If144 in force (the outlet's
// AVREV), and 0 the THEN branch: the comparison is greater than or equal.
TEST_F(InletTest, TheSignOfTheSpecifiedFlowChoosesTheBranch) {
  Built& built = Make({"connect IN_F", "connect OUT_P", "rf", "fixed FR"});
  QZ_MATERIALSTREAM& s = built.Stream();
  const zebexp::EquationRecord record(s);
  int block = -1;
  for (int i = 0; i < record.ConditionCount(); ++i)
    if (std::string(record.ConditionName(i)) == "QZ_If144") block = i;
  ASSERT_GE(block, 0);
  for (const double fr : {-5.0, 0.0}) {
    SCOPED_TRACE(fr);
    s.FR.SetCurrentValue(fr);
    EXPECT_EQ(zebexp::ConditionHolds(s, block), fr >= 0.0);
    std::vector<std::string> active;
    for (const QZ_EquationType* e : zebexp::ActiveEquations(s))
      if (e != nullptr && (Number(e->Name()) == 318 || Number(e->Name()) == 320))
        active.push_back(e->Name());
    EXPECT_EQ(active, std::vector<std::string>{fr >= 0.0 ? "QZ_Eqn318" : "QZ_Eqn320"});
  }
}

// --- a cut stream of true components under reverse flow -------------------------------------

// The feed block's true-component feed and the connected inlet's both
// register, as written: "QZ_Eqn203" and "QZ_Eqn308" with the same tokens,
// and two calls for MW_A. The degrees-of-freedom check names the calls
// that compete for MW_A before anything is solved.
TEST_F(InletTest, ACutTrueComponentStreamUnderReverseFlowComputesMwaTwice) {
  Built& built = Make({"connect IN_F", "set S.PASSTHROUGH Cut", "rf", "set S.TRUECOMPS Yes"});
  EXPECT_TRUE(built.Views().ok()) << built.Views().Text();
  const std::vector<qztest::ListedEquation> feed =
      qztest::RegisteredEquations(built.Stream(), 0, {203, 205});
  const std::vector<qztest::ListedEquation> inlet =
      qztest::RegisteredEquations(built.Stream(), 0, {308, 310});
  ASSERT_EQ(feed.size(), 4u);
  ASSERT_EQ(inlet.size(), 4u);
  EXPECT_EQ(qztest::ListingText(feed[0]).substr(10), qztest::ListingText(inlet[0]).substr(10));
  EXPECT_EQ(feed[3].name, "QZ_Eqn205[1]");
  EXPECT_EQ(inlet[3].name, "QZ_Eqn310[1]");
  const zebexp::StructureReport report = zebexp::AnalyseStructure(built.Problem());
  const std::set<std::string_view> over(report.overEquations.begin(), report.overEquations.end());
  EXPECT_EQ(over.count("S.QZ_Eqn205[1]") + over.count("S.QZ_Eqn310[1]"), 2u) << report.Text();
  EXPECT_NE(std::find(report.overVariables.begin(), report.overVariables.end(), "S.MW_A"),
            report.overVariables.end())
      << report.Text();
}

// --- the solids' procedure calls at a state worked out by hand ----------------------------------

// NC solid benzene and CI solid toluene at 60 C and 1 bar, by the stand-in
// routines' constants: HM_NC = 1.3 kJ/kg/K * 35 K = 0.0455 MJ/kg; RHOM_NC =
// 873.6 kg/m3 = 0.8736 g/cm3; H_CI = toluene's ideal-gas cp at 25 C
// (105.1744 J/mol/K) * 35 K = 0.0036811052 GJ/kmol; RHO_CI = 862.3 / 92.141
// kmol/m3. Every call's residual vanishes there; the empty attribute set
// PROXANALATTS gives argument 4 a second dimension of 0, and the call is
// made all the same.
TEST_F(InletTest, TheSolidCallsVanishAtTheHandWorkedState) {
  Built& built = Make({"components BENZENE,TOLUENE", "list NC1 BENZENE", "list CI1 TOLUENE",
                       "set S.SOLIDSPRESENT Yes", "global GLOBALSTREAMCLASS MIXCINC",
                       "global PROXANALCOMPS BENZENE", "global PROXANALATTS \"\""});
  EXPECT_TRUE(built.Views().ok()) << built.Views().Text();
  const struct {
    const char* path;
    double value;
  } state[] = {{"S.IN_F.T_NC(1)", 60.0},
               {"S.IN_F.T_CI(1)", 60.0},
               {"S.P", 1.0},
               {"S.OUT_P.ZM_NC(1,\"BENZENE\")", 1.0},
               {"S.OUT_P.Z_CI(1,\"TOLUENE\")", 1.0},
               {"S.OUT_P.HM_NC(1)", 0.0455},
               {"S.RHOM_NC", 0.8736},
               {"S.OUT_P.H_CI(1)", 0.0036811051967858477},
               {"S.RHO_CI", 862.3 / 92.141}};
  for (const auto& x : state) {
    auto* v = dynamic_cast<QZ_VarParam*>(built.Problem().Find(x.path));
    ASSERT_NE(v, nullptr) << x.path;
    v->SetCurrentValue(x.value);
  }
  const zebexp::EquationRecord record(built.Stream());
  std::set<int> called;
  for (int i = 0; i < record.EquationCount(); ++i) {
    QZ_ProcedureType* call = record.Equation(i)->ProcedureExpression();
    const int n = Number(record.Equation(i)->Name());
    if (call == nullptr || n < 342) continue;
    SCOPED_TRACE(record.Equation(i)->Name());
    std::vector<double> residuals(static_cast<std::size_t>(call->m_nOutputValues), 1.0);
    int position = 0;
    ASSERT_GE(call->Residuals(residuals.data(), position), 0);
    ASSERT_EQ(residuals.size(), 1u);
    EXPECT_NEAR(residuals[0], 0.0, 1e-12);
    called.insert(n);
  }
  EXPECT_EQ(called, (std::set<int>{342, 343, 355, 356}));
}

// --- the pattern with the host's allocator failing ---------------------------------------------

// A feed with both kinds of solid (four calls) and a connected stream of
// true components under reverse flow (call 310): the 1st, 2nd, ...
// allocation of the pattern fails until one gets through; each failure ends
// it with std::bad_alloc, nothing is left behind, and the views agree after.
TEST_F(InletTest, APatternThatRunsOutOfMemoryEndsCleanly) {
  const Settings cases[] = {
      {"list NC1 COAL", "list CI1 SALT", "set S.SOLIDSPRESENT Yes",
       "global GLOBALSTREAMCLASS MIXCINC"},
      {"connect IN_F", "connect OUT_P", "rf", "set S.TRUECOMPS Yes"},
  };
  for (const Settings& settings : cases) {
    SCOPED_TRACE(settings.front());
    Built& built = Make(settings);
    zebexp::CallLog::Get().SetEnabled(false);
    QZ_MATERIALSTREAM& s = built.Stream();
    int* none = nullptr;
    s.JacPattern(none, none, nullptr);
    const std::size_t kept = zebexp::LiveBlocks();
    int failures = 0;
    for (std::uint64_t n = 1; n < 100000; ++n) {
      zebexp::FailAllocationAt(n);
      bool failed = false;
      try {
        s.JacPattern(none, none, nullptr);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      zebexp::FailAllocationAt(0);
      if (!failed) break;
      ++failures;
      s.JacPattern(none, none, nullptr);
      ASSERT_EQ(zebexp::LiveBlocks(), kept) << "allocation " << n;
    }
    EXPECT_GE(failures, 2);
    const zebexp::ConsistencyReport report = zebexp::CheckConsistency(s, 0);
    EXPECT_TRUE(report.ok()) << report.Text();
    zebexp::CallLog::Get().SetEnabled(true);
  }
}

// --- the two-phase feed, solved by the host -------------------------------------------------

// two_phase_feed.solve: z = 0.5, 0.5 at 95 C and 1 bar. Raoult's law,
// K_i = p_sat,i / P with the routines' Antoine constants (mmHg, C); for two
// components the Rachford-Rice equation z1 a / (1 + V a) + z2 b / (1 + V b)
// = 0, a = K1 - 1, b = K2 - 1, has the root V = -(z1 a + z2 b) / (a b);
// x_i = z_i / (1 + V (K_i - 1)), y_i = K_i x_i. The vapour is ideal,
// RHOV = P / (R T); the liquid's molar volume is the mole-fraction sum of
// M_i / rho_i (the table's liquid densities); 1 / RHO = VF / RHOV +
// (1 - VF) / RHOL. The file is read here with the statements it uses and
// solved by the host; qzhost solve reads the same file.
TEST(EndToEnd, TwoPhaseFeedFollowsRaoultsLaw) {
  auto psat = [](double a, double b, double c, double t) {
    return 1.01325 / 760 * std::pow(10.0, a - b / (t + c));
  };
  const double k1 = psat(6.90565, 1211.033, 220.790, 95.0) / 1.0;
  const double k2 = psat(6.95464, 1344.8, 219.482, 95.0) / 1.0;
  const double vf = -(0.5 * (k1 - 1) + 0.5 * (k2 - 1)) / ((k1 - 1) * (k2 - 1));
  const double x1 = 0.5 / (1 + vf * (k1 - 1));
  EXPECT_NEAR(vf, 0.494042, 1e-6);
  EXPECT_NEAR(x1, 0.390287, 1e-6);
  EXPECT_NEAR(k1 * x1, 0.612359, 1e-6);
  EXPECT_NEAR(vf * k1 * x1 + (1 - vf) * x1, 0.5, 1e-12);
  const double rhov = 100.0 / (8.314462618 * (95.0 + 273.15));
  const double rhol = 1.0 / (x1 * 78.114 / 873.6 + (1 - x1) * 92.141 / 862.3);

  std::ifstream file(QZ_STREAMS_DIR "/two_phase_feed.solve");
  ASSERT_TRUE(file) << "two_phase_feed.solve";
  std::vector<std::vector<std::string>> statements;
  for (std::string line; std::getline(file, line);)
    if (!line.empty() && line[0] != '#') statements.push_back(Words(line));
  zebexp::Problem problem(GenericFlag, GenericList);
  std::string why;
  for (const auto& w : statements) {
    ASSERT_GE(w.size(), 3u);
    if (w[0] == "instance") {
      ASSERT_EQ(w[2], "MATERIALSTREAM");
      ASSERT_TRUE(problem.Add(w[1].c_str(), new QZ_MATERIALSTREAM, &why)) << why;
    } else if (w[0] == "components") {
      ASSERT_TRUE(problem.SetComponents(w[1].c_str(), Words(w[2], ','), &why)) << why;
    } else if (w[0] == "set") {
      ASSERT_TRUE(problem.Set(w[1].c_str(), w[2].c_str(), &why)) << why;
    }
  }
  ASSERT_TRUE(problem.Build(&why)) << why;
  for (const auto& w : statements) {
    const double x = std::atof(w[2].c_str());
    if (w[0] == "fix") {
      EXPECT_TRUE(problem.Fix(w[1].c_str(), x, &why)) << w[1] << ": " << why;
    }
    if (w[0] == "value") {
      EXPECT_TRUE(problem.SetValue(w[1].c_str(), x, &why)) << w[1] << ": " << why;
    }
  }
  // The file gives no start values: the host's initialisation step starts
  // the flash element from the stream's fixed state.
  zebexp::SolveOptions options;
  options.initialise = true;
  const zebexp::SolveReport solved = zebexp::Solve(problem, options);
  ASSERT_TRUE(solved.converged) << solved.Text();
  const struct {
    const char* path;
    double expected;
  } values[] = {{"S.VF", vf},
                {"S.PFLASH2(1).VF", vf},
                {"S.X(\"BENZENE\")", x1},
                {"S.X(\"TOLUENE\")", 1 - x1},
                {"S.Y(\"BENZENE\")", k1 * x1},
                {"S.Y(\"TOLUENE\")", k2 * (1 - x1)},
                {"S.PFLASH2(1).T", 95.0},
                {"S.F", 100.0},
                {"S.MW", 0.5 * 78.114 + 0.5 * 92.141},
                {"S.RHOV", rhov},
                {"S.RHOL", rhol},
                {"S.RHO", 1.0 / (vf / rhov + (1 - vf) / rhol)}};
  for (const auto& v : values) {
    auto* x = dynamic_cast<QZ_Variable*>(problem.Find(v.path));
    ASSERT_NE(x, nullptr) << v.path;
    EXPECT_NEAR(x->v(), v.expected, 1e-6 * std::max(1.0, std::fabs(v.expected))) << v.path;
  }
}

// --- the views over a sample of the settings ---------------------------------------------

// One choice per setting, drawn with a fixed seed: the settings that
// statements 308 to 373 read, with those of the blocks before them that
// decide whether they exist.
// clang-format off
const qztest::TextList kChoices[] = {
    {"components A B", "components A B C", "components"},
    {"list IN_F A B", "list IN_F B D", "list IN_F"},
    {"list OUT_P A B", "list OUT_P A", "list OUT_P"},
    {"disconnect IN_F", "connect IN_F"},
    {"disconnect OUT_P", "connect OUT_P"},
    {"global GLOBALRFLOW false", "global GLOBALRFLOW true"},
    {"PDRIVEN false", "PDRIVEN true"},
    {"TRUECOMPS No", "TRUECOMPS Yes"},
    {"PASSTHROUGH Normal", "PASSTHROUGH Cut", "PASSTHROUGH Tear_ForwardP"},
    {"MIXEDSUBSTREAM Yes", "MIXEDSUBSTREAM No"},
    {"COMPBASIS Mass-Frac", "COMPBASIS Mole-Frac", "COMPBASIS Mass-Conc", "COMPBASIS StdVol-Flow"},
    {"ASSAYBLEND false", "ASSAYBLEND true"},
    {"FEEDINDEX A B", "FEEDINDEX B"},
    {"SENSORACTIVE No", "SENSORACTIVE Yes"},
    {"VALIDPHASES Vapor-Liquid", "VALIDPHASES Vapor-Only", "VALIDPHASES Vapor-Liquid-FreeWater"},
    {"SOLIDSPRESENT No", "SOLIDSPRESENT Yes"},
    {"global GLOBALSTREAMCLASS CONVEN", "global GLOBALSTREAMCLASS MCINCPSD",
     "global GLOBALSTREAMCLASS MIXCINC", "global GLOBALSTREAMCLASS MIXNC",
     "global GLOBALSTREAMCLASS MIXNCPSD", "global GLOBALSTREAMCLASS MIXCISLD",
     "global GLOBALSTREAMCLASS MIXCIPSD"},
};
// clang-format on

class InletSweep : public stream_test::StreamEquationsTest {
 protected:
  void SetUp() override {
    stream_test::StreamEquationsTest::SetUp();
    const char* const nc[] = {"COAL"};
    const char* const ci[] = {"SALT", "SAND"};
    zebexp::DefineComponentList("NC1", nc, 1);
    zebexp::DefineComponentList("CI1", ci, 2);
  }
};

TEST_F(InletSweep, ViewsAgreeOverASampleOfSettings) {
  zebexp::CallLog::Get().SetEnabled(false);
  zebexp::AssignmentLog::Get().SetEnabled(false);
  Prepare({});
  std::mt19937 draw(20261212);
  std::vector<std::vector<std::size_t>> sample(800);
  for (std::vector<std::size_t>& picks : sample)
    for (qztest::TextList choice : kChoices) picks.push_back(draw() % choice.size());
  std::sort(sample.begin(), sample.end());  // lists and ports change seldom
  std::set<int> registered;
  for (std::size_t i = 0; i < sample.size(); ++i) {
    Settings settings;
    for (std::size_t k = 0; k < std::size(kChoices); ++k)
      settings.push_back(kChoices[k].begin()[sample[i][k]]);

    const zebexp::ConsistencyReport report = Again(settings);
    if (!report.ok()) {
      std::string made;
      for (const std::string& line : settings) made += "\n  " + line;
      FAIL() << "sample " << i << ":" << made << "\n" << report.Text();
    }
    for (const qztest::ListedEquation& e : qztest::RegisteredEquations(m_stream, 0, {308, 373}))
      registered.insert(Number(e.name));
  }
  // The sample reaches every statement these settings can give; those that
  // need a fixed or connected total, a matched slip, a sensor computing
  // phase properties, the ports' size intervals or attribute sets are the
  // listings' (RegistersWhatTheListingsSayAndEveryStatement).
  std::set<int> reachable;
  for (const std::vector<int>& run : std::vector<std::vector<int>>{
           {308, 316}, {322, 323}, {328, 338}, {340, 340}, {342, 349}, {355, 362}})
    for (int n = run[0]; n <= run[1]; ++n) reachable.insert(n);
  std::set<int> missing;
  for (int n : reachable)
    if (registered.count(n) == 0) missing.insert(n);
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

}  // namespace
}  // namespace material_stream_inlet_test

#undef SLIP_UNMATCHED
#undef CONNECTED_FLOWS
#undef TRUE_FEED
