#include "frame/container_types.h"

#include "frame/helpers.h"

#define QZ_KIND_TEXT_MODEL "Model"
#define QZ_KIND_TEXT_PORT "Port"
#define QZ_KIND_TEXT_STRUCTURE "Structure"

// The base is built with construction disabled so it registers nothing of its
// own; the type's build registers everything, the base's members first.
#define QZ_CONTAINER_TYPE(KIND, NAME, BASE)                                                  \
  QZ_##NAME::QZ_##NAME(bool construct, QZ_Container* container) : BASE(false, container) {   \
    m_container = container;                                                                 \
    if (construct) Construct();                                                              \
  }                                                                                          \
  QZ_##NAME::~QZ_##NAME() = default;                                                         \
  const char* QZ_##NAME::QZ_ContainerId() { return QZ_KIND_TEXT_##KIND " " #NAME "\tV10"; } \
  const char* QZ_##NAME::QZ_DefaultDESCRIPTION() const { return QZ_ContainerId(); }          \
  bool QZ_##NAME::ContainerDerivesFrom(const char* id) const {                               \
    return qz::EqualNoCase(id, QZ_ContainerId()) || BASE::ContainerDerivesFrom(id);          \
  }                                                                                          \
  void QZ_##NAME::Construct() { BASE::Construct(); }
#include "frame/container_types.def"

namespace {
#define QZ_MODEL(NAME, BASE) +1
constexpr int kModels = 0
#include "frame/container_types.def"
    ;
#define QZ_PORT(NAME, BASE) +1
constexpr int kPorts = 0
#include "frame/container_types.def"
    ;
#define QZ_STRUCTURE(NAME, BASE) +1
constexpr int kStructures = 0
#include "frame/container_types.def"
    ;
static_assert(kModels == qz::kModelTypes, "61 model types");
static_assert(kPorts == qz::kPortTypes, "15 port types");
static_assert(kStructures == qz::kStructureTypes, "17 structure types");
}  // namespace
