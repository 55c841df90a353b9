#!/usr/bin/env bash
# qzhost solve --file refuses two reaction inputs that would otherwise solve
# without a word, each with exit 2 and one line saying what to write:
#   a configuration name no structure answers (the holder's IRXNCFG): the
#   rate would stand in no equation; the line names the structures it can
#   take, and a structure of another type is no answer either;
#   a reaction a component's stoichiometry record lists (ACTIVERXN) without
#   its coefficient: the component would take part with a coefficient of 0;
#   the line names the COEF element to set. A coefficient given by fix
#   counts as given.
# The cases are point_powerlaw.solve with one line changed or left out.
source "$(dirname "$0")/../common/qzhost_checks.sh"
base="$files/point_powerlaw.solve"

sed 's/^set H.IRXNCFG CFG$/set H.IRXNCFG CFGX/' "$base" >"$dir/unknown.solve"
qz_expect 2 "solve --file '$dir/unknown.solve'" \
  '^qzhost: .*unknown\.solve:[0-9]+: H\.IRXNCFG names no structure CFGX; the structures it can name: CFG \(set H\.IRXNCFG CFG\)$'

# A chemistry is a structure, but not a reaction configuration.
sed 's/^set H.IRXNCFG CFG$/structure CHEM CHEMISTRY\nset H.IRXNCFG CHEM/' "$base" >"$dir/other_type.solve"
qz_expect 2 "solve --file '$dir/other_type.solve'" \
  'H\.IRXNCFG names CHEM, not a structure of its type; the structures it can name: CFG \(set H\.IRXNCFG CFG\)$'

# No configuration at all: the line says to add one.
grep -v '^\(set\|components\|structure\) CFG' "$base" | grep -v '^fix H.IRXNCFGMODEL' \
  | sed 's/^set H.IRXNCFG CFG$/set H.IRXNCFG CFGX/' >"$dir/none.solve"
qz_expect 2 "solve --file '$dir/none.solve'" \
  'H\.IRXNCFG names no structure CFGX, and the problem has no structure it can name: add one with a structure statement and set H\.IRXNCFG to its name$'

grep -v '^set CFG.CSTOICH("Vapor","TOLUENE").COEF' "$base" >"$dir/no_coef.solve"
qz_expect 2 "solve --file '$dir/no_coef.solve'" \
  '^qzhost: .*no_coef\.solve:[0-9]+: CFG\.CSTOICH\("Vapor","TOLUENE"\)\.ACTIVERXN lists R1 but no coefficient is given: set CFG\.CSTOICH\("Vapor","TOLUENE"\)\.COEF\("R1"\) to the component'"'"'s stoichiometric coefficient in R1 \(negative for a reactant\)$'

# The coefficients fixed rather than set: the same answer as the file's.
sed 's/^set \(CFG.CSTOICH(.*).COEF\)/fix \1/' "$base" >"$dir/fixed_coef.solve"
files=$dir qz_solve H 1e-6 fixed_coef.solve 'FLASH.RATE("R1")=0.3218719539' \
  'FLASH.COMPRATE("Vapor","TOLUENE")=0.3218719539'

[ $fail -eq 0 ] && echo "qzhost reaction configuration refusals: ok"
exit $fail
