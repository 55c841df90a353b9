// QZ_External<T>: a holder's member for an object declared external, which an
// enclosing model owns and the host finds by name (through the externals map
// of the member it reached the holder by). The host base keeps owner, name
// and link; the template adds only the declared type T.
//
// The host provides the instantiations over its own QZ_INTEGERPARAMETER,
// QZ_STRINGPARAMETER, QZ_REALPARAMETER and QZ_STRINGSET (zebexp/references.h);
// the library instantiates the template for every type of its own
// (references/instances.h).
#pragma once

#include <cassert>

#include "export.h"
#include "zebexp/references.h"

template <class T>
class QZ_EXPORT QZ_External : public QZ_ExternalBase {
 public:
  QZ_External();
  QZ_External(const QZ_External& other);
  ~QZ_External() override;
  QZ_External& operator=(const QZ_External& other);

  // The object the host linked. The host binds before the holder's first
  // operation that reads the reference; a holder that cannot be sure asks
  // qz::IsBound first (references/reference_kit.h).
  T& operator*();
  // T's container identifier: its own for a model, port or structure type,
  // else that of the nearest host base that declares one.
  const char* ExternalTypeName() override;
};

template <class T>
QZ_External<T>::QZ_External() : QZ_ExternalBase(nullptr) {}

template <class T>
QZ_External<T>::QZ_External(const QZ_External& other) : QZ_ExternalBase(other) {}

template <class T>
QZ_External<T>::~QZ_External() = default;

template <class T>
QZ_External<T>& QZ_External<T>::operator=(const QZ_External& other) {
  QZ_ExternalBase::operator=(other);
  return *this;
}

template <class T>
T& QZ_External<T>::operator*() {
  QZ_Type* link = ExternalLink();
  assert(link != nullptr && "external reference read before the host bound it");
  return *static_cast<T*>(link);
}

template <class T>
const char* QZ_External<T>::ExternalTypeName() {
  return T::QZ_ContainerId();
}
