// The flash elements' members as the solver keeps them: interned index
// texts, each element's members by role, their flat store.

#include "solver/flash_members.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zebexp {

namespace {

// Every index list interned so far: a handful (one per component list),
// kept for the process, so that a member copied anywhere reads its list.
const std::vector<std::string>* Intern(const std::vector<std::string>& texts) {
  static const std::vector<std::string> none;
  static std::mutex mutex;
  static std::set<std::vector<std::string>> lists;
  if (texts.empty()) return &none;
  const std::lock_guard<std::mutex> lock(mutex);
  return &*lists.insert(texts).first;
}

}  // namespace

IndexTexts::IndexTexts() : m_list(Intern({})) {}

IndexTexts IndexTexts::Of(const std::vector<std::string>& texts) {
  return IndexTexts(Intern(texts));
}

namespace flash {

namespace {

// The entry named `name` of (name, value) pairs in their names' order; the
// end where none is.
template <typename Pair>
typename std::vector<Pair>::const_iterator FindByName(const std::vector<Pair>& sorted,
                                                      const std::string& name) {
  const auto at =
      std::lower_bound(sorted.begin(), sorted.end(), name,
                       [](const Pair& entry, const std::string& n) { return entry.first < n; });
  return at != sorted.end() && at->first == name ? at : sorted.end();
}

}  // namespace

Member& Members::of(Role r) {
  if ((m_present & Bit(r)) != 0) return *const_cast<Member*>(m_of[Slot(r)]);
  // Shared by every element, never written: its views are empty.
  static Member empty;
  m_asked |= Bit(r);
  return empty;
}

void Members::put(Role r, const Member* member) {
  const auto at = m_of.begin() + static_cast<std::ptrdiff_t>(Slot(r));
  if ((m_present & Bit(r)) != 0) {
    *at = member;
    return;
  }
  m_of.insert(at, member);
  m_present |= Bit(r);
}

void ElementsBuilder::Add(const std::string& owner, Role role, std::string index,
                          QZ_Variable* variable, int column) {
  m_owners[owner].push_back(Entry{role, std::move(index), variable, column});
}

std::map<std::string, Members> ElementsBuilder::Build(Store& store) {
  // Each owner's entries by role, in the order they came within a role;
  // then laid out, a member's entries side by side.
  std::size_t entries = 0, members = 0;
  for (auto& [owner, list] : m_owners) {
    std::stable_sort(list.begin(), list.end(),
                     [](const Entry& a, const Entry& b) { return a.role < b.role; });
    entries += list.size();
    for (std::size_t k = 0; k < list.size(); ++k)
      if (k == 0 || list[k].role != list[k - 1].role) ++members;
  }
  store.members.clear();
  store.members.reserve(members);
  store.variables.clear();
  store.variables.reserve(entries);
  store.columns.clear();
  store.columns.reserve(entries);
  std::map<std::string, Members> elements;
  std::vector<std::string> texts;
  for (auto& [owner, list] : m_owners) {
    Members& element = elements[owner];
    for (std::size_t first = 0, last = 0; first < list.size(); first = last) {
      texts.clear();
      const std::size_t at = store.columns.size();
      for (last = first; last < list.size() && list[last].role == list[first].role; ++last) {
        texts.push_back(std::move(list[last].index));
        store.variables.push_back(list[last].variable);
        store.columns.push_back(list[last].column);
      }
      Member m;
      m.index = IndexTexts::Of(texts);
      m.variable = Entries<QZ_Variable*>(store.variables.data() + at, last - first);
      m.column = Entries<int>(store.columns.data() + at, last - first);
      store.members.push_back(m);
      element.put(list[first].role, &store.members.back());
    }
  }
  m_owners.clear();
  return elements;
}

Elements::Elements(std::map<std::string, Members>&& byName) {
  m_elements.reserve(byName.size());
  for (auto& [name, members] : byName) m_elements.emplace_back(name, std::move(members));
}

Elements::const_iterator Elements::find(const std::string& name) const {
  return FindByName(m_elements, name);
}

HolderColumns::HolderColumns(std::map<std::string, std::vector<int>>&& byHolder) {
  std::size_t count = 0;
  for (auto& [holder, columns] : byHolder) {
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    count += columns.size();
  }
  m_columns.reserve(count);
  m_holders.reserve(byHolder.size());
  for (auto& [holder, columns] : byHolder) {
    const std::size_t at = m_columns.size();
    m_columns.insert(m_columns.end(), columns.begin(), columns.end());
    m_holders.emplace_back(holder, Entries<int>(m_columns.data() + at, columns.size()));
  }
}

HolderColumns::const_iterator HolderColumns::find(const std::string& holder) const {
  return FindByName(m_holders, holder);
}

}  // namespace flash

}  // namespace zebexp
