// How the host's record of a model's equations is linked: its per-token
// operations stay inside the host.
#pragma once

// Operations of the record that run once per token: the host's alone,
// called inside the library, never through its export table; the common
// path inline, the rare one (more room, an earlier equation) a call.
#define ZEBEXP_LOCAL __attribute__((visibility("hidden")))
#define ZEBEXP_INLINE __attribute__((always_inline)) inline
#define ZEBEXP_RARE __attribute__((visibility("hidden"), noinline))
