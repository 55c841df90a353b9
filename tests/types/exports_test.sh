#!/usr/bin/env bash
# Every value type of the tables is exported from the plug-in under its
# linker names (constructor, destructor, assignment, virtual table), and no
# deleting destructor is.
set -euo pipefail
plugin=$1
tables=$2
fail=0

names=$(sed -nE 's/^QZ_(REAL_VARIABLE|OPTION_TYPE|REAL_PARAMETER|INTEGER_PARAMETER)\(((GENERAL|STATE|PROPERTY), *)?([A-Z0-9_]+),.*/\4/p' \
        "$tables"/*.def)
count=$(wc -l <<<"$names")
if [ "$count" -ne 284 ]; then echo "FAIL: the tables hold $count types, expected 284"; fail=1; fi

expected=$(while read -r name; do
  printf '%s\n' "QZ_$name::QZ_$name(bool)" "QZ_$name::~QZ_$name()" \
                "QZ_$name::operator=(QZ_$name const&)" "vtable for QZ_$name"
done <<<"$names")
symbols=$(nm -DC --defined-only "$plugin" | cut -d" " -f3-)
missing=$(grep -vxFf <(printf '%s\n' "$symbols") <<<"$expected" || true)
if [ -n "$missing" ]; then echo "FAIL: not exported:"; echo "$missing"; fail=1; fi
if nm -D --defined-only "$plugin" | grep -qE 'D0Ev$'; then echo "FAIL: a deleting destructor is exported"; fail=1; fi

[ $fail -eq 0 ] && echo "value type exports: ok ($count types)"
exit $fail
