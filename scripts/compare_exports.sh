#!/usr/bin/env bash
# Compares what two builds of the plug-in export: the names in their dynamic
# symbol tables (nm -D --defined-only), leaving out what the sanitizers add.
# A host compiled separately relies on every exported member whatever the
# build type, so the lists must be equal.
#
#   scripts/compare_exports.sh A B
#
# A and B are build folders (their bin/Tarnbrook360_1.so) or plug-in files.
# Exit 0: equal; 1: they differ (the differing names are printed,
# demangled); 2: a plug-in is missing or exports nothing.
set -euo pipefail

plugin_of() {
  if [ -d "$1" ]; then echo "$1/bin/Tarnbrook360_1.so"; else echo "$1"; fi
}

# The exported names, one per line, sorted; sanitizer symbols left out
# (AddressSanitizer's ODR indicators __odr_asan.*, any __asan_, __ubsan_,
# __lsan_ or __sanitizer_ name, and the type information of function types,
# _ZTIF... and _ZTSF..., that Clang's check of indirect calls adds). A
# constructor is compared by its class and parameters: the sanitizer build's
# compiler, Clang, makes no complete-object constructor (C1) for a class
# that cannot be complete, an abstract one, where the release build's makes
# one beside the base-object constructor (C2).
exports() {
  nm -D --defined-only "$1" | awk '{ print $NF }' |
    grep -vE '^(__odr_asan[._]|__asan_|__ubsan_|__lsan_|__sanitizer_|_ZT[IS]F)' |
    sed -E 's/C[12](E|Ev|I)/Cx\1/' | LC_ALL=C sort -u
}

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_OR_PLUGIN BUILD_OR_PLUGIN" >&2
  exit 2
fi
a=$(plugin_of "$1")
b=$(plugin_of "$2")
for p in "$a" "$b"; do
  if [ ! -f "$p" ]; then echo "compare_exports: no plug-in at $p" >&2; exit 2; fi
done
list_a=$(exports "$a")
list_b=$(exports "$b")
if [ -z "$list_a" ] || [ -z "$list_b" ]; then
  echo "compare_exports: a plug-in exports nothing" >&2
  exit 2
fi

only_a=$(LC_ALL=C comm -23 <(printf '%s\n' "$list_a") <(printf '%s\n' "$list_b"))
only_b=$(LC_ALL=C comm -13 <(printf '%s\n' "$list_a") <(printf '%s\n' "$list_b"))
if [ -z "$only_a" ] && [ -z "$only_b" ]; then
  echo "exports: equal ($(wc -l <<<"$list_a") symbols): $a and $b"
  exit 0
fi
show() {
  [ -n "$2" ] || return 0
  echo "only in $1 ($(wc -l <<<"$2")):"
  c++filt <<<"$2" | head -50 | sed 's/^/  /'
}
echo "exports: the two plug-ins differ"
show "$a" "$only_a"
show "$b" "$only_b"
exit 1
