// A converged answer's flash elements as the stability check, the restart
// and the liquids' labels read them: which phases are present, and which
// component free water holds.
#pragma once

#include <algorithm>
#include <cstddef>

#include "solver/flash_members.h"
#include "solver/initialise.h"

namespace zebexp::flash {

// A phase whose fraction is at most this is absent (see Absent).
inline constexpr double kAbsent = 1e-7;

// A liquid of at least this share of water beside a free-water form's
// free water is that free water: the form returns it in the free water's
// place, never as liquid 1 (the routines draw the line at the same share).
inline constexpr double kFreeWaterShare = 0.99;

// The value of an element's phase fraction (or factor); NaN where the
// element has none. The element read by name (Members) or by role (Roles).
template <typename Element>
double FractionOf(InitialiseStep& step, const Element& m, Role r) {
  const Member* f = Find(m, r);
  return f == nullptr ? kNaN : step.value(*f, 0);
}

// A phase is absent where its fraction is at most kAbsent, or where its
// fractions lack more of 1 than it amounts to (a smoothed basis keeps an
// absent phase's fraction a little above 0).
template <typename Element>
bool Absent(InitialiseStep& step, const Element& m, const Phase& p) {
  if (Find(m, p.composition) == nullptr) return false;
  const double f = FractionOf(step, m, p.fraction);
  return f <= kAbsent || FractionOf(step, m, p.factor) > f;
}

// A free-water form's liquid 1 of at least kFreeWaterShare water while its
// free water (liquid 2) is absent: by the form's rule that liquid is the
// free water, and liquid 1's place is free for an organic liquid.
template <typename Element>
bool WaterRichLiquid1(InitialiseStep& step, const Element& m);

// The free water's component: the one the form names as water, whose
// fraction in liquid 2 its equations leave open (its free-water rule
// holds the others' at 0; a procedure basis's routine gives liquid 2 as
// that water alone, present or incipient), so the one liquid 2's
// fractions hold. None (at least the components' count) where the
// element has no water to free: liquid 2 holds none (none of its
// components is the water) or its feed holds none.
template <typename Element>
std::size_t FreeWaterOf(InitialiseStep& step, const Element& m) {
  const Member* x2 = Find(m, kLiquid2);
  if (x2 == nullptr) return static_cast<std::size_t>(-1);
  const std::size_t count = x2->column.size();
  std::size_t water = count;
  for (std::size_t i = 0; i < count; ++i)
    if (step.value(*x2, i) > (water < count ? step.value(*x2, water) : 0.0)) water = i;
  const Member* z = Find(m, kFeed);
  if (water < count && z != nullptr && z->index == x2->index && !(step.value(*z, water) > 0.0))
    return count;
  return water;
}

template <typename Element>
bool WaterRichLiquid1(InitialiseStep& step, const Element& m) {
  if (Find(m, kWaterRatio2) == nullptr && Find(m, kWaterRatioLiquid) == nullptr) return false;
  const Member* x1 = Find(m, kLiquid1);
  const Member* x2 = Find(m, kLiquid2);
  if (x1 == nullptr || x2 == nullptr || x1->index != x2->index ||
      Find(m, kLiquid1Fraction) == nullptr || Find(m, kLiquid2Fraction) == nullptr ||
      Absent(step, m, kLiquid1Phase) || !Absent(step, m, kLiquid2Phase))
    return false;
  const std::size_t water = FreeWaterOf(step, m);
  if (water >= x1->column.size()) return false;
  double sum = 0.0;
  for (std::size_t i = 0; i < x1->column.size(); ++i) sum += std::max(step.value(*x1, i), 0.0);
  return sum > 0.0 && std::max(step.value(*x1, water), 0.0) / sum >= kFreeWaterShare;
}

}  // namespace zebexp::flash
