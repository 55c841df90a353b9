// The kept constants of the tokens and the windows of the narrow tokens.
#include "equations/token_store.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "registry.h"

using zebexp::detail::Intern;

namespace zebexp {

const SetConstant* KeepSet(int count, const char* text) {
  struct Key {
    int count;
    const char* text;
    bool operator==(const Key& o) const { return count == o.count && text == o.text; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<const void*>()(k.text) * 31 + static_cast<std::size_t>(k.count);
    }
  };
  // Like the interned names, neither the table nor its pairs are freed.
  static auto* kept = new std::unordered_map<Key, SetConstant, KeyHash>;
  const Key key{count, Intern(text)};
  return &kept->try_emplace(key, SetConstant{key.count, key.text}).first->second;
}

const double* KeepReal(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Like the interned names, neither the table nor its constants are freed.
  // A pattern writes the same few constants over and over: the last one
  // kept is looked at first.
  static auto* kept = new std::unordered_map<std::uint64_t, double>;
  static std::pair<const std::uint64_t, double>* last = nullptr;
  if (last != nullptr && last->first == bits) return &last->second;
  last = &*kept->try_emplace(bits, value).first;
  return &last->second;
}

std::uintptr_t TokenWindows::s_start[NarrowToken::kWindows] = {};

namespace {
std::mutex& WindowLock() {
  static std::mutex* lock = new std::mutex;  // lives on
  return *lock;
}
int g_windowCount = 0;  // under WindowLock
}  // namespace

TokenWindows TokenWindows::Now() {
  const std::lock_guard<std::mutex> guard(WindowLock());
  TokenWindows now;
  now.m_count = g_windowCount;
  for (int w = 0; w < g_windowCount; ++w) now.m_start[w] = s_start[w];
  return now;
}

void TokenWindows::Take(std::uintptr_t address) {
  if (address == 0 || (address & 7u) != 0) return;
  const std::uintptr_t start = address & ~(NarrowToken::kWindowBytes - 1);
  const std::lock_guard<std::mutex> guard(WindowLock());
  for (int w = 0; w < g_windowCount; ++w)
    if (s_start[w] == start) return;
  if (g_windowCount == NarrowToken::kWindows) return;
  s_start[g_windowCount++] = start;
}

}  // namespace zebexp
