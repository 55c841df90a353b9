// What a pass of the assignment step changes: the targets it assigns and
// the array elements it makes and removes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "assignment_watch.h"
#include "open_index.h"
#include "problem/user_values.h"
#include "zebexp/problem.h"
#include "zebexp/references.h"
#include "zebexp/types.h"
#include "zebexp/vars.h"

namespace zebexp {

// What a pass of the step looks up, hundreds of thousands of times in a
// large problem: slots in one block (open_index.h), a removal moving the
// slots that follow back. Node-based tables would leave as many small
// blocks behind as holes in the heap when the step ends. `kEmpty` marks a
// free slot.
template <class Slot, Slot kEmpty>
struct ProbeRules {
  static Slot Free() { return kEmpty; }
  static bool IsFree(Slot slot) { return slot == kEmpty; }
  static constexpr std::size_t kFirst = 1024;
  static constexpr std::size_t kFullTimes = 3, kFullPer = 4;
};
template <class Slot, Slot kEmpty>
using ProbeTable = OpenIndex<Slot, ProbeRules<Slot, kEmpty>>;

// The targets the library assigns while one pass runs, with what each read
// before the pass's first assignment to it; the targets earlier passes of
// the step assigned; the array elements the pass made that are still there,
// and the arrays that lost elements they had before.
class PassWatch final : public detail::AssignmentWatch {
 public:
  struct Target {
    QZ_VarParam* holder;  // null once it went away
    int attribute;
    // The first pass that assigned it, and the last one.
    std::int16_t firstPass;
    std::int16_t pass;
    YWValue before;  // what it read before its last pass's first assignment
  };
  // What a pass changed (see the head of problem.h). A reference that now
  // names another object asks for the binding anew.
  struct Changes {
    std::vector<const Target*> targets;
    bool elements = false;  // made or removed
    bool references = false;
    bool empty() const { return targets.empty() && !elements; }
  };

  PassWatch() : m_previous(detail::g_assignmentWatch) { detail::g_assignmentWatch = this; }
  ~PassWatch() { detail::g_assignmentWatch = m_previous; }
  PassWatch(const PassWatch&) = delete;
  PassWatch& operator=(const PassWatch&) = delete;

  // The targets of every pass are kept, each once, so that a target an
  // earlier pass assigned is known by its first pass.
  void Begin(int pass) {
    m_order.clear();
    m_made.Clear();
    m_removedFrom.clear();
    m_pass = pass;
  }

  void Assigning(QZ_VarParam& holder, int attribute) override {
    const std::uint32_t tag = TagOf(&holder, attribute);
    const Entry* found = m_index.Find(HashOf(&holder), [&](const Entry& e) {
      if (e.tag != tag) return false;
      const Target& t = At(e.target);
      return t.holder == &holder && t.attribute == attribute;
    });
    if (found != nullptr) {
      Target& t = At(found->target);
      if (t.pass == m_pass) return;
      t.before = Reading(holder, attribute);
      t.pass = static_cast<std::int16_t>(m_pass);
      m_order.push_back(found->target);
      return;
    }
    // A new target. On failure nothing changed that a later call reads.
    if (m_count >= kNoTarget) throw std::bad_alloc();
    const auto i = static_cast<std::uint32_t>(m_count);
    YWValue before = Reading(holder, attribute);
    if (i / kChunk == m_chunks.size()) {
      std::vector<Target> chunk;
      chunk.reserve(kChunk);
      m_chunks.push_back(std::move(chunk));
    }
    m_order.push_back(i);
    try {
      m_index.Insert(Entry{i, tag}, HashOf(&holder), [this](const Entry& e) { return HashOf(e); });
    } catch (...) {
      m_order.pop_back();
      throw;
    }
    const auto pass = static_cast<std::int16_t>(m_pass);
    m_chunks.back().push_back(Target{&holder, attribute, pass, pass, std::move(before)});
    ++m_count;
  }

  // A holder's targets share its hash, so one run of the index holds them
  // all: a holder without targets, the most common, costs one probe.
  void Gone(const QZ_VarParam& holder) override {
    if (m_index.empty()) return;
    const std::size_t hash = HashOf(&holder);
    const std::uint32_t bits = TagOf(&holder, 0);
    for (;;) {
      Entry* found = m_index.Find(hash, [&](const Entry& e) {
        return (e.tag & ~kAttributeMask) == bits && At(e.target).holder == &holder;
      });
      if (found == nullptr) return;
      At(found->target).holder = nullptr;
      m_index.Erase(found, [this](const Entry& e) { return HashOf(e); });
    }
  }

  void ElementAdded(const QZ_Matrix&, const QZ_Type* element) override {
    const std::size_t hash = HashOf(element);
    if (m_made.Find(hash, [&](const QZ_Type* e) { return e == element; }) == nullptr)
      m_made.Insert(element, hash, [](const QZ_Type* e) { return HashOf(e); });
  }
  // An element the pass made and removed again changes nothing.
  void ElementRemoved(const QZ_Matrix& array, const QZ_Type* element) override {
    const QZ_Type** made =
        m_made.Find(HashOf(element), [&](const QZ_Type* e) { return e == element; });
    if (made != nullptr)
      m_made.Erase(made, [](const QZ_Type* e) { return HashOf(e); });
    else
      m_removedFrom.push_back(&array);
  }

  Changes End() {
    Changes changes;
    for (const std::uint32_t i : m_order) {
      const Target& t = At(i);
      if (t.holder == nullptr) continue;
      const YWValue& now = Reading(*t.holder, t.attribute);
      if (Same(t.before, now)) continue;
      // A set's value is its members; a reference's, the name of its object.
      const bool value = t.attribute == static_cast<int>(Attribute::kValue);
      const bool reference = value && now.ValueType() == YWValue::kText &&
                             (dynamic_cast<QZ_GlobalStructureRefBase*>(t.holder) != nullptr ||
                              dynamic_cast<QZ_VirtualBase*>(t.holder) != nullptr);
      changes.references = changes.references || reference;
      if (m_pass == 1 || reference || (value && now.IsSet()) || t.firstPass < m_pass)
        changes.targets.push_back(&t);
    }
    changes.elements = !m_made.empty() || !m_removedFrom.empty();
    return changes;
  }

  // Made in this pass and still there; the arrays that lost elements (an
  // array once per element, perhaps one that went itself).
  bool Made(const QZ_Type* element) const {
    return m_made.Find(HashOf(element), [&](const QZ_Type* e) { return e == element; }) != nullptr;
  }
  const std::vector<const QZ_Matrix*>& RemovedFrom() const { return m_removedFrom; }

 private:
  static_assert(Problem::kMostPasses <= INT16_MAX, "a pass number in two bytes");
  static constexpr std::uint32_t kNoTarget = UINT32_MAX;
  // Targets in blocks of this many, each block taken once at its size: a
  // problem's step assigns hundreds of thousands of them.
  static constexpr std::size_t kChunk = 4096;

  // A target in the index: its number, and a tag of its holder's address
  // and its attribute that tells most others apart without reading the
  // target. The index hashes the holder alone.
  struct Entry {
    std::uint32_t target;  // kNoTarget: free
    std::uint32_t tag;
  };
  struct EntryRules {
    static Entry Free() { return Entry{kNoTarget, 0}; }
    static bool IsFree(const Entry& e) { return e.target == kNoTarget; }
    static constexpr std::size_t kFirst = 1024;
    static constexpr std::size_t kFullTimes = 3, kFullPer = 4;
  };
  static constexpr std::uint32_t kAttributeMask = 0xF;
  static_assert(static_cast<int>(Attribute::kIsConnectedAsOutput) <= 0xF,
                "an attribute in a tag's low four bits");

  static std::size_t HashOf(const void* holder) {
    return SpreadBits(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(holder)));
  }
  std::size_t HashOf(const Entry& e) const { return HashOf(At(e.target).holder); }
  static std::uint32_t TagOf(const void* holder, int attribute) {
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(holder) >> 3);
    return (address << 4) | static_cast<std::uint32_t>(attribute);
  }
  Target& At(std::uint32_t i) { return m_chunks[i / kChunk][i % kChunk]; }
  const Target& At(std::uint32_t i) const { return m_chunks[i / kChunk][i % kChunk]; }

  detail::AssignmentWatch* m_previous;
  int m_pass = 0;
  // Every target any pass assigned, in the order first assigned.
  std::vector<std::vector<Target>> m_chunks;
  std::size_t m_count = 0;
  // The live targets (holder not null) by holder and attribute.
  OpenIndex<Entry, EntryRules> m_index;
  // This pass's targets, in the order it first assigned them.
  std::vector<std::uint32_t> m_order;
  ProbeTable<const QZ_Type*, nullptr> m_made;
  std::vector<const QZ_Matrix*> m_removedFrom;
};

}  // namespace zebexp
