#!/usr/bin/env bash
# What the plug-in's dynamic symbol table shows: the entry points of the 78
# top-level types, and none of the helpers, allocation operators or deleting
# destructors.
set -euo pipefail
plugin=$1
symbols=$(nm -D --defined-only "$plugin")
demangled=$(nm -DC --defined-only "$plugin")
fail=0

count() { grep -cE "$1" <<<"$symbols" || true; }
check() {
  if [ "$2" != "$3" ]; then echo "FAIL: $1: expected $3, found $2"; fail=1; else echo "ok: $1 = $2"; fi
}

check "factories" "$(count ' T [A-Z0-9_]+Factory$')" 78
check "property-information functions" "$(count ' T [A-Z0-9_]+PropertyInfo$')" 78
check "compatibility blocks" "$(count ' R _Compatibility[A-Z0-9_]+$')" 78
check "port entry points" "$(count ' (WORKPORT|HEATPORT|MAINPORT|APPORT|SOLIDPORT)(Factory|PropertyInfo)$')" 0

for hidden in 'IsFalse\(' 'MaxOfTwo\(' 'MinOfTwo\(' 'SquareOf\(' 'TruncateToInteger\(' \
              'ValueAsInteger\(' 'ValueAsReal\(' 'ValueAsText\(' 'IntegerText\(' \
              'SetElementCount\(' 'SetContainsName\(' 'EqualNoCase\(' \
              'operator new' 'operator delete'; do
  if grep -qE " $hidden" <<<"$demangled"; then echo "FAIL: exported: $hidden"; fail=1; fi
done
if grep -qE 'D0Ev$' <<<"$symbols"; then echo "FAIL: a deleting destructor is exported"; fail=1; fi
if ! grep -q 'QZ_WORKSTREAM::QZ_ContainerId()' <<<"$demangled"; then
  echo "FAIL: class members are not exported"; fail=1
fi
[ $fail -eq 0 ] && echo "plugin exports: ok"
exit $fail
