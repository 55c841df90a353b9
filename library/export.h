// What the host must find in the plug-in carries QZ_EXPORT; everything else
// is hidden (the build compiles with -fvisibility=hidden).
#pragma once

#define QZ_EXPORT __attribute__((visibility("default")))
