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
  // Once kept: the groups, and each member's group by its address
  // (open_index.h): a lookup is one probe, its member and group in one
  // slot. Every variable of the problem is looked up, many times over.
  struct Member {
    const QZ_VarParam* variable;  // null: free
    std::uint32_t group;
  };
  struct MemberRules {
    static Member Free() { return Member{nullptr, 0}; }
    static bool IsFree(const Member& m) { return m.variable == nullptr; }
    static constexpr std::size_t kFirst = 16;
    static constexpr std::size_t kFullTimes = 1, kFullPer = 2;
  };
  using MemberIndex = OpenIndex<Member, MemberRules>;
  static std::size_t Hash(const QZ_VarParam* v) {
    return SpreadBits(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(v) >> 3));
  }

  GroupList m_kept;
  MemberIndex m_groupOfMember;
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
