// QZR_RoutineTraits: what the host may rely on of an entry's answers
// (traits.def), for the stability check's reuse of its evaluations.

#include "components.h"
#include "computing.h"
#include "liquid_liquid.h"
#include "routine_rows.h"

namespace qzr {
namespace {

enum Trait : unsigned {
  kRepeatable = 1u << 0,       // answers from its inputs alone
  kCompositionFreeK = 1u << 1  // over the list, its K-values do not follow the liquid
};

constexpr bool KeepsState(Row row) {
#define QZR_KEEPS_STATE(NAME) \
  if (row == Row::NAME) return true;
#include "traits.def"
  return false;
}

constexpr bool ActivityK(Row row) {
#define QZR_ACTIVITY_K(NAME) \
  if (row == Row::NAME) return true;
#include "traits.def"
  return false;
}

constexpr bool Computes(Row row) {
  for (const ComputingRow& c : kComputingRows)
    if (c.row == row) return true;
  return false;
}

// Every row traits.def names is a computing row.
constexpr bool TraitsOfComputingRows() {
#define QZR_KEEPS_STATE(NAME) \
  if (!Computes(Row::NAME)) return false;
#define QZR_ACTIVITY_K(NAME) \
  if (!Computes(Row::NAME)) return false;
#include "traits.def"
  return true;
}
static_assert(TraitsOfComputingRows(), "traits.def names only computing routines");

// The traits of one declaration's routine over list `listId`.
unsigned TraitsOf(Row row, int listId) {
  if (!Computes(row) || KeepsState(row)) return 0;
  unsigned traits = kRepeatable;
  if (ActivityK(row)) {
    const ComponentList* list = FindList(listId);
    if (list != nullptr && list->unknown == 0 && list->count > 0 &&
        thermo::IdealOverList(list->count, list->members))
      traits |= kCompositionFreeK;
  }
  return traits;
}

}  // namespace
}  // namespace qzr

extern "C" {

// The traits every declaration that names `entry` shares over component
// list `listId` (the call's host integer): bit 0, the routine answers from
// its inputs alone (a call repeated at the same inputs answers the same,
// whatever ran between); bit 1, its K-values do not follow the liquid's
// composition over that list. 0 for an entry no computing routine serves.
__attribute__((visibility("default"))) unsigned QZR_RoutineTraits(const char* entry, int listId) {
  if (entry == nullptr) return 0;
  unsigned traits = ~0u;
  bool named = false;
  for (int i = 0; i < qzr::kRowCount; ++i) {
    if (!qzr::SameText(qz::kProcedureRows[i].entry, entry)) continue;
    named = true;
    traits &= qzr::TraitsOf(static_cast<qzr::Row>(i), listId);
  }
  return named ? traits : 0;
}
}
