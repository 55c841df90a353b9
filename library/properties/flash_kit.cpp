// The flash kit's sets (flash_kit.h).
#include "properties/flash_kit.h"

namespace qz::flash {

WaterSets::WaterSets(const char* waterName, const QZ_SetValue& components)
    : water(components), others(components) {
  QZ_StrSetValue named;
  if (waterName != nullptr) named.Add(waterName);
  // With a null name `named` stays empty, so the intersection empties `water` and the subtraction
  // below leaves `others` as the full list.
  water *= named;
  others -= named;
}

QZ_StrSetValue KeyComponentSet(const QZ_SetValue& keyComponents) {
  QZ_StrSetValue set("0\"");
  set += keyComponents;
  return set;
}

}  // namespace qz::flash
