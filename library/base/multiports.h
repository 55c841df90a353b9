// Multiports: QZ_MULTIPORT<P> holds one connection port of port type P per
// active connection, in its text-indexed array "CONNECTION" over the base's
// set of connection names; QZ_QZ_MI<PORT>, QZ_QZ_MO<PORT> and QZ_QZ_MIO<PORT>
// are the direction-qualified classes of each port type, which differ only
// in name. They are made only as default instances of virtual references.
// The family of a port type declares and defines them with the port
// (QZ_MULTIPORT_CLASSES, QZ_MULTIPORT_DEFINITIONS; frame/family_*.inc).
#pragma once

#include "base/arrays.h"
#include "export.h"
#include "zebexp/arrays.h"

template <class P>
class QZ_EXPORT QZ_MULTIPORT : public QZ_MULTIPORT_BaseType {
 public:
  QZ_MULTIPORT();
  ~QZ_MULTIPORT() override;
  QZ_MULTIPORT& operator=(const QZ_MULTIPORT& other);
  QZ_MULTIPORT& operator*() { return *this; }

  // Adds `name` to the connection names and gives the connection port of
  // that name; null when there is none afterwards, and for a null or empty
  // name (nothing is done then).
  QZ_PortType* CreateConnectionPort(const char* name, unsigned number) override;
  // The connection port of that name, null when there is none.
  QZ_PortType* FindConnectionPort(const char* name) override;
  // The multiport itself is position 0, its connection ports follow.
  int PortCount(bool flag) const override;
  QZ_Type* GetPort(int& position, bool flag) override;
  void DumpStructure() override;

  QZ_ARRAY_S<P, P> CONNECTION;
};

// A failing registration or binding unwinds the array, then the base.
template <class P>
QZ_MULTIPORT<P>::QZ_MULTIPORT() {
  CONNECTION.AddProperty(this, "CONNECTION", "Active Multiport connections", 0, false);
  CONNECTION.SetDim(ConnectionNames());
}

template <class P>
QZ_MULTIPORT<P>::~QZ_MULTIPORT() = default;

template <class P>
QZ_MULTIPORT<P>& QZ_MULTIPORT<P>::operator=(const QZ_MULTIPORT& other) {
  QZ_MULTIPORT_BaseType::operator=(other);
  CONNECTION = other.CONNECTION;
  return *this;
}

// The array takes the multiport's direction and export attributes before the
// set changes, so the port the host creates for the new name is made under
// them.
template <class P>
QZ_PortType* QZ_MULTIPORT<P>::CreateConnectionPort(const char* name, unsigned number) {
  if (name == nullptr || *name == '\0') return nullptr;
  CONNECTION.SetDirection(Direction());
  if (IsToBeExported())
    CONNECTION.HostPortType(HostPortType());
  else
    CONNECTION.UnsetIsToBeExported();
  QZ_StrSetValue names(static_cast<const QZ_SetValue&>(ConnectionNames()));
  QZ_StrSetValue added;
  added.Add(name);
  names += added;  // a name already present stays once
  {
    QZ_Value value(names, number);
    ConnectionNames().Assign(&value);  // the host's status is not needed: the lookup tells
  }
  return CONNECTION.FindElement(name);
}

template <class P>
QZ_PortType* QZ_MULTIPORT<P>::FindConnectionPort(const char* name) {
  return CONNECTION.FindElement(name);
}

template <class P>
int QZ_MULTIPORT<P>::PortCount(bool) const {
  return CONNECTION.PortCount(false) + 1;
}

template <class P>
QZ_Type* QZ_MULTIPORT<P>::GetPort(int& position, bool) {
  --position;
  if (position < 0) return this;
  return CONNECTION.GetPort(position, false);
}

template <class P>
void QZ_MULTIPORT<P>::DumpStructure() {
  QZ_MULTIPORT_BaseType::DumpStructure();
}

#define QZ_MULTIPORT_CLASS(PREFIX, NAME)                                  \
  class QZ_EXPORT QZ_QZ_##PREFIX##NAME : public QZ_MULTIPORT<QZ_##NAME> { \
   public:                                                                \
    QZ_QZ_##PREFIX##NAME();                                               \
    ~QZ_QZ_##PREFIX##NAME() override;                                     \
    QZ_QZ_##PREFIX##NAME& operator=(const QZ_QZ_##PREFIX##NAME& other);   \
    QZ_QZ_##PREFIX##NAME& operator*();                                    \
  };
// The multiport of port type QZ_<NAME> and its three classes, declared.
#define QZ_MULTIPORT_CLASSES(NAME)                         \
  extern template class QZ_EXPORT QZ_MULTIPORT<QZ_##NAME>; \
  QZ_MULTIPORT_CLASS(MI, NAME)                             \
  QZ_MULTIPORT_CLASS(MO, NAME)                             \
  QZ_MULTIPORT_CLASS(MIO, NAME)

#define QZ_MULTIPORT_CLASS_DEFINE(PREFIX, NAME)                                              \
  QZ_QZ_##PREFIX##NAME::QZ_QZ_##PREFIX##NAME() = default;                                    \
  QZ_QZ_##PREFIX##NAME::~QZ_QZ_##PREFIX##NAME() = default;                                   \
  QZ_QZ_##PREFIX##NAME& QZ_QZ_##PREFIX##NAME::operator=(const QZ_QZ_##PREFIX##NAME& other) { \
    QZ_MULTIPORT<QZ_##NAME>::operator=(other);                                               \
    return *this;                                                                            \
  }                                                                                          \
  QZ_QZ_##PREFIX##NAME& QZ_QZ_##PREFIX##NAME::operator*() { return *this; }
// ... and defined.
#define QZ_MULTIPORT_DEFINITIONS(NAME)    \
  template class QZ_MULTIPORT<QZ_##NAME>; \
  QZ_MULTIPORT_CLASS_DEFINE(MI, NAME)     \
  QZ_MULTIPORT_CLASS_DEFINE(MO, NAME)     \
  QZ_MULTIPORT_CLASS_DEFINE(MIO, NAME)
