#!/usr/bin/env bash
# What the plug-in exports of the procedure declarations: every declaration
# class with its virtual table, constructor, names and argument tables, every
# adapter instantiation, the optional members the declarations define; no
# deleting destructor, nothing of the library's own helpers and no lambda.
set -euo pipefail
plugin=$1
demangled=$(nm -DC --defined-only "$plugin")
fail=0

# Distinct matches of an extended regular expression.
count() { grep -oE "$1" <<<"$demangled" | sort -u | wc -l | tr -d ' '; }
check() {
  if [ "$2" != "$3" ]; then echo "FAIL: $1: expected $3, found $2"; fail=1; else echo "ok: $1 = $2"; fi
}

name='QZProc_[A-Z0-9_]+'
check "declaration classes (virtual tables)" "$(count " vtable for $name$")" 174
check "entry names" "$(count " T $name::ProcedureName\(\) const$")" 174
check "library names" "$(count " T $name::DLLName\(\) const$")" 174
check "constructors with a component list" \
  "$(count " T ($name)::\1\(bool, int, QZ_COMPONENTLISTNAME\*\)$")" 142
check "constructors without one" "$(count " T ($name)::\1\(bool, int\)$")" 32
check "component lists answered" "$(count " T $name::ComponentListName\(\) const$")" 142
check "type tables" "$(count " [uV] $name::Type\(int\)::iTypes$")" 174
check "dimension tables" "$(count " [uV] $name::Dimensions\(int\)::nDims$")" 174
check "variable-input tables" "$(count " [uV] $name::IsVariableInput\(int\)::bIsVar$")" 170
check "adapter instantiations" "$(count " vtable for QZ_ProcedureTemplate<$name, ")" 174
check "adapter destructors" \
  "$(count "QZ_ProcedureTemplate<$name, [0-9]+, [0-9]+, [0-9]+, QZ_ProcedureType_[FC], [124]>::~QZ_ProcedureTemplate\(\)$")" 174
check "adapter derivative rows" \
  "$(count "QZ_ProcedureTemplate<$name, [0-9]+, [0-9]+, [0-9]+, QZ_ProcedureType_[FC], [124]>::Jacobian\(double\*, int&\)$")" 174
check "own AlwaysCall" "$(count " $name::AlwaysCall\(\)$")" 29
check "own ReturnsDerivatives" "$(count " $name::ReturnsDerivatives\(\)$")" 50
check "own PresetOutputs" "$(count " $name::PresetOutputs\(\) const$")" 33
check "own PostsetInputs" "$(count " $name::PostsetInputs\(\)$")" 9
check "own CreateDerivatives" "$(count " T $name::CreateDerivatives\(\)$")" 50
check "own NegateDerivatives" "$(count " T $name::NegateDerivatives\(\)$")" 50
check "own Precall" "$(count " T $name::Precall\(bool\)$")" 18
check "own Postcall" "$(count " T $name::Postcall\(bool\)$")" 14
check "C-form adapters" "$(count "QZ_ProcedureTemplate<$name, [0-9]+, [0-9]+, [0-9]+, QZ_ProcedureType_C, 2>")" 1

if grep -qE ' qz::' <<<"$demangled"; then echo "FAIL: a library helper is exported"; fail=1; fi
# A lambda inside an adapter's member would be exported in one build type and
# not in another, as the optimiser inlines it or not.
if grep -qE 'QZ_ProcedureTemplate<.*::\{lambda' <<<"$demangled"; then
  echo "FAIL: a lambda of an adapter is exported"; fail=1
fi
if nm -D --defined-only "$plugin" | grep -E 'QZProc_|QZ_ProcedureTemplate' | grep -qE 'D0Ev$'; then
  echo "FAIL: a deleting destructor is exported"; fail=1
fi
[ $fail -eq 0 ] && echo "procedure exports: ok"
exit $fail
