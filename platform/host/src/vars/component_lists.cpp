// Component lists, their options and the update controller.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "registry.h"
#include "zebexp/assignment_log.h"
#include "zebexp/log.h"
#include "zebexp/routines.h"
#include "zebexp/vars.h"

// --- component lists ---------------------------------------------------------------

namespace zebexp {

// A component list's options in the order they were first set.
struct OptionTable {
  std::vector<std::pair<std::string, QZ_ComponentListOption>> options;
  QZ_ComponentListOption unknown;  // what an unknown name reads: an empty set
};

// What the routine libraries hold under one list id: component names and
// polymer segments, in order.
using ListContent = std::pair<std::vector<std::string>, std::vector<std::string>>;

// The routine libraries' list ids. Component lists of equal content share
// one; an id that no list holds any more is cleared with the libraries and
// serves the next new content, lowest first. Ids grow as far as the lists
// of different content need.
class RoutineListIds {
 public:
  struct Entry {
    int id = 0;
    int holders = 0;
    bool defined = false;  // the libraries took the list
  };
  using Held = std::map<ListContent, Entry>::iterator;

  static RoutineListIds& Get() {
    static auto* const ids = new RoutineListIds;  // outlives every list
    return *ids;
  }

  // The id of that content, defined with the libraries when it is new.
  Held Take(const ListContent& content) {
    const auto [at, fresh] = m_byContent.try_emplace(content);
    Entry& entry = at->second;
    ++entry.holders;
    if (!fresh) return at;
    if (!m_free.empty()) {
      entry.id = *m_free.begin();
      m_free.erase(m_free.begin());
    } else {
      entry.id = m_next++;
    }
    std::vector<const char*> names;
    for (const std::string& n : content.first) names.push_back(n.c_str());
    const int unknown =
        DefineRoutineComponentList(entry.id, names.data(), static_cast<int>(names.size()));
    // A list with names the libraries do not know is theirs to refuse at
    // the call; only a list they could not take at all has no id.
    entry.defined = unknown >= 0;
    if (entry.defined && !content.second.empty()) {
      std::vector<const char*> segments;
      for (const std::string& n : content.second) segments.push_back(n.c_str());
      DefineRoutineListSegments(entry.id, segments.data(), static_cast<int>(segments.size()));
    }
    return at;
  }

  void Give(Held held) {
    if (--held->second.holders > 0) return;
    const int id = held->second.id;
    DefineRoutineComponentList(id, nullptr, 0);
    DefineRoutineListSegments(id, nullptr, 0);
    m_byContent.erase(held);
    m_free.insert(id);
  }

 private:
  std::map<ListContent, Entry> m_byContent;
  std::set<int> m_free;
  int m_next = 1;
};

struct ComponentListState {
  QZ_STRINGSET set{false};  // the names as the set arrays bind to
  QZ_ComponentListOptionArray options;
  std::vector<std::string> names;
  bool dirty = false;  // the names changed since the list last took an id
  bool holds = false;  // `id` is taken
  RoutineListIds::Held id;
  int depth = 0;
  unsigned long brackets = 0;
};

namespace {

QZ_IncrementalUpdate* g_updateController = nullptr;

}  // namespace

void SetUpdateController(QZ_IncrementalUpdate* controller) { g_updateController = controller; }
QZ_IncrementalUpdate* CurrentUpdateController() { return g_updateController; }

}  // namespace zebexp

QZ_COMPONENTLISTNAME::QZ_COMPONENTLISTNAME(bool init) {
  if (init) InitializeSystemAttributes();
}

QZ_COMPONENTLISTNAME::~QZ_COMPONENTLISTNAME() {
  if (m_list == nullptr) return;
  if (m_list->holds) zebexp::RoutineListIds::Get().Give(m_list->id);
  delete m_list;
}

void QZ_COMPONENTLISTNAME::InitializeSystemAttributes() { NoteInitialisation("COMPONENTLISTNAME"); }
const char* QZ_COMPONENTLISTNAME::QZ_ContainerId() { return "Parameter COMPONENTLISTNAME"; }

QZ_COMPONENTLISTNAME& QZ_COMPONENTLISTNAME::operator=(const QZ_COMPONENTLISTNAME& other) {
  if (this == &other) return *this;
  QZ_VarParam::operator=(other);
  // The names point into this copy while the list's own are replaced.
  const std::vector<std::string> keep =
      other.m_list != nullptr ? other.m_list->names : std::vector<std::string>();
  std::vector<const char*> names;
  for (const std::string& n : keep) names.push_back(n.c_str());
  SetComponents(names.data(), static_cast<int>(names.size()));
  List().options = other.OptionArray();
  return *this;
}

zebexp::ComponentListState& QZ_COMPONENTLISTNAME::List() {
  if (m_list == nullptr) {
    // The list's own set: part of the list, not a host object of its own.
    const zebexp::detail::QuietConstruction quiet;
    m_list = new zebexp::ComponentListState;
  }
  return *m_list;
}

void QZ_COMPONENTLISTNAME::SetComponents(const char* const* names, int count) {
  zebexp::ComponentListState& list = List();
  list.names.clear();
  for (int i = 0; names != nullptr && i < count; ++i)
    list.names.emplace_back(names[i] != nullptr ? names[i] : "");
  list.dirty = true;
  QZ_StrSetValue members;
  for (const std::string& n : list.names) members.Add(n.c_str());
  list.set.SetMembers(members);
  zebexp::CallLog::Get().Record("SetComponents", this, nullptr, [&] {
    return std::to_string(list.names.size()) + " component(s)";
  });
}

int QZ_COMPONENTLISTNAME::ComponentCount() const {
  return m_list != nullptr ? static_cast<int>(m_list->names.size()) : 0;
}

QZ_STRINGSET& QZ_COMPONENTLISTNAME::Components() { return List().set; }
const QZ_SetValue& QZ_COMPONENTLISTNAME::v() const {
  if (m_list != nullptr) return m_list->set.Members();
  static const QZ_SetValue none(YWValue::kTextSet);  // what an empty string set holds
  return none;
}
QZ_ComponentListOptionArray& QZ_COMPONENTLISTNAME::OptionArray() { return List().options; }
const QZ_ComponentListOptionArray& QZ_COMPONENTLISTNAME::OptionArray() const {
  if (m_list != nullptr) return m_list->options;
  static const QZ_ComponentListOptionArray none;
  return none;
}

// --- component-list options ----------------------------------------------------------

QZ_ComponentListOption::QZ_ComponentListOption() = default;

void QZ_ComponentListOption::Set(const YWValue& value) {
  QZ_SetValue fresh;
  if (value.IsSet())
    fresh += value;
  else if (value.ValueType() == YWValue::kText)
    fresh += value.String();
  m_value = fresh;
}

// The table is made with the first option set.
QZ_ComponentListOptionArray::QZ_ComponentListOptionArray() : m_table(nullptr) {}
QZ_ComponentListOptionArray::QZ_ComponentListOptionArray(const QZ_ComponentListOptionArray& other)
    : m_table(other.m_table != nullptr ? new zebexp::OptionTable(*other.m_table) : nullptr) {}
QZ_ComponentListOptionArray& QZ_ComponentListOptionArray::operator=(
    const QZ_ComponentListOptionArray& other) {
  if (this == &other) return *this;
  if (other.m_table == nullptr) {
    delete m_table;
    m_table = nullptr;
  } else if (m_table == nullptr) {
    m_table = new zebexp::OptionTable(*other.m_table);
  } else {
    *m_table = *other.m_table;
  }
  return *this;
}
QZ_ComponentListOptionArray::~QZ_ComponentListOptionArray() { delete m_table; }

const QZ_ComponentListOption& QZ_ComponentListOptionArray::operator()(const char* name) const {
  static const QZ_ComponentListOption unknown;  // an empty set
  if (m_table != nullptr)
    for (const auto& entry : m_table->options)
      if (YWValue::CompareCI(entry.first.c_str(), name) == 0) return entry.second;
  zebexp::CallLog::Get().Record("UnknownOption", this, nullptr, name != nullptr ? name : "(null)");
  return m_table != nullptr ? m_table->unknown : unknown;
}

void QZ_ComponentListOptionArray::SetOption(const char* name, const YWValue& value) {
  const std::string key = name != nullptr ? name : "";
  if (m_table == nullptr) m_table = new zebexp::OptionTable;
  for (auto& entry : m_table->options) {
    if (YWValue::CompareCI(entry.first.c_str(), key.c_str()) == 0) {
      entry.second.Set(value);
      return;
    }
  }
  m_table->options.emplace_back(key, QZ_ComponentListOption());
  m_table->options.back().second.Set(value);
}

const QZ_ComponentListOption* QZ_ComponentListOptionArray::Find(const char* name) const {
  if (m_table != nullptr && name != nullptr)
    for (const auto& entry : m_table->options)
      if (YWValue::CompareCI(entry.first.c_str(), name) == 0) return &entry.second;
  return nullptr;
}

void QZ_ComponentListOptionArray::Clear() {
  if (m_table != nullptr) m_table->options.clear();
}
int QZ_ComponentListOptionArray::Count() const {
  return m_table != nullptr ? static_cast<int>(m_table->options.size()) : 0;
}

// --- named component lists -----------------------------------------------------------

namespace zebexp {
namespace {

struct NamedList {
  std::string name;
  std::vector<std::string> components;
  QZ_ComponentListOptionArray options;
};

std::vector<NamedList>& NamedLists() {
  static auto* lists = new std::vector<NamedList>;  // outlives every list
  return *lists;
}

NamedList* FindNamedList(const char* name) {
  if (name == nullptr) return nullptr;
  for (NamedList& list : NamedLists())
    if (YWValue::CompareCI(list.name.c_str(), name) == 0) return &list;
  return nullptr;
}

}  // namespace

void DefineComponentList(const char* name, const char* const* components, int count) {
  NamedList* list = FindNamedList(name != nullptr ? name : "");
  if (list == nullptr) {
    NamedLists().emplace_back();
    list = &NamedLists().back();
    list->name = name != nullptr ? name : "";
  }
  list->components.clear();
  for (int i = 0; components != nullptr && i < count; ++i)
    list->components.emplace_back(components[i] != nullptr ? components[i] : "");
}

bool HasComponentList(const char* name) { return FindNamedList(name) != nullptr; }

QZ_ComponentListOptionArray* ComponentListOptions(const char* name) {
  NamedList* list = FindNamedList(name);
  return list != nullptr ? &list->options : nullptr;
}

void RemoveComponentLists() { NamedLists().clear(); }

}  // namespace zebexp

const char* QZ_COMPONENTLISTNAME::ListName() const {
  const YWValue& value = CurrentValue();
  return value.ValueType() == YWValue::kText ? value.String() : "";
}

long QZ_COMPONENTLISTNAME::Assign(QZ_Value* value) {
  const long status = QZ_VarParam::Assign(value);
  if (value != nullptr && value->ValueType() == YWValue::kText) TakeNamedList();
  return status;
}

void QZ_COMPONENTLISTNAME::SetCurrentValue(const YWValue& value) {
  QZ_VarParam::SetCurrentValue(value);
  if (value.ValueType() == YWValue::kText) TakeNamedList();
}

void QZ_COMPONENTLISTNAME::TakeNamedList() {
  const std::string name = ListName();
  const zebexp::NamedList* named = zebexp::FindNamedList(name.c_str());
  zebexp::CallLog::Get().Record("NameComponentList", this, nullptr,
                                name + (named != nullptr ? "" : " (no such list)"));
  std::vector<const char*> names;
  if (named != nullptr)
    for (const std::string& n : named->components) names.push_back(n.c_str());
  // The named list's own options, or none.
  QZ_ComponentListOptionArray options;
  if (named != nullptr) options = named->options;
  SetComponents(names.data(), static_cast<int>(names.size()));
  List().options = options;
}

const char* QZ_COMPONENTLISTNAME::Component(int index) const {
  if (index < 0 || index >= ComponentCount()) return "";
  return m_list->names[static_cast<std::size_t>(index)].c_str();
}

namespace {

// Whether the set holds exactly these texts, in this order.
bool SameTexts(const QZ_SetValue& set, const std::vector<std::string>& texts) {
  if (set.SetSize() != static_cast<int>(texts.size())) return false;
  for (int i = 0; i < set.SetSize(); ++i)
    if (texts[static_cast<std::size_t>(i)] != set.String(i)) return false;
  return true;
}

}  // namespace

int QZ_COMPONENTLISTNAME::RoutineListId() {
  if (m_list == nullptr) return 0;  // never given components: no list
  zebexp::ComponentListState& list = *m_list;
  zebexp::RoutineListIds& ids = zebexp::RoutineListIds::Get();
  // The segments as the option holds them now; an option too long for the
  // libraries leaves them without segments.
  const QZ_ComponentListOption* option = list.options.Find("Segments");
  const QZ_SetValue* now = option != nullptr ? &option->v() : nullptr;
  if (now != nullptr && now->SetSize() > zebexp::kMaxListComponents) now = nullptr;
  const bool segmentsChanged =
      list.holds &&
      (now == nullptr ? !list.id->first.second.empty() : !SameTexts(*now, list.id->first.second));
  if (list.holds && !list.dirty && !segmentsChanged)
    return list.id->second.defined ? list.id->second.id : 0;
  list.dirty = false;
  if (list.holds) {
    ids.Give(list.id);
    list.holds = false;
  }
  if (list.names.empty() || static_cast<int>(list.names.size()) > zebexp::kMaxListComponents)
    return 0;
  zebexp::ListContent content;
  content.first = list.names;
  for (int i = 0; now != nullptr && i < now->SetSize(); ++i)
    content.second.emplace_back(now->String(i));
  list.id = ids.Take(content);
  list.holds = true;
  return list.id->second.defined ? list.id->second.id : 0;
}

void QZ_COMPONENTLISTNAME::BeginPropertiesCall() {
  zebexp::ComponentListState& list = List();
  ++list.depth;
  ++list.brackets;
}

void QZ_COMPONENTLISTNAME::EndPropertiesCall() {
  if (m_list != nullptr && m_list->depth > 0) --m_list->depth;
}

int QZ_COMPONENTLISTNAME::PropertiesCallDepth() const {
  return m_list != nullptr ? m_list->depth : 0;
}
unsigned long QZ_COMPONENTLISTNAME::PropertiesCallCount() const {
  return m_list != nullptr ? m_list->brackets : 0;
}

// --- the update controller -------------------------------------------------------------

QZ_IncrementalUpdate::QZ_IncrementalUpdate() = default;
QZ_IncrementalUpdate::~QZ_IncrementalUpdate() {
  if (zebexp::g_updateController == this) zebexp::g_updateController = nullptr;
}

long QZ_IncrementalUpdate::NotifyChanged(QZ_VarParamProp* v, int how) {
  ++m_notices;
  zebexp::CallLog::Get().Record("NotifyChanged", v, this, [&] {
    return zebexp::detail::Describe(v, v != nullptr ? v->Name() : "") +
           " how=" + std::to_string(how);
  });
  return 0;
}

bool QZ_IncrementalUpdate::IsActiveVariable(QZ_VarParamProp*) { return true; }
