#!/usr/bin/env bash
# What the plug-in's dynamic symbol table shows: the entry points of the 78
# top-level types; the 151 array instantiations of the tables and the 60
# multiport classes with their members and virtual tables; and none of the
# helpers, allocation operators or deleting destructors, nor anything of the
# host's own classes.
set -euo pipefail
plugin=$1
platform=$(cd "$(dirname "$0")/../../platform" && pwd)
# Every table of the library: the arrays over values (base/array_types.def)
# and each family's types and arrays over them.
tables=$(cat "$(cd "$(dirname "$0")/../../library" && pwd)"/*/*.def)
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
# The classes of the host runtime and of the host's system library are the
# host's to export: the plug-in's copies of their inline members, virtual
# tables and type information stay local (Tarnbrook360_1.map lists them), or
# the exported surface would change with the optimisation.
host_classes=$(sed -nE 's/^(class|struct) ZEBEXP_API ([A-Za-z_0-9]+).*/\2/p' \
                 "$platform"/host/include/zebexp/*.h "$platform"/system/include/quorlith/*.h |
               LC_ALL=C sort -u | paste -sd'|')
for c in IUnknown QZ_ProcedureType QZ_BASE_II; do  # one of each header folder at least
  grep -qE "(^|\|)$c(\||$)" <<<"$host_classes" || { echo "FAIL: host class $c not found"; fail=1; }
done
leaked=$(cut -d" " -f3- <<<"$demangled" |
         grep -E "^(zebexp::|($host_classes)::|[a-z ]+ for ($host_classes)(::|$))" || true)
if [ -n "$leaked" ]; then echo "FAIL: host class symbols exported:"; head -20 <<<"$leaked"; fail=1
else echo "ok: nothing of the host's classes exported"; fi

# Arrays: every row of the table, under its linker names.
exported=$(cut -d" " -f3- <<<"$demangled" | LC_ALL=C sort -u)
missing_from() { LC_ALL=C sort -u | LC_ALL=C comm -23 - <(printf '%s\n' "$exported"); }
rows=$(sed -nE 's/^QZ_ARRAY\(([A-Z]+), *([A-Z0-9_]+), *[A-Z]+\).*/\1 \2/p' <<<"$tables")
check "array rows" "$(wc -l <<<"$rows")" 151
declare -A index=([I]="int" [S]="char const*" [II]="int, int" [IS]="int, char const*"
                  [SI]="char const*, int" [SS]="char const*, char const*"
                  [ISS]="int, char const*, char const*" [SIS]="char const*, int, char const*")
missing=$(while read -r kind element; do
  a="QZ_ARRAY_$kind<QZ_$element, QZ_$element>"
  printf '%s\n' "vtable for $a" "$a::QZ_ARRAY_$kind()" "$a::QZ_ARRAY_$kind($a const&)" \
                "$a::~QZ_ARRAY_$kind()" "$a::operator=($a const&)" "$a::operator*()" "$a::v()" \
                "$a::operator()(${index[$kind]})" "$a::NewElement()"
done <<<"$rows" | missing_from)
if [ -n "$missing" ]; then echo "FAIL: array members not exported:"; echo "$missing"; fail=1
else echo "ok: 151 arrays exported with their members"; fi

# Multiports: one template instantiation and three direction-qualified classes
# per port type.
ports=$(sed -nE 's/^QZ_PORT\(([A-Z0-9_]+),.*/\1/p' <<<"$tables")
check "port types" "$(wc -l <<<"$ports")" 15
missing=$(while read -r port; do
  m="QZ_MULTIPORT<QZ_$port>"
  printf '%s\n' "vtable for $m" "$m::QZ_MULTIPORT()" "$m::~QZ_MULTIPORT()" \
                "$m::operator=($m const&)" "$m::operator*()" \
                "$m::CreateConnectionPort(char const*, unsigned int)" \
                "$m::FindConnectionPort(char const*)" "$m::PortCount(bool) const" \
                "$m::GetPort(int&, bool)" "$m::DumpStructure()"
  for prefix in MI MO MIO; do
    c="QZ_QZ_$prefix$port"
    printf '%s\n' "vtable for $c" "$c::$c()" "$c::~$c()" "$c::operator=($c const&)" "$c::operator*()"
  done
done <<<"$ports" | missing_from)
if [ -n "$missing" ]; then echo "FAIL: multiport members not exported:"; echo "$missing"; fail=1
else echo "ok: 60 multiport classes exported with their members"; fi
check "multiport virtual tables" "$(grep -cE ' vtable for QZ_(MULTIPORT<|QZ_M(IO|I|O)[A-Z])' <<<"$demangled")" 60
check "array virtual tables" "$(grep -cE ' vtable for QZ_ARRAY_' <<<"$demangled")" 151
# The polymer stream's exported members beyond the common operations: its
# 155 summations, its script, its set-union helper and its dereference.
check "polymer stream summations" "$(grep -c ' QZ_POLYMERSTREAM::Sigma[0-9]*(' <<<"$demangled")" 155
check "polymer stream script, union and dereference" \
  "$(grep -cE ' QZ_POLYMERSTREAM::(StaticScript\(char16_t const\*, int\)|UnionFn123816184\(\)|operator\*\(\))$' <<<"$demangled")" 3

[ $fail -eq 0 ] && echo "plugin exports: ok"
exit $fail
