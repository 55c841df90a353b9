#include "zebexp/values.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "registry.h"
#include "text_case.h"

// Shared by the copies of a value until one of them changes it: a copy of
// a text or a set costs no memory of its own. It holds what the value's type
// reads: the text of a text, the texts of a set of texts or the integers of
// a set of integers.
struct YWStore {
  enum Holds : unsigned char { kText, kTexts, kInts };
  explicit YWStore(Holds what) : holds(what) {
    switch (holds) {
      case kText:
        new (&text) std::string();
        break;
      case kTexts:
        new (&texts) std::vector<const char*>();
        break;
      case kInts:
        new (&ints) std::vector<int>();
        break;
    }
  }
  YWStore(const YWStore& other) : holds(other.holds), ascending(other.ascending) {
    switch (holds) {
      case kText:
        new (&text) std::string(other.text);
        break;
      case kTexts:
        new (&texts) std::vector<const char*>(other.texts);
        break;
      case kInts:
        new (&ints) std::vector<int>(other.ints);
        break;
    }
  }
  YWStore& operator=(const YWStore&) = delete;
  ~YWStore() {
    switch (holds) {
      case kText:
        text.~basic_string();
        break;
      case kTexts:
        texts.~vector();
        break;
      case kInts:
        ints.~vector();
        break;
    }
  }

  std::atomic<int> refs{1};
  const Holds holds;
  // Whether the integers stand in strictly ascending order, as a table's
  // points are added: a larger one than the last is then not held yet.
  // Kept by every change (a filter keeps a part in order).
  bool ascending = true;
  union {
    std::string text;
    std::vector<const char*> texts;  // interned: sets of the same names share them
    std::vector<int> ints;
  };
};

namespace {

// What a store holds of each kind; nothing when it holds another.
const char* TextOf(const YWStore* store) {
  return store != nullptr && store->holds == YWStore::kText ? store->text.c_str() : "";
}
const std::vector<const char*>& TextsOf(const YWStore* store) {
  static const std::vector<const char*> none;
  return store != nullptr && store->holds == YWStore::kTexts ? store->texts : none;
}
const std::vector<int>& IntsOf(const YWStore* store) {
  static const std::vector<int> none;
  return store != nullptr && store->holds == YWStore::kInts ? store->ints : none;
}

YWStore* Share(YWStore* store) {
  if (store != nullptr) store->refs.fetch_add(1, std::memory_order_relaxed);
  return store;
}

void Release(YWStore* store) {
  if (store != nullptr && store->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete store;
}

// The store of a value about to change, its own (copied when shared), with
// members of the kind `what`: one that held another kind starts empty (what
// it held the value's new type no longer reads).
YWStore* Own(YWStore*& store, YWStore::Holds what) {
  if (store == nullptr) {
    store = new YWStore(what);
  } else if (store->refs.load(std::memory_order_acquire) != 1) {
    YWStore* copy = store->holds == what ? new YWStore(*store) : new YWStore(what);
    Release(store);
    store = copy;
  } else if (store->holds != what) {
    store->~YWStore();
    new (store) YWStore(what);
  }
  return store;
}

bool EqualNoCase(const char* a, const char* b) { return YWValue::CompareCI(a, b) == 0; }

// Texts as members of a set: equal without regard to case.
struct NoCaseHash {
  std::size_t operator()(const char* text) const {
    std::size_t h = 0xcbf29ce484222325u;
    for (; *text != '\0'; ++text)
      h = (h ^
           static_cast<std::size_t>(zebexp::detail::LowerByte(static_cast<unsigned char>(*text)))) *
          0x100000001b3u;
    return h;
  }
};
struct NoCaseEqual {
  bool operator()(const char* a, const char* b) const { return a == b || EqualNoCase(a, b); }
};

// Set operations on sets whose sizes multiply to more than this look the
// members up in a table; a union that adds no more than kScannedAdds scans
// (a table of the set would cost more than the scans).
constexpr long long kScannedUnion = 1024;
constexpr long long kScannedAdds = 8;

std::string IntText(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", v);
  return buf;
}

}  // namespace

// --- YWValue ---------------------------------------------------------------

// Every host variable holds one, and attribute blocks, array elements and
// defaults many more.
static_assert(sizeof(YWValue) == 16, "a value is its type code and one word");

YWValue::YWValue() = default;

// The scalar is written over the null word: the bytes an int leaves are zero.
YWValue::YWValue(double value) : m_type(kReal) { m_real = value; }
YWValue::YWValue(int value) : m_type(kInteger) { m_int = value; }
YWValue::YWValue(bool value) : m_type(kLogical) { m_int = value ? 1 : 0; }
YWValue::YWValue(QZ_SpecType spec) : m_type(kSpec) { m_int = spec; }

YWValue::YWValue(const char* text) : m_type(kText), m_store(new YWStore(YWStore::kText)) {
  if (text != nullptr) m_store->text = text;
}

void YWValue::CopyContent(const YWValue& other) {
  m_type = other.m_type;
  m_store = nullptr;
  switch (m_type) {
    case kLogical:
    case kInteger:
    case kSpec:
      m_int = other.m_int;
      break;
    case kReal:
      m_real = other.m_real;
      break;
    default:
      m_store = Share(other.Store());
      break;
  }
}

YWValue::YWValue(const YWValue& other) { CopyContent(other); }

YWValue& YWValue::operator=(const YWValue& other) {
  if (this == &other) return *this;
  YWStore* const mine = Store();
  CopyContent(other);
  Release(mine);  // after the share: other may be what keeps this store alive
  return *this;
}

YWValue::~YWValue() { Release(Store()); }

void YWValue::BecomeSet(unsigned short setCode) {
  if (!Stored(m_type)) m_store = nullptr;
  m_type = setCode;
}

double YWValue::Real() const {
  if (m_type == kReal) return m_real;
  if (m_type == kInteger) return m_int;
  return 0.0;
}

int YWValue::Integer() const { return m_type == kInteger || m_type == kLogical ? m_int : 0; }
bool YWValue::Logical() const { return m_type == kLogical && m_int != 0; }
QZ_SpecType YWValue::Spec() const {
  return m_type == kSpec ? static_cast<QZ_SpecType>(m_int) : static_cast<QZ_SpecType>(0);
}

const char* YWValue::String() const { return m_type == kText ? TextOf(m_store) : ""; }

int YWValue::SetSize() const {
  if (!IsSet()) return 0;
  return static_cast<int>(m_type == kIntSet ? IntsOf(m_store).size() : TextsOf(m_store).size());
}

const char* YWValue::String(int index) const {
  if (!IsSet() || m_type == kIntSet) return "";
  const std::vector<const char*>& texts = TextsOf(m_store);
  if (index < 0 || index >= static_cast<int>(texts.size())) return "";
  return texts[static_cast<std::size_t>(index)];
}

int YWValue::Integer(int index) const {
  if (m_type != kIntSet) return 0;
  const std::vector<int>& ints = IntsOf(m_store);
  if (index < 0 || index >= static_cast<int>(ints.size())) return 0;
  return ints[static_cast<std::size_t>(index)];
}

int YWValue::operator>=(const char* name) const {
  if (!IsSet() || !m_store || name == nullptr) return 0;
  if (m_type == kIntSet) {
    for (int v : IntsOf(m_store))
      if (IntText(v) == name) return 1;
    return 0;
  }
  for (const char* t : TextsOf(m_store))
    if (t == name || EqualNoCase(t, name)) return 1;
  return 0;
}

// A member of the other kind than the set's is not kept: the set would
// never read it.
void YWValue::AddText(const char* text) {
  if (m_type == kSet || !IsSet()) BecomeSet(kTextSet);
  if (m_type == kIntSet) return;
  Own(m_store, YWStore::kTexts)->texts.push_back(zebexp::detail::Intern(text));
}

void YWValue::AddInteger(int value) {
  if (m_type == kSet || !IsSet()) BecomeSet(kIntSet);
  if (m_type != kIntSet) return;
  YWStore& store = *Own(m_store, YWStore::kInts);
  store.ascending = store.ascending && (store.ints.empty() || value > store.ints.back());
  store.ints.push_back(value);
}

YWValue& YWValue::operator+=(const YWValue& other) {
  if (!other.IsSet() || other.SetSize() == 0) {
    if (!IsSet()) Clear(kSet);
    return *this;
  }
  if (!IsSet()) Clear(kSet);
  // An empty set takes all of the other's members: room for them at once.
  const bool empty = SetSize() == 0;
  // Large unions find the members held in a table, small ones by a scan
  // (of up to all members of both for each of the other's).
  const long long adds = other.SetSize();
  const bool large = adds > kScannedAdds && (SetSize() + adds) * adds > kScannedUnion;
  if (other.m_type == kIntSet) {
    if (empty && (m_type == kSet || m_type == kIntSet))
      Own(m_store, YWStore::kInts)->ints.reserve(IntsOf(other.m_store).size());
    if (large) {
      std::unordered_set<int> held;
      held.reserve(static_cast<std::size_t>(SetSize() + adds));
      held.insert(IntsOf(m_store).begin(), IntsOf(m_store).end());
      for (int v : IntsOf(other.m_store))
        if (held.insert(v).second) AddInteger(v);
      return *this;
    }
    for (int v : IntsOf(other.m_store)) {
      const std::vector<int>& ints = IntsOf(m_store);
      bool present = false;
      if (!(m_store != nullptr && m_store->ascending && (ints.empty() || v > ints.back())))
        for (int w : ints) present = present || w == v;
      if (!present) AddInteger(v);
    }
  } else {
    if (empty && m_type != kIntSet)
      Own(m_store, YWStore::kTexts)->texts.reserve(TextsOf(other.m_store).size());
    if (large && m_type != kIntSet) {  // a set of integers takes no text
      std::unordered_set<const char*, NoCaseHash, NoCaseEqual> held;
      held.reserve(static_cast<std::size_t>(SetSize() + adds));
      held.insert(TextsOf(m_store).begin(), TextsOf(m_store).end());
      for (const char* t : TextsOf(other.m_store))
        if (held.insert(t).second) AddText(t);
      return *this;
    }
    for (const char* t : TextsOf(other.m_store))
      if (!(*this >= t)) AddText(t);
  }
  return *this;
}

YWValue& YWValue::operator+=(const char* text) {
  if (!IsSet()) Clear(kSet);
  if (m_type == kIntSet) return *this;  // a set of integers takes no text
  if (text == nullptr) text = "";
  if (!(*this >= text)) AddText(text);
  return *this;
}

namespace {

// A set's members found in a table, as YWValue::operator>= finds them: a
// text without regard to case, an integer by its decimal text.
class MemberTable {
 public:
  explicit MemberTable(const YWValue& set) {
    if (set.ValueType() == YWValue::kIntSet) {
      for (int i = 0, n = set.SetSize(); i < n; ++i) m_ints.insert(set.Integer(i));
    } else {
      m_texts = true;
      for (int i = 0, n = set.SetSize(); i < n; ++i) m_textSet.insert(set.String(i));
    }
  }
  bool Holds(int v) const { return m_texts ? Holds(IntText(v).c_str()) : m_ints.count(v) > 0; }
  bool Holds(const char* text) const {
    if (m_texts) return m_textSet.count(text) > 0;
    // Only the decimal text of an integer names one.
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
    return IntText(static_cast<int>(v)) == text && m_ints.count(static_cast<int>(v)) > 0;
  }

 private:
  bool m_texts = false;
  std::unordered_set<int> m_ints;
  std::unordered_set<const char*, NoCaseHash, NoCaseEqual> m_textSet;
};

}  // namespace

// Keeps the members of this set for which other's membership equals keepIfIn.
void YWValue::Filter(const YWValue& other, bool keepIfIn) {
  if (!IsSet()) {
    Clear(kSet);
    return;
  }
  if (!m_store) return;
  // Large sets look the other's members up in a table, small ones scan.
  const bool large =
      other.IsSet() && static_cast<long long>(SetSize()) * other.SetSize() > kScannedUnion;
  const MemberTable table(large ? other : YWValue());
  if (m_type == kIntSet) {
    std::vector<int> ints;
    for (int v : IntsOf(m_store))
      if ((large ? table.Holds(v) : (other >= IntText(v).c_str()) != 0) == keepIfIn)
        ints.push_back(v);
    Own(m_store, YWStore::kInts)->ints.swap(ints);
    return;
  }
  std::vector<const char*> texts;
  for (const char* t : TextsOf(m_store))
    if ((large ? table.Holds(t) : (other >= t) != 0) == keepIfIn) texts.push_back(t);
  Own(m_store, YWStore::kTexts)->texts.swap(texts);
}

YWValue& YWValue::operator-=(const YWValue& other) {
  Filter(other, false);
  return *this;
}

YWValue& YWValue::operator*=(const YWValue& other) {
  Filter(other, true);
  return *this;
}

bool YWValue::operator==(const YWValue& other) const {
  if (IsSet() && other.IsSet()) {
    const int n = SetSize();
    if (n != other.SetSize()) return false;
    if (n == 0) return true;  // empty sets are equal whatever their element kind
    if ((m_type == kIntSet) != (other.m_type == kIntSet)) return false;
    for (int i = 0; i < n; ++i) {
      if (m_type == kIntSet ? Integer(i) != other.Integer(i)
                            : !EqualNoCase(String(i), other.String(i)))
        return false;
    }
    return true;
  }
  if (m_type != other.m_type) return false;
  switch (m_type) {
    case kLogical:
    case kInteger:
    case kSpec:
      return m_int == other.m_int;
    case kReal:
      return m_real == other.m_real;
    case kText:
      return EqualNoCase(String(), other.String());
    default:
      return true;  // no content: empty, or a code of no kind
  }
}

void YWValue::Clear(int typeCode) {
  Release(Store());
  m_store = nullptr;
  m_type = static_cast<unsigned short>(typeCode);
  switch (m_type) {
    case kLogical:
    case kInteger:
    case kSpec:
      m_int = 0;
      break;
    case kReal:
      m_real = 0.0;
      break;
    case kText:
      m_store = new YWStore(YWStore::kText);
      break;
    default:
      break;
  }
}

int YWValue::CompareCI(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  for (;; ++a, ++b) {
    const int ca = zebexp::detail::LowerByte(static_cast<unsigned char>(*a));
    const int cb = zebexp::detail::LowerByte(static_cast<unsigned char>(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

// --- QZ_Value ----------------------------------------------------------------

QZ_Value::QZ_Value(double value, unsigned int flags) : YWValue(value), m_flags(flags) {}
QZ_Value::QZ_Value(int value, unsigned int flags) : YWValue(value), m_flags(flags) {}
QZ_Value::QZ_Value(const char* text, unsigned int flags) : YWValue(text), m_flags(flags) {}
QZ_Value::QZ_Value(const QZ_SetValue& set, unsigned int flags) : YWValue(set), m_flags(flags) {}
QZ_Value::QZ_Value(bool value, unsigned int flags) : YWValue(value), m_flags(flags) {}
QZ_Value::QZ_Value(QZ_SpecType spec, unsigned int flags) : YWValue(spec), m_flags(flags) {}

QZ_Value::QZ_Value(double value, int b, int a, int k)
    : YWValue(value), m_a(a), m_b(b), m_k(k), m_isAssignment(true) {}
QZ_Value::QZ_Value(int value, int b, int a, int k)
    : YWValue(value), m_a(a), m_b(b), m_k(k), m_isAssignment(true) {}
QZ_Value::QZ_Value(bool value, int b, int a, int k)
    : YWValue(value), m_a(a), m_b(b), m_k(k), m_isAssignment(true) {}
QZ_Value::QZ_Value(const char* text, int b, int a, int k)
    : YWValue(text), m_a(a), m_b(b), m_k(k), m_isAssignment(true) {}
QZ_Value::QZ_Value(const QZ_SetValue& set, int b, int a, int k)
    : YWValue(set), m_a(a), m_b(b), m_k(k), m_isAssignment(true) {}
QZ_Value::QZ_Value(const YWValue& value, int b, int a, int k)
    : YWValue(value), m_a(a), m_b(b), m_k(k), m_isAssignment(true) {}
QZ_Value::QZ_Value(QZ_SpecType spec, int b, int a, int k)
    : YWValue(spec), m_a(a), m_b(b), m_k(k), m_isAssignment(true) {}

QZ_Value::QZ_Value(const QZ_Value& other) = default;
QZ_Value& QZ_Value::operator=(const QZ_Value& other) = default;
QZ_Value::~QZ_Value() = default;

// --- sets --------------------------------------------------------------------

QZ_SetValue::QZ_SetValue(unsigned short typeCode) {
  m_type = static_cast<unsigned short>(typeCode | kSet);
}
QZ_SetValue::QZ_SetValue(const QZ_SetValue& other) = default;
QZ_SetValue& QZ_SetValue::operator=(const QZ_SetValue& other) = default;
QZ_SetValue::~QZ_SetValue() = default;

QZ_StrSetValue::QZ_StrSetValue() : QZ_SetValue(kTextSet) {}

QZ_StrSetValue::QZ_StrSetValue(const char* quoteTerminated) : QZ_SetValue(kTextSet) {
  if (quoteTerminated == nullptr) return;
  // Room for every member at once: sets live as long as what holds them.
  std::size_t quotes = 0;
  for (const char* p = quoteTerminated; *p != '\0'; ++p) quotes += *p == '"' ? 1 : 0;
  if (quotes > 0) Own(m_store, YWStore::kTexts)->texts.reserve(quotes);
  const char* start = quoteTerminated;
  for (const char* p = quoteTerminated; *p != '\0'; ++p) {
    if (*p == '"') {
      AddText(std::string(start, p).c_str());
      start = p + 1;
    }
  }
}

QZ_StrSetValue::QZ_StrSetValue(const QZ_SetValue& other) : QZ_SetValue(other) {}
QZ_StrSetValue::~QZ_StrSetValue() = default;

QZ_IntSetValue::QZ_IntSetValue() : QZ_SetValue(kIntSet) {}
QZ_IntSetValue::QZ_IntSetValue(int first, int last) : QZ_SetValue(kIntSet) {
  for (long long v = first; v <= last; ++v) AddInteger(static_cast<int>(v));
}

namespace {

// A whole number of the int range, the whole of [first, last).
bool WholeNumber(const char* first, const char* last, long long& n) {
  const char* p = first;
  bool negative = false;
  if (p != last && (*p == '-' || *p == '+')) negative = *p++ == '-';
  if (p == last) return false;
  n = 0;
  for (; p != last; ++p) {
    if (*p < '0' || *p > '9') return false;
    n = n * 10 + (*p - '0');
    if (n > 2147483648LL) return false;
  }
  if (negative) n = -n;
  return n >= INT_MIN && n <= INT_MAX;
}

// The members a set text stands for, in its order; false for a text that is
// no such list.
bool MembersOfText(const char* text, std::vector<int>& members) {
  long long count = 0;
  const char* start = text;
  const char* p = text;
  for (; *p != '\0'; ++p) {
    if (*p != '"') continue;
    long long n = 0;
    if (*start == ':') {
      if (members.empty() || !WholeNumber(start + 1, p, n) || n < members.back()) return false;
      count += n - members.back();
      if (count > QZ_IntSetValue::kMostFromText) return false;
      for (long long v = members.back() + 1LL; v <= n; ++v) members.push_back(static_cast<int>(v));
    } else {
      if (!WholeNumber(start, p, n) || ++count > QZ_IntSetValue::kMostFromText) return false;
      members.push_back(static_cast<int>(n));
    }
    start = p + 1;
  }
  return start == p;
}

}  // namespace

QZ_IntSetValue::QZ_IntSetValue(const char* text) : QZ_SetValue(kIntSet) {
  std::vector<int> members;
  if (text == nullptr || !MembersOfText(text, members)) return;
  for (int member : members) AddInteger(member);
}
QZ_IntSetValue::~QZ_IntSetValue() = default;

YWValue QZ_Concat(const char* first, const char* second) {
  std::string joined = first != nullptr ? first : "";
  joined += second != nullptr ? second : "";
  return YWValue(joined.c_str());
}

// --- iterators -------------------------------------------------------------------

namespace {

// The iterators alive on this thread, oldest first.
std::vector<const QZ_SetIter*>& Loops() {
  thread_local std::vector<const QZ_SetIter*> loops;
  return loops;
}

}  // namespace

QZ_SetIter::QZ_SetIter(const YWValue& set) : m_set(&set) { Loops().push_back(this); }

QZ_SetIter::QZ_SetIter(const QZ_SetIter& other) : m_set(other.m_set), m_index(other.m_index) {
  Loops().push_back(this);
}

QZ_SetIter::~QZ_SetIter() {
  std::vector<const QZ_SetIter*>& loops = Loops();
  for (std::size_t i = loops.size(); i-- > 0;)
    if (loops[i] == this) {
      loops.erase(loops.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

namespace zebexp::detail {

std::string CurrentElement() {
  std::string out;
  for (const QZ_SetIter* loop : Loops()) {
    if (!loop->More()) continue;
    out += out.empty() ? "(" : ",";
    if (const auto* texts = dynamic_cast<const QZ_StringSetIter*>(loop))
      out += "\"" + std::string(texts->Current()) + "\"";
    else if (const auto* integers = dynamic_cast<const QZ_IntegerSetIter*>(loop))
      out += std::to_string(integers->Current());
  }
  return out.empty() ? out : out + ")";
}

}  // namespace zebexp::detail
