#include "quorlith/generic.h"

#include "zebexp/log.h"

// The generic types hold no members of their own: their build registers
// nothing, they bind no arrays and make no assignments. What the host makes of
// them is its own answer (ContainerDerivesFrom is the host's, false).

#define QZ_GENERIC_TYPE(CLASS, BASE)                                                    \
  CLASS::~CLASS() = default;                                                          \
  void CLASS::Construct() {}                                                          \
  void CLASS::SetDims() { BASE::SetDims(); }                                          \
  long CLASS::ExecuteAssignments(int a, int b) { return BASE::ExecuteAssignments(a, b); } \
  bool CLASS::ContainerDerivesFrom(const char* id) const { return BASE::ContainerDerivesFrom(id); }

QZ_GENERICMODEL::QZ_GENERICMODEL(bool construct, QZ_Container*) {
  if (construct) Construct();
}
QZ_GENERIC_TYPE(QZ_GENERICMODEL, QZ_ModelType)

QZ_GENERICSTREAM::QZ_GENERICSTREAM(bool construct, QZ_Container* container)
    : QZ_GENERICMODEL(false, container) {
  if (construct) Construct();
}
QZ_GENERIC_TYPE(QZ_GENERICSTREAM, QZ_GENERICMODEL)

QZ_GENERICPORT::QZ_GENERICPORT(bool construct, QZ_Container*) {
  if (construct) Construct();
}
QZ_GENERIC_TYPE(QZ_GENERICPORT, QZ_PortType)

QZ_GENERICSTRUCTURE::QZ_GENERICSTRUCTURE(bool construct, QZ_Container*) {
  if (construct) Construct();
}
QZ_GENERIC_TYPE(QZ_GENERICSTRUCTURE, QZ_StructureType)

QZ_LENGTHPARAMETER::QZ_LENGTHPARAMETER(bool init) : QZ_REALPARAMETER(false) {
  if (init) InitializeSystemAttributes();
}
QZ_LENGTHPARAMETER::~QZ_LENGTHPARAMETER() = default;
