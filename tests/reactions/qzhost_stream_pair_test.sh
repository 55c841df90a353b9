#!/usr/bin/env bash
# The README's power-law pair on a stream (stream_powerlaw_pair.solve) as
# written: qzhost solves it to the numbers of the file's head (within 1e-8,
# relative). Then each configuration entry a reaction needs, left out of the
# file one at a time, is refused before the solve with a line that names the
# entry and the statement to write, not with a count of rates to fix.
source "$(dirname "$0")/../common/qzhost_checks.sh"
example=stream_powerlaw_pair.solve

# The stream's state reaches the point model through the connections.
qz_solve R 1e-8 $example 'IRXNMODEL.T=126.85' 'IRXNMODEL.P=1' \
  'IRXNMODEL.Z("Vapor","BENZENE")=0.5' 'IRXNMODEL.Z("Vapor","TOLUENE")=0.3' \
  'IRXNMODEL.Z("Vapor","WATER")=0.2' 'RHO=0.0300680888' 'IRXNMODEL.K("R1")=0.0988937086' 'IRXNMODEL.K("R2")=0.0122249570' \
  'IRXNMODEL.DRVFORCE(1).CONC("BENZENE")=0.0150340444' \
  'IRXNMODEL.DRVFORCE(1).CONC("TOLUENE")=0.00902042663' \
  'IRXNMODEL.RATE("R1")=5.35238066' 'IRXNMODEL.RATE("R2")=0.396987580' \
  'RATE("BENZENE")=-5.35238066' 'RATE("TOLUENE")=4.95539308' 'RATE("WATER")=0.396987580' \
  'QRXNCORR=0'

# Leaves the line `set ENTRY ...` out of the example; the run exits 1 with
# the line LINE.
omit() {  # ENTRY LINE
  grep -vF "set $1 " "$files/$example" >"$dir/omit.solve"
  grep -qF "set $1 " "$files/$example" || { echo "FAIL: the example sets no $1"; fail=1; }
  local out status
  out=$(qz_exec solve --file "$dir/omit.solve" 2>&1); status=$?
  [ $status -eq 1 ] || { echo "FAIL: without $1: exit $status, expected 1"; fail=1; }
  grep -qxF -- "$2" <<<"$out" ||
    { echo "FAIL: without $1: expected the line"; echo "$2"; echo "$out" | head -5; fail=1; }
  ! grep -q 'under-specified' <<<"$out" ||
    { echo "FAIL: without $1: a degrees-of-freedom remedy"; fail=1; }
}
refused='qzhost: the problem did not build: R.IRXNMODEL: SetUpEquations refused with -3: '
omit 'CFG.RXNLIST(2)' "${refused}reaction \"R2\" is in no element of CFG.RXNLIST: write set CFG.RXNLIST(2) R2"
omit 'CFG.ACTIVECLS(1)' "${refused}reaction \"R1\" has no kinetics: CFG.ACTIVECLS(1) is not given: write set CFG.ACTIVECLS(1) PowerLaw (or LHHW, GLHHW, Equil, Custom)"
omit 'CFG.RXNCONCTYPE("R2")' "${refused}reaction \"R2\" has no concentration type: CFG.RXNCONCTYPE(\"R2\") is 0, not one of 1 to NCONCTYPE: write set CFG.RXNCONCTYPE(\"R2\") 1"
omit 'CFG.ACTIVECONCTYPE(1,1)' "${refused}concentration type 1 of reaction \"R1\" has no phase: CFG.ACTIVECONCTYPE(1,1) is not given: write set CFG.ACTIVECONCTYPE(1,1) Vapor"
omit 'CFG.ACTIVECONCTYPE(1,2)' "${refused}concentration type 1 of reaction \"R1\" has no basis: CFG.ACTIVECONCTYPE(1,2) is not given: write set CFG.ACTIVECONCTYPE(1,2) Molarity (or another basis)"

# The power-law rate model alone (the type job holds it in the test holder,
# with no configuration) refuses its set-up saying what to write instead.
qz_expect 1 POWERLAWRXNRATE \
  '^qzhost: POWERLAWRXNRATE: the set-up was refused \(SetUpEquations refused with -3: no reaction parameters for reaction "": a rate model computes the reaction IRXN of the configuration IRXNCFG, and neither is given: hold the kinetics in a reactor.s rate model \(VEXRXNRATE, its IRXNCFG naming a VEXRXNCFG structure\), which gives both\)$'

[ $fail -eq 0 ] && echo "qzhost power-law pair on a stream: ok"
exit $fail
