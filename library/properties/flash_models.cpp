// The bindings of the flash sub-models (rows in flash_models.h): their
// composition arrays over their own component list, which the host reads
// afresh at every dimensioning.

#include "properties/property_types.h"

namespace {

template <class Flash>
void BindTwoLiquidFlash(Flash& flash) {
  QZ_STRINGSET& components = flash.ComponentList.Components();
  (*flash.X1).SetDim(components);
  (*flash.X2).SetDim(components);
  (*flash.Y).SetDim(components);
  (*flash.Z).SetDim(components);
}

}  // namespace

void QZ_PROPS_FLASH2::Dimensions() {
  QZ_STRINGSET& components = ComponentList.Components();
  (*X).SetDim(components);
  (*Y).SetDim(components);
  (*Z).SetDim(components);
}

void QZ_PROPS_FLASH2W::Dimensions() { BindTwoLiquidFlash(*this); }
void QZ_PROPS_FLASH3::Dimensions() { BindTwoLiquidFlash(*this); }

void QZ_PROPS_LWE::Dimensions() {
  QZ_STRINGSET& components = ComponentList.Components();
  (*X1).SetDim(components);
  (*X2).SetDim(components);
  (*Z).SetDim(components);
}

void QZ_PROPS_EFLASH::Dimensions() {
  QZ_STRINGSET& components = ComponentList.Components();
  (*XS).SetDim(components);
  (*Y).SetDim(components);
  (*ZT).SetDim(components);
  (*GEN).SetDim(components);
}
