// The groups of matched variables: formed by the build, kept flat, looked up
// by member, and laid out in the order of the problem's variables for the
// solver, which gives every member of a group one value.

#include "problem/matched_groups.h"

#include <algorithm>
#include <functional>
#include <string>

#include "problem/state.h"

namespace zebexp {

std::size_t MatchedGroups::GroupFor(QZ_Variable* v) {
  const auto found = m_groupOf.find(v);
  if (found != m_groupOf.end()) return found->second;
  m_forming.push_back({v});
  m_groupOf.emplace(v, m_forming.size() - 1);
  return m_forming.size() - 1;
}

void MatchedGroups::Join(QZ_Variable* a, QZ_Variable* b) {
  const std::size_t ga = GroupFor(a);
  const std::size_t gb = GroupFor(b);
  if (ga == gb) return;
  for (QZ_Variable* v : m_forming[gb]) {
    m_forming[ga].push_back(v);
    m_groupOf[v] = ga;
  }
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
  start.push_back(static_cast<int>(members.size()));
  m_byAddress.resize(members.size());
  for (std::size_t i = 0; i < m_byAddress.size(); ++i) m_byAddress[i] = static_cast<int>(i);
  const std::less<const QZ_VarParam*> before;
  std::sort(m_byAddress.begin(), m_byAddress.end(), [&](int a, int b) {
    return before(members[static_cast<std::size_t>(a)], members[static_cast<std::size_t>(b)]);
  });
  std::unordered_map<const QZ_VarParam*, std::size_t>().swap(m_groupOf);
  std::vector<std::vector<QZ_Variable*>>().swap(m_forming);
}

void MatchedGroups::Forget() {
  std::vector<QZ_Variable*>().swap(m_kept.members);
  std::vector<int>().swap(m_kept.start);
  std::vector<int>().swap(m_byAddress);
}

int MatchedGroups::GroupOf(const QZ_VarParam* v) const {
  const std::vector<QZ_Variable*>& members = m_kept.members;
  const std::less<const QZ_VarParam*> before;
  const auto at = std::lower_bound(m_byAddress.begin(), m_byAddress.end(), v,
                                   [&](int i, const QZ_VarParam* key) {
                                     return before(members[static_cast<std::size_t>(i)], key);
                                   });
  if (at == m_byAddress.end() || members[static_cast<std::size_t>(*at)] != v) return -1;
  // The group whose start is the last at or before the member's position.
  const auto g = std::upper_bound(m_kept.start.begin(), m_kept.start.end(), *at);
  return static_cast<int>(g - m_kept.start.begin()) - 1;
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
