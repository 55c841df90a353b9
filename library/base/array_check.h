// What each category of an array row demands of its element type: its base
// and the way NewElement constructs it (base/arrays.h). The instantiations
// of the array rows check their category with it: base/array_instances.inc
// for the rows over values, frame/family_definitions.inc for the rows over
// a family's container types.
#pragma once

#include <type_traits>

#include "base/arrays.h"
#include "quorlith/generic.h"
#include "types/value_types.h"

namespace qz::array_check {

template <class T>
constexpr bool IsHostValue() {
  return std::is_same_v<T, QZ_REALVARIABLE> || std::is_same_v<T, QZ_REALPARAMETER> ||
         std::is_same_v<T, QZ_INTEGERPARAMETER> || std::is_same_v<T, QZ_STRINGPARAMETER> ||
         std::is_same_v<T, QZ_STRINGSET>;
}

// What each category of the table demands of its element type.
template <class T>
constexpr bool VALUE =
    std::is_base_of_v<QZ_VarParam, T> && !std::is_base_of_v<QZ_Set, T> && !IsHostValue<T>() &&
    !std::is_same_v<T, QZ_LENGTHPARAMETER> && ElementFormOf<T>() == ElementForm::kFlag;
template <class T>
constexpr bool HOST = IsHostValue<T>() && ElementFormOf<T>() == ElementForm::kFlag;
template <class T>
constexpr bool HOSTSET =
    std::is_same_v<T, QZ_INTEGERSET>&& ElementFormOf<T>() == ElementForm::kDefault;
template <class T>
constexpr bool SYSTEM =
    std::is_same_v<T, QZ_LENGTHPARAMETER>&& ElementFormOf<T>() == ElementForm::kFlag;
template <class T>
constexpr bool MODEL =
    std::is_base_of_v<QZ_GENERICMODEL, T>&& ElementFormOf<T>() == ElementForm::kContainer;
template <class T>
constexpr bool PORT =
    std::is_base_of_v<QZ_PortType, T>&& ElementFormOf<T>() == ElementForm::kContainer;
template <class T>
constexpr bool STRUCTURE =
    std::is_base_of_v<QZ_StructureType, T>&& ElementFormOf<T>() == ElementForm::kContainer;

}  // namespace qz::array_check

// The explicit instantiation of one array row, its category checked first.
#define QZ_ARRAY_CHECKED_INSTANCE(KIND, ELEMENT, CATEGORY)                           \
  static_assert(qz::array_check::CATEGORY<QZ_##ELEMENT>,                             \
                "QZ_ARRAY_" #KIND "<QZ_" #ELEMENT ">: not a " #CATEGORY " element"); \
  template class QZ_ARRAY_##KIND<QZ_##ELEMENT, QZ_##ELEMENT>;
