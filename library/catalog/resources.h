// The library's resources, as exported constants: the XML content text and
// the version data.
#pragma once

#include <cstdint>

#include "export.h"

struct QZ_VersionString {
  const char* key;
  const char* value;
};

struct QZ_VersionResource {
  std::uint16_t resourceName;       // 1
  std::uint16_t language;           // 0x0809, English (United Kingdom)
  std::uint16_t fileVersion[4];     // 36.0.0.249
  std::uint16_t productVersion[4];  // 36.0.0.0
  std::uint32_t fileFlagsMask;      // 0x3F
  std::uint32_t fileFlags;          // 0
  std::uint32_t fileOS;             // 32-bit Windows NT
  std::uint32_t fileType;           // dynamic-link library
  std::uint32_t fileSubtype;        // 0
  std::uint64_t fileDate;           // 0
  const char* stringTable;          // "080904b0"
  const QZ_VersionString* strings;
  std::uint32_t stringCount;
  std::uint16_t translationLanguage;  // 0x0809
  std::uint16_t translationCodePage;  // 1200
};

extern "C" {
// The content text "CONTENT"/"XML": UTF-8, no byte-order mark, three lines
// each ended by CR LF. QZ_ContentXMLSize counts its bytes; no terminating
// zero is counted.
QZ_EXPORT extern const char QZ_ContentXML[];
QZ_EXPORT extern const std::uint32_t QZ_ContentXMLSize;
QZ_EXPORT extern const QZ_VersionResource QZ_Version;
}
