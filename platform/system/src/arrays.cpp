/*
 * Macros generate the member functions of six array classes that differ only in the number and
 * kind of their indices. SetDim collects its sets in order and hands them to Bind with the class's
 * letters as text. Find turns its arguments into integer-and-text pairs in the same order and
 * passes them to Lookup. Letters, parameter types and set order therefore have to agree for each
 * class.
 */
#include "quorlith/arrays.h"

// An index value of either kind: the one constructor per C++ type puts it in
// the field its kind reads.
namespace {
// The field a constructor does not set keeps its default, so 7 becomes {7, nullptr} and "A"
// becomes {0, "A"}. Only the pointer of a text is kept, so the text must live until the lookup is
// done.
struct Index {
  int integer = 0;
  const char* text = nullptr;
  Index(int value) : integer(value) {}
  Index(const char* value) : text(value) {}
};
}  // namespace

// Copying is left wholly to QZ_Matrix. A data member added to one of these classes would not be
// copied until this macro copied it too.
#define QZ_MULTI_INDEX_COMMON(KIND)                                                 \
  QZ_BASE_##KIND::QZ_BASE_##KIND() = default;                                       \
  QZ_BASE_##KIND::QZ_BASE_##KIND(const QZ_BASE_##KIND& other) : QZ_Matrix(other) {} \
  QZ_BASE_##KIND& QZ_BASE_##KIND::operator=(const QZ_BASE_##KIND& other) {          \
    QZ_Matrix::operator=(other);                                                    \
    return *this;                                                                   \
  }                                                                                 \
  QZ_BASE_##KIND::~QZ_BASE_##KIND() = default;

// #KIND makes the letters a text, "IS" for the class QZ_BASE_IS. The 2 given to Lookup must equal
// the number of entries in values.
#define QZ_TWO_INDICES(KIND, FIRST, SECOND)                          \
  QZ_MULTI_INDEX_COMMON(KIND)                                        \
  int QZ_BASE_##KIND::SetDim(QZ_Set& first, QZ_Set& second) {        \
    QZ_Set* sets[] = {&first, &second};                              \
    return Bind(#KIND, sets);                                        \
  }                                                                  \
  QZ_Type* QZ_BASE_##KIND::Find(FIRST first, SECOND second) const {  \
    const Index given[] = {first, second};                           \
    const IndexValue values[] = {{given[0].integer, given[0].text},  \
                                 {given[1].integer, given[1].text}}; \
    return Lookup(values, 2);                                        \
  }

// For SIS, Find("A", 2, "B") looks up {0, "A"}, {2, nullptr}, {0, "B"}.
#define QZ_THREE_INDICES(KIND, FIRST, SECOND, THIRD)                             \
  QZ_MULTI_INDEX_COMMON(KIND)                                                    \
  int QZ_BASE_##KIND::SetDim(QZ_Set& first, QZ_Set& second, QZ_Set& third) {     \
    QZ_Set* sets[] = {&first, &second, &third};                                  \
    return Bind(#KIND, sets);                                                    \
  }                                                                              \
  QZ_Type* QZ_BASE_##KIND::Find(FIRST first, SECOND second, THIRD third) const { \
    const Index given[] = {first, second, third};                                \
    const IndexValue values[] = {{given[0].integer, given[0].text},              \
                                 {given[1].integer, given[1].text},              \
                                 {given[2].integer, given[2].text}};             \
    return Lookup(values, 3);                                                    \
  }

// The types must match the header's Find for that class, or the definition does not compile.
QZ_TWO_INDICES(II, int, int)
QZ_TWO_INDICES(IS, int, const char*)
QZ_TWO_INDICES(SI, const char*, int)
QZ_TWO_INDICES(SS, const char*, const char*)
QZ_THREE_INDICES(ISS, int, const char*, const char*)
QZ_THREE_INDICES(SIS, const char*, int, const char*)
