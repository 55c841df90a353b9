#include "zebexp/arrays.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "assignment_watch.h"
#include "ordered_pointers.h"
#include "registry.h"
#include "text_case.h"
#include "zebexp/log.h"

namespace zebexp {

// The index values of one element: integers for integer indices, texts (the
// set's own: a set value interns its texts, so they outlive every set) for
// text indices.
struct MatrixKey {
  int integer[3] = {0, 0, 0};
  const char* text[3] = {nullptr, nullptr, nullptr};
};

struct MatrixEntry {
  MatrixKey key;
  QZ_Type* element;
};

struct MatrixState {
  QZ_Set* sets[3] = {nullptr, nullptr, nullptr};
  std::vector<MatrixEntry> entries;  // in index order
  int missing = 0;
  int hostPortType = 0;
  // Where the next look-up starts: after the last element found. A walk
  // asks for the elements mostly in index order, and each is found at once.
  mutable std::atomic<std::uint32_t> next{0};
  std::uint8_t rank = 0;  // 0: bound to no set
  char kinds[4] = "";
  bool exported = true;
  bool following = false;  // Synchronise is running
  bool again = false;      // the sets changed while it ran
};

}  // namespace zebexp

using zebexp::CallLog;
using zebexp::MatrixEntry;
using zebexp::MatrixKey;
using zebexp::MatrixState;
using zebexp::detail::Describe;

namespace {

bool SameKey(const MatrixState& s, const MatrixKey& a, const MatrixKey& b) {
  for (int d = 0; d < s.rank; ++d) {
    if (s.kinds[d] == 'I' ? a.integer[d] != b.integer[d]
                          : a.text[d] != b.text[d] && YWValue::CompareCI(a.text[d], b.text[d]) != 0)
      return false;
  }
  return true;
}

std::string KeyText(const MatrixState& s, const MatrixKey& key) {
  std::string text = "(";
  for (int d = 0; d < s.rank; ++d) {
    if (d > 0) text += ",";
    text += s.kinds[d] == 'I' ? std::to_string(key.integer[d])
                              : "\"" + std::string(key.text[d]) + "\"";
  }
  return text + ")";
}

// Every combination of members of the bound sets, first index outermost.
std::vector<MatrixKey> Combinations(const MatrixState& s) {
  std::vector<MatrixKey> keys;
  if (s.rank == 0) return keys;
  keys.emplace_back();
  for (int d = 0; d < s.rank; ++d) {
    const QZ_SetValue& members = s.sets[d]->Members();
    const int n = members.SetSize();
    std::vector<MatrixKey> next;
    next.reserve(keys.size() * static_cast<std::size_t>(n));
    for (const MatrixKey& prefix : keys) {
      for (int m = 0; m < n; ++m) {
        MatrixKey key = prefix;
        if (s.kinds[d] == 'I')
          key.integer[d] = members.Integer(m);
        else
          key.text[d] = members.String(m);
        next.push_back(std::move(key));
      }
    }
    keys.swap(next);
  }
  return keys;
}

// Whether `a` is the `n` bytes of `b`, without regard to case.
bool SameText(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i] && zebexp::detail::LowerByte(static_cast<unsigned char>(a[i])) !=
                            zebexp::detail::LowerByte(static_cast<unsigned char>(b[i])))
      return false;  // also where `a` ends first
  return a[n] == '\0';
}

const MatrixEntry* FindEntry(const MatrixState& s, const MatrixKey& key) {
  for (const MatrixEntry& e : s.entries)
    if (SameKey(s, e.key, key)) return &e;
  return nullptr;
}

bool IsPort(const QZ_Type* element) { return dynamic_cast<const QZ_PortType*>(element) != nullptr; }

}  // namespace

// --- QZ_Matrix -----------------------------------------------------------------------

QZ_Matrix::QZ_Matrix() : m_state(new MatrixState) {}

QZ_Matrix::QZ_Matrix(const QZ_Matrix& other) : QZ_Type(), m_state(new MatrixState) {
  m_state->exported = other.m_state->exported;
  m_state->hostPortType = other.m_state->hostPortType;
}

QZ_Matrix& QZ_Matrix::operator=(const QZ_Matrix& other) {
  if (this == &other) return *this;
  QZ_Type::operator=(other);
  m_state->exported = other.m_state->exported;
  m_state->hostPortType = other.m_state->hostPortType;
  return *this;
}

QZ_Matrix::~QZ_Matrix() {
  zebexp::DeferredArrays::Forget(*this);
  Unbind();
  std::vector<MatrixEntry> entries;
  entries.swap(m_state->entries);
  for (MatrixEntry& e : entries) {
    if (zebexp::detail::g_assignmentWatch != nullptr)
      zebexp::detail::g_assignmentWatch->ElementRemoved(*this, e.element);
    delete e.element;
  }
  delete m_state;
}

const char* QZ_Matrix::QZ_ContainerId() { return "Array MATRIX"; }

// --- arrays that follow their sets later ---------------------------------------------

namespace zebexp {
namespace {
int g_deferredDepth = 0;
// The arrays waiting for their sets, in the order they were first noted.
OrderedPointers<QZ_Matrix>& Pending() {
  static auto* const pending = new OrderedPointers<QZ_Matrix>;  // outlives every array
  return *pending;
}
}  // namespace

DeferredArrays::DeferredArrays() { ++g_deferredDepth; }

DeferredArrays::~DeferredArrays() {
  if (--g_deferredDepth > 0) return;
  // One at a time: an array that follows may destroy others (elements that
  // hold arrays), which leave the list as they go.
  OrderedPointers<QZ_Matrix>& pending = Pending();
  while (QZ_Matrix* array = pending.TakeFront()) array->Synchronise();
}

bool DeferredArrays::Active() { return g_deferredDepth > 0; }

void DeferredArrays::Note(QZ_Matrix& array) { Pending().Add(&array); }

void DeferredArrays::Forget(const QZ_Matrix& array) { Pending().Remove(&array); }
}  // namespace zebexp

void QZ_Matrix::Unbind() {
  MatrixState& s = *m_state;
  if (s.missing > 0)
    for (int d = 0; d < s.rank; ++d)
      if (s.sets[d] != nullptr) s.sets[d]->ArrayMissing(false);
  s.missing = 0;  // bound to nothing, it lacks nothing
  for (int d = 0; d < s.rank; ++d) {
    if (s.sets[d] != nullptr) s.sets[d]->Detach(this);
    s.sets[d] = nullptr;
  }
  s.rank = 0;
  s.kinds[0] = '\0';
}

void QZ_Matrix::SetGone(const QZ_Set* set) {
  CallLog::Get().Record("SetGone", this, set, [&] { return Describe(this, m_name); });
  Unbind();
  Synchronise();  // bound to nothing: every element goes
}

int QZ_Matrix::Bind(const char* kinds, QZ_Set* const* sets) {
  const std::size_t rank = kinds ? std::strlen(kinds) : 0;
  bool fits = rank >= 1 && rank <= 3 && sets != nullptr;
  for (std::size_t d = 0; fits && d < rank; ++d)
    fits = sets[d] != nullptr && (kinds[d] == 'I' || kinds[d] == 'S') &&
           sets[d]->HoldsTexts() == (kinds[d] == 'S');
  auto text = [&] {
    std::string out = Describe(this, m_name) + " " + (kinds ? kinds : "");
    for (std::size_t d = 0; d < rank && sets != nullptr; ++d)
      out += std::string(" ") + (sets[d] ? Describe(sets[d], sets[d]->Name()) : "null");
    return out;
  };
  if (!fits) {
    CallLog::Get().Record("SetDim refused", this, nullptr, text);
    return kRefused;
  }
  CallLog::Get().Record("SetDim", this, sets[0], text);
  Unbind();
  MatrixState& s = *m_state;
  s.rank = static_cast<std::uint8_t>(rank);
  for (std::size_t d = 0; d < rank; ++d) {
    s.kinds[d] = kinds[d];
    s.sets[d] = sets[d];
    sets[d]->Attach(this);
  }
  s.kinds[rank] = '\0';
  return Synchronise();
}

int QZ_Matrix::Synchronise() {
  MatrixState& s = *m_state;
  if (s.following) {  // an element's construction or destruction changed a set
    s.again = true;
    return 0;
  }
  s.following = true;
  // Within a deferred run, elements of combinations that are no longer
  // members stay (after the others) until the run is over.
  const bool keepLeavers = zebexp::DeferredArrays::Active();
  const bool lacked = s.missing > 0;
  do {
    s.again = false;
    const std::vector<MatrixKey> wanted = Combinations(s);

    // Elements of combinations that are no longer members go first.
    for (std::size_t i = 0; i < s.entries.size() && !keepLeavers;) {
      bool keep = false;
      for (const MatrixKey& key : wanted) keep = keep || SameKey(s, key, s.entries[i].key);
      if (keep) {
        ++i;
        continue;
      }
      QZ_Type* doomed = s.entries[i].element;
      CallLog::Get().Record("DeleteElement", this, doomed, [&] {
        return Describe(this, m_name) + " " + KeyText(s, s.entries[i].key);
      });
      s.entries.erase(s.entries.begin() + static_cast<std::ptrdiff_t>(i));
      if (zebexp::detail::g_assignmentWatch != nullptr)
        zebexp::detail::g_assignmentWatch->ElementRemoved(*this, doomed);
      delete doomed;
    }

    // Then every new member gets its element, and all stand in index order.
    std::vector<MatrixEntry> ordered;
    ordered.reserve(wanted.size());
    int missing = 0;
    for (const MatrixKey& key : wanted) {
      if (const MatrixEntry* have = FindEntry(s, key)) {
        ordered.push_back(*have);
        continue;
      }
      auto where = [&] { return Describe(this, m_name) + " " + KeyText(s, key); };
      QZ_Type* element = nullptr;
      std::string why = "no element";
      try {
        element = NewElement();
      } catch (const std::exception& e) {
        why = e.what();
      } catch (...) {
        why = "unknown exception";
      }
      if (element == nullptr) {
        ++missing;
        CallLog::Get().Record("NewElement failed", this, nullptr,
                              [&] { return where() + " " + why; });
        continue;
      }
      CallLog::Get().Record("NewElement", this, element, where);
      s.entries.push_back(MatrixEntry{key, element});
      if (zebexp::detail::g_assignmentWatch != nullptr)
        zebexp::detail::g_assignmentWatch->ElementAdded(*this, element);
      ordered.push_back(s.entries.back());
    }
    if (keepLeavers)
      for (const MatrixEntry& e : s.entries)
        if (std::none_of(wanted.begin(), wanted.end(),
                         [&](const MatrixKey& key) { return SameKey(s, key, e.key); }))
          ordered.push_back(e);
    s.entries.swap(ordered);
    s.missing = missing;
  } while (s.again);
  s.following = false;
  // The bound sets count the arrays that lack elements (QZ_Set::SetMembers).
  if ((s.missing > 0) != lacked)
    for (int d = 0; d < s.rank; ++d) s.sets[d]->ArrayMissing(s.missing > 0);
  return s.missing > 0 ? kElementsMissing : 0;
}

int QZ_Matrix::NewElements() {
  const int before = ElementCount();
  Synchronise();
  if (m_state->missing > 0) return -1;
  const int created = ElementCount() - before;
  return created > 0 ? created : 0;
}

QZ_Type* QZ_Matrix::CreateMissingArrayElement(const char* index) {
  MatrixState& s = *m_state;
  if (s.rank != 1 || index == nullptr) return nullptr;
  IndexValue value{0, index};
  if (s.kinds[0] == 'I') {
    char* end = nullptr;
    const long n = std::strtol(index, &end, 10);
    if (end == index || *end != '\0' || n < INT_MIN || n > INT_MAX) return nullptr;
    value.integer = static_cast<int>(n);
    value.text = nullptr;
  }
  if (QZ_Type* have = Lookup(&value, 1)) return have;
  Synchronise();
  return Lookup(&value, 1);
}

QZ_Type* QZ_Matrix::Lookup(const IndexValue* values, int count) const {
  const MatrixState& s = *m_state;
  if (values == nullptr || count != s.rank || s.rank == 0) return nullptr;
  for (int d = 0; d < s.rank; ++d)
    if (s.kinds[d] == 'S' && values[d].text == nullptr) return nullptr;
  std::size_t lengths[3] = {0, 0, 0};
  for (int d = 0; d < s.rank; ++d)
    if (s.kinds[d] == 'S') lengths[d] = std::strlen(values[d].text);
  // The keys are distinct, so where the scan starts decides no result.
  const std::size_t size = s.entries.size();
  std::size_t i = s.next.load(std::memory_order_relaxed);
  if (i >= size) i = 0;
  for (std::size_t seen = 0; seen < size; ++seen, i = i + 1 == size ? 0 : i + 1) {
    const MatrixEntry& e = s.entries[i];
    bool same = true;
    for (int d = 0; same && d < s.rank; ++d)
      same = s.kinds[d] == 'I'
                 ? e.key.integer[d] == values[d].integer
                 : SameText(e.key.text[d], values[d].text, lengths[d]);
    if (same) {
      s.next.store(static_cast<std::uint32_t>(i + 1), std::memory_order_relaxed);
      return e.element;
    }
  }
  return nullptr;
}

void QZ_Matrix::SetDirection(int direction) {
  m_direction = direction;
  CallLog::Get().Record("SetDirection", this, nullptr,
                        Describe(this, m_name) + " dir=" + std::to_string(direction));
}

bool QZ_Matrix::IsToBeExported() const { return m_state->exported; }

void QZ_Matrix::UnsetIsToBeExported() {
  m_state->exported = false;
  CallLog::Get().Record("UnsetIsToBeExported", this, nullptr, Describe(this, m_name));
}

void QZ_Matrix::HostPortType(int kind) {
  m_state->hostPortType = kind;
  CallLog::Get().Record("HostPortType", this, nullptr,
                        Describe(this, m_name) + " kind=" + std::to_string(kind));
}

int QZ_Matrix::HostPortType() const { return m_state->hostPortType; }

int QZ_Matrix::PortCount(bool flag) const {
  int n = 0;
  for (const MatrixEntry& e : m_state->entries) n += IsPort(e.element) ? 1 : 0;
  CallLog::Get().Record("PortCount", this, nullptr,
                        Describe(this, m_name) + " flag=" + (flag ? "1" : "0"));
  return n;
}

QZ_Type* QZ_Matrix::GetPort(int& position, bool flag) {
  CallLog::Get().Record(
      "GetPort", this, nullptr,
      Describe(this, m_name) + " pos=" + std::to_string(position) + " flag=" + (flag ? "1" : "0"));
  if (position < 0) return nullptr;
  for (const MatrixEntry& e : m_state->entries) {
    if (!IsPort(e.element)) continue;
    if (position == 0) return e.element;
    --position;
  }
  return nullptr;
}

int QZ_Matrix::Rank() const { return m_state->rank; }

const QZ_Set* QZ_Matrix::BoundSet(int index) const {
  return index >= 0 && index < m_state->rank ? m_state->sets[index] : nullptr;
}

int QZ_Matrix::ElementCount() const { return static_cast<int>(m_state->entries.size()); }

QZ_Type* QZ_Matrix::Element(int position) const {
  if (position < 0 || position >= ElementCount()) return nullptr;
  return m_state->entries[static_cast<std::size_t>(position)].element;
}

int QZ_Matrix::MissingElements() const { return m_state->missing; }

// --- one-index bases ------------------------------------------------------------------

QZ_BASE_I::QZ_BASE_I() = default;
QZ_BASE_I::QZ_BASE_I(const QZ_BASE_I& other) : QZ_Matrix(other) {}
QZ_BASE_I& QZ_BASE_I::operator=(const QZ_BASE_I& other) {
  QZ_Matrix::operator=(other);
  return *this;
}
QZ_BASE_I::~QZ_BASE_I() = default;

int QZ_BASE_I::SetDim(QZ_Set& set) {
  QZ_Set* sets[] = {&set};
  return Bind("I", sets);
}

QZ_Type* QZ_BASE_I::Find(int index) const {
  const IndexValue value{index, nullptr};
  return Lookup(&value, 1);
}

QZ_BASE_S::QZ_BASE_S() = default;
QZ_BASE_S::QZ_BASE_S(const QZ_BASE_S& other) : QZ_Matrix(other) {}
QZ_BASE_S& QZ_BASE_S::operator=(const QZ_BASE_S& other) {
  QZ_Matrix::operator=(other);
  return *this;
}
QZ_BASE_S::~QZ_BASE_S() = default;

int QZ_BASE_S::SetDim(QZ_Set& set) {
  QZ_Set* sets[] = {&set};
  return Bind("S", sets);
}

QZ_Type* QZ_BASE_S::Find(const char* index) const {
  const IndexValue value{0, index};
  return Lookup(&value, 1);
}

// --- multiports -----------------------------------------------------------------------

QZ_MULTIPORT_BaseType::QZ_MULTIPORT_BaseType() = default;
QZ_MULTIPORT_BaseType::~QZ_MULTIPORT_BaseType() = default;

QZ_MULTIPORT_BaseType& QZ_MULTIPORT_BaseType::operator=(const QZ_MULTIPORT_BaseType& other) {
  if (this == &other) return *this;
  QZ_PortType::operator=(other);
  m_connections = other.m_connections;
  m_exported = other.m_exported;
  m_hostPortType = other.m_hostPortType;
  return *this;
}

const char* QZ_MULTIPORT_BaseType::QZ_ContainerId() { return "Port MULTIPORT"; }
const char* QZ_MULTIPORT_BaseType::QZ_DefaultDESCRIPTION() const { return QZ_ContainerId(); }
bool QZ_MULTIPORT_BaseType::ContainerDerivesFrom(const char* id) const {
  return (id != nullptr && YWValue::CompareCI(id, QZ_ContainerId()) == 0) ||
         QZ_PortType::ContainerDerivesFrom(id);
}

void QZ_MULTIPORT_BaseType::SetDirection(int direction) {
  m_direction = direction;
  CallLog::Get().Record("SetDirection", this, nullptr,
                        Describe(this, m_name) + " dir=" + std::to_string(direction));
}

bool QZ_MULTIPORT_BaseType::IsToBeExported() const { return m_exported; }

void QZ_MULTIPORT_BaseType::UnsetIsToBeExported() {
  m_exported = false;
  CallLog::Get().Record("UnsetIsToBeExported", this, nullptr, Describe(this, m_name));
}

void QZ_MULTIPORT_BaseType::HostPortType(int kind) {
  m_hostPortType = kind;
  CallLog::Get().Record("HostPortType", this, nullptr,
                        Describe(this, m_name) + " kind=" + std::to_string(kind));
}

int QZ_MULTIPORT_BaseType::HostPortType() const { return m_hostPortType; }

int QZ_MULTIPORT_BaseType::PortCount(bool) const { return 1; }

QZ_Type* QZ_MULTIPORT_BaseType::GetPort(int& position, bool) {
  --position;
  return position < 0 ? this : nullptr;
}

void QZ_MULTIPORT_BaseType::DumpStructure() {
  std::string text = Describe(this, m_name) + " ports=" + std::to_string(PortCount(false)) +
                     " connections=" + std::to_string(m_connections.Members().SetSize()) +
                     " members:";
  for (int i = 0, n = PropertyCount(); i < n; ++i) text += std::string(" ") + Property(i)->Name();
  CallLog::Get().Record("DumpStructure", this, nullptr, text);
}

QZ_PortType* QZ_MULTIPORT_BaseType::Connect(const char* name) {
  return CreateConnectionPort(name, 0u);
}

long QZ_MULTIPORT_BaseType::Disconnect(const char* name) {
  if (name == nullptr || !(m_connections.Members() >= name)) return -1;
  QZ_StrSetValue gone;
  gone.Add(name);
  QZ_StrSetValue names(m_connections.Members());
  names -= gone;
  m_connections.SetMembers(names);
  return 0;
}
