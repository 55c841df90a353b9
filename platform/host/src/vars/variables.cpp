// Variables and parameters: their attributes as properties, their defaults
// and values.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "asan_poison.h"
#include "assignment_watch.h"
#include "epochs.h"
#include "registry.h"
#include "vars/assignment_ledger.h"
#include "vars/attribute_store.h"
#include "zebexp/assignment_log.h"
#include "zebexp/evaluate.h"
#include "zebexp/log.h"
#include "zebexp/testing.h"
#include "zebexp/vars.h"

namespace zebexp {

namespace {
// Counts each call of BeginInitialisation, the refused ones too. g_failInitialisationAt is a
// position in that count; 0 means no fault is armed, and the count is raised before it is
// compared, so the first call is number 1.
std::uint64_t g_initialisations = 0;
std::uint64_t g_failInitialisationAt = 0;

// Indexed by the numeric value of Attribute, so the order here must follow the enumerators. The
// same numbers index Defaults::attribute and are handed to the assignment watch.
const char* const kAttributeNames[] = {"VALUE",       "LOWER",     "UPPER",
                                       "VALID",       "SPEC",      "RECORD",
                                       "ISCONNECTED", "ISMATCHED", "ISCONNECTEDASOUTPUT"};

// The place of an attribute's user value in QZ_VarParam::m_userFlags; -1
// for an attribute whose layers are all kept in its block.
int FlagShift(Attribute which) {
  // Each flag takes two bits, read as 0 for no user value, 2 for false and 3 for true. A shift of
  // 2 therefore puts a true ISMATCHED at 3 << 2 = 12, and the three flags together fill six bits,
  // which is where the mask 63 in SetCurrentAttribute comes from.
  switch (which) {
    case Attribute::kIsConnected:
      return 0;
    case Attribute::kIsMatched:
      return 2;
    case Attribute::kIsConnectedAsOutput:
      return 4;
    default:
      break;
  }
  return -1;
}
}  // namespace

void FailInitialisationAt(std::uint64_t n) {
  // n counts from the next initialisation. With 40 done, n = 3 stores 43, so two more succeed and
  // the one after them throws. n = 0 disarms.
  g_failInitialisationAt = n == 0 ? 0 : g_initialisations + n;
}

// A variable's time derivative: a real variable of its own that names the
// variable it belongs to.
class DerivativeVariable : public QZ_Variable {
 public:
  // Initialising in this constructor's body, not in a base constructor, makes the virtual default
  // operations answer as DerivativeVariable, so the value starts at 0.0 and not at the 1.0 of
  // QZ_Variable.
  explicit DerivativeVariable(QZ_Variable& of) : m_of(&of) { InitializeSystemAttributes(); }
  ~DerivativeVariable() override = default;
  QZ_Value* QZ_DefaultVALUE() const override {
    static QZ_Value Default(0.0, 0u);
    return &Default;
  }
  QZ_Variable* DerivativeOf() const override { return m_of; }

 private:
  // Not owned. The variable pointed to holds this object through its attribute block and releases
  // that block in its destructor, so the pointer serves for the derivative's whole life.
  QZ_Variable* m_of;
};

// The block that holds a derivative owns it. Code that moves one to another block has to null the
// pointer in the old block first, as QZ_VarParam::operator= and InstallAttributes do, or it would
// be deleted here while still in use.
SystemAttributes::Rare::~Rare() { delete derivative; }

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
    // Disarmed before the throw, so one request fails one initialisation and a retry goes through.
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

// The result is the block without layers that belongs to the shared defaults, not one made for the
// caller. InstallAttributes therefore either takes a hold on it or copies it.
SystemAttributes* Finished(FreshAttributes fresh) {
  return zebexp::Shared(std::move(fresh))->unlayered;
}

// The widest bounds the host gives a real: room for defaults such as 1e+35.
constexpr double kHostLowest = -1e+37;
constexpr double kHostHighest = 1e+37;

// A library value as the attribute keeps it: a whole number given to a real
// attribute becomes a real, a whole real given to an integer one an integer.
YWValue Coerced(const YWValue& value, const YWValue& now) {
  // The type aimed at is that of what the attribute reads now, so an empty attribute takes the
  // value as it comes. For example, integer 3 for a real attribute becomes 3.0 and real 2.0 for an
  // integer one becomes 2, while 2.5 and 3e9 stay real, having no int equal to them.
  const unsigned short kind = now.ValueType();
  if (value.ValueType() == YWValue::kInteger && kind == YWValue::kReal)
    return YWValue(static_cast<double>(value.Integer()));
  if (value.ValueType() == YWValue::kReal && kind == YWValue::kInteger) {
    // The finite and range tests guard the cast, because converting a double outside int's range
    // is undefined. The range is symmetric, so -2147483648.0 also stays real.
    const double x = value.Real();
    if (std::isfinite(x) && x == std::floor(x) && std::fabs(x) <= static_cast<double>(INT_MAX))
      return YWValue(static_cast<int>(x));
  }
  return value;
}

std::string ValueSummary(const QZ_Value& value) {
  char buf[64];
  // The longest text, \" type=65535 k=-2147483648\", has 25 characters, so the buffer has room to
  // spare.
  std::snprintf(buf, sizeof buf, " type=%u k=%d", value.ValueType(), value.Number());
  return buf;
}

// Watches one attribute other than the value while it changes: the solver
// compiles its system anew when one reads differently (epochs.h).
class AttributeChange {
 public:
  AttributeChange(const QZ_VarParam& object, Attribute which)
      : m_object(object), m_which(which), m_watch(which != Attribute::kValue) {
    // A copy, not a reference, since the block that the old value lies in may be released by the
    // change being watched.
    if (m_watch) m_before = object.CurrentAttribute(which);
  }
  // Compares what the attribute reads, not what a layer holds. A library value stored beneath a
  // user value changes nothing a reader sees and leaves the epoch alone. The object must therefore
  // be made before the change and leave scope after it.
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
  // Bit 0 can serve as a mark because properties and blocks lie at even addresses. With two
  // properties, m_attributes is first|1, first->m_next is the plain address of the second, and
  // second->m_next is block|1. With no property, m_attributes is the plain block address.
  return reinterpret_cast<QZ_AttributeProp*>(word & ~std::uintptr_t{1});
}
bool EndsChain(std::uintptr_t word) { return (word & 1u) != 0; }

// The attribute properties' storage: slots of one size cut from large
// blocks, so that a property costs its 48 bytes and no allocator header
// (a flowsheet makes tens of thousands). Free slots are kept in a list and
// given out again; the blocks go back once no property is left.
class PropertySlots {
 public:
  // The static_assert on the property classes further down holds each of them to this size. A
  // class that grows past it needs a larger slot, still a multiple of the strictest alignment.
  static constexpr std::size_t kSlot = 48;

  void* Take() {
    // The lock covers the free list, the block list and the counters together. Slots come from the
    // free list first, then from the uncut rest of the last block, and only then from a new block.
    std::lock_guard<std::mutex> guard(m_lock);
    void* slot = m_free;
    if (slot != nullptr) {
      // Give poisons a returned slot, so it has to be opened before the link stored in its first
      // bytes can be read.
      ZEBEXP_UNPOISON(slot, kSlot);
      m_free = *static_cast<void**>(slot);
    } else {
      if (m_blocks.empty() || m_used == m_size) {
        // Each block twice the one before, up to kPerBlock: a small problem
        // holds little room it does not use.
        const std::size_t size = m_blocks.empty() ? kFirstBlock : std::min(kPerBlock, 2 * m_size);
        m_blocks.reserve(m_blocks.size() + 1);  // before the block: nothing to undo
        void* block = std::malloc(size * kSlot);
        if (block == nullptr) throw std::bad_alloc();
        // The whole block starts out poisoned and is opened slot by slot, so that under the
        // address sanitizer a touch of room not yet given out is reported.
        ZEBEXP_POISON(block, size * kSlot);
        m_blocks.push_back(block);
        m_size = size;
        m_used = 0;
      }
      // Slots are cut in order: with m_used = 5 the slot starts 240 bytes into the block, and
      // m_used becomes 6.
      slot = static_cast<char*>(m_blocks.back()) + m_used++ * kSlot;
      ZEBEXP_UNPOISON(slot, kSlot);
    }
    ++m_live;
    return slot;
  }

  void Give(void* slot) {
    std::lock_guard<std::mutex> guard(m_lock);
    // With the last live slot gone, every block is freed, including those whose slots sit in the
    // free list.
    if (--m_live == 0) {
      // The sizes are not stored but worked out again by the rule in Take: 21, 42, 84, 168, 336,
      // 672, 1344, then 1365 from there on. A change to the growth rule has to be made in both
      // places, or the wrong range is unpoisoned.
      std::size_t size = kFirstBlock;  // the blocks' sizes, in the order they came
      for (void* block : m_blocks) {
        ZEBEXP_UNPOISON(block, size * kSlot);
        std::free(block);
        size = std::min(kPerBlock, 2 * size);
      }
      m_size = 0;
      // The swap gives up the vector's capacity as well. An empty m_blocks is what makes the next
      // Take start again at kFirstBlock, so m_used needs no reset here.
      std::vector<void*>().swap(m_blocks);
      // The listed slots lay in the blocks just freed, so the list must not survive them.
      m_free = nullptr;
      return;
    }
    *static_cast<void**>(slot) = m_free;
    m_free = slot;
    // Poisoned last, because the link to the next free slot has just been written into the slot
    // itself.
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

// Returns null for an object that has no attributes yet. An unmarked m_attributes is the block
// itself; a marked one leads along the properties to the last one's m_next, which is the block
// with bit 0 set.
zebexp::SystemAttributes* QZ_VarParam::Block() const {
  std::uintptr_t word = m_attributes;
  if (EndsChain(word)) {
    // The last property holds them.
    word = ChainAt(word)->m_next;
    while (!EndsChain(word)) word = reinterpret_cast<QZ_AttributeProp*>(word)->m_next;
  }
  // Clearing bit 0 serves both cases, as the address read directly from m_attributes has it clear
  // already.
  return reinterpret_cast<SystemAttributes*>(word & ~std::uintptr_t{1});
}

// Takes over the caller's hold on the new block and gives up the object's hold on the old one. The
// address goes wherever the old one stood: in m_attributes, or in the last property's m_next,
// where it must carry the mark that ends the chain. A null block is allowed and is stored as 0 or
// as 1.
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
  // Released last, so that installing the block the object already has works as long as the caller
  // took a hold on it first.
  zebexp::Release(old);
}

// Runs the change on the attributes without touching a block other objects may read. A private
// block is changed in place and then exchanged for a shared one if its new state allows it; a
// shared or absent one is copied first. The block may be replaced either way, so pointers and
// references into it must not be kept across a call.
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
  // Only the scratch copy is at stake here: if the change or the settling throws, the object still
  // has its old block.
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
  // A null value is logged and refused with -1. Both other paths return 0, even when the library
  // value ends up hidden or beaten.
  if (value == nullptr) return -1;
  // A user's value gets no entry in the assignment log; the records below are for library
  // assignments.
  if (!value->IsAssignment()) {
    SetCurrentAttribute(which, *value);
    return 0;
  }
  // Told before anything is noted or stored, while the attribute still reads its old value.
  if (zebexp::detail::g_assignmentWatch != nullptr)
    zebexp::detail::g_assignmentWatch->Assigning(*this, static_cast<int>(which));
  const zebexp::AssignmentSources::Noted winner = zebexp::AssignmentSources::Get().Note(
      *this, which, value->ArgumentA(), value->Number(), Coerced(*value, CurrentAttribute(which)));
  const bool wins = winner.wins;
  {
    // The braces end the watch right after the change, so the epoch is raised before the record is
    // written. What is stored is the winner's value, which need not be the one just assigned.
    const AttributeChange change(*this, which);
    ChangeAttributes([&](SystemAttributes& a) { a.Set(which, false, winner.value); });
  }
  zebexp::AssignmentRecord record;
  record.target = target;
  record.holder = this;
  record.attribute =
      which == Attribute::kValue ? "" : zebexp::kAttributeNames[static_cast<int>(which)];
  record.k = value->Number();
  record.a = value->ArgumentA();
  record.b = value->ArgumentB();
  record.value = *value;
  // The library layer is written even when a user value covers it; applied tells whether the layer
  // can be seen. It is independent of beaten, which tells that another library assignment holds
  // the layer.
  record.applied = which == Attribute::kValue ? UserValue() == nullptr
                                              : !QZ_AttributeProp::HeldByUser(*this, which);
  record.beaten = !wins;
  record.source = zebexp::AssignmentSources::Get().runner;
  zebexp::AssignmentLog::Get().Record(std::move(record));
  return 0;
}

// Puts the given winner in the library's layer, or takes that layer out when there is none,
// leaving the user's layer as it is. Sets keep their members outside the attribute block, so for
// the value they go through TakeLibraryMembers, which also moves the bound arrays.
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
    // With no winner and nothing in the library layer there is nothing to do, and the test saves
    // copying a shared block for it.
    if (winner != nullptr)
      ChangeAttributes([&](SystemAttributes& a) { a.Set(which, false, *winner); });
    else if (Block() != nullptr && Block()->Find(which, false) != nullptr)
      ChangeAttributes([&](SystemAttributes& a) { a.Remove(which, false); });
  }
  // Must follow the change above: TakeNamedList looks up the list by the value the object reads at
  // that moment.
  if (which == Attribute::kValue)
    if (auto* list = dynamic_cast<QZ_COMPONENTLISTNAME*>(this)) list->TakeNamedList();
}

// --- attribute properties ----------------------------------------------------------

QZ_AttributeProp::QZ_AttributeProp(QZ_VarParam& holder, zebexp::Attribute which)
    : m_which(which), m_holder(&holder) {
  // Needs m_which, which the initialiser list has set by now.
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
  // HeldByUser looks at the flag bits and the block's user layer. A user's value may instead be in
  // m_userLogical or, for a QZ_Variable, in m_userValue, so the holder is asked.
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
  // The holder's own Assign names the holder as the target in the records; the other attributes
  // name this property as the target and the object as the holder.
  if (m_which == Attribute::kValue) return m_holder->Assign(value);
  return m_holder->ApplyValue(m_which, this, value);
}

// --- QZ_VarParam ---------------------------------------------------------------

QZ_VarParam::QZ_VarParam()
    : m_initialisations(0), m_userValueHeld(0), m_userLogical(0), m_userFlags(0) {}
QZ_VarParam::~QZ_VarParam() {
  if (zebexp::detail::g_assignmentWatch != nullptr) zebexp::detail::g_assignmentWatch->Gone(*this);
  zebexp::AssignmentLog::ForgetHolder(this);
  zebexp::AssignmentSources::ForgetHolder(this);
  // Read before the chain is taken down, because the last property's m_next may be the one place
  // that has the address.
  SystemAttributes* attributes = Block();
  if (EndsChain(m_attributes)) {
    // The properties, the last of which held the attributes.
    QZ_AttributeProp* p = ChainAt(m_attributes);
    m_attributes = 0;
    while (p != nullptr) {
      // Fetched first: the destructor ends the property's life, and Give writes its free-list link
      // into the slot or frees the block around it.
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
  // A copy, so that the value does not depend on storage in a block while blocks are exchanged
  // below.
  const YWValue kept = user != nullptr ? *user : YWValue();
  SystemAttributes* next = nullptr;
  // Three ways to get the other's attributes: with a derivative here, a private copy that takes
  // the derivative along; a shared block is simply held once more; a private one is copied and
  // settled. If the other has none, next stays null.
  if (mine != nullptr && mine->Derivative() != nullptr) {
    auto own = std::make_unique<SystemAttributes>(
        theirs != nullptr ? SystemAttributes(*theirs) : SystemAttributes(zebexp::NoDefaults()));
    own->MakeRare().derivative = mine->rare->derivative;
    // Nulled so that releasing the old block in ReplaceBlock does not delete the derivative that
    // has just moved.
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
  // Raised without comparing, since any of the attributes may read differently after an assignment
  // of the whole object.
  ++zebexp::detail::g_attributeEpoch;
  return *this;
}

void QZ_VarParam::NoteInitialisation(const char* kind) {
  // Stops at 8388607, the most that 23 bits hold, so that a much initialised object never falls
  // back to a count of 0.
  if (m_initialisations != (1u << 23) - 1) ++m_initialisations;
  zebexp::CallLog::Get().Record("InitializeSystemAttributes", this, nullptr,
                                [kind] { return std::string(kind); });
}

// Puts fresh defaults in place of the library's and the user's layers. The properties stay in the
// chain and read the new block through the holder. References to the derivative also stay good, as
// it is moved and not made again.
void QZ_VarParam::InstallAttributes(SystemAttributes* fresh, const char* kind) {
  SystemAttributes* old = Block();
  if (old != nullptr && old->Derivative() != nullptr) {
    // The derivative stays with this object, in a block of its own.
    auto own = std::make_unique<SystemAttributes>(*fresh);
    own->MakeRare().derivative = old->rare->derivative;
    // By now the new block and its Rare part exist, so nothing that allocates stands between the
    // move of the pointer and the release of the old block.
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
  // 0 means no logical is held, 2 is false and 3 is true. The bits are not a YWValue that could be
  // pointed at, so a shared constant stands for them.
  if (m_userLogical != 0) return zebexp::SharedConstant(YWValue(m_userLogical == 3));
  const SystemAttributes* attributes = Block();
  return attributes != nullptr ? attributes->Find(Attribute::kValue, true) : nullptr;
}

// A logical user value is kept in the object's own bits: a connection flag
// set by the host needs no attributes.
void QZ_VarParam::SetUserValue(const YWValue* value) {
  // The value lives in one place at a time, the bits or the block's user layer. A logical clears
  // the layer and sets the bits, another type clears the bits and sets the layer, and null clears
  // both.
  m_userLogical = 0;
  const SystemAttributes* attributes = Block();
  const bool layered =
      attributes != nullptr && attributes->Find(Attribute::kValue, true) != nullptr;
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

// The user's value comes first, from wherever it is kept, then the block's answer for the
// attribute, and an empty value if there is no block. The reference may point into the block, so
// copy it before any change to the object's attributes.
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
      // The block is changed before the bits are cleared; should the change throw, the bits still
      // hold the old value.
      ChangeAttributes([&](SystemAttributes& a) { a.Set(which, true, value); });
      m_userFlags = m_userFlags & ~(3u << shift) & 63u;
      return;
    }
    const SystemAttributes* attributes = Block();
    if (attributes != nullptr && attributes->Find(which, true) != nullptr)
      ChangeAttributes([&](SystemAttributes& a) { a.Remove(which, true); });
    // For example, ISMATCHED set to true while ISCONNECTED is held as false: flags 2 become (2 &
    // ~12 & 63) | (3 << 2) = 14. The other two flags keep their bits.
    m_userFlags = (m_userFlags & ~(3u << shift) & 63u) | ((value.Logical() ? 3u : 2u) << shift);
    return;
  }
  ChangeAttributes([&](SystemAttributes& a) { a.Set(which, true, value); });
}

const YWValue& QZ_VarParam::CurrentValue() const { return CurrentAttribute(Attribute::kValue); }
const YWValue& QZ_VarParam::CurrentLower() const { return CurrentAttribute(Attribute::kLower); }
const YWValue& QZ_VarParam::CurrentUpper() const { return CurrentAttribute(Attribute::kUpper); }
const YWValue& QZ_VarParam::CurrentQuantity() const {
  // Quantity, unit, scale, row, column and description have no library or user layer. They are
  // read straight from the defaults the block refers to.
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
  // The type the value reads now decides. An integer takes the nearest whole number, halves away
  // from zero: 2.6 gives 3 and -2.5 gives -3. A number that is not finite or too large is stored
  // as a real, and later doubles then stay real too.
  if (CurrentValue().ValueType() == YWValue::kInteger && std::isfinite(value) &&
      std::fabs(value) <= static_cast<double>(INT_MAX)) {
    SetCurrentValue(YWValue(static_cast<int>(std::lround(value))));
  } else {
    SetCurrentValue(YWValue(value));
  }
}

void QZ_VarParam::SetCurrentValue(const char* text) { SetCurrentValue(YWValue(text)); }

bool QZ_VarParam::HasUserValue() const { return UserValue() != nullptr; }

long QZ_VarParam::Assign(QZ_Value* value) { return ApplyValue(Attribute::kValue, this, value); }

// Many variables make a property or two: each one slot of PropertySlots.
static_assert(sizeof(QZ_AttributeProp) <= PropertySlots::kSlot &&
                  sizeof(QZ_RealVarParamProp) <= PropertySlots::kSlot &&
                  sizeof(QZ_LogicalVarParamProp) <= PropertySlots::kSlot &&
                  sizeof(QZ_SpecVarParamProp) <= PropertySlots::kSlot &&
                  sizeof(QZ_SetVarParamProp) <= PropertySlots::kSlot,
              "an attribute property grew");
// malloc's blocks suit any standard type, and with this every slot in them does as well. It also
// keeps bit 0 of a property's address clear for the chain's mark.
static_assert(PropertySlots::kSlot % alignof(std::max_align_t) == 0);

// Finds the object's property for the attribute or makes it on first use. The cast relies on each
// attribute being asked for with one class throughout, so AttributeProperty and the named
// accessors have to agree on it.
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
    // A constructor that throws leaves no property behind, so the raw slot is handed back and the
    // chain is still as it was.
    PropertySlots::Get().Give(block);
    throw;
  }
  if (first == nullptr) {
    // The first property: it ends the chain, and holds the attributes.
    made->m_next = m_attributes | 1u;
    // The new property has already taken over the old m_attributes word, so the block stays
    // reachable; with no block yet, its m_next is just 1.
    m_attributes = reinterpret_cast<std::uintptr_t>(made) | 1u;
  } else {
    // After the first, which stays first.
    made->m_next = first->m_next;
    // Properties asked for in the order VALUE, LOWER, UPPER are chained VALUE, UPPER, LOWER. The
    // property made second inherits the marked block address from the first and stays last from
    // then on.
    first->m_next = reinterpret_cast<std::uintptr_t>(made);
  }
  return *made;
}

QZ_AttributeProp& QZ_VarParam::AttributeProperty(zebexp::Attribute which) {
  switch (which) {
    case Attribute::kValue:
      break;
    case Attribute::kLower:
    case Attribute::kUpper:
      return PropertyOf<QZ_RealVarParamProp>(which);
    case Attribute::kValid:
      return PropertyOf<QZ_SetVarParamProp>(which);
    case Attribute::kSpec:
      return PropertyOf<QZ_SpecVarParamProp>(which);
    case Attribute::kRecord:
    case Attribute::kIsConnected:
    case Attribute::kIsMatched:
    case Attribute::kIsConnectedAsOutput:
      return PropertyOf<QZ_LogicalVarParamProp>(which);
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
// The default operations are asked on the object as it is at this moment, so a class that
// overrides them has to run this from its own constructor or later. Nothing is installed until all
// of them have answered.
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

// A flag and not a test for emptiness, because an empty value can itself have been set by the
// user. Keeping the value here means that setting it leaves the attribute block alone, shared or
// not.
const YWValue* QZ_Variable::UserValue() const { return m_userValueHeld ? &m_userValue : nullptr; }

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
  // A specification that reads as 0, for instance before the attributes are initialised, counts as
  // free.
  return spec != 0 ? spec : QZ_SPEC_FREE;
}

// Made on the first call and the same object afterwards. It needs a private block, since a shared
// one would lend it to other variables.
QZ_Variable& QZ_Variable::DERIVATIVE() {
  SystemAttributes* attributes = Block();
  if (attributes != nullptr && attributes->Derivative() != nullptr)
    return *attributes->Derivative();
  if (attributes == nullptr || attributes->IsShared()) {
    // A private block to hold it.
    auto own = std::make_unique<SystemAttributes>(attributes != nullptr
                                                      ? SystemAttributes(*attributes)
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
  // One object serves all variables of the type. Read copies from it at each initialisation, so a
  // caller must not write to what it gets.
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
  // A virtual call made here reaches no further than this class. A derived type with defaults of
  // its own passes false and initialises in its own constructor.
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
  // Scale, specification, record and connection flags are not filled in for a parameter; they stay
  // as a new Defaults has them.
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
  // A value stored as a real is cut toward zero, so 2.9 reads 2 and -2.9 reads -2, unlike the
  // rounding in SetCurrentValue(double). One that is not finite or beyond int's range reads 0, as
  // the cast would be undefined.
  if (value.ValueType() != YWValue::kReal) return value.Integer();
  const double x = value.Real();
  return std::isfinite(x) && std::fabs(x) <= static_cast<double>(INT_MAX) ? static_cast<int>(x) : 0;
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
  // The valid texts come from the virtual QZ_DefaultVALID, so a type with a fixed choice supplies
  // it by overriding that operation.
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
  // Declared ahead of Default, which is built from it; both are made once, on the first call.
  static QZ_StrSetValue Value(static_cast<const char*>(nullptr));  // no valid values
  static QZ_Value Default(Value, 0u);
  return &Default;
}

QZ_LOGICALPARAMETER::QZ_LOGICALPARAMETER(bool init) {
  if (init) InitializeSystemAttributes();
}
QZ_LOGICALPARAMETER::~QZ_LOGICALPARAMETER() = default;
// Makes no attribute block and does not pass through BeginInitialisation. The call is therefore
// not counted for FailInitialisationAt, and a user value already set stays.
void QZ_LOGICALPARAMETER::InitializeSystemAttributes() { NoteInitialisation("LOGICALPARAMETER"); }
const char* QZ_LOGICALPARAMETER::QZ_ContainerId() { return "Parameter LOGICALPARAMETER"; }
bool QZ_LOGICALPARAMETER::v() const { return CurrentValue().Logical(); }

// init goes to the base constructor, so the initialisation is noted under the base's kind,
// LOGICALPARAMETER.
QZ_FalseLOGICALPARAMETER::QZ_FalseLOGICALPARAMETER(bool init) : QZ_LOGICALPARAMETER(init) {}
QZ_FalseLOGICALPARAMETER::~QZ_FalseLOGICALPARAMETER() = default;
const char* QZ_FalseLOGICALPARAMETER::QZ_ContainerId() { return "Parameter FalseLOGICALPARAMETER"; }
