// The host's open-addressing table: insert, find, erase (the slots after a
// removed one move back, across the end of the block too), growth, and keys
// that all share one home.
//
// The keys here are numbers that name their own home: key k hashes to
// k / 100, so 601 and 602 both start at slot 6 of an eight-slot table. After
// every step each key the table should hold is found and every other is
// not; a removal that leaves a slot behind a free one, or moves one before
// its home, loses a key and shows here.
#include "open_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace open_index_test {
namespace {

struct SmallRules {
  static int Free() { return -1; }
  static bool IsFree(int slot) { return slot < 0; }
  static constexpr std::size_t kFirst = 8;
  static constexpr std::size_t kFullTimes = 3, kFullPer = 4;
};
using Table = zebexp::OpenIndex<int, SmallRules>;

std::size_t HomeOf(int key) { return static_cast<std::size_t>(key / 100); }

const int* FindKey(const Table& table, int key) {
  return table.Find(HomeOf(key), [key](int slot) { return slot == key; });
}
void InsertKey(Table& table, int key) { table.Insert(key, HomeOf(key), HomeOf); }
bool EraseKey(Table& table, int key) {
  int* at = const_cast<int*>(FindKey(table, key));
  if (at == nullptr) return false;
  table.Erase(at, HomeOf);
  return true;
}

// Every key of `held` found, none of `gone`, and the count right.
void ExpectHolds(const Table& table, const std::set<int>& held, const std::vector<int>& gone,
                 const std::string& when) {
  EXPECT_EQ(table.size(), held.size()) << when;
  for (int key : held) {
    const int* at = FindKey(table, key);
    EXPECT_TRUE(at != nullptr && *at == key) << when << ": " << key << " lost";
  }
  for (int key : gone) {
    if (held.count(key) == 0) {
      EXPECT_EQ(FindKey(table, key), nullptr) << when << ": " << key << " found";
    }
  }
}

TEST(OpenIndex, StepsOfInsertAndErase) {
  struct Step {
    char op;  // 'i' insert, 'e' erase
    int key;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      // A run from slot 6 over the end of the block into slots 0 and 1: a
      // removal at its head moves each later one back, the slot-0 key
      // across the end.
      {"wrapped run, head removed",
       {{'i', 600}, {'i', 601}, {'i', 602}, {'i', 0}, {'e', 600}, {'e', 601}}},
      // A key at its own home inside the run stays put: 100 at slot 1
      // after a wrapped run ending in slot 0.
      {"key at its home stays",
       {{'i', 700}, {'i', 701}, {'i', 100}, {'e', 700}, {'i', 702}, {'e', 701}}},
      // The middle of a run: only the keys whose homes allow it move.
      {"middle of a run",
       {{'i', 200}, {'i', 201}, {'i', 300}, {'i', 202}, {'i', 400}, {'e', 201}, {'e', 300}}},
      // Removing every key and adding them again reuses the room.
      {"emptied and refilled",
       {{'i', 500}, {'i', 501}, {'e', 500}, {'e', 501}, {'i', 501}, {'i', 500}}},
  };
  for (const Case& c : cases) {
    Table table;
    std::set<int> held;
    std::vector<int> seen;
    for (std::size_t k = 0; k < c.steps.size(); ++k) {
      const Step& s = c.steps[k];
      seen.push_back(s.key);
      if (s.op == 'i') {
        InsertKey(table, s.key);
        held.insert(s.key);
      } else {
        EXPECT_TRUE(EraseKey(table, s.key)) << c.name << ": " << s.key;
        held.erase(s.key);
      }
      ExpectHolds(table, held, seen, std::string(c.name) + ", step " + std::to_string(k));
    }
    EXPECT_EQ(table.SlotCount(), 8u) << c.name << ": no growth below three quarters full";
  }
}

TEST(OpenIndex, GrowsByDoublingAndKeepsEveryKey) {
  Table table;
  std::set<int> held;
  std::size_t slots = 0;
  for (int n = 0; n < 200; ++n) {
    const int key = (n * 37) % 1000 * 100 + n;  // homes spread past any slot count
    InsertKey(table, key);
    held.insert(key);
    if (table.SlotCount() != slots) {
      EXPECT_TRUE(slots == 0 ? table.SlotCount() == 8 : table.SlotCount() == 2 * slots);
      slots = table.SlotCount();
    }
    EXPECT_LE(4 * table.size(), 3 * table.SlotCount());
  }
  ExpectHolds(table, held, {}, "after growth");
  EXPECT_EQ(table.SlotCount(), 512u);  // 200 keys need more than 256 * 3/4

  // Room reserved for more keys takes them without growing; Clear keeps the
  // room, Release gives it back.
  Table reserved;
  reserved.Reserve(100, HomeOf);
  const std::size_t room = reserved.SlotCount();
  EXPECT_EQ(room, 256u);  // 128 slots hold 96 at three quarters
  for (int key = 0; key < 100; ++key) InsertKey(reserved, key * 100);
  EXPECT_EQ(reserved.SlotCount(), room);
  reserved.Clear();
  EXPECT_EQ(reserved.size(), 0u);
  EXPECT_EQ(reserved.SlotCount(), room);
  EXPECT_EQ(FindKey(reserved, 500), nullptr);
  reserved.Release();
  EXPECT_EQ(reserved.SlotCount(), 0u);
  InsertKey(reserved, 500);
  EXPECT_NE(FindKey(reserved, 500), nullptr);
}

TEST(OpenIndex, KeysSharingOneHome) {
  // Every key starts at slot 3: one run through the whole table.
  Table table;
  std::set<int> held;
  std::vector<int> all;
  for (int k = 0; k < 60; ++k) {
    InsertKey(table, 300 + k);
    held.insert(300 + k);
    all.push_back(300 + k);
  }
  ExpectHolds(table, held, all, "all in");
  for (int k = 0; k < 60; k += 2) {
    EXPECT_TRUE(EraseKey(table, 300 + k));
    held.erase(300 + k);
  }
  ExpectHolds(table, held, all, "every other one out");
  EXPECT_FALSE(EraseKey(table, 300));

  // Of two slots that match, the one inserted first is found.
  Table twins;
  twins.Insert(401, 4, HomeOf);
  twins.Insert(402, 4, HomeOf);
  const int* first = twins.Find(4, [](int slot) { return slot / 100 == 4; });
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, 401);
}

TEST(OpenIndex, AgreesWithASetUnderRandomChanges) {
  // Few homes and a small table: long runs that wrap, removed from anywhere.
  std::mt19937 random(12345);
  Table table;
  std::set<int> held;
  std::vector<int> keys;
  for (int home = 0; home < 4; ++home)
    for (int k = 0; k < 40; ++k) keys.push_back((home * 5 + 3) * 100 + k);
  for (int step = 0; step < 4000; ++step) {
    const int key = keys[random() % keys.size()];
    if (held.count(key) != 0) {
      ASSERT_TRUE(EraseKey(table, key));
      held.erase(key);
    } else {
      InsertKey(table, key);
      held.insert(key);
    }
    if (step % 97 == 0) ExpectHolds(table, held, keys, "step " + std::to_string(step));
  }
  ExpectHolds(table, held, keys, "at the end");
}

}  // namespace
}  // namespace open_index_test
