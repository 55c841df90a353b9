// The one table of the flash elements' members the solver reads: each
// member's role and its name, and the families whose starts read it. The
// initialisation's splits, the stability check, the restart and the
// liquids' labels read an element's members by role through it.
//
// The members are kept compactly, as the compiled system keeps them for
// every solve: an element holds its members by role (a bit each), each
// member's columns and variables are views into its store's flat arrays,
// and its index texts one interned list that every member of the same
// components shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QZ_Variable;

namespace zebexp {

// A member's index texts ("(\"BENZENE\")", or the one empty text of a
// scalar), interned: equal lists are one list, compared by address.
class IndexTexts {
 public:
  IndexTexts();
  // The interned list of `texts`.
  static IndexTexts Of(const std::vector<std::string>& texts);
  std::size_t size() const { return m_list->size(); }
  bool empty() const { return m_list->empty(); }
  const std::string& operator[](std::size_t i) const { return (*m_list)[i]; }
  std::vector<std::string>::const_iterator begin() const { return m_list->begin(); }
  std::vector<std::string>::const_iterator end() const { return m_list->end(); }
  friend bool operator==(IndexTexts a, IndexTexts b) { return a.m_list == b.m_list; }
  friend bool operator!=(IndexTexts a, IndexTexts b) { return a.m_list != b.m_list; }

 private:
  explicit IndexTexts(const std::vector<std::string>* list) : m_list(list) {}
  const std::vector<std::string>* m_list;
};

// A member's entries of one kind, one per index text: a view into the
// store's flat array.
template <typename T>
class Entries {
 public:
  Entries() = default;
  Entries(const T* data, std::size_t size) : m_data(data), m_size(size) {}
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  const T& operator[](std::size_t i) const { return m_data[i]; }
  const T* begin() const { return m_data; }
  const T* end() const { return m_data + m_size; }
  // A copy a reader extends (the columns of a relation).
  operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

 private:
  const T* m_data = nullptr;
  std::size_t m_size = 0;
};

// A flash element's member: its variables by index, and their columns
// (-1: no unknown).
struct Member {
  IndexTexts index;
  Entries<QZ_Variable*> variable;
  Entries<int> column;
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
  kFeed, kTemperature, kPressure,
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
  unsigned families;              // the families whose starts read it
  const char* alias = nullptr;    // the member's name in an element that names it otherwise
};

// Every member the step reads of a flash element, by family: only these
// are kept of the problem's variables.
inline constexpr MemberRead kMembers[] = {
  // role                 name        families             alias
  // The feed's fractions: the composition the phases balance. The
  // electrolyte flash's is its true composition ZT (TF ZT = VF Y + LF X
  // + the salts), not ZF, the feed before its reactions, which a
  // stream's element holds in no equation.
  {kFeed,                 "Z",        kEveryFamily,        "ZT"},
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

constexpr const char* Name(Role r) { return kMembers[r].name; }

// The roles in their names' order, and each role's place in it: an
// element's members go in that order, as a map by name would give them.
struct NameOrder {
  Role byRank[kRoles] = {};
  unsigned char rankOf[kRoles] = {};
};
constexpr bool NameBefore(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}
constexpr NameOrder OrderByName() {
  NameOrder order;
  for (unsigned r = 0; r < kRoles; ++r) {
    unsigned rank = 0;
    for (unsigned o = 0; o < kRoles; ++o)
      if (NameBefore(Name(static_cast<Role>(o)), Name(static_cast<Role>(r)))) ++rank;
    order.rankOf[r] = static_cast<unsigned char>(rank);
    order.byRank[rank] = static_cast<Role>(r);
  }
  return order;
}
inline constexpr NameOrder kNameOrder = OrderByName();
static_assert(kRoles <= 32, "an element's members are a bit a role in 32 bits");

// An element's members by role: the present ones (each the store's, or
// its holder's where it took it), in their names' order. A member asked
// for (Of) that the element lacks is the one empty member, and the
// element then has it (Has), as a map by name adds an empty entry.
class Members {
 public:
  // A member and its name, in the names' order.
  class const_iterator {
   public:
    using value_type = std::pair<const char*, const Member&>;
    const_iterator(std::uint32_t bits, const Member* const* of) : m_bits(bits), m_of(of) {}
    value_type operator*() const {
      return {Name(kNameOrder.byRank[__builtin_ctz(m_bits)]), **m_of};
    }
    const_iterator& operator++() {
      m_bits &= m_bits - 1;
      ++m_of;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return m_of == o.m_of; }
    bool operator!=(const const_iterator& o) const { return m_of != o.m_of; }

   private:
    std::uint32_t m_bits;
    const Member* const* m_of;
  };

  const_iterator begin() const { return {m_present, m_of.data()}; }
  const_iterator end() const { return {0, m_of.data() + m_of.size()}; }
  std::size_t size() const { return m_of.size(); }

  bool has(Role r) const { return ((m_present | m_asked) & Bit(r)) != 0; }
  // The member where the element has one; null where not.
  const Member* present(Role r) const {
    return (m_present & Bit(r)) != 0 ? m_of[Slot(r)] : nullptr;
  }
  Member& of(Role r);
  // Gives the element `member` as its `r` (in place of any it had).
  void put(Role r, const Member* member);

 private:
  static std::uint32_t Bit(Role r) { return std::uint32_t{1} << kNameOrder.rankOf[r]; }
  std::size_t Slot(Role r) const {
    return static_cast<std::size_t>(__builtin_popcount(m_present & (Bit(r) - 1)));
  }
  std::uint32_t m_present = 0;  // by name rank
  std::uint32_t m_asked = 0;    // lacked, then asked for (Of)
  std::vector<const Member*> m_of;
};

// Whether the element has the member.
inline bool Has(const Members& members, Role r) { return members.has(r); }
// The member (the empty one where the element has none, which it then has).
inline Member& Of(Members& members, Role r) { return members.of(r); }
// The member where the element has it with a variable; null where not.
inline const Member* Find(const Members& members, Role r) {
  const Member* m = members.present(r);
  return m == nullptr || m->column.empty() ? nullptr : m;
}

// The roles of an element's vapour-liquid split: `three` where it holds
// two liquids with their ratio; its first liquid (liquid 1 then, else its
// liquid). False where it lacks the vapour fraction, the vapour, the feed
// or that liquid, T or P: it has no such split.
struct SplitRoles {
  bool three = false;
  Role x = kLiquid;
};
inline bool SplitRolesOf(const Members& members, SplitRoles& roles) {
  roles.three = Has(members, kLiquid1) && Has(members, kLiquid2) && Has(members, kRatio1);
  roles.x = roles.three ? kLiquid1 : kLiquid;
  return Has(members, kVapourFraction) && Has(members, kVapour) && Has(members, kFeed) &&
         Has(members, roles.x) && Has(members, kTemperature) && Has(members, kPressure);
}

// An element's members by role, for a reader of many elements' members
// (the stability check): the element's Members, found once.
struct Roles {
  const Members* members = nullptr;
};
inline Roles RolesOf(const Members& members) { return Roles{&members}; }
// The member where the element has it with a variable; null where not.
inline const Member* Find(const Roles& roles, Role r) {
  return roles.members == nullptr ? nullptr : Find(*roles.members, r);
}

// Whether a vapour-liquid element relates its vapour to its one liquid
// by y = K(x) x, which a trial liquid reads: through its K-values, or
// (the electrolyte flash, whose phase factors tell it from a stream's
// copies of its phases) through its y = K x routine's own K.
template <typename Element>
bool OneLiquidRelation(const Element& m) {
  return Find(m, kRatio) != nullptr ||
         (Find(m, kVapourFactor) != nullptr && Find(m, kLiquidFactor) != nullptr);
}

// Many elements' members laid out once: each member's variables and
// columns are views into the flat arrays, each element's Members point to
// `members`. Its arrays never grow after they are laid.
struct Store {
  std::vector<Member> members;
  std::vector<QZ_Variable*> variables;
  std::vector<int> columns;
};

// The elements' members built from their variables, one variable at a
// time in any order (each member's entries keep the order they came in).
class ElementsBuilder {
 public:
  void Add(const std::string& owner, Role role, std::string index, QZ_Variable* variable,
           int column);
  // The elements by name, their members laid in `store` (anew); the
  // builder is empty after.
  std::map<std::string, Members> Build(Store& store);

 private:
  struct Entry {
    Role role;
    std::string index;
    QZ_Variable* variable;
    int column;
  };
  std::map<std::string, std::vector<Entry>> m_owners;
};

// Elements and their members, by name (the compiled system's, which the
// stability check, the restart and the liquids' labels read): iterated as
// (name, members) pairs in the names' order, found by name.
class Elements {
 public:
  using value_type = std::pair<std::string, Members>;
  using const_iterator = std::vector<value_type>::const_iterator;
  Elements() = default;
  explicit Elements(std::map<std::string, Members>&& byName);
  const_iterator begin() const { return m_elements.begin(); }
  const_iterator end() const { return m_elements.end(); }
  std::size_t size() const { return m_elements.size(); }
  bool empty() const { return m_elements.empty(); }
  const_iterator find(const std::string& name) const;

 private:
  std::vector<value_type> m_elements;
};

// Per holder of a flash element (the path before the element's last
// member, or a bare element itself), with "." after it: the columns of its
// variables, each once, ascending. Found by the holder's name; iterated as
// (name, columns) pairs.
class HolderColumns {
 public:
  using value_type = std::pair<std::string, Entries<int>>;
  using const_iterator = std::vector<value_type>::const_iterator;
  HolderColumns() = default;
  explicit HolderColumns(std::map<std::string, std::vector<int>>&& byHolder);
  // Its views read its own array: moved, never copied.
  HolderColumns(HolderColumns&&) = default;
  HolderColumns& operator=(HolderColumns&&) = default;
  HolderColumns(const HolderColumns&) = delete;
  HolderColumns& operator=(const HolderColumns&) = delete;
  const_iterator begin() const { return m_holders.begin(); }
  const_iterator end() const { return m_holders.end(); }
  const_iterator find(const std::string& holder) const;

 private:
  std::vector<value_type> m_holders;
  std::vector<int> m_columns;
};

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
