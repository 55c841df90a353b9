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
    // The holder's target before this one (kNoTarget: none): a holder
    // keeps its latest (QZ_VarParam::m_watched), and its targets follow.
    std::uint32_t next;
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
  ~PassWatch() {
    detail::g_assignmentWatch = m_previous;
    // A watch this one ran inside finds its targets by their holders
    // again: this one's took their place.
    if (auto* outer = dynamic_cast<PassWatch*>(m_previous)) outer->Restamp();
  }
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
    for (std::uint32_t i = LatestOf(holder); i != kNoTarget;) {
      Target& t = At(i);
      if (t.attribute != attribute) {
        i = t.next;
        continue;
      }
      if (t.pass == m_pass) return;
      t.before = Reading(holder, attribute);
      t.pass = static_cast<std::int16_t>(m_pass);
      m_order.push_back(i);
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
    const auto pass = static_cast<std::int16_t>(m_pass);
    m_chunks.back().push_back(
        Target{&holder, attribute, LatestOf(holder), pass, pass, std::move(before)});
    ++m_count;
    holder.m_watched.id = i;
  }

  // A holder's targets follow from its latest: one read for a holder
  // without targets, the most common.
  void Gone(const QZ_VarParam& holder) override {
    for (std::uint32_t i = LatestOf(holder); i != kNoTarget;) {
      Target& t = At(i);
      t.holder = nullptr;
      i = t.next;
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

  static std::size_t HashOf(const void* object) {
    return SpreadBits(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object)));
  }
  // The holder's latest target in this watch; kNoTarget: none. The number
  // the holder keeps may be another watch's, or from before a target of
  // its address went: it holds only when it names one of the holder's.
  std::uint32_t LatestOf(const QZ_VarParam& holder) const {
    const std::uint32_t i = holder.m_watched.id;
    return i < m_count && At(i).holder == &holder ? i : kNoTarget;
  }
  // Every live holder keeps its latest target again, as when made.
  void Restamp() {
    for (std::size_t i = 0; i < m_count; ++i)
      if (QZ_VarParam* holder = At(static_cast<std::uint32_t>(i)).holder)
        holder->m_watched.id = static_cast<std::uint32_t>(i);
  }
  Target& At(std::uint32_t i) { return m_chunks[i / kChunk][i % kChunk]; }
  const Target& At(std::uint32_t i) const { return m_chunks[i / kChunk][i % kChunk]; }

  detail::AssignmentWatch* m_previous;
  int m_pass = 0;
  // Every target any pass assigned, in the order first assigned.
  std::vector<std::vector<Target>> m_chunks;
  std::size_t m_count = 0;
  // This pass's targets, in the order it first assigned them.
  std::vector<std::uint32_t> m_order;
  ProbeTable<const QZ_Type*, nullptr> m_made;
  std::vector<const QZ_Matrix*> m_removedFrom;
};

}  // namespace zebexp
