#include "zebexp/types.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>

#include "registry.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/testing.h"
#include "zebexp/values.h"

namespace zebexp {
namespace {
std::uint64_t g_constructions = 0;
std::uint64_t g_failConstructionAt = 0;
std::uint64_t g_live = 0;
}  // namespace

void FailConstructionAt(std::uint64_t n) {
  g_failConstructionAt = n == 0 ? 0 : g_constructions + n;
}
std::uint64_t ConstructionCount() { return g_constructions; }
std::uint64_t LiveObjects() { return g_live; }

namespace detail {

const char* Intern(const char* text) {
  static auto* pool = new std::unordered_set<std::string>;  // names outlive every object
  return pool->insert(text ? text : "").first->c_str();
}

std::unordered_map<const QZ_Container*, std::vector<QZ_Type*>>& Members() {
  static auto* members = new std::unordered_map<const QZ_Container*, std::vector<QZ_Type*>>;
  return *members;
}

std::string Describe(const void* object, const char* name) {
  if (name != nullptr && *name != '\0') return name;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%p", object);
  return buf;
}

}  // namespace detail
}  // namespace zebexp

using zebexp::CallLog;
using zebexp::detail::Describe;

// --- IUnknown ------------------------------------------------------------------

IUnknown::IUnknown() { ++zebexp::g_live; }
IUnknown::~IUnknown() { --zebexp::g_live; }

unsigned long IUnknown::AddRef() { return ++m_refs; }

unsigned long IUnknown::Release() {
  if (m_refs == 0) return 0;  // not counted: the owner of the storage destroys it
  if (--m_refs == 0) {
    delete this;
    return 0;
  }
  return m_refs;
}

void* IUnknown::operator new(std::size_t size) {
  void* block = operator new(size, std::nothrow);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* IUnknown::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (size > UINT32_MAX) return nullptr;  // the host's sizes are 32-bit
  return MyAllocate(static_cast<unsigned int>(size));
}

void IUnknown::operator delete(void* block) noexcept { MyFree(block); }
void IUnknown::operator delete(void* block, const std::nothrow_t&) noexcept { MyFree(block); }

// --- QZ_VarParamProp -----------------------------------------------------------

QZ_VarParamProp::QZ_VarParamProp() = default;
QZ_VarParamProp::~QZ_VarParamProp() = default;
QZ_VarParamProp& QZ_VarParamProp::operator=(const QZ_VarParamProp&) { return *this; }

long QZ_VarParamProp::Assign(QZ_Value* value) {
  std::string text;
  if (value != nullptr) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "type=%u k=%d", value->ValueType(), value->Number());
    text = buf;
  }
  CallLog::Get().Record("Assign", this, value, Describe(this, m_name) + " " + text);
  return 0;
}

// --- QZ_Type -------------------------------------------------------------------

QZ_Type::QZ_Type() {
  const std::uint64_t n = ++zebexp::g_constructions;
  if (n == zebexp::g_failConstructionAt) {
    zebexp::g_failConstructionAt = 0;
    throw zebexp::HostFault("host: construction refused (test fault)");
  }
}

namespace {

// Takes the object out of its owner's list of members.
void Unregister(QZ_Type* member, QZ_Container* owner) {
  if (owner == nullptr) return;
  auto& members = zebexp::detail::Members();
  auto it = members.find(owner);
  if (it == members.end()) return;
  auto& list = it->second;
  for (auto m = list.begin(); m != list.end(); ++m) {
    if (*m == member) {
      list.erase(m);
      return;
    }
  }
}

}  // namespace

// Externals maps by member, each pair (external name, member name) in the
// order given.
namespace {
using ExternalsMapTable =
    std::unordered_map<const QZ_Type*, std::vector<std::pair<std::string, std::string>>>;
ExternalsMapTable& ExternalsMaps() {
  static auto* maps = new ExternalsMapTable;
  return *maps;
}
}  // namespace

QZ_Type::~QZ_Type() {
  Unregister(this, m_owner);
  auto& maps = ExternalsMaps();
  if (!maps.empty()) maps.erase(this);
}

QZ_Type* QZ_Type::AddProperty(QZ_Container* owner, const char* name, const char* description,
                              int direction, bool flag) {
  Unregister(this, m_owner);  // registering again moves the member, never doubles it
  m_name = zebexp::detail::Intern(name);
  m_description = description ? zebexp::detail::Intern(description) : nullptr;
  m_owner = owner;
  m_direction = direction;
  m_flag = flag;
  if (owner != nullptr) zebexp::detail::Members()[owner].push_back(this);
  char args[64];
  std::snprintf(args, sizeof args, " dir=%d flag=%d", direction, flag ? 1 : 0);
  CallLog::Get().Record("AddProperty", this, owner,
                        std::string(m_name) + " desc=" + (description ? description : "-") + args);
  return this;
}

void QZ_Type::ExternalsMap(const char* block) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string text;
  if (block != nullptr) {
    // Pairs until an empty name; an external name without its member name
    // ends the map as well.
    const char* p = block;
    while (*p != '\0') {
      const char* external = p;
      p += std::strlen(p) + 1;
      if (*p == '\0') break;
      const char* member = p;
      p += std::strlen(p) + 1;
      pairs.emplace_back(external, member);
      text += std::string(text.empty() ? "" : " ") + external + "->" + member;
    }
  }
  CallLog::Get().Record("ExternalsMap", this, nullptr, Describe(this, m_name) + " " + text);
  auto& maps = ExternalsMaps();
  if (pairs.empty())
    maps.erase(this);
  else
    maps[this] = std::move(pairs);
}

const char* QZ_Type::MappedExternal(const char* external) const {
  const auto& maps = ExternalsMaps();
  if (maps.empty()) return nullptr;
  auto it = maps.find(this);
  if (it == maps.end()) return nullptr;
  for (const auto& pair : it->second)
    if (YWValue::CompareCI(pair.first.c_str(), external) == 0) return pair.second.c_str();
  return nullptr;
}

void QZ_Type::HostPortType(int kind) {
  m_hostPortType = kind;
  CallLog::Get().Record("HostPortType", this, nullptr,
                        Describe(this, m_name) + " kind=" + std::to_string(kind));
}
int QZ_Type::HostPortType() const { return m_hostPortType; }

void QZ_Type::SetDims() {}
const char* QZ_Type::QZ_DefaultDESCRIPTION() const { return ""; }
bool QZ_Type::ContainerDerivesFrom(const char*) const { return false; }

// --- QZ_Container ----------------------------------------------------------------

QZ_Container::QZ_Container() = default;

QZ_Container::~QZ_Container() {
  auto& members = zebexp::detail::Members();
  auto it = members.find(this);
  if (it == members.end()) return;
  for (QZ_Type* m : it->second) m->m_owner = nullptr;  // members that outlive their owner
  members.erase(it);
}

int QZ_Container::PropertyCount() const {
  auto& members = zebexp::detail::Members();
  auto it = members.find(this);
  return it == members.end() ? 0 : static_cast<int>(it->second.size());
}

QZ_Type* QZ_Container::Property(int index) const {
  auto& members = zebexp::detail::Members();
  auto it = members.find(this);
  if (it == members.end() || index < 0 || index >= static_cast<int>(it->second.size()))
    return nullptr;
  return it->second[index];
}

QZ_Type* QZ_Container::FindProperty(const char* name) const {
  for (int i = 0, n = PropertyCount(); i < n; ++i) {
    QZ_Type* m = Property(i);
    if (YWValue::CompareCI(m->Name(), name) == 0) return m;
  }
  return nullptr;
}

// --- models --------------------------------------------------------------------

QZ_ModelType::QZ_ModelType() = default;
// What the model registered goes with it (equations.cpp).
QZ_ModelType::~QZ_ModelType() { DropEquations(); }

unsigned long QZ_ModelType::AddRef() {
  const unsigned long n = QZ_Container::AddRef();
  CallLog::Get().Record("AddRef", this, nullptr, std::to_string(n));
  return n;
}

long QZ_ModelType::ExecuteAssignments(int, int) { return 0; }

QZ_StructureType::QZ_StructureType() = default;
QZ_StructureType::~QZ_StructureType() = default;
QZ_PortType::QZ_PortType() = default;
QZ_PortType::~QZ_PortType() = default;
