// The library's model, port and structure types, one class per row of
// container_types.def.
#pragma once

#include "export.h"
#include "quorlith/generic.h"

// What every container type declares. The four plain fields close each
// level of a derivation chain.
#define QZ_CONTAINER_COMMON(NAME)                                               \
 public:                                                                        \
  explicit QZ_##NAME(bool construct = true, QZ_Container* container = nullptr); \
  ~QZ_##NAME() override;                                                        \
  QZ_##NAME& operator*() { return *this; }                                      \
  static const char* QZ_ContainerId();                                          \
  const char* QZ_DefaultDESCRIPTION() const override;                           \
  bool ContainerDerivesFrom(const char* id) const override;                     \
  void Construct();                                                             \
  int m_groupBase = 0;                                                          \
  int m_ownEquationCount = 0;                                                   \
  int m_ownPatternCount = 0;                                                    \
  QZ_Container* m_container = nullptr;

#define QZ_CONTAINER_TYPE(KIND, NAME, BASE)      \
  class QZ_EXPORT QZ_##NAME : public BASE {      \
    QZ_CONTAINER_COMMON(NAME)                    \
  };
#include "frame/container_types.def"

namespace qz {
// Counts of the table, checked where the table is expanded.
constexpr int kModelTypes = 61;
constexpr int kPortTypes = 15;
constexpr int kStructureTypes = 17;
constexpr int kTopLevelTypes = kModelTypes + kStructureTypes;
}  // namespace qz
