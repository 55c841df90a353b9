// Matched groups: the variables that connections make one variable of the
// problem. Build joins the variables of two connected ports that match, and
// the two variables of a signal connection (MatchedGroups::Join); a group's
// first member, the variable it was formed from, is its representative and
// stands for the group. A solution gives every member of a group one value:
// that of its fixed member, or else its representative's (Groups::Propagate).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "open_index.h"
#include "zebexp/problem.h"
#include "zebexp/vars.h"

namespace zebexp {

// Groups one after another in one list: each group's members, the
// representative first.
struct GroupList {
  std::vector<QZ_Variable*> members;
  std::vector<int> start;  // per group, then the end

  int Count() const { return static_cast<int>(start.size()) - 1; }
  QZ_Variable* const* Begin(int g) const {
    return members.data() + start[static_cast<std::size_t>(g)];
  }
  QZ_Variable* const* End(int g) const {
    return members.data() + start[static_cast<std::size_t>(g) + 1];
  }
};

// The groups a problem's build matched: formed while the connections are
// matched, then kept, flat, for as long as the build.
class MatchedGroups {
 public:
  // Puts `a` and `b` in one group and flags both ISCONNECTED and
  // ISMATCHED. A variable in no group starts one; b's group joins a's
  // after its members, so a's group keeps its representative.
  void Join(QZ_Variable* a, QZ_Variable* b);
  // Drops the groups being formed: the matching failed.
  void Abandon();
  // Lays the groups formed out flat, in the order they were formed, and
  // drops the forming ones.
  void Keep();
  // Drops the kept groups.
  void Forget();

  // The group of `v`, the representative first; empty when unmatched.
  Problem::Group Of(const QZ_VarParam* v) const;
  // The representative of the group of `v`; `v` itself when unmatched.
  QZ_VarParam* Representative(QZ_VarParam* v) const;

 private:
  std::size_t GroupFor(QZ_Variable* v);
  // The kept group of `v`; -1 when none.
  int GroupOf(const QZ_VarParam* v) const;

  // While forming: the group of each member, and the members of each
  // group, the representative first.
  std::unordered_map<const QZ_VarParam*, std::size_t> m_groupOf;
  std::vector<std::vector<QZ_Variable*>> m_forming;
  // Once kept: the groups, and each member's group by its address. Every
  // variable of the problem is looked up, many times over, mostly in the
  // order the variables were made, so in rising addresses. The members lie
  // sorted by address, and an index (open_index.h) gives each stretch of
  // 2^kStretchBits bytes that holds members the span of them: a lookup
  // finds its stretch, most often the one the lookup before found, then
  // searches the few members in it. A table of members hashed one by one
  // would read one place at random in a table far larger than the caches.
  static constexpr unsigned kStretchBits = 12;
  struct Member {
    std::uintptr_t address;
    std::uint32_t group;
  };
  struct Stretch {
    std::uintptr_t number;     // the address >> kStretchBits
    std::uint32_t first, end;  // its members in m_byAddress; end 0: free
  };
  struct StretchRules {
    static Stretch Free() { return Stretch{0, 0, 0}; }
    static bool IsFree(const Stretch& s) { return s.end == 0; }
    static constexpr std::size_t kFirst = 16;
    static constexpr std::size_t kFullTimes = 1, kFullPer = 2;
  };
  static std::size_t Hash(std::uintptr_t stretch) {
    return SpreadBits(static_cast<std::uint64_t>(stretch));
  }

  GroupList m_kept;
  std::vector<Member> m_byAddress;
  OpenIndex<Stretch, StretchRules> m_stretches;
};

// The groups of a built problem in the order of its variables (each
// group at its representative's place), fixed from its build on: what the
// solver reads.
struct Groups : GroupList {
  bool ready = false;

  void Collect(const Problem& problem);
  // Every group takes the value of its fixed member, or of its
  // representative.
  void Propagate() const;
};

}  // namespace zebexp
