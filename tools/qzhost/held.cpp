// The external-variable sub-models and the assay and blend blocks, which only work inside a model
// that has the objects their references name: qzhost holds each in the holder the tests use, as its
// member FLASH.
#include <strings.h>

#include "holder/externals_holder.h"
#include "qzhost.h"

namespace qzhost {
namespace {

struct HeldRow {
  const char* name;
  QZ_ModelType* (*make)(QZ_ModelType** held);
};

template <class Flash>
QZ_ModelType* Hold(QZ_ModelType** held) {
  auto* holder = new qzhold::ExternalsHolder<Flash>;
  *held = &holder->FLASH;
  return holder;
}

const HeldRow kHeld[] = {
    {"PROPS_FLASH2_EXT", &Hold<QZ_PROPS_FLASH2_EXT>},
    {"PROPS_FLASH2W_EXT", &Hold<QZ_PROPS_FLASH2W_EXT>},
    {"PROPS_LLE_EXT", &Hold<QZ_PROPS_LLE_EXT>},
    {"PROPS_LWE_EXT", &Hold<QZ_PROPS_LWE_EXT>},
    {"PROPS_LIQUID_EXT", &Hold<QZ_PROPS_LIQUID_EXT>},
    {"PROPS_FLASH3_EXT", &Hold<QZ_PROPS_FLASH3_EXT>},
    {"PROPS_FLASH4", &Hold<QZ_PROPS_FLASH4>},
    {"PROPS_EFLASH_EXT", &Hold<QZ_PROPS_EFLASH_EXT>},
    {"STRMSENSOR", &Hold<QZ_STRMSENSOR>},
    {"ASSAY", &Hold<QZ_ASSAY>},
    {"BLEND", &Hold<QZ_BLEND>},
    {"POWERLAWRXNRATE", &Hold<QZ_POWERLAWRXNRATE>},
    {"EQUILRXNRATE", &Hold<QZ_EQUILRXNRATE>},
    {"CUSTOMRXNRATE", &Hold<QZ_CUSTOMRXNRATE>},
    {"LHHWRXNRATE", &Hold<QZ_LHHWRXNRATE>},
    {"GLHHWRXNRATE", &Hold<QZ_GLHHWRXNRATE>},
    {"GLHHWCLSDIST", &Hold<QZ_GLHHWCLSDIST>},
    {"CALCKEQ", &Hold<QZ_CALCKEQ>},
    {"MF2CONC", &Hold<QZ_MF2CONC>},
    {"VEXRXNMODEL", &Hold<QZ_VEXRXNMODEL>},
};

}  // namespace

bool IsHeld(const char* name) {
  for (const HeldRow& row : kHeld)
    if (strcasecmp(row.name, name) == 0) return true;
  return false;
}

QZ_ModelType* MakeHeld(const char* name, QZ_ModelType** held) {
  for (const HeldRow& row : kHeld)
    if (strcasecmp(row.name, name) == 0) return row.make(held);
  return nullptr;
}

}  // namespace qzhost
