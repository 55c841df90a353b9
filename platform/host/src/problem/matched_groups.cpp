// The groups of matched variables: formed by the build, kept flat, looked up
// by member, and laid out in the order of the problem's variables for the
// solver, which gives every member of a group one value.

#include "problem/matched_groups.h"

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
  MemberIndex index;
  const auto hashOf = [](const Member& m) { return Hash(m.variable); };
  index.Reserve(members.size(), hashOf);
  for (int g = 0; g < m_kept.Count(); ++g)
    for (auto m = m_kept.Begin(g); m != m_kept.End(g); ++m)
      index.Insert(Member{*m, static_cast<std::uint32_t>(g)}, Hash(*m), hashOf);
  m_groupOfMember = std::move(index);
  std::unordered_map<const QZ_VarParam*, std::size_t>().swap(m_groupOf);
  std::vector<std::vector<QZ_Variable*>>().swap(m_forming);
}

void MatchedGroups::Forget() {
  std::vector<QZ_Variable*>().swap(m_kept.members);
  std::vector<int>().swap(m_kept.start);
  m_groupOfMember.Release();
}

int MatchedGroups::GroupOf(const QZ_VarParam* v) const {
  const Member* found =
      m_groupOfMember.Find(Hash(v), [v](const Member& m) { return m.variable == v; });
  return found != nullptr ? static_cast<int>(found->group) : -1;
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
