// Marks the host's own pooled storage for AddressSanitizer: a slot not
// handed out is poisoned, so a read or write of it is reported as of freed
// memory. Without the sanitizer the marks cost nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ZEBEXP_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEBEXP_UNDER_ASAN 1
#endif
#endif

#ifdef ZEBEXP_UNDER_ASAN
#include <sanitizer/asan_interface.h>
#define ZEBEXP_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define ZEBEXP_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define ZEBEXP_POISON(address, size) ((void)(address), (void)(size))
#define ZEBEXP_UNPOISON(address, size) ((void)(address), (void)(size))
#endif
