/*
 * Holds an XML text with its size, and a version block that points at a private table of key and
 * value strings.
 */
#include "catalog/resources.h"

#ifndef QZ_BUILD_YEAR
#define QZ_BUILD_YEAR "2026"
#endif

namespace {
constexpr QZ_VersionString kStrings[] = {
    {"Comments",
     "Generated from modelling-language sources by the host's type generator, version 10"},
    {"CompanyName", ""},
    {"FileDescription", "Tarnbrook360_1"},
    {"FileVersion", "36, 0, 0, 249"},
    {"InternalName", "Tarnbrook360_1"},
    {"LegalCopyright", "Copyright (C) " QZ_BUILD_YEAR},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "Tarnbrook360_1.dll"},
    {"PrivateBuild", ""},
    {"ProductName", "Tarnbrook360_1"},
    {"ProductVersion", "36, 0, 0, 0"},
    {"SpecialBuild", ""},
};
}  // namespace

extern "C" {
const char QZ_ContentXML[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<ZEBExpDLLRscContent>\r\n"
    "</ZEBExpDLLRscContent>\r\n";
const std::uint32_t QZ_ContentXMLSize = sizeof(QZ_ContentXML) - 1;

// The key "080904b0" is language 0x0809 followed by code page 1200 in hex (04b0), and the version
// numbers repeat texts in kStrings, so change them together.
const QZ_VersionResource QZ_Version = {
    1,          0x0809, {36, 0, 0, 249}, {36, 0, 0, 0}, 0x3F,
    0,
    0x00040004,  // VOS_NT_WINDOWS32
    2,           // VFT_DLL
    0,          0,      "080904b0",      kStrings,      sizeof(kStrings) / sizeof(kStrings[0]),
    0x0809,     1200,
};
}
