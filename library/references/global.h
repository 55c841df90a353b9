// QZ_Global<T>: a holder's link to the simulation's global parameter of the
// name it registers under; T is the global's value type. The host resolves
// the link and owns the global. Nothing of the template is exported: its
// members are inline in the holders' code and the host reaches a link only
// through its virtual table.
//
// Holders do not declare links one by one: references/global_links.h gives
// each holder its group of links from the library's table.
#pragma once

#include <cassert>

#include "base/create.h"
#include "zebexp/references.h"

template <class T>
class QZ_Global : public QZ_GlobalBase {
 public:
  QZ_Global() : QZ_GlobalBase(nullptr) {}
  ~QZ_Global() override = default;
  QZ_Global& operator=(const QZ_Global& other) {
    QZ_GlobalBase::operator=(other);
    return *this;
  }

  // The global parameter (bound before the holder reads it; see
  // QZ_External<T>::operator*).
  T& operator*() {
    QZ_Type* link = GlobalLink();
    assert(link != nullptr && "global link read before the host bound it");
    return *static_cast<T*>(link);
  }

  // A new T built with its initialisation enabled, owned by the caller; null
  // when the host gives no block.
  QZ_Type* NewDefaultGlobal() override { return qz::CreateObject<T>(true); }
};
