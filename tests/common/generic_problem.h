// What a problem needs to know of the system library's generic types: a
// port's connection flag and an object's component list, for
// zebexp::Problem's constructor. For suites that link the system library.
#pragma once

#include "quorlith/generic.h"
#include "zebexp/problem.h"

namespace qztest {

inline QZ_VarParam* GenericFlag(QZ_PortType& port) {
  auto* generic = dynamic_cast<QZ_GENERICPORT*>(&port);
  return generic != nullptr ? &generic->IsConnected : nullptr;
}

inline QZ_COMPONENTLISTNAME* GenericList(QZ_ModelType& object) {
  if (auto* port = dynamic_cast<QZ_GENERICPORT*>(&object)) return &port->ComponentList;
  if (auto* model = dynamic_cast<QZ_GENERICMODEL*>(&object)) return &model->ComponentList;
  return nullptr;
}

}  // namespace qztest
