// The flash kit's messages (flash_kit.h).
#include "properties/flash_kit.h"

#include <cstdio>

#include "zebexp/messages.h"

namespace qz::flash {

void ReportMissingElement(const QZ_Type& model, const char* reference, const char* component) {
  char text[256];
  std::snprintf(text, sizeof text,
                "the holder's %s has no element for component %s of the component list",
                reference, component);
  QZ_ReportMessage(&model, text);
}

}  // namespace qz::flash
