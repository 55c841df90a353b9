// The one table of the flash elements' members the solver reads: each
// member's role and its name, and the families whose starts read it. The
// initialisation's splits, the stability check, the restart and the
// liquids' labels read an element's members by role through it.
#pragma once

#include <cstddef>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QZ_Variable;

namespace zebexp {

// A flash element's member: its variables by index.
struct Member {
  std::vector<std::string> index;
  std::vector<QZ_Variable*> variable;
  std::vector<int> column;
};

namespace flash {

// The flash families the step starts, told apart by the members an element
// has:
//   VL   a vapour and one liquid (X, K): Rachford-Rice at the K-values
//        (SplitPhases);
//   VLL  a vapour and two liquids (X1, X2, K1): as VL with liquid 1,
//        the liquids apart where it splits (SplitPhases);
//   LL   two liquids related by X2 = K X1, no vapour (SplitLiquids);
//   LW   a liquid and free water, no vapour: the water the liquid holds
//        from KLW (SplitLiquids);
//   VLW  a vapour, an organic liquid and free water: the water each holds
//        from K1W and K2W, the organics by Rachford-Rice (SplitLiquids).
enum Family : unsigned { kVL = 1, kVLL = 2, kLL = 4, kLW = 8, kVLW = 16 };
inline constexpr unsigned kEveryFamily = kVL | kVLL | kLL | kLW | kVLW;
inline constexpr unsigned kTwoLiquids = kVLL | kLL | kLW | kVLW;

// clang-format off
// A member's role in the starts; its name is the table's.
enum Role : unsigned char {
  kFeed, kFeedNamedZF, kTemperature, kPressure,
  kVapourFraction, kVapourFractionAsked, kVapour, kLiquid, kLiquid1, kLiquid2,
  kLiquidFraction, kLiquid1Fraction, kLiquid2Fraction,
  kVapourFactor, kLiquidFactor, kLiquid1Factor, kLiquid2Factor,
  kRatio, kRatio1, kRatio2, kWaterRatio1, kWaterRatio2, kWaterRatioLiquid, kLock1, kLock2,
  kParameterSet, kMassDensity1, kMassDensity2, kMolarDensity1, kMolarDensity2,
  kMolarMass1, kMolarMass2,
  kRoles
};

struct MemberRead {
  Role role;
  const char* name;
  unsigned families;  // the families whose starts read it
};

// Every member the step reads of a flash element, by family: only these
// are kept of the problem's variables.
inline constexpr MemberRead kMembers[] = {
  // role                 name        families
  {kFeed,                 "Z",        kEveryFamily},       // the feed's fractions
  {kFeedNamedZF,          "ZF",       kVL | kVLL},         // the feed, where named so
  {kTemperature,          "T",        kEveryFamily},       // known, or searched for a fixed VF
  {kPressure,             "P",        kEveryFamily},       // known, or searched for a fixed VF
  {kVapourFraction,       "VF",       kVL | kVLL | kVLW},  // the vapour's phase fraction
  {kVapourFractionAsked,  "VFR",      kVL | kVLL | kVLW},  // the extended vapour fraction, fixed
  {kVapour,               "Y",        kVL | kVLL | kVLW},  // the vapour's composition
  {kLiquid,               "X",        kVL},                // the one liquid's composition
  {kLiquid1,              "X1",       kTwoLiquids},        // liquid 1 (the organic liquid)
  {kLiquid2,              "X2",       kTwoLiquids},        // liquid 2 (the free water)
  {kLiquidFraction,       "LF",       kVL},                // the one liquid's phase fraction
  {kLiquid1Fraction,      "LF1",      kTwoLiquids},        // liquid 1's phase fraction
  {kLiquid2Fraction,      "LF2",      kTwoLiquids},        // liquid 2's phase fraction
  {kVapourFactor,         "VFACTOR",  kVL | kVLL | kVLW},  // what the vapour's fractions lack of 1
  {kLiquidFactor,         "LFACTOR",  kVL},                // the same of the one liquid
  {kLiquid1Factor,        "L1FACTOR", kTwoLiquids},        // the same of liquid 1
  {kLiquid2Factor,        "L2FACTOR", kTwoLiquids},        // the same of liquid 2
  {kRatio,                "K",        kVL | kVLL | kLL},   // y = K x; of two liquids X2 = K X1
  {kRatio1,               "K1",       kVLL | kLL | kVLW},  // y = (1 + LOCK1) K1 x1
  {kRatio2,               "K2",       kVLL | kLL},         // y = (1 + LOCK2) K2 x2
  {kWaterRatio1,          "K1W",      kVLW},               // the water's K over the organic liquid
  {kWaterRatio2,          "K2W",      kVLW},               // the water's y over free water
  {kWaterRatioLiquid,     "KLW",      kLW},                // 1 / the water the liquid holds
  {kLock1,                "LOCK1",    kVLL | kLL},         // liquid 1's lock, 0 in a trial
  {kLock2,                "LOCK2",    kVLL | kLL},         // liquid 2's lock, 0 in a trial
  {kParameterSet,         "DSID",     kTwoLiquids},        // a local form's fitted parameter set
  {kMassDensity1,         "RHOML1",   kVLL | kLL},         // which liquid is the denser (liquid 2)
  {kMassDensity2,         "RHOML2",   kVLL | kLL},
  {kMolarDensity1,        "RHOL1",    kVLL | kLL},         // times MWL where RHOML is none
  {kMolarDensity2,        "RHOL2",    kVLL | kLL},
  {kMolarMass1,           "MWL1",     kVLL | kLL},
  {kMolarMass2,           "MWL2",     kVLL | kLL},
};
// clang-format on

constexpr bool EachRoleInPlace() {
  for (unsigned r = 0; r < kRoles; ++r)
    if (kMembers[r].role != r || kMembers[r].families == 0) return false;
  return std::size(kMembers) == kRoles;
}
static_assert(EachRoleInPlace(), "one row a role, in the roles' order");

// The compositions of the phases, and their phase fractions.
inline constexpr Role kCompositions[] = {kVapour, kLiquid, kLiquid1, kLiquid2};
inline constexpr Role kFractions[] = {kVapourFraction, kLiquidFraction, kLiquid1Fraction,
                                      kLiquid2Fraction};

// One of an element's phases: its composition, fraction and factor.
struct Phase {
  Role composition, fraction, factor;
};
inline constexpr Phase kVapourPhase = {kVapour, kVapourFraction, kVapourFactor};
inline constexpr Phase kLiquidPhase = {kLiquid, kLiquidFraction, kLiquidFactor};
inline constexpr Phase kLiquid1Phase = {kLiquid1, kLiquid1Fraction, kLiquid1Factor};
inline constexpr Phase kLiquid2Phase = {kLiquid2, kLiquid2Fraction, kLiquid2Factor};
inline constexpr const Phase* kPhases[] = {&kVapourPhase, &kLiquidPhase, &kLiquid1Phase,
                                           &kLiquid2Phase};
// The phases' factors, in the phases' order.
inline constexpr Role kFactors[] = {kVapourFactor, kLiquidFactor, kLiquid1Factor, kLiquid2Factor};

// The members that come in a pair, one of each liquid.
inline constexpr std::pair<Role, Role> kLiquidPairs[] = {
    {kLiquid1, kLiquid2},
    {kLiquid1Fraction, kLiquid2Fraction},
    {kLiquid1Factor, kLiquid2Factor},
    {kRatio1, kRatio2},
    {kLock1, kLock2},
    {kMassDensity1, kMassDensity2},
    {kMolarDensity1, kMolarDensity2},
    {kMolarMass1, kMolarMass2},
};

// A liquid's density as its members give it: the mass density, or the
// molar density times the molar mass.
struct Density {
  Role mass, molar, molarMass;
};
inline constexpr Density kDensity1 = {kMassDensity1, kMolarDensity1, kMolarMass1};
inline constexpr Density kDensity2 = {kMassDensity2, kMolarDensity2, kMolarMass2};

// An element's members by name.
using Members = std::map<std::string, Member>;

constexpr const char* Name(Role r) { return kMembers[r].name; }
// Whether the element has the member.
inline bool Has(const Members& members, Role r) { return members.count(Name(r)) != 0; }
// The member (an empty one added where the element has none).
inline Member& Of(Members& members, Role r) { return members[Name(r)]; }
// The member where the element has it with a variable; null where not.
inline const Member* Find(const Members& members, Role r) {
  const auto it = members.find(Name(r));
  return it == members.end() || it->second.column.empty() ? nullptr : &it->second;
}

// An element's members by role, looked up once (a reader that asks for
// many members of many elements reads this, not the names).
struct Roles {
  const Member* of[kRoles] = {};
};
inline Roles RolesOf(const Members& members) {
  Roles roles;
  for (unsigned r = 0; r < kRoles; ++r) roles.of[r] = Find(members, static_cast<Role>(r));
  return roles;
}
// The member where the element has it with a variable; null where not.
inline const Member* Find(const Roles& roles, Role r) { return roles.of[r]; }

}  // namespace flash

// An electrolyte flash element's liquid-plus-salt mixture, its liquid and
// salt phases (SF) together: each property of it is the amounts' mean,
// LSF A = LF B + sum_r SF(r) C(r) with LSF = LF + sum_r SF(r). Where LSF
// is 0 that equation holds whatever A is; the absent mixture then stands
// at its liquid, A = B, as an absent phase stands at its trial one. Its
// members as the element names them; an external-variable element's own
// members or, where it has none, its holder's (the path before its last
// member).
struct MixtureMembers {
  struct Property {
    const char* mixture;
    const char* liquid;
  };
  const char* fraction;
  const char* liquidFraction;
  Property properties[4];
};
// The liquid's fraction and composition are the flash members' own.
inline constexpr MixtureMembers kLiquidSaltMixture = {
    "LSF",
    flash::Name(flash::kLiquidFraction),
    {{"XS", flash::Name(flash::kLiquid)}, {"HLS", "HL"}, {"SLS", "SL"}, {"RHOLS", "RHOL"}}};

}  // namespace zebexp
