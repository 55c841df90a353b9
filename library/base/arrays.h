// Arrays over index sets: QZ_ARRAY_<KIND><T,T>, a thin typed layer over the
// host's array base QZ_BASE_<KIND>, which keeps the bound sets and the
// elements. KIND has one letter per index, in index order: I an integer
// index, S a text index.
//
// The layer adds the typed element lookups and the element creator. The host
// calls NewElement for every member (or member combination) of the bound
// sets and places the element itself; the array never stores, counts or
// frees an element.
//
// The library's 151 instantiations are rows of tables: those over values in
// array_types.def (declared by base/value_arrays.h), those over a family's
// types in the family's table (declared by the family's types header).
#pragma once

#include <type_traits>

#include "base/create.h"
#include "export.h"
#include "quorlith/arrays.h"
#include "zebexp/arrays.h"

namespace qz {

// How an element type is constructed: a model, port or structure type with
// construction enabled and no container; a variable, parameter or string set
// with its initialisation flag set; the integer set by its default
// constructor.
enum class ElementForm { kContainer, kFlag, kDefault };

template <class T>
constexpr ElementForm ElementFormOf() {
  if constexpr (std::is_constructible_v<T, bool, QZ_Container*>)
    return ElementForm::kContainer;
  else if constexpr (std::is_constructible_v<T, bool>)
    return ElementForm::kFlag;
  else
    return ElementForm::kDefault;
}

// One new free-standing element: null when the host gives no block (no
// constructor runs); a throwing constructor frees the block and the
// exception passes on. No name, owner or reference is given.
template <class T>
QZ_Type* NewArrayElement() {
  constexpr ElementForm form = ElementFormOf<T>();
  if constexpr (form == ElementForm::kContainer)
    return CreateObject<T>(true, nullptr);
  else if constexpr (form == ElementForm::kFlag)
    return CreateObject<T>(true);
  else
    return CreateObject<T>();
}

}  // namespace qz

// QZ_ARRAY_KIND(KIND, (index parameters), (index arguments)) declares the
// template of one kind. operator() returns the element of those index values
// and may only be asked for one that exists; FindElement gives null for an
// index without an element.
#define QZ_ARRAY_KIND(KIND, PARAMETERS, ARGUMENTS)                                                \
  template <class T, class R>                                                                     \
  class QZ_EXPORT QZ_ARRAY_##KIND : public QZ_BASE_##KIND {                                       \
   public:                                                                                        \
    QZ_ARRAY_##KIND();                                                                            \
    QZ_ARRAY_##KIND(const QZ_ARRAY_##KIND& other);                                                \
    ~QZ_ARRAY_##KIND() override;                                                                  \
    QZ_ARRAY_##KIND& operator=(const QZ_ARRAY_##KIND& other);                                     \
    QZ_ARRAY_##KIND& operator*() { return *this; }                                                \
    QZ_ARRAY_##KIND& v() { return *this; }                                                        \
    R& operator() PARAMETERS { return *static_cast<R*>(Find ARGUMENTS); }                         \
    R* FindElement PARAMETERS const { return static_cast<R*>(Find ARGUMENTS); }                   \
    QZ_Type* NewElement() override;                                                               \
  };                                                                                              \
                                                                                                  \
  template <class T, class R>                                                                     \
  QZ_ARRAY_##KIND<T, R>::QZ_ARRAY_##KIND() = default;                                             \
  template <class T, class R>                                                                     \
  QZ_ARRAY_##KIND<T, R>::QZ_ARRAY_##KIND(const QZ_ARRAY_##KIND& other) : QZ_BASE_##KIND(other) {} \
  template <class T, class R>                                                                     \
  QZ_ARRAY_##KIND<T, R>::~QZ_ARRAY_##KIND() = default;                                            \
  template <class T, class R>                                                                     \
  QZ_ARRAY_##KIND<T, R>& QZ_ARRAY_##KIND<T, R>::operator=(const QZ_ARRAY_##KIND& other) {         \
    QZ_BASE_##KIND::operator=(other);                                                             \
    return *this;                                                                                 \
  }                                                                                               \
  template <class T, class R>                                                                     \
  QZ_Type* QZ_ARRAY_##KIND<T, R>::NewElement() {                                                  \
    return qz::NewArrayElement<T>();                                                              \
  }

QZ_ARRAY_KIND(I, (int i), (i))
QZ_ARRAY_KIND(S, (const char* s), (s))
QZ_ARRAY_KIND(II, (int i, int j), (i, j))
QZ_ARRAY_KIND(IS, (int i, const char* s), (i, s))
QZ_ARRAY_KIND(SI, (const char* s, int i), (s, i))
QZ_ARRAY_KIND(SS, (const char* s, const char* t), (s, t))
QZ_ARRAY_KIND(ISS, (int i, const char* s, const char* t), (i, s, t))
QZ_ARRAY_KIND(SIS, (const char* s, int i, const char* t), (s, i, t))

#undef QZ_ARRAY_KIND
