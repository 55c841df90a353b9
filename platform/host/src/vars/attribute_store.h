// An object's system attributes: its defaults and the layers given over them,
// kept in blocks objects of alike attributes share; and a set's state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "zebexp/vars.h"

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
    return Layer{static_cast<Attribute>(t & kWhich), (t & kUser) != 0, (t & kOwned) != 0,
                 value_[i]};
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

// The shared values and blocks (attribute_store.cpp).
const YWValue& Empty();
const YWValue& SharedLogical(bool value);
const YWValue* SharedConstant(const YWValue& value);
bool Alike(const YWValue& a, const YWValue& b);
std::size_t HashOf(const YWValue& v);
const Defaults* Shared(std::unique_ptr<Defaults> fresh);
const Defaults* NoDefaults();
SystemAttributes* ShareBlock(const SystemAttributes& content);
SystemAttributes* Settled(SystemAttributes&& content);
void Hold(SystemAttributes* block);
void Release(SystemAttributes* block);

}  // namespace zebexp
