#include "zebexp/arrays.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "assignment_watch.h"
#include "open_index.h"
#include "ordered_pointers.h"
#include "registry.h"
#include "text_case.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"

namespace zebexp {

// One slot of an element's record: an index value (an integer for an
// integer index; for a text index the set's own text: a set value interns
// its texts, so they outlive every set), or the element itself.
union MatrixSlot {
  const char* text;
  int integer;
  QZ_Type* element;
};

// The sets of an array bound to several: their block, null after the last.
struct BareSets {
  QZ_Set* sets[3];
};

// An array's binding and its elements' records, in one block sized to
// them: these counts, then the records in index order (first index
// outermost), each of `layout + 1` slots: one per index of the binding it
// was made under, then the element. While the array is bound the records
// follow its binding; unbound, they keep the one they had. Outside
// Synchronise the block holds exactly its records; while that runs it may
// have room for more, which only it knows. An element being made may bind
// its array anew, or look elements up, but the block never moves then:
// only Synchronise (never within itself) moves or frees it.
//
// The attributes a host gives to few arrays (not exported, a host port
// kind) live apart (ArrayAttributes).
struct MatrixState {
  MatrixState()
      : rank(0), layout(0), following(0), again(0), texts(0), layoutTexts(0), indexed(0) {}
  // Bound to one set: its address; to several: their BareSets block,
  // which the state owns; bound to none: 0.
  std::uintptr_t sets = 0;
  std::uint32_t size = 0;         // slots of records
  std::uint32_t next = 0;         // where the next look-up starts (see Lookup)
  std::uint32_t missing = 0;      // elements that could not be made
  std::uint16_t rank : 2;         // 0: bound to no set
  std::uint16_t layout : 2;       // the number of index slots of a record
  std::uint16_t following : 1;    // Synchronise is running
  std::uint16_t again : 1;        // the sets changed while it ran
  std::uint16_t texts : 3;        // bit d: index d is a text index
  std::uint16_t layoutTexts : 3;  // the same for the records
  std::uint16_t indexed : 1;      // Lookup keeps an index of the records (KeyIndex)

  std::size_t Stride() const { return std::size_t{layout} + 1; }
  std::size_t Count() const { return size / Stride(); }
  MatrixSlot* Slots() { return reinterpret_cast<MatrixSlot*>(this + 1); }
  const MatrixSlot* Slots() const { return reinterpret_cast<const MatrixSlot*>(this + 1); }
  const MatrixSlot* Record(std::size_t i) const { return Slots() + i * Stride(); }
  QZ_Type* ElementAt(std::size_t i) const { return Record(i)[layout].element; }
  QZ_Set* Set(int d) const {
    return rank == 1 ? reinterpret_cast<QZ_Set*>(sets) : reinterpret_cast<BareSets*>(sets)->sets[d];
  }
};
// An array of one index and two elements takes a 64-byte block of malloc's.
static_assert(sizeof(MatrixState) == 24, "an array's state grew");
static_assert(sizeof(MatrixState) % alignof(MatrixSlot) == 0, "records follow the counts");
static_assert(std::is_trivially_copyable<MatrixState>::value, "a state moves as bytes");

// A state with room for `slots` slots of records and none used; the sets
// are the caller's to give.
MatrixState* NewState(std::size_t slots) {
  if (slots > UINT32_MAX / 2) throw std::bad_alloc();
  void* block = std::malloc(sizeof(MatrixState) + slots * sizeof(MatrixSlot));
  if (block == nullptr) throw std::bad_alloc();
  return ::new (block) MatrixState;
}
// The state moved to a block of room for `slots` slots (no fewer than it
// uses). On failure it throws and the state stays where it was.
MatrixState* Resized(MatrixState* state, std::size_t slots) {
  if (slots > UINT32_MAX / 2) throw std::bad_alloc();
  void* block = std::realloc(state, sizeof(MatrixState) + slots * sizeof(MatrixSlot));
  if (block == nullptr) throw std::bad_alloc();
  return static_cast<MatrixState*>(block);
}
void FreeState(MatrixState* state) {
  if (state == nullptr) return;
  if (state->rank > 1) delete reinterpret_cast<BareSets*>(state->sets);
  std::free(state);
}

// The word of `rank` sets in a state (a block of them for several).
std::uintptr_t SetsWord(int rank, QZ_Set* const* sets) {
  if (rank == 1) return reinterpret_cast<std::uintptr_t>(sets[0]);
  auto* block = new BareSets{{nullptr, nullptr, nullptr}};
  for (int d = 0; d < rank; ++d) block->sets[d] = sets[d];
  return reinterpret_cast<std::uintptr_t>(block);
}

// The attributes a host gives to few arrays, kept apart from their states
// for those that have other than a fresh array's (exported, host port kind
// 0).
struct ArrayAttributes {
  bool exported = true;
  int hostPortType = 0;
};
std::unordered_map<const QZ_Matrix*, ArrayAttributes>& AttributeTable() {
  static auto* const table =
      new std::unordered_map<const QZ_Matrix*, ArrayAttributes>;  // outlives every array
  return *table;
}
ArrayAttributes AttributesOf(const QZ_Matrix* array) {
  const auto& table = AttributeTable();
  if (table.empty()) return {};
  const auto found = table.find(array);
  return found != table.end() ? found->second : ArrayAttributes{};
}
void SetAttributes(const QZ_Matrix* array, const ArrayAttributes& attributes) {
  auto& table = AttributeTable();
  if (!attributes.exported || attributes.hostPortType != 0)
    table[array] = attributes;
  else if (!table.empty())
    table.erase(array);
}

bool IsText(unsigned texts, int d) { return ((texts >> d) & 1u) != 0; }

// An array bound to its sets and holding nothing else (no element, none
// missing) keeps no state proper: its state pointer is tagged in its
// lowest bits. Bound to one set, it is the set's address with bit 0 set;
// bound to several, the address of a block of just the sets (null after
// the last) with bit 1 set. The kinds of the indices are those of the
// sets. Many arrays wait so on sets that have no members yet.
constexpr std::uintptr_t kBareSet = 1, kBareSets = 2, kBareTags = 3;

bool IsBare(const MatrixState* state) {
  return (reinterpret_cast<std::uintptr_t>(state) & kBareTags) != 0;
}
const BareSets* BareBlock(const MatrixState* state) {
  const auto word = reinterpret_cast<std::uintptr_t>(state);
  return (word & kBareTags) == kBareSets ? reinterpret_cast<const BareSets*>(word & ~kBareTags)
                                         : nullptr;
}
int BareRank(const MatrixState* state) {
  const BareSets* block = BareBlock(state);
  if (block == nullptr) return 1;
  int rank = 0;
  while (rank < 3 && block->sets[rank] != nullptr) ++rank;
  return rank;
}
QZ_Set* BareSet(const MatrixState* state, int d) {
  if (const BareSets* block = BareBlock(state)) return block->sets[d];
  return reinterpret_cast<QZ_Set*>(reinterpret_cast<std::uintptr_t>(state) & ~kBareTags);
}
unsigned BareTexts(const MatrixState* state) {
  unsigned texts = 0;
  for (int d = 0, rank = BareRank(state); d < rank; ++d)
    texts |= BareSet(state, d)->HoldsTexts() ? 1u << d : 0u;
  return texts;
}

// The bare state of the word of `rank` sets (SetsWord), which it takes.
MatrixState* Bare(int rank, std::uintptr_t sets) {
  static_assert(alignof(QZ_Set) >= 4 && alignof(BareSets) >= 4,
                "an address leaves the two lowest bits free");
  return reinterpret_cast<MatrixState*>(sets | (rank == 1 ? kBareSet : kBareSets));
}
// The word of sets a bare state holds, which the caller then owns.
std::uintptr_t BareWord(const MatrixState* state) {
  return reinterpret_cast<std::uintptr_t>(state) & ~kBareTags;
}

// The state proper: null for an array that has none or is bare.
const MatrixState* Full(const MatrixState* state) { return IsBare(state) ? nullptr : state; }

}  // namespace zebexp

using zebexp::CallLog;
using zebexp::MatrixSlot;
using zebexp::MatrixState;
using zebexp::detail::Describe;

namespace {

// The index values of one record against another's, `rank` indices of the
// kinds given.
bool SameKey(int rank, unsigned texts, const MatrixSlot* a, const MatrixSlot* b) {
  for (int d = 0; d < rank; ++d) {
    if (!zebexp::IsText(texts, d)
            ? a[d].integer != b[d].integer
            : a[d].text != b[d].text && YWValue::CompareCI(a[d].text, b[d].text) != 0)
      return false;
  }
  return true;
}

// Keys found by their index values in constant time: open addressing over
// the positions of keys of `stride` slots in a block the caller keeps (the
// index holds no slots of its own), at most half full. Of keys that compare
// equal the first is found.
class KeyIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  void Build(const MatrixSlot* keys, std::size_t count, std::size_t stride, int rank,
             unsigned texts) {
    const auto hashOf = [&](std::uint32_t entry) {
      return Hash(rank, texts, keys + (entry - 1) * stride);
    };
    m_table.Release();
    m_table.Reserve(count, hashOf);
    for (std::size_t i = 0; i < count; ++i) {
      const MatrixSlot* key = keys + i * stride;
      const std::size_t hash = Hash(rank, texts, key);
      if (m_table.Find(hash, [&](std::uint32_t entry) {
            return SameKey(rank, texts, keys + (entry - 1) * stride, key);
          }) == nullptr)
        m_table.Insert(static_cast<std::uint32_t>(i + 1), hash, hashOf);
    }
  }

  // The position of the key equal to `key` among those built from, or kNone.
  std::size_t Find(const MatrixSlot* keys, std::size_t stride, int rank, unsigned texts,
                   const MatrixSlot* key) const {
    const std::uint32_t* found = m_table.Find(Hash(rank, texts, key), [&](std::uint32_t entry) {
      return SameKey(rank, texts, keys + (entry - 1) * stride, key);
    });
    return found != nullptr ? *found - 1 : kNone;
  }

 private:
  // Consistent with SameKey: a text hashes its bytes lowered as CompareCI
  // lowers them, a null text as the empty one.
  static std::size_t Hash(int rank, unsigned texts, const MatrixSlot* key) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (int d = 0; d < rank; ++d) {
      if (!zebexp::IsText(texts, d)) {
        h = (h ^ static_cast<std::uint32_t>(key[d].integer)) * 0x100000001b3u;
      } else if (const char* t = key[d].text) {
        for (; *t != '\0'; ++t)
          h = (h ^ static_cast<std::uint64_t>(
                       zebexp::detail::LowerByte(static_cast<unsigned char>(*t)))) *
              0x100000001b3u;
      }
      h = (h ^ 0xffu) * 0x100000001b3u;  // ends each index value
    }
    h ^= h >> 33;  // the low bits pick the slot: let every bit reach them
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }

  struct Rules {
    static std::uint32_t Free() { return 0; }
    static bool IsFree(std::uint32_t entry) { return entry == 0; }
    static constexpr std::size_t kFirst = 16;
    static constexpr std::size_t kFullTimes = 1, kFullPer = 2;
  };
  zebexp::OpenIndex<std::uint32_t, Rules> m_table;  // position + 1; 0: free
};

// Arrays of no more records than this are scanned for a look-up, and sets
// of no more members for their elements' records.
constexpr std::size_t kScannedRecords = 16;

// The indexes Lookup keeps for arrays whose elements it was asked for out
// of order, by array; an array's goes when its records change
// (MatrixState::indexed says it has one).
std::unordered_map<const QZ_Matrix*, KeyIndex>& LookupIndexes() {
  static auto* const table =
      new std::unordered_map<const QZ_Matrix*, KeyIndex>;  // outlives every array
  return *table;
}
void DropLookupIndex(const QZ_Matrix* array, MatrixState* s) {
  if (s == nullptr || zebexp::IsBare(s) || !s->indexed) return;
  LookupIndexes().erase(array);
  s->indexed = 0;
}

std::string KeyText(int rank, unsigned texts, const MatrixSlot* key) {
  std::string text = "(";
  for (int d = 0; d < rank; ++d) {
    if (d > 0) text += ",";
    text += !zebexp::IsText(texts, d) ? std::to_string(key[d].integer)
                                      : "\"" + std::string(key[d].text ? key[d].text : "") + "\"";
  }
  return text + ")";
}

// The keys of every combination of members of the bound sets, first index
// outermost, each of `s.rank + 1` slots: the index values, then one left
// for the caller.
std::vector<MatrixSlot> Combinations(const MatrixState& s) {
  std::vector<MatrixSlot> keys;
  if (s.rank == 0) return keys;
  std::size_t count = 1;
  for (int d = 0; d < s.rank; ++d) count *= static_cast<std::size_t>(s.Set(d)->Members().SetSize());
  if (count == 0) return keys;
  const std::size_t stride = std::size_t{s.rank} + 1;
  keys.resize(count * stride);
  // Index d changes every `inner` keys: the product of the later sets' sizes.
  std::size_t inner = count;
  for (int d = 0; d < s.rank; ++d) {
    const QZ_SetValue& members = s.Set(d)->Members();
    const std::size_t n = static_cast<std::size_t>(members.SetSize());
    inner /= n;
    for (std::size_t k = 0; k < count; ++k) {
      const int m = static_cast<int>(k / inner % n);
      MatrixSlot& slot = keys[k * stride + static_cast<std::size_t>(d)];
      if (!zebexp::IsText(s.texts, d))
        slot.integer = members.Integer(m);
      else
        slot.text = members.String(m);
    }
  }
  return keys;
}

// Gives the records the layout of the array's binding: the state moves to
// a block of the records in their new layout. An index the record held
// with the same kind keeps its value; any other reads as an integer 0 or
// an empty text.
MatrixState* FollowBinding(MatrixState* s) {
  if (s->layout == s->rank && s->layoutTexts == s->texts) return s;
  const std::size_t count = s->Count(), stride = std::size_t{s->rank} + 1;
  MatrixState* to = zebexp::NewState(count * stride);
  *to = *s;
  for (std::size_t i = 0; i < count; ++i) {
    const MatrixSlot* from = s->Record(i);
    MatrixSlot* record = to->Slots() + i * stride;
    for (int d = 0; d < s->rank; ++d) {
      const bool text = zebexp::IsText(s->texts, d);
      if (d < s->layout && zebexp::IsText(s->layoutTexts, d) == text)
        record[d] = from[d];
      else if (!text)
        record[d].integer = 0;
      else
        record[d].text = nullptr;
    }
    record[s->rank].element = from[s->layout].element;
  }
  to->size = static_cast<std::uint32_t>(count * stride);
  to->layout = s->rank;
  to->layoutTexts = s->texts;
  std::free(s);  // its sets are the new state's now
  return to;
}

bool IsPort(const QZ_Type* element) { return dynamic_cast<const QZ_PortType*>(element) != nullptr; }

}  // namespace

// --- QZ_Matrix -----------------------------------------------------------------------

QZ_Matrix::QZ_Matrix() : m_state(nullptr) {}

QZ_Matrix::QZ_Matrix(const QZ_Matrix& other) : QZ_Type(), m_state(nullptr) {
  zebexp::SetAttributes(this, zebexp::AttributesOf(&other));
}

QZ_Matrix& QZ_Matrix::operator=(const QZ_Matrix& other) {
  if (this == &other) return *this;
  QZ_Type::operator=(other);
  zebexp::SetAttributes(this, zebexp::AttributesOf(&other));
  return *this;
}

QZ_Matrix::~QZ_Matrix() {
  zebexp::DeferredArrays::Forget(*this);
  zebexp::SetAttributes(this, {});
  Unbind();  // leaves no state or one proper
  DropLookupIndex(this, m_state);
  MatrixState* gone = m_state;
  m_state = nullptr;
  if (gone == nullptr) return;
  for (std::size_t i = 0, n = gone->Count(); i < n; ++i) {
    QZ_Type* element = gone->ElementAt(i);
    if (zebexp::detail::g_assignmentWatch != nullptr)
      zebexp::detail::g_assignmentWatch->ElementRemoved(*this, element);
    delete element;
  }
  zebexp::FreeState(gone);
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
  if (m_state == nullptr) return;
  QZ_Set* sets[3] = {nullptr, nullptr, nullptr};
  int rank = 0;
  if (zebexp::IsBare(m_state)) {
    const MatrixState* bare = m_state;
    rank = zebexp::BareRank(bare);
    for (int d = 0; d < rank; ++d) sets[d] = zebexp::BareSet(bare, d);
    m_state = nullptr;
    delete zebexp::BareBlock(bare);
  } else {
    MatrixState& s = *m_state;
    rank = s.rank;
    for (int d = 0; d < rank; ++d) sets[d] = s.Set(d);
    if (s.missing > 0)
      for (int d = 0; d < rank; ++d) sets[d]->ArrayMissing(false);
    s.missing = 0;  // bound to nothing, it lacks nothing
    if (rank > 1) delete reinterpret_cast<zebexp::BareSets*>(s.sets);
    s.sets = 0;
    s.rank = 0;
    s.texts = 0;
  }
  for (int d = 0; d < rank; ++d) sets[d]->Detach(this);
}

void QZ_Matrix::SetGone(const QZ_Set* set) {
  CallLog::Get().Record("SetGone", this, set, [&] { return Describe(this, Name()); });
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
    std::string out = Describe(this, Name()) + " " + (kinds ? kinds : "");
    for (std::size_t d = 0; d < rank && sets != nullptr; ++d)
      out += std::string(" ") + (sets[d] ? Describe(sets[d], sets[d]->Name()) : "null");
    return out;
  };
  if (!fits) {
    CallLog::Get().Record("SetDim refused", this, nullptr, text);
    return kRefused;
  }
  CallLog::Get().Record("SetDim", this, sets[0], text);
  const std::uintptr_t word = zebexp::SetsWord(static_cast<int>(rank), sets);
  Unbind();
  unsigned texts = 0;
  for (std::size_t d = 0; d < rank; ++d) texts |= kinds[d] == 'S' ? 1u << d : 0u;
  if (m_state == nullptr) {
    // Nothing but the binding yet: bare until the sets have members.
    m_state = zebexp::Bare(static_cast<int>(rank), word);
  } else {
    MatrixState& s = *m_state;
    s.sets = word;
    s.rank = static_cast<std::uint16_t>(rank) & 3u;
    s.texts = texts & 7u;
  }
  for (std::size_t d = 0; d < rank; ++d) sets[d]->Attach(this);
  return Synchronise();
}

namespace {
// Clears an array's running mark when its Synchronise ends early.
struct Following {
  zebexp::MatrixState* const* state;
  ~Following() {
    if (*state != nullptr && !zebexp::IsBare(*state)) (*state)->following = 0;
  }
};
}  // namespace

int QZ_Matrix::Synchronise() {
  if (m_state == nullptr) return 0;  // never bound: no elements to follow
  // Slots of room in the block beyond those it uses: only this function
  // knows, and only it moves the block.
  std::size_t room = 0;
  if (zebexp::IsBare(m_state)) {
    const MatrixState* bare = m_state;
    const int rank = zebexp::BareRank(bare);
    std::size_t count = 1;
    for (int d = 0; d < rank; ++d) {
      const int n = zebexp::BareSet(bare, d)->Members().SetSize();
      if (n == 0) return 0;  // stays bare
      count = std::min<std::size_t>(count * static_cast<std::size_t>(n), UINT32_MAX);
    }
    // A state proper, with room for an element of every combination (none
    // for more than a state can hold: the pass refuses them).
    room = count <= UINT32_MAX / 2 / 4 ? count * (static_cast<std::size_t>(rank) + 1) : 0;
    MatrixState* state = zebexp::NewState(room);
    state->sets = zebexp::BareWord(bare);
    state->rank = static_cast<std::uint16_t>(rank) & 3u;
    state->texts = zebexp::BareTexts(bare) & 7u;
    state->layout = state->rank;
    state->layoutTexts = state->texts;
    m_state = state;
  }
  MatrixState* s = m_state;
  if (s->following) {  // an element's construction or destruction changed a set
    s->again = 1;
    return 0;
  }
  DropLookupIndex(this, s);  // the records change
  s->following = 1;
  const Following running{&m_state};
  // Within a deferred run, elements of combinations that are no longer
  // members stay (after the others) until the run is over.
  const bool keepLeavers = zebexp::DeferredArrays::Active();
  const bool lacked = s->missing > 0;
  do {
    s->again = 0;
    // The binding of this pass: a set that changes while it runs (an
    // element made or destroyed binds the array anew) makes another pass.
    if (s->rank > 0) {
      MatrixState* followed = FollowBinding(s);
      if (followed != s) room = 0;
      m_state = s = followed;
    }
    const int rank = s->rank;
    const unsigned kinds = s->texts;
    // The elements of records taken out (`stride` slots each, the element
    // last), destroyed in their order, each logged and watched.
    auto destroy = [&](const std::vector<MatrixSlot>& records, std::size_t stride) {
      for (std::size_t at = 0; at < records.size(); at += stride) {
        const MatrixSlot* record = records.data() + at;
        QZ_Type* doomed = record[stride - 1].element;
        CallLog::Get().Record("DeleteElement", this, doomed, [&] {
          return Describe(this, Name()) + " " + KeyText(rank, kinds, record);
        });
        if (zebexp::detail::g_assignmentWatch != nullptr)
          zebexp::detail::g_assignmentWatch->ElementRemoved(*this, doomed);
        delete doomed;
      }
    };
    // Each key's last slot: the record of its element, or -1.
    std::vector<MatrixSlot> wanted = Combinations(*s);
    const std::size_t keyStride = static_cast<std::size_t>(rank) + 1;
    const std::size_t wantedCount = rank > 0 ? wanted.size() / keyStride : 0;
    // Few members are scanned, more found through an index of them.
    KeyIndex wantedIndex;
    const bool indexed = wantedCount > kScannedRecords;
    if (indexed) wantedIndex.Build(wanted.data(), wantedCount, keyStride, rank, kinds);
    auto wantedAt = [&](const MatrixSlot* key) {
      if (indexed) return wantedIndex.Find(wanted.data(), keyStride, rank, kinds, key);
      for (std::size_t w = 0; w < wantedCount; ++w)
        if (SameKey(rank, kinds, wanted.data() + w * keyStride, key)) return w;
      return KeyIndex::kNone;
    };

    // Elements of combinations that are no longer members go first: the
    // records of the rest close up, then the leavers' elements are
    // destroyed in index order.
    if (!keepLeavers) {
      const std::size_t stride = s->Stride();
      const std::size_t count = s->Count();
      std::vector<MatrixSlot> leaving;
      MatrixSlot* slots = s->Slots();
      std::size_t kept = 0;
      for (std::size_t i = 0; i < count; ++i) {
        const MatrixSlot* record = slots + i * stride;
        if (wantedAt(record) == KeyIndex::kNone)
          leaving.insert(leaving.end(), record, record + stride);
        else if (kept++ != i)
          std::copy(record, record + stride, slots + (kept - 1) * stride);
      }
      s->size = static_cast<std::uint32_t>(kept * stride);
      room += leaving.size();
      destroy(leaving, stride);
    }

    // The records so far have this pass's layout (or, unbound, their own).
    // Each wanted key takes the first record of its index values.
    const std::size_t stride = s->Stride();
    const std::size_t have = s->Count();
    for (std::size_t w = 0; w < wantedCount; ++w)
      wanted[w * keyStride + keyStride - 1].integer = -1;
    std::size_t news = wantedCount;
    for (std::size_t i = 0; i < have && wantedCount > 0; ++i) {
      const std::size_t w = wantedAt(s->Record(i));
      if (w == KeyIndex::kNone) continue;
      MatrixSlot& at = wanted[w * keyStride + keyStride - 1];
      if (at.integer >= 0) continue;
      at.integer = static_cast<int>(i);
      --news;
    }
    // Room for the new records now: the block must not move while an
    // element is made.
    if (news * stride > room) {
      m_state = s = zebexp::Resized(s, s->size + news * stride);
      room = news * stride;
    }

    // Then every new member gets its element.
    int missing = 0;
    std::size_t made = 0;
    for (std::size_t w = 0; w < wantedCount; ++w) {
      MatrixSlot* key = wanted.data() + w * keyStride;
      if (key[rank].integer >= 0) continue;
      auto where = [&] { return Describe(this, Name()) + " " + KeyText(rank, kinds, key); };
      QZ_Type* element = nullptr;
      std::string why = "no element";
      const std::uint64_t refused = zebexp::RefusedBySystem();
      try {
        element = NewElement();
      } catch (const std::bad_alloc&) {
        throw;  // out of memory is said as such
      } catch (const std::exception& e) {
        why = e.what();
      } catch (...) {
        why = "unknown exception";
      }
      if (element == nullptr) zebexp::ThrowIfRefusedSince(refused);
      if (element == nullptr) {
        ++missing;
        CallLog::Get().Record("NewElement failed", this, nullptr,
                              [&] { return where() + " " + why; });
        continue;
      }
      CallLog::Get().Record("NewElement", this, element, where);
      // Held by the array at once, after the records there were.
      MatrixSlot* record = s->Slots() + s->size;
      std::copy(key, key + rank, record);
      record[rank].element = element;
      s->size += static_cast<std::uint32_t>(stride);
      room -= stride;
      key[rank].integer = static_cast<int>(have + made++);
      if (zebexp::detail::g_assignmentWatch != nullptr)
        zebexp::detail::g_assignmentWatch->ElementAdded(*this, element);
    }

    // All stand in index order: the records of the members, then those
    // kept for the rest of a deferred run.
    const std::size_t count = s->Count();
    bool inOrder = true;
    std::size_t placed = 0;
    for (std::size_t w = 0; w < wantedCount; ++w) {
      const int at = wanted[w * keyStride + static_cast<std::size_t>(rank)].integer;
      if (at < 0) continue;
      inOrder = inOrder && static_cast<std::size_t>(at) == placed;
      ++placed;
    }
    if (!inOrder || placed != count) {
      std::vector<MatrixSlot> ordered;
      ordered.reserve(s->size);
      std::vector<bool> taken(count, false);
      for (std::size_t w = 0; w < wantedCount; ++w) {
        const int at = wanted[w * keyStride + static_cast<std::size_t>(rank)].integer;
        if (at < 0) continue;
        const MatrixSlot* record = s->Record(static_cast<std::size_t>(at));
        ordered.insert(ordered.end(), record, record + stride);
        taken[static_cast<std::size_t>(at)] = true;
      }
      // Those no member took: the leavers of a deferred run; otherwise only
      // records that came to share a key with an earlier one when the
      // binding changed, whose elements go.
      std::vector<MatrixSlot> extra;
      for (std::size_t i = 0; i < count; ++i) {
        if (taken[i]) continue;
        std::vector<MatrixSlot>& to = keepLeavers ? ordered : extra;
        to.insert(to.end(), s->Record(i), s->Record(i) + stride);
      }
      std::copy(ordered.begin(), ordered.end(), s->Slots());
      room += s->size - ordered.size();
      s->size = static_cast<std::uint32_t>(ordered.size());
      destroy(extra, stride);
    }
    s->missing = static_cast<std::uint32_t>(missing);
  } while (s->again);
  s->following = 0;
  // The block holds its records and no more.
  if (room > 0) {
    if (void* block = std::realloc(s, sizeof(MatrixState) + s->size * sizeof(MatrixSlot)))
      m_state = s = static_cast<MatrixState*>(block);
  }
  // The bound sets count the arrays that lack elements (QZ_Set::SetMembers).
  const bool lacks = s->missing > 0;
  if (lacks != lacked)
    for (int d = 0; d < s->rank; ++d) s->Set(d)->ArrayMissing(lacks);
  if (s->Count() == 0 && !lacks) {
    // Nothing held: bare while bound, no state at all when not.
    m_state = s->rank > 0 ? zebexp::Bare(s->rank, s->sets) : nullptr;
    std::free(s);  // its sets are the bare state's now
  }
  return lacks ? kElementsMissing : 0;
}

int QZ_Matrix::NewElements() {
  const int before = ElementCount();
  Synchronise();
  if (MissingElements() > 0) return -1;
  const int created = ElementCount() - before;
  return created > 0 ? created : 0;
}

QZ_Type* QZ_Matrix::CreateMissingArrayElement(const char* index) {
  if (Rank() != 1 || index == nullptr) return nullptr;
  IndexValue value{0, index};
  if (!BoundSet(0)->HoldsTexts()) {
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
  if (zebexp::Full(m_state) == nullptr) return nullptr;  // no elements
  MatrixState& s = *m_state;
  if (values == nullptr || count != s.rank || s.rank == 0) return nullptr;
  // Records of another binding (the array was bound anew while it made an
  // element) answer once it has followed.
  if (s.layout != s.rank || s.layoutTexts != s.texts) return nullptr;
  MatrixSlot key[3];
  for (int d = 0; d < s.rank; ++d) {
    if (!zebexp::IsText(s.texts, d)) {
      key[d].integer = values[d].integer;
    } else {
      if (values[d].text == nullptr) return nullptr;
      key[d].text = values[d].text;
    }
  }
  // A walk asks for the elements mostly in index order: the one after the
  // element found last comes first. Small arrays are then scanned; large
  // ones keep an index of their records until the records change. The keys
  // are distinct but for leavers kept in a deferred run, and both ways find
  // the member's.
  const std::size_t size = s.Count();
  const std::size_t stride = s.Stride();
  std::size_t found = KeyIndex::kNone;
  if (s.next < size && SameKey(s.rank, s.texts, s.Record(s.next), key)) {
    found = s.next;
  } else if (size <= kScannedRecords || s.following) {
    // While Synchronise runs the records change: they are scanned.
    for (std::size_t i = 0; i < size && found == KeyIndex::kNone; ++i)
      if (SameKey(s.rank, s.texts, s.Record(i), key)) found = i;
  } else {
    KeyIndex& index = LookupIndexes()[this];
    if (!s.indexed) {
      index.Build(s.Slots(), size, stride, s.rank, s.texts);
      s.indexed = 1;
    }
    found = index.Find(s.Slots(), stride, s.rank, s.texts, key);
  }
  if (found == KeyIndex::kNone) return nullptr;
  s.next = static_cast<std::uint32_t>(found + 1);
  return s.ElementAt(found);
}

void QZ_Matrix::SetDirection(int direction) {
  SetRegisteredDirection(direction);
  CallLog::Get().Record("SetDirection", this, nullptr,
                        Describe(this, Name()) + " dir=" + std::to_string(direction));
}

bool QZ_Matrix::IsToBeExported() const { return zebexp::AttributesOf(this).exported; }

void QZ_Matrix::UnsetIsToBeExported() {
  zebexp::ArrayAttributes attributes = zebexp::AttributesOf(this);
  attributes.exported = false;
  zebexp::SetAttributes(this, attributes);
  CallLog::Get().Record("UnsetIsToBeExported", this, nullptr, Describe(this, Name()));
}

void QZ_Matrix::HostPortType(int kind) {
  zebexp::ArrayAttributes attributes = zebexp::AttributesOf(this);
  attributes.hostPortType = kind;
  zebexp::SetAttributes(this, attributes);
  CallLog::Get().Record("HostPortType", this, nullptr,
                        Describe(this, Name()) + " kind=" + std::to_string(kind));
}

int QZ_Matrix::HostPortType() const { return zebexp::AttributesOf(this).hostPortType; }

int QZ_Matrix::PortCount(bool flag) const {
  int n = 0;
  for (int i = 0, count = ElementCount(); i < count; ++i) n += IsPort(Element(i)) ? 1 : 0;
  CallLog::Get().Record("PortCount", this, nullptr,
                        Describe(this, Name()) + " flag=" + (flag ? "1" : "0"));
  return n;
}

QZ_Type* QZ_Matrix::GetPort(int& position, bool flag) {
  CallLog::Get().Record(
      "GetPort", this, nullptr,
      Describe(this, Name()) + " pos=" + std::to_string(position) + " flag=" + (flag ? "1" : "0"));
  if (position < 0) return nullptr;
  for (int i = 0, count = ElementCount(); i < count; ++i) {
    QZ_Type* element = Element(i);
    if (!IsPort(element)) continue;
    if (position == 0) return element;
    --position;
  }
  return nullptr;
}

int QZ_Matrix::Rank() const {
  if (zebexp::IsBare(m_state)) return zebexp::BareRank(m_state);
  return m_state != nullptr ? m_state->rank : 0;
}

const QZ_Set* QZ_Matrix::BoundSet(int index) const {
  if (index < 0 || index >= Rank()) return nullptr;
  return zebexp::IsBare(m_state) ? zebexp::BareSet(m_state, index) : m_state->Set(index);
}

int QZ_Matrix::ElementCount() const {
  return zebexp::Full(m_state) != nullptr ? static_cast<int>(m_state->Count()) : 0;
}

QZ_Type* QZ_Matrix::Element(int position) const {
  if (position < 0 || position >= ElementCount()) return nullptr;
  return m_state->ElementAt(static_cast<std::size_t>(position));
}

int QZ_Matrix::MissingElements() const {
  return zebexp::Full(m_state) != nullptr ? static_cast<int>(m_state->missing) : 0;
}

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
  SetRegisteredDirection(direction);
  CallLog::Get().Record("SetDirection", this, nullptr,
                        Describe(this, Name()) + " dir=" + std::to_string(direction));
}

bool QZ_MULTIPORT_BaseType::IsToBeExported() const { return m_exported; }

void QZ_MULTIPORT_BaseType::UnsetIsToBeExported() {
  m_exported = false;
  CallLog::Get().Record("UnsetIsToBeExported", this, nullptr, Describe(this, Name()));
}

void QZ_MULTIPORT_BaseType::HostPortType(int kind) {
  m_hostPortType = kind;
  CallLog::Get().Record("HostPortType", this, nullptr,
                        Describe(this, Name()) + " kind=" + std::to_string(kind));
}

int QZ_MULTIPORT_BaseType::HostPortType() const { return m_hostPortType; }

int QZ_MULTIPORT_BaseType::PortCount(bool) const { return 1; }

QZ_Type* QZ_MULTIPORT_BaseType::GetPort(int& position, bool) {
  --position;
  return position < 0 ? this : nullptr;
}

void QZ_MULTIPORT_BaseType::DumpStructure() {
  std::string text = Describe(this, Name()) + " ports=" + std::to_string(PortCount(false)) +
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
