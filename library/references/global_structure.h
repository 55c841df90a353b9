// QZ_GLOBALSTRUCTUREREFNAME<T>: a member that names a global structure of
// structure type T (or of a type derived from T). Its text value is the
// structure's name; the host finds the structure and asks the template
// whether it is of an accepted type.
#pragma once

#include <cassert>

#include "base/create.h"
#include "export.h"
#include "zebexp/references.h"

template <class T>
class QZ_EXPORT QZ_GLOBALSTRUCTUREREFNAME : public QZ_GlobalStructureRefBase {
 public:
  QZ_GLOBALSTRUCTUREREFNAME();
  ~QZ_GLOBALSTRUCTUREREFNAME() override;
  QZ_GLOBALSTRUCTUREREFNAME& operator=(const QZ_GLOBALSTRUCTUREREFNAME& other);

  // The structure the host found (bound before the holder reads it; see
  // QZ_External<T>::operator*). Both forms give the same object.
  operator T&();
  T& operator*();

  // The candidate's own derivation test on T's container identifier, so a
  // structure of a type derived from T is accepted. False for null.
  bool CheckCompatibleStructureType(QZ_ModelType* candidate) override;
  // A new T built with construction enabled and no container, owned by the
  // caller, with no reference added; null when the host gives no block.
  QZ_ModelType* CreateDummyInstance() override;
};

template <class T>
QZ_GLOBALSTRUCTUREREFNAME<T>::QZ_GLOBALSTRUCTUREREFNAME() : QZ_GlobalStructureRefBase(nullptr) {}

template <class T>
QZ_GLOBALSTRUCTUREREFNAME<T>::~QZ_GLOBALSTRUCTUREREFNAME() = default;

template <class T>
QZ_GLOBALSTRUCTUREREFNAME<T>& QZ_GLOBALSTRUCTUREREFNAME<T>::operator=(
    const QZ_GLOBALSTRUCTUREREFNAME& other) {
  QZ_GlobalStructureRefBase::operator=(other);
  return *this;
}

template <class T>
QZ_GLOBALSTRUCTUREREFNAME<T>::operator T&() {
  QZ_ModelType* link = Dereference();
  assert(link != nullptr && "global structure reference read before the host bound it");
  return *static_cast<T*>(link);
}

template <class T>
T& QZ_GLOBALSTRUCTUREREFNAME<T>::operator*() {
  return *this;
}

template <class T>
bool QZ_GLOBALSTRUCTUREREFNAME<T>::CheckCompatibleStructureType(QZ_ModelType* candidate) {
  return candidate != nullptr && candidate->ContainerDerivesFrom(T::QZ_ContainerId());
}

template <class T>
QZ_ModelType* QZ_GLOBALSTRUCTUREREFNAME<T>::CreateDummyInstance() {
  return qz::CreateObject<T>(true, nullptr);
}
