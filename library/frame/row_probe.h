// What a type's rows register, at compile time: one entry per MEMBER and
// REGISTER row of its body (frame/container_kit.h), in the rows' order,
// with the member's name, its array kind and whether it is an internal
// index set. A family's unit checks its counts with it:
//
//   constexpr auto kRows = QZ_REGISTERED_ROWS(POLYMERSTREAM);
//   static_assert(qz::CountRows(kRows, qz::ArrayKind::kS) == 50, "50 arrays over one text set");
//   static_assert(qz::CountIndexSets(kRows) == 8, "8 internal index sets");
//
// The links (LINKS) and the external references (EXTERNALS) are no rows
// here: their groups count themselves (kCount). Use it where the class is
// complete, in the unit that defines the type's hooks.
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

#include "frame/container_kit.h"

namespace qz {

// The index kind of an array member, one letter per index in index order;
// kNone for a member that is no array.
enum class ArrayKind { kNone, kI, kS, kII, kIS, kSI, kSS, kISS, kSIS };

template <class M>
constexpr ArrayKind ArrayKindOf() {
  if constexpr (std::is_base_of_v<QZ_BASE_I, M>)
    return ArrayKind::kI;
  else if constexpr (std::is_base_of_v<QZ_BASE_S, M>)
    return ArrayKind::kS;
  else if constexpr (std::is_base_of_v<QZ_BASE_II, M>)
    return ArrayKind::kII;
  else if constexpr (std::is_base_of_v<QZ_BASE_IS, M>)
    return ArrayKind::kIS;
  else if constexpr (std::is_base_of_v<QZ_BASE_SI, M>)
    return ArrayKind::kSI;
  else if constexpr (std::is_base_of_v<QZ_BASE_SS, M>)
    return ArrayKind::kSS;
  else if constexpr (std::is_base_of_v<QZ_BASE_ISS, M>)
    return ArrayKind::kISS;
  else if constexpr (std::is_base_of_v<QZ_BASE_SIS, M>)
    return ArrayKind::kSIS;
  else
    return ArrayKind::kNone;
}

// Whether a name is an internal index set's: QZ_<ARRAY>_SET1.
constexpr bool IsInternalIndexSetName(const char* name) {
  std::size_t n = 0;
  while (name[n] != '\0') ++n;
  return n > 8 && name[0] == 'Q' && name[1] == 'Z' && name[2] == '_' && name[n - 5] == '_' &&
         name[n - 4] == 'S' && name[n - 3] == 'E' && name[n - 2] == 'T' && name[n - 1] == '1';
}

// One registered member.
struct RegisteredRow {
  const char* name;
  ArrayKind array;
  bool indexSet;  // an integer set named QZ_<ARRAY>_SET1
};

template <class M>
constexpr RegisteredRow RegisteredRowOf(const char* name) {
  return {name, ArrayKindOf<M>(), std::is_same_v<M, QZ_INTEGERSET> && IsInternalIndexSetName(name)};
}

template <std::size_t N>
constexpr int CountArrays(const std::array<RegisteredRow, N>& rows) {
  int n = 0;
  for (const RegisteredRow& row : rows) n += row.array != ArrayKind::kNone ? 1 : 0;
  return n;
}
template <std::size_t N>
constexpr int CountRows(const std::array<RegisteredRow, N>& rows, ArrayKind kind) {
  int n = 0;
  for (const RegisteredRow& row : rows) n += row.array == kind ? 1 : 0;
  return n;
}
template <std::size_t N>
constexpr int CountIndexSets(const std::array<RegisteredRow, N>& rows) {
  int n = 0;
  for (const RegisteredRow& row : rows) n += row.indexSet ? 1 : 0;
  return n;
}
// The arrays registered right after an internal index set.
template <std::size_t N>
constexpr int CountArraysAfterTheirSets(const std::array<RegisteredRow, N>& rows) {
  int n = 0;
  for (std::size_t i = 1; i < N; ++i)
    n += rows[i].array != ArrayKind::kNone && rows[i - 1].indexSet ? 1 : 0;
  return n;
}

}  // namespace qz

// The rows of QZ_BODY_<NAME> as a std::array of qz::RegisteredRow, in their
// order; QZ_<NAME> must be complete.
#define QZ_REGISTERED_ROWS(NAME)                                                 \
  ([] {                                                                          \
    using QzProbed = QZ_##NAME;                                                  \
    return std::array<::qz::RegisteredRow, 0 QZ_BODY_##NAME(QZ_ROW_COUNT_ROWS)>{ \
        {QZ_BODY_##NAME(QZ_ROW_PROBE)}};                                         \
  }())

// A MEMBER or REGISTER row gives its entry; every other row nothing.
#define QZ_ROW_PROBE(KIND, ...) QZ_ROW_PROBE_##KIND(__VA_ARGS__)
#define QZ_ROW_PROBE_MEMBER(NAME, ...) ::qz::RegisteredRowOf<decltype(QzProbed::NAME)>(#NAME),
#define QZ_ROW_PROBE_REGISTER(NAME, ...) ::qz::RegisteredRowOf<decltype(QzProbed::NAME)>(#NAME),
#define QZ_ROW_PROBE_LINKS(...)
#define QZ_ROW_PROBE_EXTERNALS(...)
#define QZ_ROW_PROBE_PORT_KIND(...)
#define QZ_ROW_PROBE_GLOBAL_DEFAULTS(...)
#define QZ_ROW_PROBE_INDEX_SETS(...)
#define QZ_ROW_PROBE_ASSIGNMENTS(...)
#define QZ_ROW_PROBE_EQUATIONS(...)
#define QZ_ROW_PROBE_DIMENSIONS(...)
#define QZ_ROW_PROBE_COMPLETE(...)
#define QZ_ROW_PROBE_USABLE(...)
#define QZ_ROW_PROBE_SCRIPT(...)
#define QZ_ROW_PROBE_DECLARE(...)

// The MEMBER and REGISTER rows alone, counted: the probe's size.
#define QZ_ROW_COUNT_ROWS(KIND, ...) QZ_ROW_COUNT_ROWS_##KIND(__VA_ARGS__)
#define QZ_ROW_COUNT_ROWS_MEMBER(...) +1
#define QZ_ROW_COUNT_ROWS_REGISTER(...) +1
#define QZ_ROW_COUNT_ROWS_LINKS(...)
#define QZ_ROW_COUNT_ROWS_EXTERNALS(...)
#define QZ_ROW_COUNT_ROWS_PORT_KIND(...)
#define QZ_ROW_COUNT_ROWS_GLOBAL_DEFAULTS(...)
#define QZ_ROW_COUNT_ROWS_INDEX_SETS(...)
#define QZ_ROW_COUNT_ROWS_ASSIGNMENTS(...)
#define QZ_ROW_COUNT_ROWS_EQUATIONS(...)
#define QZ_ROW_COUNT_ROWS_DIMENSIONS(...)
#define QZ_ROW_COUNT_ROWS_COMPLETE(...)
#define QZ_ROW_COUNT_ROWS_USABLE(...)
#define QZ_ROW_COUNT_ROWS_SCRIPT(...)
#define QZ_ROW_COUNT_ROWS_DECLARE(...)
