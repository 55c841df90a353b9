// The 15 multiports and their 45 direction-qualified classes, one set per
// port row of container_types.def.
#include "frame/multiports.h"

// For a row FOO, the prefix MI defines the members of QZ_QZ_MIFOO. Assignment leaves the work to
// the multiport template and returns the derived type, and operator* yields the object itself.
#define QZ_MULTIPORT_CLASS_DEFINE(PREFIX, NAME)                                              \
  QZ_QZ_##PREFIX##NAME::QZ_QZ_##PREFIX##NAME() = default;                                    \
  QZ_QZ_##PREFIX##NAME::~QZ_QZ_##PREFIX##NAME() = default;                                   \
  QZ_QZ_##PREFIX##NAME& QZ_QZ_##PREFIX##NAME::operator=(const QZ_QZ_##PREFIX##NAME& other) { \
    QZ_MULTIPORT<QZ_##NAME>::operator=(other);                                               \
    return *this;                                                                            \
  }                                                                                          \
  QZ_QZ_##PREFIX##NAME& QZ_QZ_##PREFIX##NAME::operator*() { return *this; }
// The explicit instantiation emits the template's members for this port type in this translation
// unit; the three classes built on it follow. BASE is not used.
#define QZ_PORT(NAME, BASE)               \
  template class QZ_MULTIPORT<QZ_##NAME>; \
  QZ_MULTIPORT_CLASS_DEFINE(MI, NAME)     \
  QZ_MULTIPORT_CLASS_DEFINE(MO, NAME)     \
  QZ_MULTIPORT_CLASS_DEFINE(MIO, NAME)
#include "frame/container_types.def"

namespace {
// The second pass over the table only counts port rows.
#define QZ_PORT(NAME, BASE) +1
constexpr int kPortRows = 0
#include "frame/container_types.def"
    ;
static_assert(kPortRows == qz::kMultiportTemplates, "one multiport per port type");
// With 15 rows this checks 3 * 15 = 45 classes.
static_assert(3 * kPortRows == qz::kMultiportClasses, "three direction-qualified classes each");
}  // namespace
