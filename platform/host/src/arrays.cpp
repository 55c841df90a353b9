#include "zebexp/arrays.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "assignment_watch.h"
#include "ordered_pointers.h"
#include "registry.h"
#include "text_case.h"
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

// The records of an array's elements in one block with its counts: a
// growable array of slots, sized exactly where the number is known
// beforehand (Reserve). An array without elements and without missing ones
// has no block.
class SlotArray {
 public:
  SlotArray() = default;
  SlotArray(const SlotArray&) = delete;
  SlotArray& operator=(const SlotArray&) = delete;
  ~SlotArray() { Free(m_block); }

  std::size_t Size() const { return m_block != nullptr ? m_block->size : 0; }
  std::size_t Capacity() const { return m_block != nullptr ? m_block->capacity : 0; }
  const MatrixSlot* Data() const { return m_block != nullptr ? Slots(m_block) : nullptr; }
  // Room for exactly `n` slots, when there is less.
  void Reserve(std::size_t n) {
    if (n > Capacity()) Move(n);
  }
  void Append(const MatrixSlot* from, std::size_t n) {
    if (Size() + n > Capacity()) Move(std::max(Size() + n, 2 * Capacity()));
    std::copy(from, from + n, Slots(m_block) + m_block->size);
    m_block->size += static_cast<std::uint32_t>(n);
  }
  void Append(QZ_Type* element) {
    MatrixSlot slot;
    slot.element = element;
    Append(&slot, 1);
  }
  void Erase(std::size_t at, std::size_t n) {
    std::copy(Data() + at + n, Data() + Size(), Slots(m_block) + at);
    m_block->size -= static_cast<std::uint32_t>(n);
  }
  void Swap(SlotArray& other) { std::swap(m_block, other.m_block); }

  // The elements that could not be made.
  int Missing() const { return m_block != nullptr ? static_cast<int>(m_block->missing) : 0; }
  void SetMissing(int missing) {
    if (m_block == nullptr && missing == 0) return;
    if (m_block == nullptr) Move(0);
    m_block->missing = static_cast<std::uint32_t>(missing);
  }
  // Where the next look-up starts.
  std::uint32_t Next() const {
    return m_block != nullptr ? m_block->next.load(std::memory_order_relaxed) : 0;
  }
  void SetNext(std::uint32_t next) const {
    if (m_block != nullptr) m_block->next.store(next, std::memory_order_relaxed);
  }

 private:
  // A block of room for `n` slots takes this one's place.
  void Move(std::size_t n) {
    if (n > UINT32_MAX / 2) throw std::bad_alloc();
    auto* block = ::new (::operator new(sizeof(Block) + n * sizeof(MatrixSlot))) Block;
    block->size = static_cast<std::uint32_t>(Size());
    block->capacity = static_cast<std::uint32_t>(n);
    block->missing = static_cast<std::uint32_t>(Missing());
    block->next.store(Next(), std::memory_order_relaxed);
    std::copy(Data(), Data() + Size(), Slots(block));
    Free(m_block);
    m_block = block;
  }

  // The slots follow the counts.
  struct Block {
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
    std::uint32_t missing = 0;
    std::atomic<std::uint32_t> next{0};
  };
  static_assert(sizeof(Block) % alignof(MatrixSlot) == 0, "slots follow the counts");
  static MatrixSlot* Slots(Block* block) { return reinterpret_cast<MatrixSlot*>(block + 1); }
  static const MatrixSlot* Slots(const Block* block) {
    return reinterpret_cast<const MatrixSlot*>(block + 1);
  }
  static void Free(Block* block) {
    if (block == nullptr) return;
    block->~Block();
    ::operator delete(static_cast<void*>(block));
  }
  Block* m_block = nullptr;
};

// An array's binding and elements. An array that was never bound and keeps
// its attributes as they came has none: a null state reads as unbound,
// exported, host port kind 0 and without elements.
struct MatrixState {
  MatrixState()
      : rank(0), layout(0), exported(1), following(0), again(0), texts(0), layoutTexts(0) {}
  QZ_Set* sets[3] = {nullptr, nullptr, nullptr};
  // The elements in index order, each a record of `layout + 1` slots: one
  // per index of the binding it was made under, then the element. While
  // the array is bound the records follow its binding; unbound, they keep
  // the one they had.
  // With them, the number of elements that could not be made, and where
  // the next look-up starts: after the last element found (a walk asks for
  // the elements mostly in index order, and each is found at once).
  SlotArray slots;
  int hostPortType = 0;
  std::uint8_t rank : 2;    // 0: bound to no set
  std::uint8_t layout : 2;  // the number of index slots of a record
  std::uint8_t exported : 1;
  std::uint8_t following : 1;  // Synchronise is running
  std::uint8_t again : 1;      // the sets changed while it ran
  std::uint8_t texts : 3;      // bit d: index d is a text index
  std::uint8_t layoutTexts : 3;  // the same for the records

  std::size_t Stride() const { return std::size_t{layout} + 1; }
  std::size_t Count() const { return slots.Size() / Stride(); }
  const MatrixSlot* Record(std::size_t i) const { return slots.Data() + i * Stride(); }
  QZ_Type* ElementAt(std::size_t i) const { return Record(i)[layout].element; }
};
// One allocation of 48 bytes with the allocator's own word.
static_assert(sizeof(MatrixState) <= 40, "an array's state grew");

bool IsText(unsigned texts, int d) { return ((texts >> d) & 1u) != 0; }

// An array bound to its sets and holding nothing else (no element, none
// missing, its attributes as they came) keeps no state proper: its state
// pointer is tagged in its lowest bits. Bound to one set, it is the set's
// address with bit 0 set; bound to several, the address of a block of just
// the sets (null after the last) with bit 1 set. The kinds of the indices
// are those of the sets. Many arrays wait so on sets that have no members
// yet.
struct BareSets {
  QZ_Set* sets[3];
};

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

// The bare state of an array bound to `rank` sets and holding nothing else.
MatrixState* Bare(int rank, QZ_Set* const* sets) {
  static_assert(alignof(QZ_Set) >= 4 && alignof(BareSets) >= 4,
                "an address leaves the two lowest bits free");
  if (rank == 1)
    return reinterpret_cast<MatrixState*>(reinterpret_cast<std::uintptr_t>(sets[0]) | kBareSet);
  auto* block = new BareSets{{nullptr, nullptr, nullptr}};
  for (int d = 0; d < rank; ++d) block->sets[d] = sets[d];
  return reinterpret_cast<MatrixState*>(reinterpret_cast<std::uintptr_t>(block) | kBareSets);
}
// An array lets go of its bare state.
void LeaveBare(const MatrixState* state) { delete BareBlock(state); }

// The state proper: null for an array that has none or is bare.
const MatrixState* Full(const MatrixState* state) {
  return IsBare(state) ? nullptr : state;
}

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

std::string KeyText(int rank, unsigned texts, const MatrixSlot* key) {
  std::string text = "(";
  for (int d = 0; d < rank; ++d) {
    if (d > 0) text += ",";
    text += !zebexp::IsText(texts, d)
                ? std::to_string(key[d].integer)
                : "\"" + std::string(key[d].text ? key[d].text : "") + "\"";
  }
  return text + ")";
}

// The keys of every combination of members of the bound sets, first index
// outermost, `s.rank` slots each.
std::vector<MatrixSlot> Combinations(const MatrixState& s) {
  std::vector<MatrixSlot> keys;
  if (s.rank == 0) return keys;
  std::size_t count = 1;
  for (int d = 0; d < s.rank; ++d)
    count *= static_cast<std::size_t>(s.sets[d]->Members().SetSize());
  if (count == 0) return keys;
  keys.resize(count * s.rank);
  // Index d changes every `inner` keys: the product of the later sets' sizes.
  std::size_t inner = count;
  for (int d = 0; d < s.rank; ++d) {
    const QZ_SetValue& members = s.sets[d]->Members();
    const std::size_t n = static_cast<std::size_t>(members.SetSize());
    inner /= n;
    for (std::size_t k = 0; k < count; ++k) {
      const int m = static_cast<int>(k / inner % n);
      MatrixSlot& slot = keys[k * s.rank + static_cast<std::size_t>(d)];
      if (!zebexp::IsText(s.texts, d))
        slot.integer = members.Integer(m);
      else
        slot.text = members.String(m);
    }
  }
  return keys;
}

// Gives the records the layout of the array's binding. An index the record
// held with the same kind keeps its value; any other reads as an integer 0
// or an empty text.
void FollowBinding(MatrixState& s) {
  if (s.layout == s.rank && s.layoutTexts == s.texts) return;
  const std::size_t count = s.Count(), stride = std::size_t{s.rank} + 1;
  zebexp::SlotArray slots;
  slots.Reserve(count * stride);
  for (std::size_t i = 0; i < count; ++i) {
    const MatrixSlot* from = s.Record(i);
    MatrixSlot to[4];
    for (int d = 0; d < s.rank; ++d) {
      const bool text = zebexp::IsText(s.texts, d);
      if (d < s.layout && zebexp::IsText(s.layoutTexts, d) == text)
        to[d] = from[d];
      else if (!text)
        to[d].integer = 0;
      else
        to[d].text = nullptr;
    }
    to[s.rank].element = from[s.layout].element;
    slots.Append(to, stride);
  }
  s.slots.Swap(slots);
  s.layout = s.rank;
  s.layoutTexts = s.texts;
}

// Whether `a` is the `n` bytes of `b`, without regard to case.
bool SameText(const char* a, const char* b, std::size_t n) {
  if (a == nullptr) a = "";
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i] && zebexp::detail::LowerByte(static_cast<unsigned char>(a[i])) !=
                            zebexp::detail::LowerByte(static_cast<unsigned char>(b[i])))
      return false;  // also where `a` ends first
  return a[n] == '\0';
}

bool IsPort(const QZ_Type* element) { return dynamic_cast<const QZ_PortType*>(element) != nullptr; }

}  // namespace

// --- QZ_Matrix -----------------------------------------------------------------------

QZ_Matrix::QZ_Matrix() : m_state(nullptr) {}

QZ_Matrix::QZ_Matrix(const QZ_Matrix& other) : QZ_Type(), m_state(nullptr) {
  if (other.IsToBeExported() && other.HostPortType() == 0) return;
  State().exported = other.IsToBeExported() ? 1u : 0u;
  m_state->hostPortType = other.HostPortType();
}

QZ_Matrix& QZ_Matrix::operator=(const QZ_Matrix& other) {
  if (this == &other) return *this;
  QZ_Type::operator=(other);
  if (zebexp::Full(m_state) == nullptr && other.IsToBeExported() && other.HostPortType() == 0)
    return *this;
  State().exported = other.IsToBeExported() ? 1u : 0u;
  m_state->hostPortType = other.HostPortType();
  return *this;
}

QZ_Matrix::~QZ_Matrix() {
  zebexp::DeferredArrays::Forget(*this);
  Unbind();
  if (m_state == nullptr) return;
  MatrixState gone;
  gone.slots.Swap(m_state->slots);
  gone.layout = m_state->layout;
  for (std::size_t i = 0, n = gone.Count(); i < n; ++i) {
    QZ_Type* element = gone.ElementAt(i);
    if (zebexp::detail::g_assignmentWatch != nullptr)
      zebexp::detail::g_assignmentWatch->ElementRemoved(*this, element);
    delete element;
  }
  delete m_state;
}

zebexp::MatrixState& QZ_Matrix::State() {
  if (m_state == nullptr) {
    m_state = new MatrixState;
  } else if (zebexp::IsBare(m_state)) {
    const MatrixState* bare = m_state;
    auto* state = new MatrixState;
    state->rank = static_cast<std::uint8_t>(zebexp::BareRank(bare)) & 3u;
    for (int d = 0; d < state->rank; ++d) state->sets[d] = zebexp::BareSet(bare, d);
    state->texts = zebexp::BareTexts(bare) & 7u;
    state->layout = state->rank;
    state->layoutTexts = state->texts;
    m_state = state;
    zebexp::LeaveBare(bare);
  }
  return *m_state;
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
  if (zebexp::IsBare(m_state)) {
    const MatrixState* bare = m_state;
    QZ_Set* sets[3] = {nullptr, nullptr, nullptr};
    const int rank = zebexp::BareRank(bare);
    for (int d = 0; d < rank; ++d) sets[d] = zebexp::BareSet(bare, d);
    m_state = nullptr;
    zebexp::LeaveBare(bare);
    for (int d = 0; d < rank; ++d) sets[d]->Detach(this);
    return;
  }
  MatrixState& s = *m_state;
  if (s.slots.Missing() > 0)
    for (int d = 0; d < s.rank; ++d)
      if (s.sets[d] != nullptr) s.sets[d]->ArrayMissing(false);
  s.slots.SetMissing(0);  // bound to nothing, it lacks nothing
  for (int d = 0; d < s.rank; ++d) {
    if (s.sets[d] != nullptr) s.sets[d]->Detach(this);
    s.sets[d] = nullptr;
  }
  s.rank = 0;
  s.texts = 0;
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
  Unbind();
  unsigned texts = 0;
  for (std::size_t d = 0; d < rank; ++d) texts |= kinds[d] == 'S' ? 1u << d : 0u;
  if (m_state == nullptr) {
    // Nothing but the binding yet: bare until the sets have members.
    m_state = zebexp::Bare(static_cast<int>(rank), sets);
  } else {
    MatrixState& s = *m_state;
    s.rank = static_cast<std::uint8_t>(rank) & 3u;
    for (std::size_t d = 0; d < rank; ++d) s.sets[d] = sets[d];
    s.texts = texts & 7u;
  }
  for (std::size_t d = 0; d < rank; ++d) sets[d]->Attach(this);
  return Synchronise();
}

int QZ_Matrix::Synchronise() {
  if (m_state == nullptr) return 0;  // never bound: no elements to follow
  if (zebexp::IsBare(m_state)) {
    for (int d = 0, rank = zebexp::BareRank(m_state); d < rank; ++d)
      if (zebexp::BareSet(m_state, d)->Members().SetSize() == 0) return 0;  // stays bare
    State();
  }
  MatrixState& s = *m_state;
  if (s.following) {  // an element's construction or destruction changed a set
    s.again = true;
    return 0;
  }
  s.following = true;
  // Within a deferred run, elements of combinations that are no longer
  // members stay (after the others) until the run is over.
  const bool keepLeavers = zebexp::DeferredArrays::Active();
  const bool lacked = s.slots.Missing() > 0;
  do {
    s.again = false;
    // The binding of this pass: a set that changes while it runs (an
    // element made or destroyed binds the array anew) makes another pass.
    if (s.rank > 0) FollowBinding(s);
    const int rank = s.rank;
    const unsigned kinds = s.texts;
    const std::vector<MatrixSlot> wanted = Combinations(s);
    const std::size_t wantedCount = rank > 0 ? wanted.size() / rank : 0;
    auto isWanted = [&](const MatrixSlot* key) {
      for (std::size_t w = 0; w < wantedCount; ++w)
        if (SameKey(rank, kinds, wanted.data() + w * rank, key)) return true;
      return false;
    };

    // Elements of combinations that are no longer members go first.
    for (std::size_t i = 0; i < s.Count() && !keepLeavers;) {
      const MatrixSlot* record = s.Record(i);
      if (isWanted(record)) {
        ++i;
        continue;
      }
      QZ_Type* doomed = s.ElementAt(i);
      CallLog::Get().Record("DeleteElement", this, doomed,
                            [&] { return Describe(this, Name()) + " " + KeyText(rank, kinds, record); });
      s.slots.Erase(i * s.Stride(), s.Stride());
      if (zebexp::detail::g_assignmentWatch != nullptr)
        zebexp::detail::g_assignmentWatch->ElementRemoved(*this, doomed);
      delete doomed;
    }

    // Then every new member gets its element, and all stand in index order.
    // The records so far have this pass's layout (or, unbound, their own).
    const std::size_t stride = s.Stride();
    const std::size_t have = s.Count();
    std::size_t leavers = 0;
    if (keepLeavers)
      for (std::size_t i = 0; i < have; ++i) leavers += isWanted(s.Record(i)) ? 0 : 1;
    zebexp::SlotArray ordered;
    ordered.Reserve((wantedCount + leavers) * stride);
    int missing = 0;
    for (std::size_t w = 0; w < wantedCount; ++w) {
      const MatrixSlot* key = wanted.data() + w * rank;
      const MatrixSlot* found = nullptr;
      for (std::size_t i = 0; i < have && found == nullptr; ++i)
        if (SameKey(rank, kinds, s.Record(i), key)) found = s.Record(i);
      if (found != nullptr) {
        ordered.Append(found, stride);
        continue;
      }
      auto where = [&] { return Describe(this, Name()) + " " + KeyText(rank, kinds, key); };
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
      // Held by the array at once, and after the records looked for.
      ordered.Append(key, rank);
      ordered.Append(element);
      s.slots.Append(key, rank);
      s.slots.Append(element);
      if (zebexp::detail::g_assignmentWatch != nullptr)
        zebexp::detail::g_assignmentWatch->ElementAdded(*this, element);
    }
    if (keepLeavers)
      for (std::size_t i = 0; i < have; ++i)
        if (!isWanted(s.Record(i))) ordered.Append(s.Record(i), stride);
    s.slots.Swap(ordered);
    s.slots.SetMissing(missing);
  } while (s.again);
  s.following = false;
  // The bound sets count the arrays that lack elements (QZ_Set::SetMembers).
  const bool lacks = s.slots.Missing() > 0;
  if (lacks != lacked)
    for (int d = 0; d < s.rank; ++d) s.sets[d]->ArrayMissing(lacks);
  if (s.rank > 0 && s.Count() == 0 && !lacks && s.exported && s.hostPortType == 0) {
    MatrixState* bare = nullptr;
    try {
      bare = zebexp::Bare(s.rank, s.sets);
    } catch (const std::bad_alloc&) {
      // No room for the block of sets: the array keeps its own state.
    }
    if (bare != nullptr) {
      delete m_state;
      m_state = bare;
    }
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
  const MatrixState& s = *m_state;
  if (values == nullptr || count != s.rank || s.rank == 0) return nullptr;
  // Records of another binding (the array was bound anew while it made an
  // element) answer once it has followed.
  if (s.layout != s.rank || s.layoutTexts != s.texts) return nullptr;
  for (int d = 0; d < s.rank; ++d)
    if (zebexp::IsText(s.texts, d) && values[d].text == nullptr) return nullptr;
  std::size_t lengths[3] = {0, 0, 0};
  for (int d = 0; d < s.rank; ++d)
    if (zebexp::IsText(s.texts, d)) lengths[d] = std::strlen(values[d].text);
  // The keys are distinct, so where the scan starts decides no result.
  const std::size_t size = s.Count();
  std::size_t i = s.slots.Next();
  if (i >= size) i = 0;
  for (std::size_t seen = 0; seen < size; ++seen, i = i + 1 == size ? 0 : i + 1) {
    const MatrixSlot* key = s.Record(i);
    bool same = true;
    for (int d = 0; same && d < s.rank; ++d)
      same = !zebexp::IsText(s.texts, d) ? key[d].integer == values[d].integer
                                         : SameText(key[d].text, values[d].text, lengths[d]);
    if (same) {
      s.slots.SetNext(static_cast<std::uint32_t>(i + 1));
      return key[s.rank].element;
    }
  }
  return nullptr;
}

void QZ_Matrix::SetDirection(int direction) {
  SetRegisteredDirection(direction);
  CallLog::Get().Record("SetDirection", this, nullptr,
                        Describe(this, Name()) + " dir=" + std::to_string(direction));
}

bool QZ_Matrix::IsToBeExported() const {
  return zebexp::Full(m_state) == nullptr || m_state->exported;
}

void QZ_Matrix::UnsetIsToBeExported() {
  State().exported = 0;
  CallLog::Get().Record("UnsetIsToBeExported", this, nullptr, Describe(this, Name()));
}

void QZ_Matrix::HostPortType(int kind) {
  if (zebexp::Full(m_state) != nullptr || kind != 0) State().hostPortType = kind;
  CallLog::Get().Record("HostPortType", this, nullptr,
                        Describe(this, Name()) + " kind=" + std::to_string(kind));
}

int QZ_Matrix::HostPortType() const {
  return zebexp::Full(m_state) != nullptr ? m_state->hostPortType : 0;
}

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
  return zebexp::IsBare(m_state) ? zebexp::BareSet(m_state, index) : m_state->sets[index];
}

int QZ_Matrix::ElementCount() const {
  return zebexp::Full(m_state) != nullptr ? static_cast<int>(m_state->Count()) : 0;
}

QZ_Type* QZ_Matrix::Element(int position) const {
  if (position < 0 || position >= ElementCount()) return nullptr;
  return m_state->ElementAt(static_cast<std::size_t>(position));
}

int QZ_Matrix::MissingElements() const {
  return zebexp::Full(m_state) != nullptr ? m_state->slots.Missing() : 0;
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
