// The polymer segments a component list carries in its "Segments" option,
// which the host hands the libraries beside the list's components
// (QZR_SetListSegments), and the routine of wql that answers their molar
// weights from the repeat-unit table below.
//
// Segments are no components: a polymer's repeat units have no vapour
// pressure, no liquid density, no place in a flash, so the component table
// does not hold them and no property routine reads them. Only the segment
// routine does, by the list id the call carries.
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>

#include "components.h"
#include "computing.h"
#include "zebexp/routines.h"

namespace qzr {

namespace {

// Standard atomic weights, kg/kmol.
constexpr double kCarbon = 12.011;
constexpr double kHydrogen = 1.008;

// A repeat unit by its atoms: its molar weight is theirs summed.
struct RepeatUnit {
  const char* name;
  int carbon;
  int hydrogen;
};

constexpr RepeatUnit kRepeatUnits[] = {
    {"ETHYLENE-UNIT", 2, 4},   // C2H4, 28.054
    {"PROPYLENE-UNIT", 3, 6},  // C3H6, 42.081
    {"STYRENE-UNIT", 8, 8},    // C8H8, 104.152
};

double MolarWeight(const RepeatUnit& unit) {
  return unit.carbon * kCarbon + unit.hydrogen * kHydrogen;
}

// The table's unit of that name, compared without regard to case and
// trailing blanks; null when unknown.
const RepeatUnit* FindRepeatUnit(const char* name) {
  if (name == nullptr) return nullptr;
  std::size_t n = std::strlen(name);
  while (n > 0 && name[n - 1] == ' ') --n;
  for (const RepeatUnit& unit : kRepeatUnits) {
    if (std::strlen(unit.name) != n) continue;
    bool same = true;
    for (std::size_t i = 0; i < n && same; ++i)
      same = std::toupper(static_cast<unsigned char>(name[i])) ==
             std::toupper(static_cast<unsigned char>(unit.name[i]));
    if (same) return &unit;
  }
  return nullptr;
}

// The segments of each list id, in the option's order; null for a name the
// table lacks. An id never given segments has none.
struct SegmentList {
  int count = 0;
  int unknown = 0;
  const RepeatUnit* members[kListCapacity] = {};
};
std::unordered_map<int, SegmentList>& Segments() {
  static std::unordered_map<int, SegmentList> segments;  // goes with the library
  return segments;
}

}  // namespace

namespace routines {

// PMOLWEIGHTS_SEG: -> the molar weight of every segment of the call's list,
// in the list's order. The list must be one the host defined; its
// segments, all of them the table's, must number as many as the output's
// elements (none for a list without segments).
int SegmentMolarWeights(const Call& call) {
  if (FindList(call.listId) == nullptr) return kBadComponents;
  static const SegmentList none;
  const auto found = Segments().find(call.listId);
  const SegmentList& segments = found != Segments().end() ? found->second : none;
  if (segments.unknown > 0 || call.out[0].count != segments.count) return kBadComponents;
  for (int i = 0; i < segments.count; ++i)
    call.out[0].SetReal(i, MolarWeight(*segments.members[i]));
  return kOk;
}

}  // namespace routines
}  // namespace qzr

// The host tells the library which segments list `id` carries. Returns -1
// for a bad id, count or name array (nothing is stored), else the number of
// names the repeat-unit table does not hold (the segments are stored all
// the same; the segment routine over the list fails). Defining an id again
// replaces its segments; a count of 0 clears them.
extern "C" __attribute__((visibility("default"))) int QZR_SetListSegments(
    int id, int count, const char* const* names) {
  using namespace qzr;
  if (id < 1 || count < 0 || count > kListCapacity || (count > 0 && names == nullptr)) {
    return -1;
  }
  SegmentList list;
  list.count = count;
  for (int i = 0; i < count; ++i) {
    list.members[i] = FindRepeatUnit(names[i]);
    if (list.members[i] == nullptr) ++list.unknown;
  }
  Segments()[id] = list;
  return list.unknown;
}

// The name of the repeat-unit table's unit `index` (from 0), or null past
// its end: what a list's Segments option may name.
extern "C" __attribute__((visibility("default"))) const char* QZR_RepeatUnit(int index) {
  using namespace qzr;
  constexpr int kUnits = static_cast<int>(sizeof kRepeatUnits / sizeof kRepeatUnits[0]);
  return index >= 0 && index < kUnits ? kRepeatUnits[index].name : nullptr;
}
