// The groups of matched variables: formed by the build, kept flat, looked up
// by member, and laid out in the order of the problem's variables for the
// solver, which gives every member of a group one value.

#include "problem/matched_groups.h"

#include <algorithm>
#include <string>

#include "problem/state.h"

namespace zebexp {

// Join merges forming groups, and Keep copies the non-empty ones into one flat list with a lookup
// by address, which Of and Representative read through GroupOf. GroupFor starts a group of one for
// a variable it has not seen and returns its index in m_forming. Keep appends to m_kept without
// clearing it, so Forget must come between two Keeps. Groups::Collect copies the kept groups for
// the solver, and Groups::Propagate works on that copy.
std::size_t MatchedGroups::GroupFor(QZ_Variable* v) {
  const auto found = m_groupOf.find(v);
  if (found != m_groupOf.end()) return found->second;
  m_forming.push_back({v});
  m_groupOf.emplace(v, m_forming.size() - 1);
  return m_forming.size() - 1;
}

void MatchedGroups::Join(QZ_Variable* a, QZ_Variable* b) {
  // Indexes, not references: the second GroupFor may grow m_forming and move its vectors.
  const std::size_t ga = GroupFor(a);
  const std::size_t gb = GroupFor(b);
  // Two different variables already in one group were flagged by the joins that brought them in.
  // Going on would append to the list being walked, then clear it.
  if (ga == gb) return;
  for (QZ_Variable* v : m_forming[gb]) {
    m_forming[ga].push_back(v);
    m_groupOf[v] = ga;
  }
  // The emptied slot stays, as m_groupOf holds indexes into m_forming. Joining x-y, z-w and then
  // y-z leaves {x, y, z, w} and three empty slots.
  m_forming[gb].clear();
  const YWValue yes(true);
  for (QZ_Variable* v : {a, b}) {
    v->SetCurrentAttribute(zebexp::Attribute::kIsConnected, yes);
    v->SetCurrentAttribute(zebexp::Attribute::kIsMatched, yes);
  }
}

void MatchedGroups::Abandon() {
  m_forming.clear();
  m_groupOf.clear();
}

void MatchedGroups::Keep() {
  std::vector<QZ_Variable*>& members = m_kept.members;
  std::vector<int>& start = m_kept.start;
  std::size_t count = 0, nonEmpty = 0;
  for (const std::vector<QZ_Variable*>& group : m_forming)
    if (!group.empty()) {
      count += group.size();
      ++nonEmpty;
    }
  members.reserve(count);
  start.reserve(nonEmpty + 1);
  for (const std::vector<QZ_Variable*>& group : m_forming) {
    if (group.empty()) continue;
    start.push_back(static_cast<int>(members.size()));
    members.insert(members.end(), group.begin(), group.end());
  }
  // The closing entry gives the last group its End. Groups of 2 and 3 members give start {0, 2, 5}
  // and a Count of 2; no groups give {0} and 0.
  start.push_back(static_cast<int>(members.size()));
  std::vector<Member> byAddress;
  byAddress.reserve(members.size());
  for (int g = 0; g < m_kept.Count(); ++g)
    for (auto m = m_kept.Begin(g); m != m_kept.End(g); ++m)
      byAddress.push_back(
          Member{reinterpret_cast<std::uintptr_t>(*m), static_cast<std::uint32_t>(g)});
  std::sort(byAddress.begin(), byAddress.end(),
            [](const Member& a, const Member& b) { return a.address < b.address; });
  OpenIndex<Stretch, StretchRules> stretches;
  const auto hashOf = [](const Stretch& s) { return Hash(s.number); };
  // Each run of addresses with one stretch number becomes one half-open span, which needs the sort
  // above. Addresses 0x5010 and 0x5ff8 share number 5, while 0x6000 starts number 6. A span's end
  // is at least 1, so it is not mistaken for a free slot.
  for (std::size_t first = 0, end; first < byAddress.size(); first = end) {
    const std::uintptr_t number = byAddress[first].address >> kStretchBits;
    for (end = first + 1;
         end < byAddress.size() && byAddress[end].address >> kStretchBits == number;)
      ++end;
    stretches.Insert(
        Stretch{number, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end)},
        Hash(number), hashOf);
  }
  m_byAddress = std::move(byAddress);
  m_stretches = std::move(stretches);
  // Swapping with an empty temporary gives the memory back, where clear() would keep the vector's
  // capacity.
  std::unordered_map<const QZ_VarParam*, std::size_t>().swap(m_groupOf);
  std::vector<std::vector<QZ_Variable*>>().swap(m_forming);
}

void MatchedGroups::Forget() {
  std::vector<QZ_Variable*>().swap(m_kept.members);
  std::vector<int>().swap(m_kept.start);
  std::vector<Member>().swap(m_byAddress);
  m_stretches.Release();
}

// Compares addresses without reading through `v`. Keep took them from QZ_Variable pointers, so the
// QZ_VarParam part must lie at the start of a QZ_Variable.
int MatchedGroups::GroupOf(const QZ_VarParam* v) const {
  const auto address = reinterpret_cast<std::uintptr_t>(v);
  const std::uintptr_t number = address >> kStretchBits;
  const Stretch* stretch =
      m_stretches.Find(Hash(number), [number](const Stretch& s) { return s.number == number; });
  if (stretch == nullptr) return -1;
  const auto first = m_byAddress.begin() + stretch->first;
  const auto end = m_byAddress.begin() + stretch->end;
  const auto at = std::lower_bound(first, end, address,
                                   [](const Member& m, std::uintptr_t a) { return m.address < a; });
  // lower_bound may stop at the span's end or at a higher neighbour, so only an equal address
  // counts.
  return at != end && at->address == address ? static_cast<int>(at->group) : -1;
}

Problem::Group MatchedGroups::Of(const QZ_VarParam* v) const {
  const int g = GroupOf(v);
  if (g < 0) return Problem::Group();
  return Problem::Group(m_kept.Begin(g), m_kept.End(g));
}

QZ_VarParam* MatchedGroups::Representative(QZ_VarParam* v) const {
  const int g = GroupOf(v);
  return g < 0 ? v : *m_kept.Begin(g);
}

void Groups::Collect(const Problem& problem) {
  start.clear();
  members.clear();
  for (QZ_Variable* v : problem.Variables()) {
    const Problem::Group group = problem.Matched(v);
    // Only the representative lays its group out, so each group appears once, at that variable's
    // place; unmatched variables are left out.
    if (group.empty() || group.front() != v) continue;
    start.push_back(static_cast<int>(members.size()));
    members.insert(members.end(), group.begin(), group.end());
  }
  start.push_back(static_cast<int>(members.size()));
  ready = true;
}

void Groups::Propagate() const {
  for (int g = 0; g < Count(); ++g) {
    QZ_Variable* source = *Begin(g);
    for (auto m = Begin(g); m != End(g); ++m)
      if ((*m)->CurrentSpec() == QZ_SPEC_FIXED) {
        source = *m;
        break;
      }
    const double value = source->v();
    for (auto m = Begin(g); m != End(g); ++m)
      if (*m != source) (*m)->SetCurrentValue(value);
  }
}

QZ_VarParam* Problem::Representative(QZ_VarParam* variable) const {
  return m_state->groups.Representative(variable);
}

Problem::Group Problem::Matched(QZ_VarParam* variable) const {
  return m_state->groups.Of(variable);
}

std::string Problem::GroupName(QZ_VarParam* variable) const {
  const Group group = Matched(variable);
  if (group.empty()) return PathOf(variable);
  std::string name;
  for (const QZ_Variable* v : group) name += (name.empty() ? "" : " = ") + PathOf(v);
  return name;
}

}  // namespace zebexp
