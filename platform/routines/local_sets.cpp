#include "local_sets.h"

#include <cmath>
#include <memory>
#include <vector>

namespace qzr::local {

namespace {

// The library's sets; built at the first fit, released when the library is
// unloaded.
std::vector<std::unique_ptr<Set>>& Sets() {
  static std::vector<std::unique_ptr<Set>> sets;
  return sets;
}

constexpr int kMostSets = 4096;

}  // namespace

const Set* Named(double dsid) {
  if (!std::isfinite(dsid) || std::fabs(dsid) > 1e9) return nullptr;
  const int name = static_cast<int>(std::lround(dsid));
  for (const auto& s : Sets())
    if (s->name == name) return s.get();
  return nullptr;
}

Set* ForCaller(const void* caller, int listId, bool& fresh) {
  fresh = false;
  std::vector<std::unique_ptr<Set>>& sets = Sets();
  for (const auto& s : sets)
    if (s->caller == caller && s->listId == listId) return s.get();
  if (static_cast<int>(sets.size()) >= kMostSets) return nullptr;
  int name = 1;
  for (bool taken = true; taken; ++name) {
    taken = false;
    for (const auto& s : sets) taken = taken || s->name == name;
    if (!taken) break;
  }
  auto set = std::make_unique<Set>();
  set->name = name;
  set->caller = caller;
  set->listId = listId;
  sets.push_back(std::move(set));
  fresh = true;
  return sets.back().get();
}

void Drop(const Set* set) {
  std::vector<std::unique_ptr<Set>>& sets = Sets();
  for (auto it = sets.begin(); it != sets.end(); ++it) {
    if (it->get() == set) {
      sets.erase(it);
      return;
    }
  }
}

void ForgetList(int id) {
  std::vector<std::unique_ptr<Set>>& sets = Sets();
  for (auto it = sets.begin(); it != sets.end();)
    it = (*it)->listId == id ? sets.erase(it) : it + 1;
}

int Count() { return static_cast<int>(Sets().size()); }

}  // namespace qzr::local
