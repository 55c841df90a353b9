// The blocks of system attributes objects hold, and the values they share.

#include "vars/attribute_store.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zebexp/assignment_log.h"
#include "zebexp/testing.h"
#include "zebexp/vars.h"

namespace zebexp {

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
    case YWValue::kLogical:
      return &SharedLogical(value.Logical());
    case YWValue::kSpec: {
      static auto* specs = new std::vector<std::pair<int, const YWValue*>>;  // lives on
      for (const auto& [code, shared] : *specs)
        if (code == value.Spec()) return shared;
      specs->emplace_back(value.Spec(), new YWValue(value.Spec()));
      return specs->back().second;
    }
    default:
      break;
  }
  return nullptr;
}

namespace {

// The one copy of a scalar many layers hold: the bounds, start values and
// options a model library gives each of its instances. The first kPooled
// distinct integers, reals and texts given get one, kept for the life of
// the process; a value after those, or a set, gets none (null).
const YWValue* Pooled(const YWValue& value) {
  constexpr std::size_t kPooled = 1024;
  switch (value.ValueType()) {
    case YWValue::kInteger:
    case YWValue::kReal:
    case YWValue::kText:
      break;
    default:
      return nullptr;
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

}  // namespace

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
    case YWValue::kLogical:
      return a.Integer() == b.Integer();
    case YWValue::kSpec:
      return a.Spec() == b.Spec();
    case YWValue::kText:
      return std::strcmp(a.String(), b.String()) == 0;
    default:
      break;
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
  std::size_t h =
      static_cast<std::size_t>(fresh->row) * 131 + static_cast<std::size_t>(fresh->column);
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
  const Layer fresh{which, user, shared == nullptr,
                    shared != nullptr ? shared : new YWValue(value)};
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

SystemAttributes::~SystemAttributes() {
  for (std::size_t i = 0, n = Count(); i < n; ++i)
    if (const Layer l = At(i); l.owned) delete l.value;
}

}  // namespace zebexp
