// QZ_Virtual<T>: a placeholder member of declared type T; the host attaches
// the object it stands for at run time. The host base (a string parameter)
// holds the attached object; the template adds the typed access, the
// default-instance creator and the declared type's container identifier.
#pragma once

#include <cassert>

#include "base/arrays.h"
#include "export.h"
#include "zebexp/references.h"

template <class T>
class QZ_EXPORT QZ_Virtual : public QZ_VirtualBase {
 public:
  // Initialises the system attributes unconditionally: a placeholder has no
  // initialisation flag.
  QZ_Virtual();
  ~QZ_Virtual() override;
  QZ_Virtual& operator=(const QZ_Virtual& other);

  // The attached object (bound before the holder reads it; see
  // QZ_External<T>::operator*).
  T& operator*();
  // A new object of exactly T, owned by the caller, attached to nothing and
  // with no reference added; null when the host gives no block.
  QZ_Type* NewDefaultVirtual() override;
  const char* VirtualBaseType() override;
};

template <class T>
QZ_Virtual<T>::QZ_Virtual() : QZ_VirtualBase(nullptr) {
  QZ_STRINGPARAMETER::InitializeSystemAttributes();
}

template <class T>
QZ_Virtual<T>::~QZ_Virtual() = default;

template <class T>
QZ_Virtual<T>& QZ_Virtual<T>::operator=(const QZ_Virtual& other) {
  QZ_VirtualBase::operator=(other);
  return *this;
}

template <class T>
T& QZ_Virtual<T>::operator*() {
  QZ_Type* link = VirtualLink();
  assert(link != nullptr && "virtual reference read before the host attached an object");
  return *static_cast<T*>(link);
}

// A default object is built the way an array builds its elements: a model,
// port or structure type with construction enabled and no container, a
// variable or parameter with its initialisation flag, an array or a
// multiport empty.
template <class T>
QZ_Type* QZ_Virtual<T>::NewDefaultVirtual() {
  return qz::NewArrayElement<T>();
}

template <class T>
const char* QZ_Virtual<T>::VirtualBaseType() {
  return T::QZ_ContainerId();
}
