// Connected ports: the elements of their arrays pair by key (component,
// segment, site, attribute), whatever the order of the members, and
// arrays over other members fail the build naming both ports and the
// members each holds alone.
//
// Two streams A and B of one type, A.OUT_P connected to B.IN_F, built:
// material streams over component lists (Z), polymer streams over segments
// and attributes as well (POLSEG over segments and segment attributes) and
// over sites, a set of integers the user gives (POLSITE over sites and
// site attributes, POLSITESEG over all three).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/generic_problem.h"
#include "common/host_balance.h"
#include "zebexp/problem.h"

extern "C" QZ_ModelType* MATERIALSTREAMFactory();
extern "C" QZ_ModelType* POLYMERSTREAMFactory();

namespace connections_test {
namespace {

using Names = std::vector<std::string>;

struct Stream {
  Names components;
  Names segments = {};          // polymer streams: the list's Segments option
  const char* sites = nullptr;  // polymer streams: SITES as the user sets it
};

struct Case {
  const char* what;
  bool polymer;
  Stream a, b;
  // Built: elements of A.OUT_P, each matched with B.IN_F's element of the
  // same key (as B writes it: `matched`). Refused: the build's reason.
  std::vector<std::pair<const char*, const char*>> matched;
  const char* why;
};

class Connections : public qztest::HostBalancedTest {
 protected:
  static void Add(zebexp::Problem& problem, const char* name, bool polymer, const Stream& s) {
    ASSERT_TRUE(problem.Add(name, polymer ? POLYMERSTREAMFactory() : MATERIALSTREAMFactory()));
    std::string why;
    ASSERT_TRUE(problem.SetComponents(name, s.components, &why)) << why;
    if (!polymer) return;
    const std::string n = name;
    ASSERT_TRUE(problem.SetListOption(name, "Segments", s.segments, &why)) << why;
    // Attributes of every kind the arrays compared here are over: ZMOM
    // (POLSCALAR), SFLOW (POLSEG), SZMOM (POLSITE), SSFLOW (POLSITESEG).
    ASSERT_TRUE(problem.SetListOption(name, "POLY-ATT", {"ZMOM", "SFLOW", "SZMOM", "SSFLOW"}, &why))
        << why;
    ASSERT_TRUE(problem.Set((n + ".POLYMER_IN_STREAM").c_str(), "Yes", &why)) << why;
    ASSERT_TRUE(problem.Set((n + ".SITES").c_str(), s.sites, &why)) << why;
  }
};

TEST_F(Connections, PairArrayElementsByKeyAndRefuseArraysOverOtherMembers) {
  const Names bt = {"BENZENE", "TOLUENE"};
  const Names eu = {"ETHYLENE-UNIT"};
  const Names ep = {"ETHYLENE-UNIT", "PROPYLENE-UNIT"};
  const Case cases[] = {
      {"the same order",
       false,
       {bt},
       {bt},
       {{"Z(\"BENZENE\")", "Z(\"BENZENE\")"}, {"Z(\"TOLUENE\")", "Z(\"TOLUENE\")"}},
       ""},
      {"reversed order",
       false,
       {bt},
       {{"TOLUENE", "BENZENE"}},
       {{"Z(\"BENZENE\")", "Z(\"BENZENE\")"},
        {"Z(\"TOLUENE\")", "Z(\"TOLUENE\")"},
        {"ZREV(\"TOLUENE\")", "ZREV(\"TOLUENE\")"}},
       ""},
      {"names in another letter case",
       false,
       {bt},
       {{"toluene", "benzene"}},
       {{"Z(\"BENZENE\")", "Z(\"benzene\")"}},
       ""},
      {"different sets",
       false,
       {bt},
       {{"BENZENE", "WATER"}},
       {},
       "connecting A.OUT_P to B.IN_F: A.OUT_P.Z and B.IN_F.Z are over different members: "
       "\"TOLUENE\" only in A.OUT_P.Z, \"WATER\" only in B.IN_F.Z (give both ports the same "
       "components, in any order)"},
      {"a different count",
       false,
       {bt},
       {{"TOLUENE"}},
       {},
       "connecting A.OUT_P to B.IN_F: A.OUT_P.Z and B.IN_F.Z are over different members: "
       "\"BENZENE\" only in A.OUT_P.Z (give both ports the same components, in any order)"},
      {"polymer segments and sites in another order",
       true,
       {bt, ep, "1,2"},
       {{"TOLUENE", "BENZENE"}, {"PROPYLENE-UNIT", "ETHYLENE-UNIT"}, "2,1"},
       {{"POLSCALAR(\"ZMOM\")", "POLSCALAR(\"ZMOM\")"},
        {"POLSEG(\"ETHYLENE-UNIT\",\"SFLOW\")", "POLSEG(\"ETHYLENE-UNIT\",\"SFLOW\")"},
        {"POLSEG(\"PROPYLENE-UNIT\",\"SFLOW\")", "POLSEG(\"PROPYLENE-UNIT\",\"SFLOW\")"},
        {"POLSITE(1,\"SZMOM\")", "POLSITE(1,\"SZMOM\")"},
        {"POLSITE(2,\"SZMOM\")", "POLSITE(2,\"SZMOM\")"},
        {"POLSITESEG(\"ETHYLENE-UNIT\",2,\"SSFLOW\")",
         "POLSITESEG(\"ETHYLENE-UNIT\",2,\"SSFLOW\")"},
        {"POLSITESEG(\"PROPYLENE-UNIT\",1,\"SSFLOW\")",
         "POLSITESEG(\"PROPYLENE-UNIT\",1,\"SSFLOW\")"}},
       ""},
      {"polymer segments of another count",
       true,
       {bt, ep, "1"},
       {bt, eu, "1"},
       {},
       "connecting A.OUT_P to B.IN_F: A.OUT_P.POLSEG and B.IN_F.POLSEG are over different "
       "members of index 1: \"PROPYLENE-UNIT\" only in A.OUT_P.POLSEG (give both ports the same "
       "members of SEGMENTS, in any order)"},
      {"polymer sites of another range",
       true,
       {bt, eu, "1,2"},
       {bt, eu, "1,3"},
       {},
       "connecting A.OUT_P to B.IN_F: A.OUT_P.POLSITE and B.IN_F.POLSITE are over different "
       "members of index 1: 2 only in A.OUT_P.POLSITE, 3 only in B.IN_F.POLSITE (give both "
       "ports the same members of SITES, in any order)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zebexp::Problem problem{qztest::GenericFlag, qztest::GenericList};
    Add(problem, "A", c.polymer, c.a);
    Add(problem, "B", c.polymer, c.b);
    ASSERT_TRUE(problem.Connect("A.OUT_P", "B.IN_F"));
    std::string why;
    const bool built = problem.Build(&why);
    if (*c.why != '\0') {
      EXPECT_FALSE(built);
      EXPECT_EQ(why, c.why);
      EXPECT_TRUE(problem.ConnectedPortsDiffer());
      continue;
    }
    ASSERT_TRUE(built) << why;
    EXPECT_FALSE(problem.ConnectedPortsDiffer());
    for (const auto& [from, to] : c.matched) {
      const std::string out = std::string("A.OUT_P.") + from;
      auto* v = dynamic_cast<QZ_VarParam*>(problem.Find(out.c_str()));
      ASSERT_NE(v, nullptr) << out;
      EXPECT_EQ(problem.GroupName(v), out + " = B.IN_F." + to);
    }
  }
}

}  // namespace
}  // namespace connections_test
