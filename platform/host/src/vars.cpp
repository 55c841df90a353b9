#include "zebexp/vars.h"

#include "zebexp/evaluate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "asan_poison.h"
#include "assignment_watch.h"
#include "epochs.h"
#include "open_index.h"
#include "ordered_pointers.h"
#include "registry.h"
#include "zebexp/arrays.h"
#include "zebexp/assignment_log.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/routines.h"
#include "zebexp/testing.h"

namespace zebexp {

constexpr int kAttributes = 8;

// An object's defaults as the host copied them when its system attributes
// were initialised. Objects whose defaults are equal share one copy, kept
// for the life of the process (Shared below): a default is read once and
// never changes.
struct Defaults {
  YWValue attribute[kAttributes];  // by Attribute
  YWValue quantity;
  YWValue unit;
  YWValue scale;
  YWValue description;
  int row = 0;
  int column = 0;
  // The shared block of these defaults and no layer (see SystemAttributes).
  SystemAttributes* unlayered = nullptr;
  std::uint32_t at = 0;  // its place among all defaults (DefaultsAt)
};

// The last library assignment or the user's value of one attribute, over
// its default. A value that equals the default points to the default; a
// logical, a specification or a common value points to a shared constant
// (Stable below); any other value is the layer's own.
struct Layer {
  Attribute which;
  bool user;
  bool owned;
  const YWValue* value;
};

class DerivativeVariable;

// An object's attributes: its defaults, and the layers given since (most
// objects have at most three, kept in the block; more go beyond it); and the
// object's time derivative, if it made one.
//
// A block whose layers are all in it, each pointing to a stable value (see
// Stable), and which holds no derivative is shared: every object of alike
// defaults and layers holds the one block (SharedBlocks below), counted by
// `holders`, and no change writes it. Any other block is private to its
// object (`holders` 0). Every variable and parameter of a flowsheet holds
// one, so it is packed: the defaults by their number (DefaultsAt) and each
// block layer as its value and one byte of which/user/owned.
struct SystemAttributes {
  explicit SystemAttributes(const Defaults* d);
  // The layers, private (the derivative stays with its object).
  SystemAttributes(const SystemAttributes& other);
  // Takes the layers and what is rare; `other` is left without them.
  SystemAttributes(SystemAttributes&& other) noexcept;
  SystemAttributes& operator=(const SystemAttributes&) = delete;
  ~SystemAttributes();

  const Defaults* defaults() const;

  // The layers, the block's first, in order; a block layer without a value
  // ends them there.
  std::size_t InlineCount() const {
    std::size_t n = 0;
    while (n < kInline && value_[n] != nullptr) ++n;
    return n;
  }
  std::size_t Count() const {
    const std::size_t n = InlineCount();
    return n < kInline || rare == nullptr ? n : n + rare->more.size();
  }
  Layer At(std::size_t i) const {
    if (i >= kInline) return rare->more[i - kInline];
    const unsigned t = tag_[i];
    return Layer{static_cast<Attribute>(t & kWhich), (t & kUser) != 0, (t & kOwned) != 0, value_[i]};
  }
  void Put(std::size_t i, const Layer& l) {
    if (i >= kInline) {
      rare->more[i - kInline] = l;
      return;
    }
    value_[i] = l.value;
    tag_[i] = static_cast<std::uint8_t>(static_cast<unsigned>(l.which) | (l.user ? kUser : 0u) |
                                        (l.owned ? kOwned : 0u));
  }
  // The place of the layer, or Count().
  std::size_t FindLayer(Attribute which, bool user) const {
    const std::size_t n = Count();
    std::size_t i = 0;
    while (i < n) {
      const Layer l = At(i);
      if (l.which == which && l.user == user) break;
      ++i;
    }
    return i;
  }
  const YWValue* Find(Attribute which, bool user) const {
    const std::size_t i = FindLayer(which, user);
    return i < Count() ? At(i).value : nullptr;
  }
  // The layer that wins: the user's, then the library's, then the default.
  const YWValue& Effective(Attribute which) const;
  void Set(Attribute which, bool user, const YWValue& value);
  void Remove(Attribute which, bool user);
  // A copy of `value` that outlives every layer and never changes, if one
  // exists: the default of `which`, or a shared constant. Else null.
  const YWValue* Stable(Attribute which, const YWValue& value) const;

  bool IsShared() const { return holders != 0; }
  // Whether objects may share a block of these layers.
  bool Shareable() const {
    for (std::size_t i = 0; i < kInline; ++i)
      if ((tag_[i] & kOwned) != 0) return false;
    return rare == nullptr || (rare->more.empty() && rare->derivative == nullptr);
  }

  // What few objects have: layers beyond the block, a time derivative.
  struct Rare {
    Rare() = default;
    Rare(const Rare&) = delete;
    Rare& operator=(const Rare&) = delete;
    ~Rare();
    std::vector<Layer> more;
    DerivativeVariable* derivative = nullptr;  // owned
  };
  Rare& MakeRare() {
    if (rare == nullptr) rare = std::make_unique<Rare>();
    return *rare;
  }
  DerivativeVariable* Derivative() const { return rare != nullptr ? rare->derivative : nullptr; }

  // Three: a variable the user fixed has the library's bound and
  // specification and the user's specification.
  static constexpr std::size_t kInline = 3;
  static constexpr unsigned kWhich = 15, kUser = 16, kOwned = 32;
  std::uint32_t defaultsAt;
  // The objects that hold a shared block (the unlayered block of each
  // defaults counts its defaults as one, so it never goes); 0: private.
  std::uint32_t holders = 0;
  std::uint8_t tag_[kInline] = {};
  const YWValue* value_[kInline] = {};
  std::unique_ptr<Rare> rare;
};
// One allocation of 64 bytes with the allocator's own word: few are
// private, and every shared one serves many objects.
static_assert(sizeof(SystemAttributes) <= 48, "an object's attributes grew");
static_assert(static_cast<unsigned>(Attribute::kIsConnectedAsOutput) <= SystemAttributes::kWhich,
              "an attribute does not fit its layer's tag");

// A set's members (the set itself keeps the arrays bound to it).
struct SetState {
  explicit SetState(bool holdsTexts)
      : members(holdsTexts ? YWValue::kTextSet : YWValue::kIntSet), texts(holdsTexts) {}
  QZ_SetValue members;
  // The bound arrays that lack elements of some members.
  int arraysMissing = 0;
  bool texts;
  bool byUser = false;  // the user set the members
};
// One allocation of 32 bytes with the allocator's own word.
static_assert(sizeof(SetState) <= 24, "a set's state grew");

namespace {
std::uint64_t g_initialisations = 0;
std::uint64_t g_failInitialisationAt = 0;

const char* const kAttributeNames[] = {"VALUE",  "LOWER",  "UPPER",       "VALID",
                                       "SPEC",   "RECORD", "ISCONNECTED", "ISMATCHED",
                                       "ISCONNECTEDASOUTPUT"};

const YWValue& Empty() {
  static const YWValue empty;
  return empty;
}

const YWValue& SharedLogical(bool value) {
  static const YWValue yes(true), no(false);
  return value ? yes : no;
}

// The one copy of a logical or a specification value; null for a value of
// any other kind.
const YWValue* SharedConstant(const YWValue& value) {
  switch (value.ValueType()) {
    case YWValue::kLogical: return &SharedLogical(value.Logical());
    case YWValue::kSpec: {
      static auto* specs = new std::vector<std::pair<int, const YWValue*>>;  // lives on
      for (const auto& [code, shared] : *specs)
        if (code == value.Spec()) return shared;
      specs->emplace_back(value.Spec(), new YWValue(value.Spec()));
      return specs->back().second;
    }
    default: break;
  }
  return nullptr;
}

bool Alike(const YWValue& a, const YWValue& b);
std::size_t HashOf(const YWValue& v);

// The one copy of a scalar many layers hold: the bounds, start values and
// options a model library gives each of its instances. The first kPooled
// distinct integers, reals and texts given get one, kept for the life of
// the process; a value after those, or a set, gets none (null).
const YWValue* Pooled(const YWValue& value) {
  constexpr std::size_t kPooled = 1024;
  switch (value.ValueType()) {
    case YWValue::kInteger:
    case YWValue::kReal:
    case YWValue::kText: break;
    default: return nullptr;
  }
  struct Hash {
    std::size_t operator()(const YWValue* v) const { return HashOf(*v); }
  };
  struct Equal {
    bool operator()(const YWValue* a, const YWValue* b) const { return Alike(*a, *b); }
  };
  static auto* pool = new std::unordered_set<const YWValue*, Hash, Equal>;  // lives on
  if (const auto found = pool->find(&value); found != pool->end()) return *found;
  if (pool->size() >= kPooled) return nullptr;
  auto copy = std::make_unique<const YWValue>(value);
  pool->insert(copy.get());
  return copy.release();
}

// Every shared block, found by what it holds: its defaults and layers (by
// their values' addresses: a stable value has one copy).
struct BlockHash {
  std::size_t operator()(const SystemAttributes* b) const {
    std::size_t h = b->defaultsAt;
    for (std::size_t i = 0; i < SystemAttributes::kInline; ++i) {
      h = h * 31 + b->tag_[i];
      h = h * 0x9e3779b97f4a7c15ull + reinterpret_cast<std::uintptr_t>(b->value_[i]);
    }
    return h ^ (h >> 29);
  }
};
struct BlockEqual {
  bool operator()(const SystemAttributes* a, const SystemAttributes* b) const {
    for (std::size_t i = 0; i < SystemAttributes::kInline; ++i)
      if (a->tag_[i] != b->tag_[i] || a->value_[i] != b->value_[i]) return false;
    return a->defaultsAt == b->defaultsAt;
  }
};
using BlockSet = std::unordered_set<SystemAttributes*, BlockHash, BlockEqual>;
BlockSet& SharedBlocks() {
  static auto* blocks = new BlockSet;  // lives on
  return *blocks;
}

// Every defaults ever kept, by their number.
std::vector<const Defaults*>& AllDefaults() {
  static auto* all = new std::vector<const Defaults*>;  // lives on
  return *all;
}

// Two values alike in everything a reader sees (reals bit for bit, texts
// with their case).
bool Alike(const YWValue& a, const YWValue& b) {
  if (a.ValueType() != b.ValueType()) return false;
  switch (a.ValueType()) {
    case YWValue::kReal: {
      const double x = a.Real(), y = b.Real();
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case YWValue::kInteger:
    case YWValue::kLogical: return a.Integer() == b.Integer();
    case YWValue::kSpec: return a.Spec() == b.Spec();
    case YWValue::kText: return std::strcmp(a.String(), b.String()) == 0;
    default: break;
  }
  if (!a.IsSet()) return true;
  if (a.SetSize() != b.SetSize()) return false;
  for (int i = 0; i < a.SetSize(); ++i)
    if (a.Integer(i) != b.Integer(i) || std::strcmp(a.String(i), b.String(i)) != 0) return false;
  return true;
}

std::size_t HashOf(const YWValue& v) {
  std::size_t h = v.ValueType();
  if (v.ValueType() == YWValue::kReal) {
    const double x = v.Real();
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    h = h * 31 + std::hash<std::uint64_t>()(bits);
  } else if (v.ValueType() == YWValue::kText) {
    h = h * 31 + std::hash<std::string>()(v.String());
  } else {
    h = h * 31 + static_cast<std::size_t>(v.Integer()) + static_cast<std::size_t>(v.SetSize());
  }
  return h;
}

bool Alike(const Defaults& a, const Defaults& b) {
  for (int i = 0; i < kAttributes; ++i)
    if (!Alike(a.attribute[i], b.attribute[i])) return false;
  return Alike(a.quantity, b.quantity) && Alike(a.unit, b.unit) && Alike(a.scale, b.scale) &&
         Alike(a.description, b.description) && a.row == b.row && a.column == b.column;
}

// The shared copy of `fresh`: the first one alike, or `fresh` itself from
// now on.
const Defaults* Shared(std::unique_ptr<Defaults> fresh) {
  static auto* kept = new std::unordered_map<std::size_t, std::vector<const Defaults*>>;
  std::size_t h = static_cast<std::size_t>(fresh->row) * 131 + static_cast<std::size_t>(fresh->column);
  for (const YWValue& v : fresh->attribute) h = h * 31 + HashOf(v);
  for (const YWValue* v : {&fresh->quantity, &fresh->unit, &fresh->scale, &fresh->description})
    h = h * 31 + HashOf(*v);
  std::vector<const Defaults*>& bucket = (*kept)[h];
  for (const Defaults* d : bucket)
    if (Alike(*d, *fresh)) return d;
  std::vector<const Defaults*>& all = AllDefaults();
  if (all.size() >= UINT32_MAX) throw std::length_error("host: too many distinct defaults");
  bucket.reserve(bucket.size() + 1);
  all.reserve(all.size() + 1);
  fresh->at = static_cast<std::uint32_t>(all.size());
  all.push_back(fresh.get());
  std::unique_ptr<SystemAttributes> unlayered;
  try {
    unlayered = std::make_unique<SystemAttributes>(fresh.get());  // lives on, as the defaults do
    unlayered->holders = 1;                                       // the defaults' own hold
    SharedBlocks().insert(unlayered.get());
  } catch (...) {
    all.pop_back();
    throw;
  }
  fresh->unlayered = unlayered.release();
  bucket.push_back(fresh.release());
  return bucket.back();
}

// The defaults of an object whose attributes were never initialised.
const Defaults* NoDefaults() {
  static const Defaults* none = Shared(std::make_unique<Defaults>());
  return none;
}

}  // namespace

namespace {
// The place of an attribute's user value in QZ_VarParam::m_userFlags; -1
// for an attribute whose layers are all kept in its block.
int FlagShift(Attribute which) {
  switch (which) {
    case Attribute::kIsConnected: return 0;
    case Attribute::kIsMatched: return 2;
    case Attribute::kIsConnectedAsOutput: return 4;
    default: break;
  }
  return -1;
}

// The shared block alike `content` (which must be Shareable), held once
// more: the one there is, or a copy of `content` from now on.
SystemAttributes* ShareBlock(const SystemAttributes& content) {
  BlockSet& blocks = SharedBlocks();
  SystemAttributes* key = const_cast<SystemAttributes*>(&content);
  if (const auto found = blocks.find(key); found != blocks.end()) {
    ++(*found)->holders;
    return *found;
  }
  auto fresh = std::make_unique<SystemAttributes>(content);
  fresh->holders = 1;
  blocks.insert(fresh.get());
  return fresh.release();
}
// The block an object holds for `content`: shared when it may be, else a
// private block that takes it over.
SystemAttributes* Settled(SystemAttributes&& content) {
  if (content.Shareable()) return ShareBlock(content);
  return new SystemAttributes(std::move(content));
}
// One more object holds `block`.
void Hold(SystemAttributes* block) {
  if (block != nullptr && block->IsShared()) ++block->holders;
}
// An object lets `block` go: a private block goes with it, a shared one
// with its last holder.
void Release(SystemAttributes* block) {
  if (block == nullptr) return;
  if (block->IsShared()) {
    if (--block->holders != 0) return;
    SharedBlocks().erase(block);
  }
  delete block;
}
}  // namespace

SystemAttributes::SystemAttributes(const Defaults* d) : defaultsAt(d->at) {}

const Defaults* SystemAttributes::defaults() const { return AllDefaults()[defaultsAt]; }

const YWValue& SystemAttributes::Effective(Attribute which) const {
  if (const YWValue* user = Find(which, true)) return *user;
  if (const YWValue* library = Find(which, false)) return *library;
  return defaults()->attribute[static_cast<int>(which)];
}

SystemAttributes::SystemAttributes(const SystemAttributes& other) : defaultsAt(other.defaultsAt) {
  for (std::size_t i = 0; i < kInline; ++i) {
    tag_[i] = other.tag_[i];
    value_[i] = other.value_[i];
  }
  if (other.rare != nullptr && !other.rare->more.empty()) MakeRare().more = other.rare->more;
  // Each owned value copied (a stable one is shared: both blocks have the
  // same defaults). Should a copy fail, only the copies made so far go:
  // the destructor does not run.
  const std::size_t n = Count();
  std::size_t i = 0;
  try {
    for (; i < n; ++i) {
      Layer l = At(i);
      if (!l.owned) continue;
      l.value = new YWValue(*l.value);
      Put(i, l);
    }
  } catch (...) {
    for (std::size_t j = 0; j < i; ++j)
      if (const Layer l = At(j); l.owned) delete l.value;
    throw;
  }
}

SystemAttributes::SystemAttributes(SystemAttributes&& other) noexcept
    : defaultsAt(other.defaultsAt), rare(std::move(other.rare)) {
  for (std::size_t i = 0; i < kInline; ++i) {
    tag_[i] = other.tag_[i];
    value_[i] = other.value_[i];
    other.tag_[i] = 0;
    other.value_[i] = nullptr;
  }
}

const YWValue* SystemAttributes::Stable(Attribute which, const YWValue& value) const {
  if (const YWValue* shared = SharedConstant(value)) return shared;
  const YWValue& byDefault = defaults()->attribute[static_cast<int>(which)];
  if (Alike(value, byDefault)) return &byDefault;
  return Pooled(value);
}

void SystemAttributes::Set(Attribute which, bool user, const YWValue& value) {
  // A library layer equal to the default reads as the default: it needs no
  // place (the user's stands as a layer: it beats what the library gives).
  if (!user && Alike(value, defaults()->attribute[static_cast<int>(which)])) {
    Remove(which, false);
    return;
  }
  const YWValue* shared = Stable(which, value);
  const std::size_t count = Count();
  if (const std::size_t i = FindLayer(which, user); i < count) {
    Layer l = At(i);
    if (shared != nullptr) {
      if (l.owned) delete l.value;
      l.value = shared;
      l.owned = false;
    } else if (l.owned) {
      *const_cast<YWValue*>(l.value) = value;
    } else {
      l.value = new YWValue(value);
      l.owned = true;
    }
    Put(i, l);
    return;
  }
  if (count >= kInline) {
    Rare& beyond = MakeRare();
    beyond.more.reserve(beyond.more.size() + 1);
  }
  const Layer fresh{which, user, shared == nullptr, shared != nullptr ? shared : new YWValue(value)};
  if (count < kInline)
    Put(count, fresh);
  else
    rare->more.push_back(fresh);
}

void SystemAttributes::Remove(Attribute which, bool user) {
  const std::size_t count = Count();
  const std::size_t i = FindLayer(which, user);
  if (i >= count) return;
  if (const Layer l = At(i); l.owned) delete l.value;
  // The last layer takes its place.
  Put(i, At(count - 1));
  if (count > kInline)
    rare->more.pop_back();
  else
    Put(count - 1, Layer{});
}

void FailInitialisationAt(std::uint64_t n) {
  g_failInitialisationAt = n == 0 ? 0 : g_initialisations + n;
}

// A variable's time derivative: a real variable of its own that names the
// variable it belongs to.
class DerivativeVariable : public QZ_Variable {
 public:
  explicit DerivativeVariable(QZ_Variable& of) : m_of(&of) { InitializeSystemAttributes(); }
  ~DerivativeVariable() override = default;
  QZ_Value* QZ_DefaultVALUE() const override {
    static QZ_Value Default(0.0, 0u);
    return &Default;
  }
  QZ_Variable* DerivativeOf() const override { return m_of; }

 private:
  QZ_Variable* m_of;
};

SystemAttributes::~SystemAttributes() {
  for (std::size_t i = 0, n = Count(); i < n; ++i)
    if (const Layer l = At(i); l.owned) delete l.value;
}

SystemAttributes::Rare::~Rare() { delete derivative; }

// --- the assignment log ----------------------------------------------------------------

AssignmentLog& AssignmentLog::Get() {
  static auto* log = new AssignmentLog;  // outlives every object
  return *log;
}

void AssignmentLog::Record(AssignmentRecord record) {
  if (!m_enabled) return;
  if (record.holder != nullptr) {
    record.name = record.holder->Name();
    m_byHolder[record.holder].push_back(m_records.size());
  }
  m_records.push_back(std::move(record));
}

void AssignmentLog::Forget(const QZ_VarParam* holder) {
  if (m_byHolder.empty()) return;
  const auto found = m_byHolder.find(holder);
  if (found == m_byHolder.end()) return;
  for (std::size_t i : found->second) {
    m_records[i].holder = nullptr;
    m_records[i].target = nullptr;
  }
  m_byHolder.erase(found);
}

// --- competing library assignments ---------------------------------------------------

// Every library assignment that stands, by the object it was made to, one
// per source (the run's object, a, k, attribute); and, by the object whose
// runs made them, the objects its runs assigned. See the head of
// zebexp/vars.h.
//
// A flowsheet's objects hold a source or two each, and a global parameter
// one from every runner; the sources carry few distinct (attribute, a, k,
// value) between them. So each of those is kept once (a kind, counted by
// its sources), as is each runner, and a source is its order, its runner
// and its kind: twelve bytes. An object's only source sits in its record;
// two to eight in one block of a pooled store (2, 4 or 8 of them), more in
// a list of their own; objects are found by address in an open-addressed
// index of their numbers. Orders are 32-bit: when they would pass the
// limit, those in use are numbered again from 1 in the same order.
struct AssignmentSources {
  static constexpr std::uint32_t kNone = 0xffffffffu;
  static constexpr int kAttributes = static_cast<int>(Attribute::kIsConnectedAsOutput) + 1;

  // One assignment that stands on an object.
  struct Source {
    std::uint32_t order;   // later assignments higher
    std::uint32_t runner;  // the object whose run made it (runners; 0: none)
    std::uint32_t kind;    // its attribute, a, k and value (kinds)
  };

  // Ranges of orders (from, to]: what the runs of an object made inside
  // its run gave.
  using OrderRanges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

  // --- kinds: (attribute, a, k, value), each kept once ---
  struct KindKey {
    Attribute which;
    int a;
    int k;
    YWValue value;
  };
  // Two values are one kind only when nothing can tell them apart (Alike:
  // reals bit for bit, texts and members with their case).
  struct KindHash {
    std::size_t operator()(const KindKey& key) const {
      std::size_t h = static_cast<std::size_t>(key.which);
      h = h * 31 + static_cast<std::size_t>(static_cast<std::uint32_t>(key.a));
      h = h * 31 + static_cast<std::size_t>(static_cast<std::uint32_t>(key.k));
      return h * 31 + HashOf(key.value);
    }
  };
  struct KindEqual {
    bool operator()(const KindKey& x, const KindKey& y) const {
      return x.which == y.which && x.a == y.a && x.k == y.k && Alike(x.value, y.value);
    }
  };
  struct Kind {
    const KindKey* key;  // in kindIds
    std::uint32_t uses;  // the sources that carry it; 0: free
  };
  std::unordered_map<KindKey, std::uint32_t, KindHash, KindEqual> kindIds;
  std::vector<Kind> kinds;
  std::vector<std::uint32_t> freeKinds;

  const KindKey& KindOf(const Source& s) const { return *kinds[s.kind].key; }

  // A number of `items` given back to `free` earlier, else a new one at
  // the end.
  template <class Items>
  static std::uint32_t Number(Items& items, std::vector<std::uint32_t>& free) {
    if (free.empty()) {
      items.emplace_back();
      return static_cast<std::uint32_t>(items.size() - 1);
    }
    const std::uint32_t id = free.back();
    free.pop_back();
    return id;
  }

  // The kind's number, counted once more.
  std::uint32_t Intern(Attribute which, int a, int k, const YWValue& value) {
    const auto [at, fresh] = kindIds.emplace(KindKey{which, a, k, value}, kNone);
    if (fresh) {
      at->second = Number(kinds, freeKinds);
      kinds[at->second] = Kind{&at->first, 0};
    }
    ++kinds[at->second].uses;
    return at->second;
  }
  void ReleaseKind(std::uint32_t kind) {
    if (--kinds[kind].uses != 0) return;
    kindIds.erase(*kinds[kind].key);
    kinds[kind].key = nullptr;
    freeKinds.push_back(kind);
  }

  // --- runners: the objects whose runs made sources; 0 is none ---
  struct Runner {
    const QZ_Type* object = nullptr;
    // Later runners higher, numbers given again or not: a long list keeps
    // its runners in this order, and a new one goes to its end.
    std::uint64_t since = 0;
    std::uint32_t sources = 0;  // that stand; the runner goes with its last
    // The objects its runs assigned, by number: each at least once while
    // the runner has sources on it (an object gone since may be there).
    // A number stands for itself; one with kFollow set after it says that
    // so many numbers follow it in a row (the objects of one model mostly
    // do), so a lone object (a global parameter) costs four bytes.
    std::vector<std::uint32_t> holders;
    void Add(std::uint32_t holder) {
      const std::size_t n = holders.size();
      if (n != 0 && (holders[n - 1] & kFollow) != 0) {
        if (holders[n - 2] + (holders[n - 1] & ~kFollow) + 1 == holder) {
          ++holders[n - 1];
          return;
        }
      } else if (n != 0 && holders[n - 1] + 1 == holder) {
        holders.push_back(kFollow | 1u);
        return;
      }
      holders.push_back(holder);
    }
    // Every number in `holders`, in order.
    std::vector<std::uint32_t> Holders() const {
      std::vector<std::uint32_t> ids;
      ids.reserve(holders.size());
      for (std::size_t i = 0; i < holders.size(); ++i) {
        if ((holders[i] & kFollow) == 0) {
          ids.push_back(holders[i]);
          continue;
        }
        const std::uint32_t first = holders[i - 1];
        for (std::uint32_t k = 1; k <= (holders[i] & ~kFollow); ++k) ids.push_back(first + k);
      }
      return ids;
    }
  };
  static constexpr std::uint32_t kFollow = 0x80000000u;  // above every holder's number
  std::unordered_map<const QZ_Type*, std::uint32_t> runnerIds;
  std::vector<Runner> runners{Runner{}};
  std::vector<std::uint32_t> freeRunners;
  std::uint64_t runnersMade = 0;

  std::uint32_t RunnerOf(const QZ_Type* object) const {
    if (object == nullptr) return 0;
    const auto found = runnerIds.find(object);
    return found != runnerIds.end() ? found->second : kNone;
  }
  std::uint32_t MakeRunner(const QZ_Type* object) {
    const std::uint32_t known = RunnerOf(object);
    if (known != kNone) return known;
    const std::uint32_t id = Number(runners, freeRunners);
    runners[id].object = object;
    runners[id].since = ++runnersMade;
    runnerIds.emplace(object, id);
    return id;
  }
  // A source of the runner went.
  void ReleaseRunner(std::uint32_t id) {
    if (id == 0 || --runners[id].sources != 0) return;
    runnerIds.erase(runners[id].object);
    runners[id].object = nullptr;
    std::vector<std::uint32_t>().swap(runners[id].holders);
    freeRunners.push_back(id);
  }

  // --- holders: the objects assigned, by number ---
  static constexpr std::uint16_t kShort = 8;  // sources in a pooled block at most
  struct Held {
    const QZ_VarParam* holder;  // null: the number is free
    // The only source while there is no block (size 0) and no long list;
    // else `one.order` is the block's place or the long list's number.
    Source one;
    std::uint16_t count;  // the sources in `one` or the block
    std::uint8_t size;    // the block's room: 1 << size; 0: none
    std::uint8_t isLong;  // the sources are a long list (longs)
    std::uint32_t At() const { return one.order; }
  };
  static_assert(sizeof(Held) == 24);
  static Held NoHolder(const QZ_VarParam* holder) { return Held{holder, Source{0, 0, 0}, 0, 0, 0}; }
  // A long list: its runners' sources together, runners by `since`, each
  // runner's in the order it first made them; and the winner of each
  // attribute while it is known.
  struct Long {
    std::vector<Source> sources;
    std::uint32_t best[kAttributes];
  };
  std::deque<Held> held;
  std::vector<std::uint32_t> freeHeld;
  std::vector<std::unique_ptr<Long>> longs;
  std::vector<std::uint32_t> freeLongs;

  // The index by address (open_index.h): holder numbers, at most three
  // quarters full.
  struct HolderRules {
    static std::uint32_t Free() { return kNone; }
    static bool IsFree(std::uint32_t id) { return id == kNone; }
    static constexpr std::size_t kFirst = 16;
    static constexpr std::size_t kFullTimes = 3, kFullPer = 4;
  };
  OpenIndex<std::uint32_t, HolderRules> slots;

  static std::size_t Home(const QZ_VarParam* holder) {
    const auto address = reinterpret_cast<std::uintptr_t>(holder);
    return static_cast<std::size_t>(((address >> 4) * 0x9e3779b97f4a7c15ull) >> 20);
  }
  std::size_t HomeOf(std::uint32_t id) const { return Home(held[id].holder); }
  // The holder's number; kNone when it has no sources.
  std::uint32_t HolderOf(const QZ_VarParam* holder) const {
    const std::uint32_t* found =
        slots.Find(Home(holder), [&](std::uint32_t id) { return held[id].holder == holder; });
    return found != nullptr ? *found : kNone;
  }
  std::uint32_t MakeHolder(const QZ_VarParam* holder) {
    const std::uint32_t known = HolderOf(holder);
    if (known != kNone) return known;
    const auto homeOf = [this](std::uint32_t s) { return HomeOf(s); };
    slots.Reserve(slots.size() + 1, homeOf);  // on failure nothing changed
    const std::uint32_t id = Number(held, freeHeld);
    held[id] = NoHolder(holder);
    slots.Insert(id, Home(holder), homeOf);  // the room is there
    return id;
  }
  void DropHolder(std::uint32_t id) {
    Held& h = held[id];
    if (h.isLong != 0) {
      longs[h.At()].reset();
      freeLongs.push_back(h.At());
    } else if (h.size != 0) {
      FreeBlock(h.At(), h.size);
    }
    std::uint32_t* entry = slots.Find(Home(h.holder), [id](std::uint32_t s) { return s == id; });
    if (entry != nullptr) slots.Erase(entry, [this](std::uint32_t s) { return HomeOf(s); });
    h = NoHolder(nullptr);
    freeHeld.push_back(id);
  }

  // --- the pooled store of blocks ---
  static constexpr std::uint32_t kChunk = 256;  // sources a chunk holds
  static constexpr int kSizes = 4;               // blocks of 2, 4 and 8 (1 << size)
  std::vector<std::unique_ptr<Source[]>> chunks;
  std::uint32_t bump[kSizes] = {kNone, kNone, kNone, kNone};  // next unused, by size
  std::vector<std::uint32_t> freeBlocks[kSizes];

  Source* Block(std::uint32_t at) { return &chunks[at / kChunk][at % kChunk]; }
  const Source* Block(std::uint32_t at) const { return &chunks[at / kChunk][at % kChunk]; }
  std::uint32_t NewBlock(int size) {
    if (!freeBlocks[size].empty()) {
      const std::uint32_t at = freeBlocks[size].back();
      freeBlocks[size].pop_back();
      return at;
    }
    if (bump[size] == kNone) {
      bump[size] = static_cast<std::uint32_t>(chunks.size()) * kChunk;
      chunks.push_back(std::make_unique<Source[]>(kChunk));
    }
    const std::uint32_t at = bump[size];
    bump[size] += 1u << size;
    if (bump[size] % kChunk == 0) bump[size] = kNone;
    return at;
  }
  void FreeBlock(std::uint32_t at, int size) { freeBlocks[size].push_back(at); }

  // The holder's sources, in place; invalid after a change.
  Source* SourcesOf(Held& h) {
    return h.isLong != 0 ? longs[h.At()]->sources.data() : h.size != 0 ? Block(h.At()) : &h.one;
  }
  const Source* SourcesOf(const Held& h) const {
    return h.isLong != 0 ? longs[h.At()]->sources.data() : h.size != 0 ? Block(h.At()) : &h.one;
  }
  std::size_t CountOf(const Held& h) const {
    return h.isLong != 0 ? longs[h.At()]->sources.size() : h.count;
  }

  // The places [first, last) of the runner's sources; first == last at
  // the place a first one goes when it has none.
  std::pair<std::size_t, std::size_t> Of(const Held& h, std::uint32_t runner) const {
    const Source* list = SourcesOf(h);
    const std::size_t n = CountOf(h);
    std::size_t first = 0;
    if (h.isLong != 0) {
      first = static_cast<std::size_t>(
          std::lower_bound(list, list + n, runners[runner].since,
                           [this](const Source& s, std::uint64_t since) {
                             return runners[s.runner].since < since;
                           }) -
          list);
    } else {
      while (first < n && list[first].runner != runner) ++first;
    }
    std::size_t last = first;
    while (last < n && list[last].runner == runner) ++last;
    return {first, last};
  }

  // A source put at `at`, the holder's list one longer; its place (a list
  // that turns long is in runner order).
  std::size_t Insert(std::uint32_t id, std::size_t at, const Source& source) {
    Held& h = held[id];
    if (h.isLong != 0) {
      Long& list = *longs[h.At()];
      // Grown by a quarter: a global parameter's list is long, and the
      // room a doubling leaves would stay unused.
      if (list.sources.size() == list.sources.capacity())
        list.sources.reserve(list.sources.size() + list.sources.size() / 4 + kShort);
      list.sources.insert(list.sources.begin() + static_cast<std::ptrdiff_t>(at), source);
      for (std::uint32_t& b : list.best)
        if (b != kNone && b >= at) ++b;
      return at;
    }
    if (h.size == 0 && h.count == 0) {
      h.one = source;
      h.count = 1;
      return at;
    }
    if (h.size != 0 && h.count < (1u << h.size)) {
      Source* block = Block(h.At());
      std::memmove(block + at + 1, block + at, (h.count - at) * sizeof(Source));
      block[at] = source;
      ++h.count;
      return at;
    }
    if (h.count == kShort) {
      const Source* old = Block(h.At());
      // A long list from now on, runners by `since`.
      const std::uint32_t slot = Number(longs, freeLongs);
      auto list = std::make_unique<Long>();
      list->sources.reserve(2 * kShort);
      list->sources.assign(old, old + h.count);
      std::stable_sort(list->sources.begin(), list->sources.end(),
                       [this](const Source& x, const Source& y) {
                         return runners[x.runner].since < runners[y.runner].since;
                       });
      const std::size_t place = static_cast<std::size_t>(
          std::upper_bound(list->sources.begin(), list->sources.end(),
                           runners[source.runner].since,
                           [this](std::uint64_t since, const Source& s) {
                             return since < runners[s.runner].since;
                           }) -
          list->sources.begin());
      list->sources.insert(list->sources.begin() + static_cast<std::ptrdiff_t>(place), source);
      for (std::uint32_t& b : list->best) b = kNone;
      longs[slot] = std::move(list);
      FreeBlock(h.At(), h.size);
      h.one = Source{slot, 0, 0};
      h.isLong = 1;
      h.size = 0;
      h.count = 0;
      return place;
    }
    // A block twice the room (the first holds two).
    const int size = h.size + 1;
    const std::uint32_t fresh = NewBlock(size);
    Source* block = Block(fresh);
    const Source* old = SourcesOf(h);  // the chunks do not move
    std::copy(old, old + at, block);
    block[at] = source;
    std::copy(old + at, old + h.count, block + at + 1);
    if (h.size != 0) FreeBlock(h.At(), h.size);
    h.one = Source{fresh, 0, 0};
    h.size = static_cast<std::uint8_t>(size);
    ++h.count;
    return at;
  }

  // The runner's sources in [first, last) not made in its run `made` go
  // (see Active for the runs made inside it); the attributes they were
  // made to. Kept in their order.
  std::vector<Attribute> Withdraw(std::uint32_t id, std::size_t first, std::size_t last,
                                  std::uint32_t made, const OrderRanges& inner) {
    Held& h = held[id];
    Source* list = SourcesOf(h);
    const auto keep = [&](const Source& s) {
      if (s.order <= made) return false;
      for (const auto& [from, to] : inner)
        if (s.order > from && s.order <= to) return false;
      return true;
    };
    std::vector<Attribute> withdrawn;
    std::size_t to = first;
    for (std::size_t i = first; i < last; ++i) {
      if (keep(list[i])) {
        list[to++] = list[i];
        continue;
      }
      const Attribute which = KindOf(list[i]).which;
      if (std::find(withdrawn.begin(), withdrawn.end(), which) == withdrawn.end())
        withdrawn.push_back(which);
      ReleaseKind(list[i].kind);
      ReleaseRunner(list[i].runner);
    }
    if (withdrawn.empty()) return withdrawn;
    if (h.isLong != 0) {
      Long& longList = *longs[h.At()];
      longList.sources.erase(longList.sources.begin() + static_cast<std::ptrdiff_t>(to),
                             longList.sources.begin() + static_cast<std::ptrdiff_t>(last));
      for (std::uint32_t& b : longList.best) b = kNone;  // found again
    } else {
      std::copy(list + last, list + h.count, list + to);
      h.count = static_cast<std::uint16_t>(h.count - (last - to));
    }
    return withdrawn;
  }

  void KnowWinner(std::uint32_t id, Attribute which, std::size_t at) {
    const Held& h = held[id];
    if (h.isLong != 0) longs[h.At()]->best[static_cast<int>(which)] = static_cast<std::uint32_t>(at);
  }
  // The place of the source that wins on `which`; kNone: none.
  std::size_t Winner(std::uint32_t id, Attribute which) {
    const Held& h = held[id];
    if (h.isLong != 0 && longs[h.At()]->best[static_cast<int>(which)] != kNone)
      return longs[h.At()]->best[static_cast<int>(which)];
    const Source* list = SourcesOf(h);
    const std::size_t n = CountOf(h);
    std::size_t winner = kNone;
    for (std::size_t i = 0; i < n; ++i) {
      const KindKey& kind = KindOf(list[i]);
      if (kind.which != which) continue;
      if (winner == kNone) {
        winner = i;
        continue;
      }
      const int best = KindOf(list[winner]).a;
      if (kind.a > best || (kind.a == best && list[i].order > list[winner].order)) winner = i;
    }
    if (winner != kNone) KnowWinner(id, which, winner);
    return winner;
  }

  // --- runs ---
  // A run going on: its object, its number, and the runs of the same
  // object made inside it (their numbers to the last order they gave):
  // what those made is theirs, not this run's.
  struct Active {
    const QZ_Type* runner;
    std::uint32_t made;
    OrderRanges inner;
  };
  std::vector<Active> active;
  const QZ_Type* runner = nullptr;  // the run going on; null: none
  std::uint32_t order = 0;  // the latest given
  std::uint32_t orderLimit = UINT32_MAX;

  // The next order, the orders in use numbered again first when it would
  // pass the limit.
  std::uint32_t NextOrder() {
    if (order >= orderLimit) Renumber();
    return ++order;
  }
  // Numbers every order in use (the sources', the runs' and the latest
  // given) 1, 2, ... in the order they had: no comparison between them
  // changes.
  void Renumber() {
    std::vector<std::uint32_t> used{order};
    for (const Held& h : held) {
      if (h.holder == nullptr) continue;
      const Source* list = SourcesOf(h);
      for (std::size_t i = 0, n = CountOf(h); i < n; ++i) used.push_back(list[i].order);
    }
    for (const Active& run : active) {
      used.push_back(run.made);
      for (const auto& [from, to] : run.inner) used.insert(used.end(), {from, to});
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    const auto renumbered = [&used](std::uint32_t& n) {
      n = static_cast<std::uint32_t>(std::lower_bound(used.begin(), used.end(), n) - used.begin()) + 1;
    };
    for (Held& h : held) {
      if (h.holder == nullptr) continue;
      Source* list = SourcesOf(h);
      for (std::size_t i = 0, n = CountOf(h); i < n; ++i) renumbered(list[i].order);
    }
    for (Active& run : active) {
      renumbered(run.made);
      for (auto& [from, to] : run.inner) {
        renumbered(from);
        renumbered(to);
      }
    }
    renumbered(order);
  }

  static AssignmentSources& Get() {
    static auto* sources = new AssignmentSources;  // outlives every object
    return *sources;
  }

  struct Noted {
    bool wins;      // the assignment just kept wins
    YWValue value;  // the value that wins
  };
  // Keeps the assignment; the value that now wins on the attribute.
  Noted Note(const QZ_VarParam& holder, Attribute which, int a, int k, const YWValue& value) {
    const std::uint32_t r = MakeRunner(runner);
    const std::uint32_t id = MakeHolder(&holder);
    const auto [first, last] = Of(held[id], r);
    if (first == last && runner != nullptr) runners[r].Add(id);
    std::size_t at = last;
    {
      const Source* list = SourcesOf(held[id]);
      for (std::size_t i = first; i < last; ++i) {
        const KindKey& kind = KindOf(list[i]);
        if (kind.which == which && kind.a == a && kind.k == k) at = i;
      }
    }
    if (at == last) {
      at = Insert(id, last, Source{0, r, Intern(which, a, k, value)});
      if (r != 0) ++runners[r].sources;
    } else {
      Source& same = SourcesOf(held[id])[at];
      if (!Alike(KindOf(same).value, value)) {
        const std::uint32_t old = same.kind;
        same.kind = Intern(which, a, k, value);
        ReleaseKind(old);
      }
    }
    Source& same = SourcesOf(held[id])[at];
    same.order = NextOrder();
    // The latest assignment wins unless one of higher precedence stands.
    const std::size_t winner = Winner(id, which);
    const Source& best = SourcesOf(held[id])[winner == kNone ? at : winner];
    if (winner == kNone || a >= KindOf(best).a) {
      KnowWinner(id, which, at);
      return Noted{true, KindOf(same).value};
    }
    return Noted{false, KindOf(best).value};
  }

  // The end of `object`'s run `made`: what its earlier runs made and this
  // one did not goes.
  void EndRun(const QZ_Type* object, std::uint32_t made, const OrderRanges& inner) {
    const std::uint32_t r = RunnerOf(object);
    if (r == kNone || r == 0) return;
    const std::vector<std::uint32_t> ids = runners[r].Holders();
    std::vector<std::uint32_t>().swap(runners[r].holders);
    std::unordered_set<std::uint32_t> seen;
    std::vector<std::uint32_t> kept;
    for (const std::uint32_t id : ids) {
      if (!seen.insert(id).second) continue;
      if (held[id].holder == nullptr) continue;  // gone
      const auto [first, last] = Of(held[id], r);
      if (first == last) continue;
      const std::size_t before = CountOf(held[id]);
      const std::vector<Attribute> withdrawn = Withdraw(id, first, last, made, inner);
      if (before - CountOf(held[id]) < last - first) kept.push_back(id);  // it stays
      auto* target = const_cast<QZ_VarParam*>(held[id].holder);
      for (Attribute which : withdrawn) {
        const std::uint32_t now = HolderOf(target);
        const std::size_t next = now != kNone ? Winner(now, which) : kNone;
        const YWValue winner = next != kNone ? KindOf(SourcesOf(held[now])[next]).value : YWValue();
        target->TakeLibraryLayer(which, next != kNone ? &winner : nullptr);
      }
      const std::uint32_t now = HolderOf(target);
      if (now != kNone && CountOf(held[now]) == 0) DropHolder(now);
    }
    if (runners[r].object != object) return;  // its last source went
    for (const std::uint32_t id : kept) runners[r].Add(id);
    // Kept until the object's next run: no room to spare.
    runners[r].holders.shrink_to_fit();
  }

  void Forget(const QZ_VarParam* holder) {
    const std::uint32_t id = HolderOf(holder);
    if (id == kNone) return;
    const Source* list = SourcesOf(held[id]);
    const std::size_t n = CountOf(held[id]);
    for (std::size_t i = 0; i < n; ++i) {
      ReleaseKind(list[i].kind);
      ReleaseRunner(list[i].runner);
    }
    DropHolder(id);
  }
};

long RunAssignments(QZ_ModelType& object, int a, int b) {
  AssignmentSources& sources = AssignmentSources::Get();
  const std::uint32_t made = sources.NextOrder();
  sources.active.push_back(AssignmentSources::Active{&object, made, {}});
  sources.runner = &object;
  // The run ends: the object's run that holds it, if any, counts what this
  // one made as not its own. Its number is read back from its record: the
  // orders may have been numbered again meanwhile.
  const auto end = [&sources]() {
    AssignmentSources::Active run = std::move(sources.active.back());
    sources.active.pop_back();
    sources.runner = sources.active.empty() ? nullptr : sources.active.back().runner;
    for (auto at = sources.active.rbegin(); at != sources.active.rend(); ++at) {
      if (at->runner == run.runner) {
        at->inner.emplace_back(run.made, sources.order);
        break;
      }
    }
    return run;
  };
  long result = 0;
  try {
    result = object.ExecuteAssignments(a, b);
  } catch (...) {
    end();
    throw;  // an unfinished run withdraws nothing
  }
  const AssignmentSources::Active run = end();
  sources.EndRun(&object, run.made, run.inner);
  return result;
}

void SetAssignmentOrderLimit(std::uint32_t limit) {
  AssignmentSources::Get().orderLimit = std::max<std::uint32_t>(limit, 1);
}

std::vector<StandingAssignment> StandingAssignments(const QZ_VarParam& holder, Attribute which) {
  std::vector<StandingAssignment> standing;
  const AssignmentSources& sources = AssignmentSources::Get();
  const std::uint32_t id = sources.HolderOf(&holder);
  if (id == AssignmentSources::kNone) return standing;
  const AssignmentSources::Source* list = sources.SourcesOf(sources.held[id]);
  const std::size_t n = sources.CountOf(sources.held[id]);
  std::vector<const AssignmentSources::Source*> found;
  for (std::size_t i = 0; i < n; ++i)
    if (sources.KindOf(list[i]).which == which) found.push_back(&list[i]);
  std::sort(found.begin(), found.end(), [&sources](const auto* x, const auto* y) {
    const int ax = sources.KindOf(*x).a;
    const int ay = sources.KindOf(*y).a;
    return ax != ay ? ax > ay : x->order > y->order;
  });
  for (const AssignmentSources::Source* s : found) {
    const AssignmentSources::KindKey& kind = sources.KindOf(*s);
    standing.push_back(
        StandingAssignment{sources.runners[s->runner].object, kind.a, kind.k, kind.value});
  }
  return standing;
}

}  // namespace zebexp

namespace {

using zebexp::Attribute;
using zebexp::Defaults;
using zebexp::Empty;
using zebexp::SystemAttributes;

// A copy of a default. A null default (a type without one) leaves the
// attribute empty.
void Read(YWValue& attribute, const QZ_Value* source) {
  if (source != nullptr) attribute = *source;
}
YWValue& Of(Defaults& d, Attribute which) { return d.attribute[static_cast<int>(which)]; }

using FreshAttributes = std::unique_ptr<Defaults>;

// The start of every initialisation: the value and what every kind has
// (row, column, description), read through the object's virtual default
// operations, so the most derived type answers. Everything goes into a
// fresh set, so a failure leaves the object's own attributes as they were.
FreshAttributes BeginInitialisation(const QZ_VarParam& object) {
  const std::uint64_t n = ++zebexp::g_initialisations;
  if (n == zebexp::g_failInitialisationAt) {
    zebexp::g_failInitialisationAt = 0;
    throw zebexp::HostFault("host: initialisation refused (test fault)");
  }
  auto fresh = std::make_unique<Defaults>();
  Read(Of(*fresh, Attribute::kValue), object.QZ_DefaultVALUE());
  fresh->row = object.QZ_PQRow();
  fresh->column = object.QZ_PQCol();
  fresh->description = YWValue(object.QZ_DefaultDESCRIPTION());
  return fresh;
}

SystemAttributes* Finished(FreshAttributes fresh) {
  return zebexp::Shared(std::move(fresh))->unlayered;
}

// The widest bounds the host gives a real: room for defaults such as 1e+35.
constexpr double kHostLowest = -1e+37;
constexpr double kHostHighest = 1e+37;

// A library value as the attribute keeps it: a whole number given to a real
// attribute becomes a real, a whole real given to an integer one an integer.
YWValue Coerced(const YWValue& value, const YWValue& now) {
  const unsigned short kind = now.ValueType();
  if (value.ValueType() == YWValue::kInteger && kind == YWValue::kReal)
    return YWValue(static_cast<double>(value.Integer()));
  if (value.ValueType() == YWValue::kReal && kind == YWValue::kInteger) {
    const double x = value.Real();
    if (std::isfinite(x) && x == std::floor(x) && std::fabs(x) <= static_cast<double>(INT_MAX))
      return YWValue(static_cast<int>(x));
  }
  return value;
}

std::string ValueSummary(const QZ_Value& value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " type=%u k=%d", value.ValueType(), value.Number());
  return buf;
}

// Watches one attribute other than the value while it changes: the solver
// compiles its system anew when one reads differently (epochs.h).
class AttributeChange {
 public:
  AttributeChange(const QZ_VarParam& object, Attribute which)
      : m_object(object), m_which(which), m_watch(which != Attribute::kValue) {
    if (m_watch) m_before = object.CurrentAttribute(which);
  }
  ~AttributeChange() {
    if (m_watch && !(m_object.CurrentAttribute(m_which) == m_before))
      ++zebexp::detail::g_attributeEpoch;
  }
  AttributeChange(const AttributeChange&) = delete;
  AttributeChange& operator=(const AttributeChange&) = delete;

 private:
  const QZ_VarParam& m_object;
  Attribute m_which;
  bool m_watch;
  YWValue m_before;
};

}  // namespace

// --- the object's attributes ----------------------------------------------------

namespace {
// The chain of an object's attribute properties: each property's m_next is
// the next one, or, with bit 0 set, the object's attributes (see
// QZ_VarParam::m_attributes).
QZ_AttributeProp* ChainAt(std::uintptr_t word) {
  return reinterpret_cast<QZ_AttributeProp*>(word & ~std::uintptr_t{1});
}
bool EndsChain(std::uintptr_t word) { return (word & 1u) != 0; }

// The attribute properties' storage: slots of one size cut from large
// blocks, so that a property costs its 48 bytes and no allocator header
// (a flowsheet makes tens of thousands). Free slots are kept in a list and
// given out again; the blocks go back once no property is left.
class PropertySlots {
 public:
  static constexpr std::size_t kSlot = 48;

  void* Take() {
    std::lock_guard<std::mutex> guard(m_lock);
    void* slot = m_free;
    if (slot != nullptr) {
      ZEBEXP_UNPOISON(slot, kSlot);
      m_free = *static_cast<void**>(slot);
    } else {
      if (m_blocks.empty() || m_used == m_size) {
        // Each block twice the one before, up to kPerBlock: a small problem
        // holds little room it does not use.
        const std::size_t size =
            m_blocks.empty() ? kFirstBlock : std::min(kPerBlock, 2 * m_size);
        m_blocks.reserve(m_blocks.size() + 1);  // before the block: nothing to undo
        void* block = std::malloc(size * kSlot);
        if (block == nullptr) throw std::bad_alloc();
        ZEBEXP_POISON(block, size * kSlot);
        m_blocks.push_back(block);
        m_size = size;
        m_used = 0;
      }
      slot = static_cast<char*>(m_blocks.back()) + m_used++ * kSlot;
      ZEBEXP_UNPOISON(slot, kSlot);
    }
    ++m_live;
    return slot;
  }

  void Give(void* slot) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (--m_live == 0) {
      std::size_t size = kFirstBlock;  // the blocks' sizes, in the order they came
      for (void* block : m_blocks) {
        ZEBEXP_UNPOISON(block, size * kSlot);
        std::free(block);
        size = std::min(kPerBlock, 2 * size);
      }
      m_size = 0;
      std::vector<void*>().swap(m_blocks);
      m_free = nullptr;
      return;
    }
    *static_cast<void**>(slot) = m_free;
    m_free = slot;
    ZEBEXP_POISON(slot, kSlot);
  }

  static PropertySlots& Get() {
    static auto* slots = new PropertySlots;  // outlives every object
    return *slots;
  }

 private:
  static constexpr std::size_t kPerBlock = 1365;  // a block just under 64 KiB
  static constexpr std::size_t kFirstBlock = 21;  // just under 1 KiB
  std::mutex m_lock;
  std::vector<void*> m_blocks;  // the last one is cut until used up
  std::size_t m_size = 0;       // slots of the last block
  std::size_t m_used = 0;       // slots cut from the last block
  std::size_t m_live = 0;
  void* m_free = nullptr;  // a slot given back; each holds the next
};
}  // namespace

zebexp::SystemAttributes* QZ_VarParam::Block() const {
  std::uintptr_t word = m_attributes;
  if (EndsChain(word)) {
    // The last property holds them.
    word = ChainAt(word)->m_next;
    while (!EndsChain(word)) word = reinterpret_cast<QZ_AttributeProp*>(word)->m_next;
  }
  return reinterpret_cast<SystemAttributes*>(word & ~std::uintptr_t{1});
}

void QZ_VarParam::ReplaceBlock(SystemAttributes* block) {
  SystemAttributes* old = Block();
  const auto word = reinterpret_cast<std::uintptr_t>(block);
  if (!EndsChain(m_attributes)) {
    m_attributes = word;
  } else {
    QZ_AttributeProp* last = ChainAt(m_attributes);
    while (!EndsChain(last->m_next)) last = reinterpret_cast<QZ_AttributeProp*>(last->m_next);
    last->m_next = word | 1u;
  }
  zebexp::Release(old);
}

template <class Change>
void QZ_VarParam::ChangeAttributes(const Change& change) {
  SystemAttributes* now = Block();
  if (now != nullptr && !now->IsShared()) {
    change(*now);
    if (!now->Shareable()) return;
    // Back to what objects share: its private block goes.
    SystemAttributes* shared = nullptr;
    try {
      shared = zebexp::ShareBlock(*now);
    } catch (const std::bad_alloc&) {
      return;  // it stays private, as right
    }
    ReplaceBlock(shared);
    return;
  }
  // A shared block is never written: the change goes to a copy, which
  // becomes the block of that state.
  SystemAttributes scratch =
      now != nullptr ? SystemAttributes(*now) : SystemAttributes(zebexp::NoDefaults());
  change(scratch);
  ReplaceBlock(zebexp::Settled(std::move(scratch)));
}

// Applies a value to one attribute: a library assignment goes to the
// library's layer, any other value to the user's. Logged under the holder's
// name, with the attribute's but for the value.
long QZ_VarParam::ApplyValue(Attribute which, const QZ_VarParamProp* target, QZ_Value* value) {
  zebexp::CallLog::Get().Record("Assign", target, value, [&] {
    std::string what = zebexp::detail::Describe(this, Name());
    if (which != Attribute::kValue)
      what += std::string(".") + zebexp::kAttributeNames[static_cast<int>(which)];
    return what + (value != nullptr ? ValueSummary(*value) : std::string());
  });
  if (value == nullptr) return -1;
  if (!value->IsAssignment()) {
    SetCurrentAttribute(which, *value);
    return 0;
  }
  if (zebexp::detail::g_assignmentWatch != nullptr)
    zebexp::detail::g_assignmentWatch->Assigning(*this, static_cast<int>(which));
  const zebexp::AssignmentSources::Noted winner = zebexp::AssignmentSources::Get().Note(
      *this, which, value->ArgumentA(), value->Number(),
      Coerced(*value, CurrentAttribute(which)));
  const bool wins = winner.wins;
  {
    const AttributeChange change(*this, which);
    ChangeAttributes([&](SystemAttributes& a) { a.Set(which, false, winner.value); });
  }
  zebexp::AssignmentRecord record;
  record.target = target;
  record.holder = this;
  record.attribute = which == Attribute::kValue
                         ? ""
                         : zebexp::kAttributeNames[static_cast<int>(which)];
  record.k = value->Number();
  record.a = value->ArgumentA();
  record.b = value->ArgumentB();
  record.value = *value;
  record.applied = which == Attribute::kValue ? UserValue() == nullptr
                                               : !QZ_AttributeProp::HeldByUser(*this, which);
  record.beaten = !wins;
  record.source = zebexp::AssignmentSources::Get().runner;
  zebexp::AssignmentLog::Get().Record(std::move(record));
  return 0;
}

void QZ_VarParam::TakeLibraryLayer(Attribute which, const YWValue* winner) {
  if (zebexp::detail::g_assignmentWatch != nullptr)
    zebexp::detail::g_assignmentWatch->Assigning(*this, static_cast<int>(which));
  if (which == Attribute::kValue) {
    if (auto* set = dynamic_cast<QZ_Set*>(this)) {
      set->TakeLibraryMembers(winner);
      return;
    }
  }
  {
    const AttributeChange change(*this, which);
    if (winner != nullptr)
      ChangeAttributes([&](SystemAttributes& a) { a.Set(which, false, *winner); });
    else if (Block() != nullptr && Block()->Find(which, false) != nullptr)
      ChangeAttributes([&](SystemAttributes& a) { a.Remove(which, false); });
  }
  if (which == Attribute::kValue)
    if (auto* list = dynamic_cast<QZ_COMPONENTLISTNAME*>(this)) list->TakeNamedList();
}

// --- attribute properties ----------------------------------------------------------

QZ_AttributeProp::QZ_AttributeProp(QZ_VarParam& holder, zebexp::Attribute which)
    : m_which(which), m_holder(&holder) {
  m_label = zebexp::detail::Label(AttributeName(), nullptr);
}
QZ_AttributeProp::~QZ_AttributeProp() = default;

const char* QZ_AttributeProp::AttributeName() const {
  return zebexp::kAttributeNames[static_cast<int>(m_which)];
}

const YWValue& QZ_AttributeProp::Current() const { return m_holder->CurrentAttribute(m_which); }

void QZ_AttributeProp::SetCurrentValue(const YWValue& value) {
  m_holder->SetCurrentAttribute(m_which, value);
}

bool QZ_AttributeProp::HasUserValue() const {
  if (m_which == Attribute::kValue) return m_holder->HasUserValue();
  return HeldByUser(*m_holder, m_which);
}

bool QZ_AttributeProp::HeldByUser(const QZ_VarParam& holder, zebexp::Attribute which) {
  const int shift = zebexp::FlagShift(which);
  if (shift >= 0 && ((holder.m_userFlags >> shift) & 3u) != 0) return true;
  const SystemAttributes* attributes = holder.Block();
  return attributes != nullptr && attributes->Find(which, true) != nullptr;
}

long QZ_AttributeProp::Assign(QZ_Value* value) {
  if (m_which == Attribute::kValue) return m_holder->Assign(value);
  return m_holder->ApplyValue(m_which, this, value);
}

// --- QZ_VarParam ---------------------------------------------------------------

QZ_VarParam::QZ_VarParam()
    : m_initialisations(0), m_userValueHeld(0), m_userLogical(0), m_userFlags(0) {}
QZ_VarParam::~QZ_VarParam() {
  if (zebexp::detail::g_assignmentWatch != nullptr) zebexp::detail::g_assignmentWatch->Gone(*this);
  zebexp::AssignmentLog::Get().Forget(this);
  zebexp::AssignmentSources::Get().Forget(this);
  SystemAttributes* attributes = Block();
  if (EndsChain(m_attributes)) {
    // The properties, the last of which held the attributes.
    QZ_AttributeProp* p = ChainAt(m_attributes);
    m_attributes = 0;
    while (p != nullptr) {
      const std::uintptr_t next = p->m_next;
      p->~QZ_AttributeProp();
      PropertySlots::Get().Give(p);
      p = EndsChain(next) ? nullptr : reinterpret_cast<QZ_AttributeProp*>(next);
    }
  }
  zebexp::Release(attributes);  // with the derivative
}

QZ_VarParam& QZ_VarParam::operator=(const QZ_VarParam& other) {
  if (this == &other) return *this;
  QZ_Type::operator=(other);
  // The properties and the derivative stay with this object: a derivative
  // needs a private block to hold it.
  SystemAttributes* mine = Block();
  const SystemAttributes* theirs = other.Block();
  const YWValue* user = other.UserValue();
  const YWValue kept = user != nullptr ? *user : YWValue();
  SystemAttributes* next = nullptr;
  if (mine != nullptr && mine->Derivative() != nullptr) {
    auto own = std::make_unique<SystemAttributes>(
        theirs != nullptr ? SystemAttributes(*theirs) : SystemAttributes(zebexp::NoDefaults()));
    own->MakeRare().derivative = mine->rare->derivative;
    mine->rare->derivative = nullptr;
    next = own.release();
  } else if (theirs != nullptr && theirs->IsShared()) {
    next = const_cast<SystemAttributes*>(theirs);
    zebexp::Hold(next);
  } else if (theirs != nullptr) {
    next = zebexp::Settled(SystemAttributes(*theirs));
  }
  ReplaceBlock(next);
  m_userFlags = other.m_userFlags;
  SetUserValue(user != nullptr ? &kept : nullptr);
  ++zebexp::detail::g_attributeEpoch;
  return *this;
}

void QZ_VarParam::NoteInitialisation(const char* kind) {
  if (m_initialisations != (1u << 23) - 1) ++m_initialisations;
  zebexp::CallLog::Get().Record("InitializeSystemAttributes", this, nullptr,
                                [kind] { return std::string(kind); });
}

void QZ_VarParam::InstallAttributes(SystemAttributes* fresh, const char* kind) {
  SystemAttributes* old = Block();
  if (old != nullptr && old->Derivative() != nullptr) {
    // The derivative stays with this object, in a block of its own.
    auto own = std::make_unique<SystemAttributes>(*fresh);
    own->MakeRare().derivative = old->rare->derivative;
    old->rare->derivative = nullptr;
    fresh = own.release();
  } else {
    zebexp::Hold(fresh);
  }
  ReplaceBlock(fresh);
  m_userFlags = 0;  // the user's layers went with the old attributes
  SetUserValue(nullptr);
  NoteInitialisation(kind);
}

const YWValue* QZ_VarParam::UserValue() const {
  if (m_userLogical != 0) return zebexp::SharedConstant(YWValue(m_userLogical == 3));
  const SystemAttributes* attributes = Block();
  return attributes != nullptr ? attributes->Find(Attribute::kValue, true) : nullptr;
}

// A logical user value is kept in the object's own bits: a connection flag
// set by the host needs no attributes.
void QZ_VarParam::SetUserValue(const YWValue* value) {
  m_userLogical = 0;
  const SystemAttributes* attributes = Block();
  const bool layered = attributes != nullptr && attributes->Find(Attribute::kValue, true) != nullptr;
  if (value != nullptr && value->ValueType() != YWValue::kLogical) {
    ChangeAttributes([&](SystemAttributes& a) { a.Set(Attribute::kValue, true, *value); });
    return;
  }
  if (layered) ChangeAttributes([](SystemAttributes& a) { a.Remove(Attribute::kValue, true); });
  if (value != nullptr) m_userLogical = value->Logical() ? 3 : 2;
}

QZ_Value* QZ_VarParam::QZ_DefaultVALUE() const {
  static QZ_Value Default;  // no value
  return &Default;
}
int QZ_VarParam::QZ_PQRow() const { return 0; }
int QZ_VarParam::QZ_PQCol() const { return 0; }

const YWValue& QZ_VarParam::CurrentAttribute(zebexp::Attribute which) const {
  if (which == Attribute::kValue) {
    if (const YWValue* user = UserValue()) return *user;
  } else if (const int shift = zebexp::FlagShift(which); shift >= 0) {
    const unsigned flag = (m_userFlags >> shift) & 3u;
    if (flag != 0) return zebexp::SharedLogical(flag == 3);
  }
  const SystemAttributes* attributes = Block();
  return attributes != nullptr ? attributes->Effective(which) : Empty();
}

void QZ_VarParam::SetCurrentAttribute(zebexp::Attribute which, const YWValue& value) {
  if (which == Attribute::kValue) {
    SetCurrentValue(value);
    return;
  }
  const AttributeChange change(*this, which);
  if (const int shift = zebexp::FlagShift(which); shift >= 0) {
    // A logical goes to the bits, any other value to the block; either
    // takes the place of the other.
    if (value.ValueType() != YWValue::kLogical) {
      ChangeAttributes([&](SystemAttributes& a) { a.Set(which, true, value); });
      m_userFlags = m_userFlags & ~(3u << shift) & 63u;
      return;
    }
    const SystemAttributes* attributes = Block();
    if (attributes != nullptr && attributes->Find(which, true) != nullptr)
      ChangeAttributes([&](SystemAttributes& a) { a.Remove(which, true); });
    m_userFlags = (m_userFlags & ~(3u << shift) & 63u) | ((value.Logical() ? 3u : 2u) << shift);
    return;
  }
  ChangeAttributes([&](SystemAttributes& a) { a.Set(which, true, value); });
}

const YWValue& QZ_VarParam::CurrentValue() const { return CurrentAttribute(Attribute::kValue); }
const YWValue& QZ_VarParam::CurrentLower() const { return CurrentAttribute(Attribute::kLower); }
const YWValue& QZ_VarParam::CurrentUpper() const { return CurrentAttribute(Attribute::kUpper); }
const YWValue& QZ_VarParam::CurrentQuantity() const {
  const SystemAttributes* attributes = Block();
  return attributes != nullptr ? attributes->defaults()->quantity : Empty();
}
const YWValue& QZ_VarParam::CurrentUnit() const {
  const SystemAttributes* attributes = Block();
  return attributes != nullptr ? attributes->defaults()->unit : Empty();
}
const YWValue& QZ_VarParam::CurrentScale() const {
  const SystemAttributes* attributes = Block();
  return attributes != nullptr ? attributes->defaults()->scale : Empty();
}
const YWValue& QZ_VarParam::CurrentValidSet() const { return CurrentAttribute(Attribute::kValid); }
int QZ_VarParam::CurrentRow() const {
  const SystemAttributes* attributes = Block();
  return attributes != nullptr ? attributes->defaults()->row : 0;
}
int QZ_VarParam::CurrentColumn() const {
  const SystemAttributes* attributes = Block();
  return attributes != nullptr ? attributes->defaults()->column : 0;
}
const char* QZ_VarParam::CurrentDescription() const {
  const SystemAttributes* attributes = Block();
  return attributes != nullptr ? attributes->defaults()->description.String() : "";
}

void QZ_VarParam::SetCurrentValue(const YWValue& value) { SetUserValue(&value); }

void QZ_VarParam::SetCurrentValue(double value) {
  if (CurrentValue().ValueType() == YWValue::kInteger && std::isfinite(value) &&
      std::fabs(value) <= static_cast<double>(INT_MAX)) {
    SetCurrentValue(YWValue(static_cast<int>(std::lround(value))));
  } else {
    SetCurrentValue(YWValue(value));
  }
}

void QZ_VarParam::SetCurrentValue(const char* text) { SetCurrentValue(YWValue(text)); }

bool QZ_VarParam::HasUserValue() const { return UserValue() != nullptr; }

long QZ_VarParam::Assign(QZ_Value* value) {
  return ApplyValue(Attribute::kValue, this, value);
}

// Many variables make a property or two: each one slot of PropertySlots.
static_assert(sizeof(QZ_AttributeProp) <= PropertySlots::kSlot &&
                  sizeof(QZ_RealVarParamProp) <= PropertySlots::kSlot &&
                  sizeof(QZ_LogicalVarParamProp) <= PropertySlots::kSlot &&
                  sizeof(QZ_SpecVarParamProp) <= PropertySlots::kSlot &&
                  sizeof(QZ_SetVarParamProp) <= PropertySlots::kSlot,
              "an attribute property grew");
static_assert(PropertySlots::kSlot % alignof(std::max_align_t) == 0);

template <class Prop>
Prop& QZ_VarParam::PropertyOf(Attribute which) {
  QZ_AttributeProp* first = EndsChain(m_attributes) ? ChainAt(m_attributes) : nullptr;
  for (QZ_AttributeProp* p = first; p != nullptr;) {
    if (p->Which() == which) return static_cast<Prop&>(*p);
    p = EndsChain(p->m_next) ? nullptr : reinterpret_cast<QZ_AttributeProp*>(p->m_next);
  }
  void* block = PropertySlots::Get().Take();
  Prop* made = nullptr;
  try {
    made = ::new (block) Prop(*this, which);
  } catch (...) {
    PropertySlots::Get().Give(block);
    throw;
  }
  if (first == nullptr) {
    // The first property: it ends the chain, and holds the attributes.
    made->m_next = m_attributes | 1u;
    m_attributes = reinterpret_cast<std::uintptr_t>(made) | 1u;
  } else {
    // After the first, which stays first.
    made->m_next = first->m_next;
    first->m_next = reinterpret_cast<std::uintptr_t>(made);
  }
  return *made;
}

QZ_AttributeProp& QZ_VarParam::AttributeProperty(zebexp::Attribute which) {
  switch (which) {
    case Attribute::kValue: break;
    case Attribute::kLower:
    case Attribute::kUpper: return PropertyOf<QZ_RealVarParamProp>(which);
    case Attribute::kValid: return PropertyOf<QZ_SetVarParamProp>(which);
    case Attribute::kSpec: return PropertyOf<QZ_SpecVarParamProp>(which);
    case Attribute::kRecord:
    case Attribute::kIsConnected:
    case Attribute::kIsMatched:
    case Attribute::kIsConnectedAsOutput: return PropertyOf<QZ_LogicalVarParamProp>(which);
  }
  return PropertyOf<QZ_AttributeProp>(which);
}
QZ_AttributeProp& QZ_VarParam::VALUE() { return PropertyOf<QZ_AttributeProp>(Attribute::kValue); }
QZ_RealVarParamProp& QZ_VarParam::LOWER() {
  return PropertyOf<QZ_RealVarParamProp>(Attribute::kLower);
}
QZ_RealVarParamProp& QZ_VarParam::UPPER() {
  return PropertyOf<QZ_RealVarParamProp>(Attribute::kUpper);
}

bool QZ_VarParam::IsSolverVariable() const { return false; }
bool QZ_VarParam::IsDefaultAssignment() const { return false; }

// --- real variables --------------------------------------------------------------

QZ_Variable::QZ_Variable() = default;
QZ_Variable::~QZ_Variable() = default;
bool QZ_Variable::IsSolverVariable() const { return true; }
double QZ_Variable::QZ_UPPERValue() const { return CurrentUpper().Real(); }
double QZ_Variable::QZ_LOWERValue() const { return CurrentLower().Real(); }
void QZ_Variable::InitializeSystemAttributes() {
  FreshAttributes fresh = BeginInitialisation(*this);
  Read(Of(*fresh, Attribute::kLower), QZ_DefaultLOWER());
  Read(Of(*fresh, Attribute::kUpper), QZ_DefaultUPPER());
  Read(fresh->quantity, QZ_DefaultPHYSICALQUANTITY());
  Read(fresh->unit, QZ_DefaultBASEUOMNAME());
  Read(fresh->scale, QZ_DefaultSCALE());
  Read(Of(*fresh, Attribute::kSpec), QZ_DefaultSPEC());
  Of(*fresh, Attribute::kRecord) = YWValue(false);
  Of(*fresh, Attribute::kIsConnected) = YWValue(false);
  Of(*fresh, Attribute::kIsMatched) = YWValue(false);
  InstallAttributes(Finished(std::move(fresh)), "Variable");
}

const YWValue* QZ_Variable::UserValue() const {
  return m_userValueHeld ? &m_userValue : nullptr;
}

void QZ_Variable::SetUserValue(const YWValue* value) {
  if (value == nullptr) {
    m_userValueHeld = 0;
    m_userValue.Clear();
    return;
  }
  m_userValue = *value;
  m_userValueHeld = 1;
}

QZ_Value* QZ_Variable::QZ_DefaultSPEC() const {
  static QZ_Value Default(QZ_SPEC_FREE, 0u);
  return &Default;
}

double QZ_Variable::v() const { return CurrentValue().Real(); }
QZ_SpecVarParamProp& QZ_Variable::SPEC() {
  return PropertyOf<QZ_SpecVarParamProp>(Attribute::kSpec);
}
QZ_LogicalVarParamProp& QZ_Variable::RECORD() {
  return PropertyOf<QZ_LogicalVarParamProp>(Attribute::kRecord);
}
QZ_LogicalVarParamProp& QZ_Variable::ISCONNECTED() {
  return PropertyOf<QZ_LogicalVarParamProp>(Attribute::kIsConnected);
}
QZ_LogicalVarParamProp& QZ_Variable::ISMATCHED() {
  return PropertyOf<QZ_LogicalVarParamProp>(Attribute::kIsMatched);
}
QZ_LogicalVarParamProp& QZ_Variable::ISCONNECTEDASOUTPUT() {
  return PropertyOf<QZ_LogicalVarParamProp>(Attribute::kIsConnectedAsOutput);
}
double QZ_Variable::Time() { return zebexp::SimulationTime(); }
QZ_SpecType QZ_Variable::CurrentSpec() const {
  const QZ_SpecType spec = CurrentAttribute(Attribute::kSpec).Spec();
  return spec != 0 ? spec : QZ_SPEC_FREE;
}

QZ_Variable& QZ_Variable::DERIVATIVE() {
  SystemAttributes* attributes = Block();
  if (attributes != nullptr && attributes->Derivative() != nullptr)
    return *attributes->Derivative();
  if (attributes == nullptr || attributes->IsShared()) {
    // A private block to hold it.
    auto own = std::make_unique<SystemAttributes>(
        attributes != nullptr ? SystemAttributes(*attributes)
                              : SystemAttributes(zebexp::NoDefaults()));
    ReplaceBlock(own.release());
    attributes = Block();
  }
  SystemAttributes::Rare& rare = attributes->MakeRare();
  rare.derivative = new zebexp::DerivativeVariable(*this);
  return *rare.derivative;
}
QZ_Variable* QZ_Variable::DerivativeOf() const { return nullptr; }

QZ_Value* QZ_Variable::QZ_DefaultVALUE() const {
  static QZ_Value Default(1.0, 0u);
  return &Default;
}
QZ_Value* QZ_Variable::QZ_DefaultLOWER() const {
  static QZ_Value Default(kHostLowest, 0u);
  return &Default;
}
QZ_Value* QZ_Variable::QZ_DefaultUPPER() const {
  static QZ_Value Default(kHostHighest, 0u);
  return &Default;
}
QZ_Value* QZ_Variable::QZ_DefaultPHYSICALQUANTITY() const {
  static QZ_Value Default("", 0u);  // no physical quantity
  return &Default;
}
QZ_Value* QZ_Variable::QZ_DefaultBASEUOMNAME() const {
  static QZ_Value Default("", 0u);
  return &Default;
}
QZ_Value* QZ_Variable::QZ_DefaultSCALE() const {
  static QZ_Value Default(1.0, 0u);
  return &Default;
}

QZ_REALVARIABLE::QZ_REALVARIABLE(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_REALVARIABLE::~QZ_REALVARIABLE() = default;
const char* QZ_REALVARIABLE::QZ_ContainerId() { return "Variable REALVARIABLE"; }

// --- parameters ------------------------------------------------------------------

QZ_REALPARAMETER::QZ_REALPARAMETER(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_REALPARAMETER::~QZ_REALPARAMETER() = default;
void QZ_REALPARAMETER::InitializeSystemAttributes() {
  FreshAttributes fresh = BeginInitialisation(*this);
  Read(Of(*fresh, Attribute::kLower), QZ_DefaultLOWER());
  Read(Of(*fresh, Attribute::kUpper), QZ_DefaultUPPER());
  Read(fresh->quantity, QZ_DefaultPHYSICALQUANTITY());
  Read(fresh->unit, QZ_DefaultBASEUOMNAME());
  InstallAttributes(Finished(std::move(fresh)), "REALPARAMETER");
}
const char* QZ_REALPARAMETER::QZ_ContainerId() { return "Parameter REALPARAMETER"; }
double QZ_REALPARAMETER::v() const { return CurrentValue().Real(); }

QZ_Value* QZ_REALPARAMETER::QZ_DefaultVALUE() const {
  static QZ_Value Default(0.0, 0u);
  return &Default;
}
QZ_Value* QZ_REALPARAMETER::QZ_DefaultLOWER() const {
  static QZ_Value Default(kHostLowest, 0u);
  return &Default;
}
QZ_Value* QZ_REALPARAMETER::QZ_DefaultUPPER() const {
  static QZ_Value Default(kHostHighest, 0u);
  return &Default;
}
QZ_Value* QZ_REALPARAMETER::QZ_DefaultPHYSICALQUANTITY() const {
  static QZ_Value Default("", 0u);
  return &Default;
}
QZ_Value* QZ_REALPARAMETER::QZ_DefaultBASEUOMNAME() const {
  static QZ_Value Default("", 0u);
  return &Default;
}

QZ_INTEGERPARAMETER::QZ_INTEGERPARAMETER(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_INTEGERPARAMETER::~QZ_INTEGERPARAMETER() = default;
void QZ_INTEGERPARAMETER::InitializeSystemAttributes() {
  FreshAttributes fresh = BeginInitialisation(*this);
  Read(Of(*fresh, Attribute::kLower), QZ_DefaultLOWER());
  Read(Of(*fresh, Attribute::kUpper), QZ_DefaultUPPER());
  InstallAttributes(Finished(std::move(fresh)), "INTEGERPARAMETER");
}
const char* QZ_INTEGERPARAMETER::QZ_ContainerId() { return "Parameter INTEGERPARAMETER"; }
int QZ_INTEGERPARAMETER::v() const {
  const YWValue& value = CurrentValue();
  if (value.ValueType() != YWValue::kReal) return value.Integer();
  const double x = value.Real();
  return std::isfinite(x) && std::fabs(x) <= static_cast<double>(INT_MAX) ? static_cast<int>(x)
                                                                           : 0;
}

QZ_Value* QZ_INTEGERPARAMETER::QZ_DefaultVALUE() const {
  static QZ_Value Default(0, 0u);
  return &Default;
}
QZ_Value* QZ_INTEGERPARAMETER::QZ_DefaultLOWER() const {
  static QZ_Value Default(INT_MIN, 0u);
  return &Default;
}
QZ_Value* QZ_INTEGERPARAMETER::QZ_DefaultUPPER() const {
  static QZ_Value Default(INT_MAX, 0u);
  return &Default;
}

QZ_STRINGPARAMETER::QZ_STRINGPARAMETER(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_STRINGPARAMETER::~QZ_STRINGPARAMETER() = default;
void QZ_STRINGPARAMETER::InitializeSystemAttributes() {
  FreshAttributes fresh = BeginInitialisation(*this);
  Read(Of(*fresh, Attribute::kValid), QZ_DefaultVALID());
  InstallAttributes(Finished(std::move(fresh)), "STRINGPARAMETER");
}
const char* QZ_STRINGPARAMETER::QZ_ContainerId() { return "Parameter STRINGPARAMETER"; }
const char* QZ_STRINGPARAMETER::v() const { return CurrentValue().String(); }
QZ_SetVarParamProp& QZ_STRINGPARAMETER::VALID() {
  return PropertyOf<QZ_SetVarParamProp>(Attribute::kValid);
}

QZ_Value* QZ_STRINGPARAMETER::QZ_DefaultVALUE() const {
  static QZ_Value Default("", 0u);  // no text chosen
  return &Default;
}
QZ_Value* QZ_STRINGPARAMETER::QZ_DefaultVALID() const {
  static QZ_StrSetValue Value(static_cast<const char*>(nullptr));  // no valid values
  static QZ_Value Default(Value, 0u);
  return &Default;
}

QZ_LOGICALPARAMETER::QZ_LOGICALPARAMETER(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_LOGICALPARAMETER::~QZ_LOGICALPARAMETER() = default;
void QZ_LOGICALPARAMETER::InitializeSystemAttributes() { NoteInitialisation("LOGICALPARAMETER"); }
const char* QZ_LOGICALPARAMETER::QZ_ContainerId() { return "Parameter LOGICALPARAMETER"; }
bool QZ_LOGICALPARAMETER::v() const { return CurrentValue().Logical(); }

QZ_FalseLOGICALPARAMETER::QZ_FalseLOGICALPARAMETER(bool init) : QZ_LOGICALPARAMETER(init) {}
QZ_FalseLOGICALPARAMETER::~QZ_FalseLOGICALPARAMETER() = default;
const char* QZ_FalseLOGICALPARAMETER::QZ_ContainerId() { return "Parameter FalseLOGICALPARAMETER"; }

// --- sets --------------------------------------------------------------------------

QZ_Set::QZ_Set() : QZ_Set(true) {}
// A set holds no state of its own until it is given members:
// until then it reads the shared empty state of its kind.
namespace {
zebexp::SetState* EmptySetState(bool texts) {
  static auto* const textStates = new zebexp::SetState(true);
  static auto* const integerStates = new zebexp::SetState(false);
  return texts ? textStates : integerStates;
}
bool Shares(const zebexp::SetState* state) { return state == EmptySetState(state->texts); }
}  // namespace

QZ_Set::QZ_Set(bool texts) : m_set(EmptySetState(texts)) {}

namespace {
zebexp::RefusedIndexSet g_refusedIndexSet;  // zebexp::TakeRefusedIndexSet
}  // namespace

zebexp::RefusedIndexSet zebexp::TakeRefusedIndexSet() {
  return std::exchange(g_refusedIndexSet, RefusedIndexSet());
}

zebexp::SetState& QZ_Set::Own() {
  if (Shares(m_set)) m_set = new zebexp::SetState(m_set->texts);
  return *m_set;
}

QZ_Set::~QZ_Set() {
  // Arrays still bound lose their binding and their elements; none keeps a
  // pointer to this set.
  zebexp::PointerWord<QZ_Matrix> arrays(m_arrays);
  for (QZ_Matrix* array : arrays.InOrder()) array->SetGone(this);
  arrays.Reset();
  if (!Shares(m_set)) delete m_set;
  if (g_refusedIndexSet.set == this) g_refusedIndexSet.set = nullptr;
}

QZ_Set& QZ_Set::operator=(const QZ_Set& other) {
  if (this == &other) return *this;
  QZ_VarParam::operator=(other);
  SetMembers(other.Members());
  if (other.m_set->byUser != m_set->byUser) Own().byUser = other.m_set->byUser;
  return *this;
}

bool QZ_Set::HoldsTexts() const { return m_set->texts; }
const QZ_SetValue& QZ_Set::Members() const { return m_set->members; }
const YWValue& QZ_Set::CurrentValue() const { return m_set->members; }
int QZ_Set::BoundArrays() const {
  std::uintptr_t word = m_arrays;  // read only
  return static_cast<int>(zebexp::PointerWord<QZ_Matrix>(word).Size());
}

namespace {
// Whether two sets of one kind hold the same members in the same order,
// texts compared as they are written.
bool SameMembers(const QZ_SetValue& a, const QZ_SetValue& b) {
  const int n = a.SetSize();
  if (n != b.SetSize()) return false;
  const bool texts = a.ValueType() != YWValue::kIntSet;
  for (int i = 0; i < n; ++i)
    if (texts ? std::strcmp(a.String(i), b.String(i)) != 0 : a.Integer(i) != b.Integer(i))
      return false;
  return true;
}
}  // namespace

long QZ_Set::SetMembers(const YWValue& value) {
  const bool fits = value.IsSet() && (value.SetSize() == 0 ||
                                      (value.ValueType() != YWValue::kIntSet) == m_set->texts);
  if (!fits) {
    zebexp::CallLog::Get().Record("SetMembers", this, &value, [&] {
      char text[64];
      std::snprintf(text, sizeof text, " refused: type=%u", value.ValueType());
      return zebexp::detail::Describe(this, Name()) + text;
    });
    return kRefused;
  }
  // More members than a set holds: refused, the first such set noted.
  if (value.SetSize() > zebexp::kLargestIndexSet) {
    if (g_refusedIndexSet.set == nullptr && g_refusedIndexSet.size == 0)
      g_refusedIndexSet = {this, value.SetSize()};
    return kRefused;
  }
  QZ_SetValue fresh(m_set->texts ? YWValue::kTextSet : YWValue::kIntSet);
  fresh += value;  // keeps the first of members that compare equal
  // The same members again: the bound arrays hold their elements already,
  // unless some could not be made, which the arrays then try again.
  if (SameMembers(fresh, m_set->members) && m_set->arraysMissing == 0) return 0;
  Own().members = fresh;

  // Every bound array follows; one that goes away while another follows
  // (an element of one may hold the other) is skipped.
  long status = 0;
  zebexp::PointerWord<QZ_Matrix> arrays(m_arrays);
  for (QZ_Matrix* array : arrays.InOrder()) {
    if (!arrays.Contains(array)) continue;
    // Within a deferred run the array keeps what left the set until the run
    // is over (zebexp/arrays.h).
    if (zebexp::DeferredArrays::Active()) zebexp::DeferredArrays::Note(*array);
    if (array->Synchronise() < 0) status = kElementsMissing;
  }
  return status;
}

long QZ_Set::Assign(QZ_Value* value) {
  zebexp::CallLog::Get().Record("Assign", this, value, [&] {
    char text[96] = "";
    if (value != nullptr)
      std::snprintf(text, sizeof text, " type=%u k=%d flags=%u", value->ValueType(),
                    value->Number(), value->Flags());
    return zebexp::detail::Describe(this, Name()) + text;
  });
  if (value == nullptr) return kRefused;
  if (!value->IsAssignment()) return SetMembers(*value);
  // A library assignment: the user's members stand, and one of higher
  // precedence.
  const bool fits = value->IsSet() && (value->SetSize() == 0 ||
                                       (value->ValueType() != YWValue::kIntSet) == m_set->texts);
  if (fits && zebexp::detail::g_assignmentWatch != nullptr)
    zebexp::detail::g_assignmentWatch->Assigning(*this, static_cast<int>(Attribute::kValue));
  const bool applied = !m_set->byUser;
  long status = kRefused;
  bool wins = false;
  if (fits) {
    zebexp::AssignmentSources& sources = zebexp::AssignmentSources::Get();
    const zebexp::AssignmentSources::Noted winner =
        sources.Note(*this, Attribute::kValue, value->ArgumentA(), value->Number(), *value);
    wins = winner.wins;
    const YWValue& members = winner.value;  // the arrays that follow may assign
    status = applied ? SetMembers(members) : 0;
  } else {
    SetMembers(*value);  // refused, and said so
  }
  zebexp::AssignmentRecord record;
  record.target = this;
  record.holder = this;
  record.k = value->Number();
  record.a = value->ArgumentA();
  record.b = value->ArgumentB();
  record.value = *value;
  record.applied = applied && status != kRefused;
  record.beaten = fits && !wins;
  record.source = zebexp::AssignmentSources::Get().runner;
  zebexp::AssignmentLog::Get().Record(std::move(record));
  return status;
}

void QZ_Set::TakeLibraryMembers(const YWValue* winner) {
  if (m_set->byUser) return;
  if (winner != nullptr)
    SetMembers(*winner);
  else
    SetMembers(QZ_SetValue(m_set->texts ? YWValue::kTextSet : YWValue::kIntSet));
}

void QZ_Set::SetCurrentValue(const YWValue& value) {
  if (SetMembers(value) != kRefused) Own().byUser = true;
}

// --- internal index sets -----------------------------------------------------------

long QZ_Container::InitialiseInternalIndexSet(QZ_Set& set, QZ_Value* value, int pass) {
  zebexp::CallLog::Get().Record("InitialiseInternalIndexSet", this, &set, [&] {
    std::string text = zebexp::detail::Describe(&set, set.Name()) + " pass=" + std::to_string(pass);
    if (value != nullptr) text += " k=" + std::to_string(value->Number());
    return text;
  });
  if (value == nullptr) return QZ_Set::kRefused;
  if (zebexp::detail::g_assignmentWatch != nullptr)
    zebexp::detail::g_assignmentWatch->Assigning(set, static_cast<int>(Attribute::kValue));
  const long status = set.SetMembers(*value);
  zebexp::AssignmentRecord record;
  record.target = &set;
  record.holder = &set;
  record.k = value->Number();
  record.a = value->ArgumentA();
  record.b = value->ArgumentB();
  record.value = *value;
  record.applied = status != QZ_Set::kRefused;
  record.pass = pass;
  zebexp::AssignmentLog::Get().Record(std::move(record));
  return status;
}

void QZ_Set::Attach(QZ_Matrix* array) { zebexp::PointerWord<QZ_Matrix>(m_arrays).Add(array); }

void QZ_Set::Detach(QZ_Matrix* array) { zebexp::PointerWord<QZ_Matrix>(m_arrays).Remove(array); }

void QZ_Set::ArrayMissing(bool missing) {
  if (Shares(m_set)) return;
  m_set->arraysMissing += missing ? 1 : -1;
}

QZ_STRINGSET::QZ_STRINGSET(bool init) : QZ_Set(true) {
  if (init) InitializeSystemAttributes();
}
QZ_STRINGSET::~QZ_STRINGSET() = default;
void QZ_STRINGSET::InitializeSystemAttributes() { NoteInitialisation("STRINGSET"); }
const char* QZ_STRINGSET::QZ_ContainerId() { return "Set STRINGSET"; }

QZ_INTEGERSET::QZ_INTEGERSET() : QZ_Set(false) { NoteInitialisation("INTEGERSET"); }
QZ_INTEGERSET::~QZ_INTEGERSET() = default;
const char* QZ_INTEGERSET::QZ_ContainerId() { return "Set INTEGERSET"; }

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
