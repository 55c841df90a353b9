// The flash kit's messages (flash_kit.h).
#include "properties/flash_kit.h"

#include <cstdio>

#include "zebexp/messages.h"

namespace qz::flash {

WaterSets::WaterSets(const char* waterName, const QZ_SetValue& components)
    : water(components), others(components) {
  QZ_StrSetValue named;
  if (waterName != nullptr) named.Add(waterName);
  water *= named;
  others -= named;
}

QZ_StrSetValue KeyComponentSet(const QZ_SetValue& keyComponents) {
  QZ_StrSetValue set("0\"");
  set += keyComponents;
  return set;
}

void ReportMissingElement(const QZ_Type& model, const char* reference, const char* component) {
  char text[256];
  std::snprintf(text, sizeof text,
                "the holder's %s has no element for component %s of the component list", reference,
                component);
  QZ_ReportMessage(&model, text);
}

}  // namespace qz::flash
