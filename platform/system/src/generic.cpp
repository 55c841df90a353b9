/*
 * Four generic types pass each host operation on to a base class, and a length parameter sets
 * itself up on top of a real one. A constructor runs its own class's build only when asked, so a
 * type built on another can hold back the inner build. Assignment copies the base part first and
 * then the members the class itself declares.
 */
#include "quorlith/generic.h"

#include "zebexp/log.h"

// The generic types hold no registered members: their build registers
// nothing, they bind no arrays, make no assignments and register no
// equations. What the host makes of them is its own answer
// (ContainerDerivesFrom is the host's, false).

#define QZ_GENERIC_TYPE(CLASS, BASE)                                                      \
  CLASS::~CLASS() = default;                                                              \
  void CLASS::Construct() {}                                                              \
  void CLASS::SetDims() { BASE::SetDims(); }                                              \
  long CLASS::ExecuteAssignments(int a, int b) { return BASE::ExecuteAssignments(a, b); } \
  int CLASS::SetUpEquations() { return BASE::SetUpEquations(); }                          \
  int CLASS::JacPattern(int*& rows, int*& cols, QZ_EquationType** equations) {            \
    return BASE::JacPattern(rows, cols, equations);                                       \
  }                                                                                       \
  bool CLASS::ContainerDerivesFrom(const char* id) const { return BASE::ContainerDerivesFrom(id); }

// The container goes unnamed because this build has nothing to register in it. A call made in a
// constructor reaches this class's Construct, not a derived one, so derived types run their own.
QZ_GENERICMODEL::QZ_GENERICMODEL(bool construct, QZ_Container*) {
  if (construct) Construct();
}
QZ_GENERICMODEL& QZ_GENERICMODEL::operator=(const QZ_GENERICMODEL& other) {
  QZ_ModelTypeEx::operator=(other);
  // The base assignment cannot know this member; without this line the target would keep its old
  // components.
  ComponentList = other.ComponentList;
  return *this;
}
// The calls are qualified with QZ_ModelType, not the direct base QZ_ModelTypeEx, so they skip
// virtual dispatch and any override in between.
QZ_GENERIC_TYPE(QZ_GENERICMODEL, QZ_ModelType)

QZ_GENERICSTREAM::QZ_GENERICSTREAM(bool construct, QZ_Container* container)
    : QZ_GENERICMODEL(false, container) {
  // The model part was built with false, so only the stream's build can run here.
  if (construct) Construct();
}
QZ_GENERICSTREAM& QZ_GENERICSTREAM::operator=(const QZ_GENERICSTREAM& other) {
  QZ_GENERICMODEL::operator=(other);
  return *this;
}
// With the generic model as base, a stream's calls pass through the model's versions before they
// reach the host.
QZ_GENERIC_TYPE(QZ_GENERICSTREAM, QZ_GENERICMODEL)

QZ_GENERICPORT::QZ_GENERICPORT(bool construct, QZ_Container*) {
  if (construct) Construct();
}
QZ_GENERICPORT& QZ_GENERICPORT::operator=(const QZ_GENERICPORT& other) {
  QZ_PortTypeEx::operator=(other);
  IsConnected = other.IsConnected;
  ComponentList = other.ComponentList;
  return *this;
}
QZ_GENERIC_TYPE(QZ_GENERICPORT, QZ_PortType)

QZ_GENERICSTRUCTURE::QZ_GENERICSTRUCTURE(bool construct, QZ_Container*) {
  if (construct) Construct();
}
QZ_GENERICSTRUCTURE& QZ_GENERICSTRUCTURE::operator=(const QZ_GENERICSTRUCTURE& other) {
  QZ_StructureTypeEx::operator=(other);
  ComponentList = other.ComponentList;
  return *this;
}
QZ_GENERIC_TYPE(QZ_GENERICSTRUCTURE, QZ_StructureType)

QZ_LENGTHPARAMETER::QZ_LENGTHPARAMETER(bool init) : QZ_REALPARAMETER(false) {
  // Called from here, virtual functions already resolve to this class; during the base constructor
  // they would not.
  if (init) InitializeSystemAttributes();
}
QZ_LENGTHPARAMETER::~QZ_LENGTHPARAMETER() = default;
