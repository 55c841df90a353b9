// The ledger of library assignments that stand on an object, in the order
// they take precedence (assignment_ledger.cpp runs them).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vars/attribute_store.h"
#include "zebexp/vars.h"

namespace zebexp {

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
// a list of their own; an object keeps its number (QZ_VarParam's
// m_ledger), so finding its record reads nothing else. Orders are 32-bit: when they would pass the
// limit, those in use are numbered again from 1 in the same order.
struct AssignmentSources {
  static constexpr std::uint32_t kNone = RecordNumber::kNone;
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

  // Lists a number given back for use again. A list that cannot grow
  // drops it (the number is not used again): a destructor gives numbers
  // back, and nothing it calls may throw.
  static void GiveBack(std::vector<std::uint32_t>& free, std::uint32_t id) noexcept {
    try {
      free.push_back(id);
    } catch (...) {
    }
  }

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
    GiveBack(freeKinds, kind);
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
    GiveBack(freeRunners, id);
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

  // The holder's number (kept in the holder); kNone when it has no sources.
  std::uint32_t HolderOf(const QZ_VarParam* holder) const { return holder->m_ledger.id; }
  std::uint32_t MakeHolder(const QZ_VarParam* holder) {
    const std::uint32_t known = HolderOf(holder);
    if (known != kNone) return known;
    const std::uint32_t id = Number(held, freeHeld);  // on failure nothing changed
    held[id] = NoHolder(holder);
    holder->m_ledger.id = id;
    return id;
  }
  void DropHolder(std::uint32_t id) {
    Held& h = held[id];
    if (h.isLong != 0) {
      longs[h.At()].reset();
      GiveBack(freeLongs, h.At());
    } else if (h.size != 0) {
      FreeBlock(h.At(), h.size);
    }
    if (h.holder != nullptr) h.holder->m_ledger.id = kNone;
    h = NoHolder(nullptr);
    GiveBack(freeHeld, id);
  }

  // --- the pooled store of blocks ---
  static constexpr std::uint32_t kChunk = 256;  // sources a chunk holds
  static constexpr int kSizes = 4;              // blocks of 2, 4 and 8 (1 << size)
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
  void FreeBlock(std::uint32_t at, int size) { GiveBack(freeBlocks[size], at); }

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
      first =
          static_cast<std::size_t>(std::lower_bound(list, list + n, runners[runner].since,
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
          std::upper_bound(list->sources.begin(), list->sources.end(), runners[source.runner].since,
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
    if (h.isLong != 0)
      longs[h.At()]->best[static_cast<int>(which)] = static_cast<std::uint32_t>(at);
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
  std::uint32_t order = 0;          // the latest given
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
      n = static_cast<std::uint32_t>(std::lower_bound(used.begin(), used.end(), n) - used.begin()) +
          1;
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

  // Made on first use; outlives every object.
  static AssignmentSources*& Instance() {
    static AssignmentSources* sources = nullptr;
    return sources;
  }
  static AssignmentSources& Get() {
    if (Instance() == nullptr) Instance() = new AssignmentSources;
    return *Instance();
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

  // A destructor's part: allocates nothing and makes no ledger.
  static void ForgetHolder(const QZ_VarParam* holder) noexcept {
    if (Instance() != nullptr) Instance()->Forget(holder);
  }
  void Forget(const QZ_VarParam* holder) noexcept {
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

}  // namespace zebexp
