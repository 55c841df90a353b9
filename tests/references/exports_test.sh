#!/usr/bin/env bash
# What the dynamic symbol tables show of the reference templates: the
# plug-in exports QZ_External<T> and QZ_Virtual<T> for each of its 573 types
# and QZ_GLOBALSTRUCTUREREFNAME<T> for each of its 17 structure types, with
# their members and virtual tables; nothing of QZ_Global<T>; no deleting
# destructor; and none of the four external references over host types,
# which the host exports itself.
set -euo pipefail
plugin=$1
host=$2
library=$3
fail=0

check() {
  if [ "$2" != "$3" ]; then echo "FAIL: $1: expected $3, found $2"; fail=1; else echo "ok: $1 = $2"; fi
}

# The 573 types, read from the tables they come from, as the demangler
# writes them: the container types and the arrays over them stand in their
# families' tables, the arrays over values in base/array_types.def.
tables=$(cat "$library"/*/*.def)
types=$library/types
names=$(
  sed -nE 's/^QZ_(MODEL|PORT|STRUCTURE)\(([A-Z0-9_]+),.*/QZ_\2/p' <<<"$tables"
  sed -nE 's/^QZ_PORT\(([A-Z0-9_]+),.*/QZ_QZ_MI\1\nQZ_QZ_MO\1\nQZ_QZ_MIO\1/p' <<<"$tables"
  sed -nE 's/^QZ_(REAL_VARIABLE|OPTION_TYPE|REAL_PARAMETER|INTEGER_PARAMETER)\(((GENERAL|STATE|PROPERTY), *)?([A-Z0-9_]+),.*/QZ_\4/p' \
      "$types"/*.def
  sed -nE 's/^QZ_ARRAY\(([A-Z]+), *([A-Z0-9_]+), *[A-Z]+\).*/QZ_ARRAY_\1<QZ_\2, QZ_\2> /p' <<<"$tables"
)
check "types with external and virtual references" "$(wc -l <<<"$names")" 573
structures=$(sed -nE 's/^QZ_STRUCTURE\(([A-Z0-9_]+),.*/QZ_\1/p' <<<"$tables")
check "structure types" "$(wc -l <<<"$structures")" 17

demangled=$(nm -DC --defined-only "$plugin" | cut -d" " -f3- | LC_ALL=C sort -u)
missing_from() { LC_ALL=C sort -u | LC_ALL=C comm -23 - <(printf '%s\n' "$demangled"); }

# The demangler closes a template argument list that ends in '>' with "> >".
missing=$(while IFS= read -r t; do
  e="QZ_External<$t>"; v="QZ_Virtual<$t>"
  printf '%s\n' "vtable for $e" "$e::QZ_External()" "$e::QZ_External($e const&)" \
                "$e::~QZ_External()" "$e::operator=($e const&)" "$e::operator*()" \
                "$e::ExternalTypeName()" \
                "vtable for $v" "$v::QZ_Virtual()" "$v::~QZ_Virtual()" "$v::operator=($v const&)" \
                "$v::operator*()" "$v::NewDefaultVirtual()" "$v::VirtualBaseType()"
done <<<"$names" | missing_from)
if [ -n "$missing" ]; then
  echo "FAIL: reference members not exported:"; head -40 <<<"$missing"; fail=1
else echo "ok: 573 external and 573 virtual references exported with their members"; fi

missing=$(while IFS= read -r t; do
  g="QZ_GLOBALSTRUCTUREREFNAME<$t>"
  printf '%s\n' "vtable for $g" "$g::QZ_GLOBALSTRUCTUREREFNAME()" "$g::~QZ_GLOBALSTRUCTUREREFNAME()" \
                "$g::operator=($g const&)" "$g::operator $t&()" "$g::operator*()" \
                "$g::CheckCompatibleStructureType(QZ_ModelType*)" "$g::CreateDummyInstance()"
done <<<"$structures" | missing_from)
if [ -n "$missing" ]; then
  echo "FAIL: global-structure reference members not exported:"; echo "$missing"; fail=1
else echo "ok: 17 global-structure references exported with their members"; fi

check "external virtual tables" "$(grep -c '^vtable for QZ_External<' <<<"$demangled")" 573
check "virtual-reference virtual tables" "$(grep -c '^vtable for QZ_Virtual<' <<<"$demangled")" 573
check "global-structure virtual tables" \
      "$(grep -c '^vtable for QZ_GLOBALSTRUCTUREREFNAME<' <<<"$demangled")" 17
check "global-link symbols" "$(grep -c 'QZ_Global<' <<<"$demangled" || true)" 0
host_types='QZ_External<QZ_(INTEGERPARAMETER|STRINGPARAMETER|REALPARAMETER|STRINGSET)>'
check "host-type externals in the plug-in" "$(grep -cE "$host_types" <<<"$demangled" || true)" 0
if nm -D --defined-only "$plugin" | grep -qE 'D0Ev$'; then echo "FAIL: a deleting destructor is exported"; fail=1; fi

host_symbols=$(nm -DC --defined-only "$host" | cut -d" " -f3-)
check "host-type externals in the host" \
      "$(grep -cE "^vtable for $host_types\$" <<<"$host_symbols" || true)" 4

[ $fail -eq 0 ] && echo "reference exports: ok"
exit $fail
