#include "zebexp/types.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "open_index.h"
#include "registry.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/references.h"
#include "zebexp/testing.h"
#include "zebexp/values.h"

namespace zebexp {
namespace {
std::uint64_t g_constructions = 0;
std::uint64_t g_failConstructionAt = 0;
std::uint64_t g_live = 0;
int g_quiet = 0;  // QuietConstruction objects alive
}  // namespace

void FailConstructionAt(std::uint64_t n) {
  g_failConstructionAt = n == 0 ? 0 : g_constructions + n;
}
std::uint64_t ConstructionCount() { return g_constructions; }
std::uint64_t LiveObjects() { return g_live; }

namespace detail {

namespace {

// The interned texts (open_index.h) by a hash of their bytes, at most half
// full. Names are short, so the hash is a plain byte loop.
class InternTable {
 public:
  const char* Find(std::string_view key, std::uint64_t hash) const {
    const Entry* found = m_entries.Find(hash, [&](const Entry& e) {
      return e.hash == hash && e.size == key.size() &&
             std::memcmp(e.text, key.data(), key.size()) == 0;
    });
    return found != nullptr ? found->text : nullptr;
  }
  // A text not in the table yet; its copy. On failure nothing changed.
  const char* Add(std::string_view key, std::uint64_t hash) {
    std::unique_ptr<char[]> copy(new char[key.size() + 1]);
    std::memcpy(copy.get(), key.data(), key.size());
    copy[key.size()] = '\0';
    m_entries.Insert(Entry{copy.get(), key.size(), hash}, hash,
                     [](const Entry& e) { return e.hash; });
    return copy.release();
  }
  static std::uint64_t Hash(std::string_view key) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : key) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h ^ (h >> 29);
  }

 private:
  struct Entry {
    const char* text;  // null: free
    std::size_t size;
    std::uint64_t hash;
  };
  struct Rules {
    static Entry Free() { return Entry{nullptr, 0, 0}; }
    static bool IsFree(const Entry& e) { return e.text == nullptr; }
    static constexpr std::size_t kFirst = 1024;
    static constexpr std::size_t kFullTimes = 1, kFullPer = 2;
  };
  OpenIndex<Entry, Rules> m_entries;
};

}  // namespace

const char* Intern(const char* text) {
  // Names outlive every object: neither the table nor its copies are freed.
  // A name met before costs no allocation.
  static auto* table = new InternTable;
  static const char* const empty = table->Add("", InternTable::Hash(""));
  if (text == nullptr || *text == '\0') return empty;
  const std::string_view key(text);
  const std::uint64_t hash = InternTable::Hash(key);
  if (const char* found = table->Find(key, hash)) return found;
  return table->Add(key, hash);
}

namespace {
const char kUnnamed[2] = {'\0', '\0'};  // "" without a description
const char* const kFirstLabels[1] = {kUnnamed};
}  // namespace

const char* const* g_labelTexts = kFirstLabels;

std::uint32_t Label(const char* name, const char* description) {
  struct PairHash {
    std::size_t operator()(const std::pair<const char*, const char*>& p) const {
      return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
    }
  };
  // By the interned copies of the two texts; neither the tables nor the
  // labels are freed.
  static auto* labels =
      new std::unordered_map<std::pair<const char*, const char*>, std::uint32_t, PairHash>;
  static auto* texts = new std::vector<const char*>(1, kUnnamed);
  const char* n = Intern(name);
  const char* d = description != nullptr ? Intern(description) : nullptr;
  if (*n == '\0' && d == nullptr) return 0;
  const auto found = labels->find({n, d});
  if (found != labels->end()) return found->second;
  if (texts->size() > 0xFFFFFFFEu) throw std::bad_alloc();
  const std::size_t nameSize = std::strlen(n) + 1;
  const std::size_t descriptionSize = d != nullptr ? std::strlen(d) + 1 : 0;
  std::unique_ptr<char[]> label(new char[nameSize + 1 + descriptionSize]);
  std::memcpy(label.get(), n, nameSize);
  label[nameSize] = d != nullptr ? '\1' : '\0';
  if (d != nullptr) std::memcpy(label.get() + nameSize + 1, d, descriptionSize);
  const auto number = static_cast<std::uint32_t>(texts->size());
  texts->push_back(label.get());
  try {
    labels->emplace(std::make_pair(n, d), number);
  } catch (...) {
    texts->pop_back();
    throw;
  }
  g_labelTexts = texts->data();
  (void)label.release();  // the text lives as long as the process
  return number;
}

QuietConstruction::QuietConstruction() { ++g_quiet; }
QuietConstruction::~QuietConstruction() { --g_quiet; }

std::string Describe(const void* object, const char* name) {
  if (name != nullptr && *name != '\0') return name;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%p", object);
  return buf;
}

}  // namespace detail

namespace {

// Member names ordered as the host compares them: without regard to case
// (YWValue::CompareCI).
struct FoldedLess {
  bool operator()(const QZ_Type* a, const QZ_Type* b) const {
    return YWValue::CompareCI(a->Name(), b->Name()) < 0;
  }
  bool operator()(const QZ_Type* a, const char* name) const {
    return YWValue::CompareCI(a->Name(), name) < 0;
  }
  bool operator()(const char* name, const QZ_Type* b) const {
    return YWValue::CompareCI(name, b->Name()) < 0;
  }
};

// Below this many members a search by name reads the list; from it on the
// container keeps an index of its names.
constexpr std::size_t kIndexFrom = 12;
// A list that size is searched in order this many times before it gets its
// index: most containers are searched a few times (a problem's names of a
// model, the links of its ports) and the index would outlive its use.
constexpr unsigned kSearchesBeforeIndex = 16;

}  // namespace

// The members of one container, in the order of their registration. Every
// member knows its slot (QZ_VarParamProp::m_slot), so leaving needs no search: the
// last slot goes at once (members of an object leave in the reverse order of
// their registration as the object is destroyed), any other is emptied, and
// the list closes up the next time it is read by position.
//
// A slot holds the member's distance from its owner in as few bytes as the
// list's members need: most members are parts of their owner's own object
// (two bytes then, counting eight-byte words), and a flowsheet's models hold
// hundreds of thousands. The first member too far away for the slots a list
// has widens them all: to four bytes (a distance in bytes), then to eight
// (the member's address).
//
// A container searched by name more than kSearchesBeforeIndex times once it
// has kIndexFrom members gets an index of its names, kept up to date from
// then on: its members by name (without regard to case), those of one name
// in the order of their registration, and the members registered since the
// index was last sorted, searched in order until there are enough of them
// to sort in.
struct MemberList {
  // Members by their slot numbers (four bytes each; Compact renumbers them).
  struct NameIndex {
    static constexpr std::size_t kRecent = 32;
    std::vector<std::uint32_t> sorted;  // every member registered before `recent`
    std::vector<std::uint32_t> recent;  // in the order of registration
  };

  static constexpr unsigned kNoSlot = 0xFFFFFFu;  // in no list
  // An emptied slot of two and of four bytes; no member is that far away.
  static constexpr std::int16_t kEmpty2 = INT16_MIN;
  static constexpr std::int32_t kEmpty4 = INT32_MIN;

  // The slots follow the list in its block (Grown).
  std::uint32_t size = 0;  // slots in use, emptied ones included
  std::uint32_t capacity = 0;
  std::uint32_t holes = 0;     // emptied slots
  bool fitted = false;         // sized to its members once (Fit)
  std::uint8_t width = 2;      // bytes a slot: 2, 4 or 8
  std::uint16_t searches = 0;  // searches in order while large, until the index
  std::unique_ptr<NameIndex> index;

  // Slots are read and written against the owner's address.
  using Base = std::uintptr_t;
  static Base BaseOf(const QZ_Container& owner) { return reinterpret_cast<Base>(&owner); }

  std::size_t Live() const { return size - holes; }

  static std::intptr_t Distance(Base base, const QZ_Type* member) {
    return static_cast<std::intptr_t>(reinterpret_cast<Base>(member) - base);
  }
  static QZ_Type* Away(Base base, std::intptr_t distance) {
    return reinterpret_cast<QZ_Type*>(base + static_cast<Base>(distance));
  }
  QZ_Type* At(Base base, std::uint32_t i) const {
    const void* slots = this + 1;
    if (width == 2) {
      const std::int16_t words = static_cast<const std::int16_t*>(slots)[i];
      return words == kEmpty2 ? nullptr : Away(base, std::intptr_t{words} * 8);
    }
    if (width == 4) {
      const std::int32_t distance = static_cast<const std::int32_t*>(slots)[i];
      return distance == kEmpty4 ? nullptr : Away(base, distance);
    }
    return static_cast<QZ_Type* const*>(slots)[i];
  }
  // Null empties the slot. A member takes a slot of its WidthFor or wider.
  void Put(Base base, std::uint32_t i, QZ_Type* member) {
    void* slots = this + 1;
    if (width == 2)
      static_cast<std::int16_t*>(slots)[i] =
          member == nullptr ? kEmpty2 : static_cast<std::int16_t>(Distance(base, member) / 8);
    else if (width == 4)
      static_cast<std::int32_t*>(slots)[i] =
          member == nullptr ? kEmpty4 : static_cast<std::int32_t>(Distance(base, member));
    else
      static_cast<QZ_Type**>(slots)[i] = member;
  }
  // The narrowest slot that holds `member`'s place.
  static std::uint8_t WidthFor(Base base, const QZ_Type* member) {
    const std::intptr_t distance = Distance(base, member);
    if (distance % 8 == 0 && distance / 8 > kEmpty2 && distance / 8 <= INT16_MAX) return 2;
    if (distance > kEmpty4 && distance <= INT32_MAX) return 4;
    return 8;
  }

  static void Attach(QZ_Container& owner, QZ_Type& member) {
    const Base base = BaseOf(owner);
    MemberList* list = owner.m_members;
    const std::uint8_t width =
        std::max<std::uint8_t>(list != nullptr ? list->width : 2, WidthFor(base, &member));
    if (list == nullptr || list->size == list->capacity || width != list->width)
      list = owner.m_members = Grown(list, base, width);
    member.m_slot = list->size;
    list->Put(base, list->size++, &member);
    if (list->index != nullptr) list->Index(base, member);
  }

  // Takes `member` out of its owner's list, if it is in one (an object may
  // name an owner it never registered with).
  static void Detach(QZ_Type& member) {
    if (member.m_slot == kNoSlot || member.m_owner == nullptr) return;
    const Base base = BaseOf(*member.m_owner);
    MemberList* list = member.m_owner->m_members;
    const unsigned slot = member.m_slot;
    member.m_slot = kNoSlot;
    if (list == nullptr || slot >= list->size || list->At(base, slot) != &member) return;
    if (list->index != nullptr) list->Unindex(base, member, slot);
    if (slot + 1 == list->size) {
      --list->size;
      while (list->size > 0 && list->At(base, list->size - 1) == nullptr) {
        --list->size;
        --list->holes;
      }
    } else {
      list->Put(base, slot, nullptr);
      ++list->holes;
    }
  }

  // Closes up the emptied slots.
  void Compact(Base base) {
    if (holes == 0) return;
    // The index follows the members to their new slots.
    std::vector<std::uint32_t> moved(index != nullptr ? size : 0);
    std::uint32_t to = 0;
    for (std::uint32_t i = 0; i < size; ++i)
      if (QZ_Type* m = At(base, i)) {
        if (index != nullptr) moved[i] = to;
        m->m_slot = to;
        Put(base, to++, m);
      }
    size = to;
    holes = 0;
    if (index != nullptr) {
      for (std::uint32_t& e : index->sorted) e = moved[e];
      for (std::uint32_t& e : index->recent) e = moved[e];
    }
  }

  QZ_Type* Find(Base base, const char* name) {
    if (index == nullptr && (Live() < kIndexFrom || ++searches <= kSearchesBeforeIndex)) {
      for (std::uint32_t i = 0; i < size; ++i) {
        QZ_Type* m = At(base, i);
        if (m != nullptr && YWValue::CompareCI(m->Name(), name) == 0) return m;
      }
      return nullptr;
    }
    if (index == nullptr) BuildIndex(base);
    // The sorted members were all registered before the recent ones.
    const auto& sorted = index->sorted;
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), name, ByName(base));
    if (at != sorted.end() && YWValue::CompareCI(At(base, *at)->Name(), name) == 0)
      return At(base, *at);
    for (std::uint32_t e : index->recent)
      if (YWValue::CompareCI(At(base, e)->Name(), name) == 0) return At(base, e);
    return nullptr;
  }

  // The index of the owner's names let go: searches read the list again,
  // and one searched often builds it anew.
  static void ForgetIndex(const QZ_Container& owner) {
    MemberList* list = owner.m_members;
    if (list == nullptr) return;
    list->index.reset();
    list->searches = 0;
  }

  static void Release(QZ_Container& owner) {
    MemberList* list = owner.m_members;
    if (list == nullptr) return;
    const Base base = BaseOf(owner);
    for (std::uint32_t i = 0; i < list->size; ++i)
      if (QZ_Type* m = list->At(base, i)) {  // members that outlive their owner
        m->m_owner = nullptr;
        m->m_slot = kNoSlot;
      }
    owner.m_members = nullptr;
    Destroy(list);
  }

  // The first time the members are read, the list closes up and keeps room
  // for just those it has: by then the owner has registered its members
  // (more that come later grow it as before). Left as it is when there is
  // no memory for the smaller block.
  static void Fit(const QZ_Container& owner) {
    MemberList* list = owner.m_members;
    if (list == nullptr || list->fitted) return;
    const Base base = BaseOf(owner);
    list->Compact(base);
    list->fitted = true;
    if (list->size == list->capacity || list->size == 0) return;
    void* block = ::operator new(BlockBytes(list->width, list->size), std::nothrow);
    if (block == nullptr) return;
    const_cast<QZ_Container&>(owner).m_members = Moved(list, base, block, list->size, list->width);
  }

 private:
  static std::size_t BlockBytes(std::uint8_t width, std::uint32_t capacity) {
    return sizeof(MemberList) + std::size_t{capacity} * width;
  }
  // A list with the slots of `old` (null: none), `width` bytes each (no
  // fewer than its own), and room for twice as many (two at first; as many
  // when only the width changes), in one block; `old` is gone. On failure
  // nothing changed.
  static MemberList* Grown(MemberList* old, Base base, std::uint8_t width) {
    if (old != nullptr && old->capacity >= kNoSlot / 2) throw std::bad_alloc();  // no slots left
    const std::uint32_t capacity = old == nullptr              ? 2
                                   : old->size < old->capacity ? old->capacity
                                                               : 2 * old->capacity;
    return Moved(old, base, ::operator new(BlockBytes(width, capacity)), capacity, width);
  }
  // The list `old` (null: none) moved into `block`, room for `capacity` of
  // `width` bytes (no fewer than its own).
  static MemberList* Moved(MemberList* old, Base base, void* block, std::uint32_t capacity,
                           std::uint8_t width) {
    auto* list = ::new (block) MemberList;
    list->capacity = capacity;
    list->width = width;
    if (old != nullptr) {
      for (std::uint32_t i = 0; i < old->size; ++i) list->Put(base, i, old->At(base, i));
      list->size = old->size;
      list->holes = old->holes;
      list->fitted = old->fitted;
      list->searches = old->searches;
      list->index = std::move(old->index);
      Destroy(old);
    }
    return list;
  }
  static void Destroy(MemberList* list) {
    list->~MemberList();
    ::operator delete(static_cast<void*>(list));
  }

  // Slot numbers ordered by their members' names (FoldedLess).
  struct ByNameOf {
    const MemberList* list;
    Base base;
    bool operator()(std::uint32_t a, std::uint32_t b) const {
      return less(list->At(base, a), list->At(base, b));
    }
    bool operator()(std::uint32_t a, const char* name) const {
      return less(list->At(base, a), name);
    }
    bool operator()(const char* name, std::uint32_t b) const {
      return less(name, list->At(base, b));
    }
    FoldedLess less;
  };
  ByNameOf ByName(Base base) const { return ByNameOf{this, base, FoldedLess()}; }

  void BuildIndex(Base base) {
    index = std::make_unique<NameIndex>();
    index->sorted.reserve(Live());
    for (std::uint32_t i = 0; i < size; ++i)
      if (At(base, i) != nullptr) index->sorted.push_back(i);
    std::stable_sort(index->sorted.begin(), index->sorted.end(), ByName(base));
  }

  // `member` joins the index; members join in the order of registration.
  void Index(Base base, QZ_Type& member) {
    std::vector<std::uint32_t>& recent = index->recent;
    recent.push_back(member.m_slot);
    if (recent.size() < NameIndex::kRecent) return;
    // Stable: of one name, the sorted members (registered first) stay first.
    std::vector<std::uint32_t>& sorted = index->sorted;
    std::stable_sort(recent.begin(), recent.end(), ByName(base));
    const auto middle = sorted.insert(sorted.end(), recent.begin(), recent.end());
    std::inplace_merge(sorted.begin(), middle, sorted.end(), ByName(base));
    recent.clear();
  }

  // `member`, in `slot`, is about to leave the slots.
  void Unindex(Base base, const QZ_Type& member, std::uint32_t slot) {
    std::vector<std::uint32_t>& recent = index->recent;
    const auto inRecent = std::find(recent.begin(), recent.end(), slot);
    if (inRecent != recent.end()) {
      recent.erase(inRecent);
      return;
    }
    std::vector<std::uint32_t>& sorted = index->sorted;
    auto [from, to] = std::equal_range(sorted.begin(), sorted.end(), member.Name(), ByName(base));
    const auto at = std::find(from, to, slot);
    if (at != to) sorted.erase(at);
  }
};
static_assert(sizeof(MemberList) % alignof(QZ_Type*) == 0, "slots follow the counts");

void ForgetNameIndex(const QZ_Container& container) { MemberList::ForgetIndex(container); }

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

namespace {
constexpr int kDirectionElsewhere = -64;  // m_direction's mark: see OddDirections
// The directions registered that do not fit in an object's seven bits.
std::unordered_map<const QZ_VarParamProp*, int>& OddDirections() {
  static auto* directions = new std::unordered_map<const QZ_VarParamProp*, int>;
  return *directions;
}
}  // namespace

QZ_VarParamProp::QZ_VarParamProp()
    : m_label(0), m_slot(zebexp::MemberList::kNoSlot), m_flag(0), m_direction(0) {}

const char* QZ_VarParamProp::Description() const {
  const char* name = Name();
  const char* after = name + std::strlen(name) + 1;
  return *after != '\0' ? after + 1 : nullptr;
}

int QZ_VarParamProp::Direction() const {
  if (m_direction != kDirectionElsewhere) return m_direction;
  const auto& odd = OddDirections();
  const auto found = odd.find(this);
  return found != odd.end() ? found->second : 0;
}

void QZ_VarParamProp::SetRegisteredDirection(int direction) {
  auto& odd = OddDirections();
  if (direction > kDirectionElsewhere && direction <= 63) {
    if (m_direction == kDirectionElsewhere) odd.erase(this);
    m_direction = direction;
    return;
  }
  odd[this] = direction;
  m_direction = kDirectionElsewhere;
}

QZ_VarParamProp::~QZ_VarParamProp() {
  if (m_direction == kDirectionElsewhere) OddDirections().erase(this);
}
QZ_VarParamProp& QZ_VarParamProp::operator=(const QZ_VarParamProp&) { return *this; }

long QZ_VarParamProp::Assign(QZ_Value* value) {
  CallLog::Get().Record("Assign", this, value, [&] {
    std::string text;
    if (value != nullptr) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "type=%u k=%d", value->ValueType(), value->Number());
      text = buf;
    }
    return Describe(this, Name()) + " " + text;
  });
  return 0;
}

// --- QZ_Type -------------------------------------------------------------------

QZ_Type::QZ_Type() {
  if (zebexp::g_quiet > 0) return;
  const std::uint64_t n = ++zebexp::g_constructions;
  if (n == zebexp::g_failConstructionAt) {
    zebexp::g_failConstructionAt = 0;
    throw zebexp::HostFault("host: construction refused (test fault)");
  }
}

namespace {
// Which objects may be keys of a table kept beside them: a counter for each
// of sixteen or more slots a key, an object's slot by its address. A zero
// counter says the object is no key without a look into the table, whose
// nodes lie all over a large problem's memory (every member destroyed
// asks, and a problem of 10^4 streams holds 10^4 keys).
class KeyFilter {
 public:
  // False: `key` is not in the table.
  bool MayHold(const void* key) const { return !counts_.empty() && counts_[Slot(key)] != 0; }
  // After `key` was added to `table`.
  template <class Table>
  void Added(const void* key, const Table& table) {
    if (table.size() * 16 > counts_.size()) return Recount(table);
    std::uint8_t& count = counts_[Slot(key)];
    if (count < kFull) ++count;
  }
  // After `key` was taken out of the table.
  void Removed(const void* key) {
    std::uint8_t& count = counts_[Slot(key)];
    if (count < kFull) --count;  // a full counter may stand for more keys than it counts
  }

 private:
  static constexpr std::uint8_t kFull = 255;
  template <class Table>
  void Recount(const Table& table) {
    shift_ = 64 - 10;
    while ((std::size_t{1} << (64 - shift_)) < table.size() * 32) --shift_;
    counts_.assign(std::size_t{1} << (64 - shift_), 0);
    for (const auto& entry : table) {
      std::uint8_t& count = counts_[Slot(entry.first)];
      if (count < kFull) ++count;
    }
  }
  std::size_t Slot(const void* key) const {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  std::vector<std::uint8_t> counts_;
  int shift_ = 64;
};

// Externals maps by member, each pair (external name, member name) in the
// order given.
using ExternalsMapTable =
    std::unordered_map<const QZ_Type*, std::vector<std::pair<std::string, std::string>>>;
ExternalsMapTable& ExternalsMaps() {
  static auto* maps = new ExternalsMapTable;
  return *maps;
}
KeyFilter& ExternalsMapKeys() {
  static auto* keys = new KeyFilter;
  return *keys;
}

// The host port kinds of members that are no containers (a container keeps
// its own): none but in odd cases, as only ports and arrays of them are
// given one.
std::unordered_map<const QZ_Type*, int>& HostPortTypes() {
  static auto* kinds = new std::unordered_map<const QZ_Type*, int>;
  return *kinds;
}
}  // namespace

QZ_Type::~QZ_Type() {
  zebexp::MemberList::Detach(*this);
  if (ExternalsMapKeys().MayHold(this) && ExternalsMaps().erase(this) != 0)
    ExternalsMapKeys().Removed(this);
  auto& kinds = HostPortTypes();
  if (!kinds.empty()) kinds.erase(this);
}

QZ_Type* QZ_Type::AddProperty(QZ_Container* owner, const char* name, const char* description,
                              int direction, bool flag) {
  // Registering again moves the member, never doubles it.
  zebexp::MemberList::Detach(*this);
  m_label = zebexp::detail::Label(name, description);
  m_owner = owner;
  SetRegisteredDirection(direction);
  m_flag = flag ? 1u : 0u;
  if (owner != nullptr) zebexp::MemberList::Attach(*owner, *this);
  CallLog::Get().Record("AddProperty", this, owner, [&] {
    char args[64];
    std::snprintf(args, sizeof args, " dir=%d flag=%d", direction, flag ? 1 : 0);
    return std::string(Name()) + " desc=" + (description ? description : "-") + args;
  });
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
  CallLog::Get().Record("ExternalsMap", this, nullptr, Describe(this, Name()) + " " + text);
  auto& maps = ExternalsMaps();
  if (pairs.empty()) {
    if (maps.erase(this) != 0) ExternalsMapKeys().Removed(this);
  } else if (maps.insert_or_assign(this, std::move(pairs)).second) {
    ExternalsMapKeys().Added(this, maps);
  }
}

const char* QZ_Type::MappedExternal(const char* external) const {
  if (!ExternalsMapKeys().MayHold(this)) return nullptr;
  const auto& maps = ExternalsMaps();
  auto it = maps.find(this);
  if (it == maps.end()) return nullptr;
  for (const auto& pair : it->second)
    if (YWValue::CompareCI(pair.first.c_str(), external) == 0) return pair.second.c_str();
  return nullptr;
}

void QZ_Type::HostPortType(int kind) {
  if (auto* container = dynamic_cast<QZ_Container*>(this))
    container->m_hostPortType = kind;
  else if (kind != 0)
    HostPortTypes()[this] = kind;
  else if (!HostPortTypes().empty())
    HostPortTypes().erase(this);
  CallLog::Get().Record("HostPortType", this, nullptr,
                        [&] { return Describe(this, Name()) + " kind=" + std::to_string(kind); });
}
int QZ_Type::HostPortType() const {
  if (const auto* container = dynamic_cast<const QZ_Container*>(this))
    return container->m_hostPortType;
  const auto& kinds = HostPortTypes();
  if (kinds.empty()) return 0;
  const auto found = kinds.find(this);
  return found != kinds.end() ? found->second : 0;
}

void QZ_Type::SetDims() {}
const char* QZ_Type::QZ_DefaultDESCRIPTION() const { return ""; }
bool QZ_Type::ContainerDerivesFrom(const char*) const { return false; }

// --- QZ_Container ----------------------------------------------------------------

QZ_Container::QZ_Container() = default;

QZ_Container::~QZ_Container() { zebexp::MemberList::Release(*this); }

int QZ_Container::PropertyCount() const {
  zebexp::MemberList::Fit(*this);
  return m_members == nullptr ? 0 : static_cast<int>(m_members->Live());
}

QZ_Type* QZ_Container::Property(int index) const {
  if (m_members == nullptr || index < 0 || static_cast<std::size_t>(index) >= m_members->Live())
    return nullptr;
  zebexp::MemberList::Fit(*this);
  const auto base = zebexp::MemberList::BaseOf(*this);
  m_members->Compact(base);
  return m_members->At(base, static_cast<std::uint32_t>(index));
}

QZ_Type* QZ_Container::FindProperty(const char* name) const {
  zebexp::MemberList::Fit(*this);
  return m_members == nullptr
             ? nullptr
             : m_members->Find(zebexp::MemberList::BaseOf(*this), name != nullptr ? name : "");
}

// --- models --------------------------------------------------------------------

QZ_ModelType::QZ_ModelType() = default;
// What the model registered goes with it (equations.cpp).
QZ_ModelType::~QZ_ModelType() { DropEquations(); }

unsigned long QZ_ModelType::AddRef() {
  const unsigned long n = QZ_Container::AddRef();
  CallLog::Get().Record("AddRef", this, nullptr, [n] { return std::to_string(n); });
  return n;
}

long QZ_ModelType::ExecuteAssignments(int, int) { return 0; }

const char16_t* QZ_ModelType::Script(const char16_t*, int) { return nullptr; }

QZ_StructureType::QZ_StructureType() = default;

QZ_StructureType::~QZ_StructureType() {
  if (m_reachedThrough != nullptr) m_reachedThrough->m_structure = nullptr;
  delete m_ownName;
}

QZ_STRINGPARAMETER& QZ_StructureType::v() {
  if (m_reachedThrough != nullptr) return *m_reachedThrough;
  if (m_ownName == nullptr) m_ownName = new QZ_STRINGPARAMETER(true);
  return *m_ownName;
}

long QZ_StructureType::Assign(QZ_Value* value) {
  if (value == nullptr) return -1;
  return v().Assign(value);
}
QZ_PortType::QZ_PortType() = default;
QZ_PortType::~QZ_PortType() = default;
