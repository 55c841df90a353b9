// The walk kit's messages (walk_kit.h).
#include "frame/walk_kit.h"

#include <cstdio>

#include "zebexp/messages.h"

namespace qz {

void ReportMissingElement(const QZ_Type& model, const char* reference, const char* component) {
  char text[256];
  // snprintf keeps at most 255 characters plus the terminating null, so an overlong reference or
  // component name truncates the message, not overruns it.
  std::snprintf(text, sizeof text,
                "the holder's %s has no element for component %s of the component list", reference,
                component);
  QZ_ReportMessage(&model, text);
}

}  // namespace qz
