// QZR_RoutineTraits: what the host's stability check may rely on of an
// entry's answers. A wrong "repeatable" or "K does not follow the liquid"
// lets the check reuse an evaluation it must repeat, so each case is a
// routine whose physics (platform/routines/README.md) decides the answer.
#include <gtest/gtest.h>

#include "zebexp/routines.h"

namespace {

constexpr unsigned kRepeatable = 1u << 0;
constexpr unsigned kFixedK = 1u << 1;

enum List {
  kBenzeneToluene = 91,  // no water: gamma 1 at every composition
  kBenzeneWater = 92,    // benzene's a 5.835 against water: gamma follows x
  kMethanolWater = 93,   // methanol's a 0, miscible with water: gamma 1
  kUndefined = 94,       // never defined
};

using Traits = unsigned (*)(const char*, int);

Traits TraitsOf(const char* library) {
  zebexp::RoutineLibrary* loaded = zebexp::LoadRoutineLibrary(library);
  if (loaded == nullptr) return nullptr;
  return reinterpret_cast<Traits>(zebexp::RoutineAddress(loaded, "QZR_RoutineTraits"));
}

struct Case {
  const char* library;
  const char* entry;
  int list;
  unsigned traits;
  const char* why;
};

constexpr Case kCases[] = {
    {"DAZedeDor", "YW55IF_spykxD", kBenzeneToluene, kRepeatable | kFixedK,
     "PYKX: K_i = p_sat,i / P without water"},
    {"DAZedeDor", "YW55IF_spykxD", kBenzeneWater, kRepeatable,
     "PYKX: ln gamma_w = B (Q - x_w) / Q^2 with B = a q x_b"},
    {"DAZedeDor", "YW55IF_spykxD", kMethanolWater, kRepeatable | kFixedK,
     "PYKX: a 0 gives B 0, ln gamma 0"},
    {"DAZedeDor", "YW55IF_spykxD", kUndefined, kRepeatable, "no list: nothing claimed of K"},
    {"wql", "YW55IF_gpid0kx", kBenzeneToluene, kRepeatable | kFixedK, "PKVALUES"},
    {"wql", "YW55IF_gpidlhx", kBenzeneToluene, kRepeatable, "PENTH_MOL_LIQ: no K-values"},
    {"wql", "YW55IF_gpikvw", kMethanolWater, kRepeatable,
     "PKVALUES_WAT: K1W over water dilute in X1, not the list's rule"},
    {"DAZedeDor", "YW55IF_gpl3pfkc", kBenzeneToluene, 0,
     "PFLASH3KC_PAR refits the caller's set (damped: blended with the last)"},
    {"DAZedeDor", "YW55IF_gpp0kx", kBenzeneToluene, 0, "PKVALUESL reads the set DSID names"},
    {"wql", "no_such_entry", kBenzeneToluene, 0, "no routine"},
};

TEST(RoutineTraits, EachEntryOverEachList) {
  const char* bt[] = {"BENZENE", "TOLUENE"};
  const char* bw[] = {"BENZENE", "WATER"};
  const char* mw[] = {"METHANOL", "WATER"};
  ASSERT_EQ(zebexp::DefineRoutineComponentList(kBenzeneToluene, bt, 2), 0);
  ASSERT_EQ(zebexp::DefineRoutineComponentList(kBenzeneWater, bw, 2), 0);
  ASSERT_EQ(zebexp::DefineRoutineComponentList(kMethanolWater, mw, 2), 0);
  for (const Case& c : kCases) {
    const Traits traits = TraitsOf(c.library);
    ASSERT_NE(traits, nullptr) << c.library;
    EXPECT_EQ(traits(c.entry, c.list), c.traits)
        << c.entry << " over list " << c.list << ": " << c.why;
  }
  EXPECT_EQ(TraitsOf("wql")(nullptr, kBenzeneToluene), 0u);
}

}  // namespace
