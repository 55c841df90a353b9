#include "local_sets.h"

#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qzr::local {

namespace {

constexpr int kMostSets = 4096;

// The library's sets, by name (set n at n - 1, null where the name is
// free) and by caller and list: built at the first fit, released when the
// library is unloaded. Every local routine finds its set by one of the two,
// so a call costs the same however many sets are kept.
struct Key {
  const void* caller;
  int listId;
  bool operator==(const Key& o) const { return caller == o.caller && listId == o.listId; }
};
struct KeyHash {
  std::size_t operator()(const Key& k) const {
    return std::hash<const void*>()(k.caller) * 31u + std::hash<int>()(k.listId);
  }
};
struct Library {
  std::vector<std::unique_ptr<Set>> byName;
  std::unordered_map<Key, Set*, KeyHash> byCaller;
  int kept = 0;
  std::size_t firstFree = 0;  // no name below it is free

  void Erase(std::size_t at) {
    const Set& s = *byName[at];
    byCaller.erase(Key{s.caller, s.listId});
    byName[at].reset();
    --kept;
    if (at < firstFree) firstFree = at;
  }
};

Library& Sets() {
  static Library library;
  return library;
}

}  // namespace

const Set* Named(double dsid) {
  if (!std::isfinite(dsid) || std::fabs(dsid) > 1e9) return nullptr;
  const long name = std::lround(dsid);
  const Library& l = Sets();
  if (name < 1 || name > static_cast<long>(l.byName.size())) return nullptr;
  return l.byName[static_cast<std::size_t>(name - 1)].get();
}

Set* ForCaller(const void* caller, int listId, bool& fresh) {
  fresh = false;
  Library& l = Sets();
  const auto found = l.byCaller.find(Key{caller, listId});
  if (found != l.byCaller.end()) return found->second;
  if (l.kept >= kMostSets) return nullptr;
  // The lowest free name.
  while (l.firstFree < l.byName.size() && l.byName[l.firstFree] != nullptr) ++l.firstFree;
  if (l.firstFree == l.byName.size()) l.byName.emplace_back();
  auto& slot = l.byName[l.firstFree];
  slot = std::make_unique<Set>();
  slot->name = static_cast<int>(l.firstFree) + 1;
  slot->caller = caller;
  slot->listId = listId;
  l.byCaller.emplace(Key{caller, listId}, slot.get());
  ++l.kept;
  fresh = true;
  return slot.get();
}

void Drop(const Set* set) {
  if (set == nullptr) return;
  Library& l = Sets();
  const std::size_t at = static_cast<std::size_t>(set->name) - 1;
  if (set->name >= 1 && at < l.byName.size() && l.byName[at].get() == set) l.Erase(at);
}

void ForgetList(int id) {
  Library& l = Sets();
  for (std::size_t at = 0; at < l.byName.size(); ++at)
    if (l.byName[at] != nullptr && l.byName[at]->listId == id) l.Erase(at);
}

int Count() { return Sets().kept; }

}  // namespace qzr::local
