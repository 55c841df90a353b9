#!/usr/bin/env bash
# The models a reactor holds, shown by `qzhost TYPE --file` over a
# configuration of one reaction R1 in "Vapor", and solved by
# `qzhost solve --file` to the values worked out by hand in each file's
# head; the replaceable form with its default sub-models ends with the
# degrees-of-freedom report naming what nothing computes.
source "$(dirname "$0")/../common/qzhost_checks.sh"

configuration='structure CFG VEXRXNCFG
components CFG BENZENE,TOLUENE
set CFG.RXNSET R1
set CFG.NCLS 1
set CFG.NCONCTYPE 1
set CFG.ACTIVEPHASE Vapor'
holder() {  # TYPE [more lines]: the configuration and one instance of TYPE naming it
  printf '%s\ncomponents %s BENZENE,TOLUENE\nset %s.IRXNCFG CFG\n%s' \
    "$configuration" "$1" "$1" "${2:-}"
}

# 4n + a + 5 + m = 15 equations; ICFG assigned 1 after the configuration names.
show VEXRXNRATE "$(holder VEXRXNRATE)" '^members: 16$' \
  '^ +4  IRXNMODEL\.IRXNCFG +text "CFG"$' '^ +5  IRXNMODEL\.ICFG +integer 1$' \
  '^equations: 15$' '^  QZ_Eqn7 \(group 6\): residual: -1\.0 \+ IRXNMODEL\.HOLDUP\("Vapor"\)$' \
  '^  QZ_Eqn14 \(group 12\): QRXNCORR = IRXNMODEL\.QRXNCORRPHASE\("Vapor"\)$' \
  '^procedure calls: 2$' '^  QZ_Eqn1 +PMOLWEIGHTS \(wql YW55IF_gpizw0\) +tag 126379904  group 1$' \
  '^  QZ_Eqn9 +PDENS_MOL_VAP \(wql YW55IF_gpidvmx\) +tag 126379392  group 7$' '^views: consistent$'
# The last two groups exchanged, QRXNCORR 0.0, the default base sub-models.
show VEXRXNRATECUSTOM "$(holder VEXRXNRATECUSTOM)" '^members: 16$' '^ +3  QRXNCORR +real 0\.0 GJ/m3/hr$' \
  '^ +6  IRXNMODEL\.ICFG +integer 1$' '^equations: 15$' '^  QZ_Eqn13 \(group 11\): QRXNCORR = ' \
  '^  QZ_Eqn14 \(group 12\): DHRXNREF\("R1"\) = ' \
  '^  QZ_Eqn1 +PMOLWEIGHTS .*tag 126380864  group 1$' '^views: consistent$'
show VEXRXNCONTAINER "$configuration
components VEXRXNCONTAINER BENZENE,TOLUENE
set VEXRXNCONTAINER.IMAXCFGS 3" '^members: 4$' \
  '^  QZ_IRXNCFGMODEL_SET1 +set \{1, 2, 3\}$' '^equations: 0$' '^views: consistent$'
# Two points: one density call and one block of links per point.
show VEXPLUGRXNRATE "$(holder VEXPLUGRXNRATE 'set VEXPLUGRXNRATE.NPOINTS 2')" '^members: 24$' \
  '^ +13  IRXNMODEL\(2\)\.ICFG +integer 1$' '^equations: 25$' \
  '^  QZ_Eqn9 \(group 4\): IRXNMODEL\(2\)\.Z\("Vapor","TOLUENE"\) = Z\("TOLUENE",2\)$' \
  '^  QZ_Eqn14 \(group 7\): QRXNCORR\(2\) = IRXNMODEL\(2\)\.QRXNCORRPHASE\("Vapor"\)$' \
  '^procedure calls: 3$' '^views: consistent$'
show VEXPLUGRXNRATECUSTOM "$(holder VEXPLUGRXNRATECUSTOM)" '^members: 24$' \
  '^ +11  QRXNCORR\(1\) +real 0\.0 GJ/m3/hr$' '^equations: 15$' \
  '^  QZ_Eqn4 +PDENS_MOL_VAP .*tag 126377024  group 3$' '^views: consistent$'

# Solved by hand (each file's head): within 1e-6 relative.
solve() { qz_solve R 1e-6 "$@"; }
solve reactor_rate.solve 'MWS("BENZENE")=78.114' 'MWS("TOLUENE")=92.141' 'RHO=0.0300680888' \
  'IRXNCFGMODEL(1).MWS("BENZENE")=78.114' 'IRXNMODEL.T=126.85' 'IRXNMODEL.RHO("Vapor")=0.0300680888' \
  'IRXNMODEL.Z("Vapor","BENZENE")=1' 'IRXNMODEL.HOLDUP("Vapor")=1' 'IRXNMODEL.MW("Vapor")=78.114' \
  'IRXNMODEL.DRVFORCE(1).CONC("BENZENE")=0.0300680888' 'IRXNMODEL.K("R1")=0.0988937086' \
  'IRXNMODEL.DRVFORCETERM("R1")=9.04089962e-4' 'IRXNMODEL.KREV("R1")=0' 'IRXNMODEL.RATE("R1")=0.321871713' \
  'IRXNMODEL.COMPRATE("Vapor","BENZENE")=-0.321871713' 'RATE("BENZENE")=-0.321871713' \
  'RATE("TOLUENE")=0.321871713' 'QRXNCORR=0'
heats=reactor_rate_heats.solve
cfgm='IRXNCFGMODEL(1)'
solve $heats "$cfgm.CALCDHRXN(1).ZREAC(\"R1\",\"BENZENE\")=1" \
  "$cfgm.CALCDHRXN(1).ZPROD(\"R1\",\"TOLUENE\")=1" "$cfgm.CALCDHRXN(1).SUMREAC(\"R1\")=-1" \
  "$cfgm.CALCDHRXN(1).SUMPROD(\"R1\")=1" "$cfgm.CALCDHRXN(1).HREAC(\"R1\")=0.00993852708" \
  "$cfgm.CALCDHRXN(1).HPROD(\"R1\")=0.0125023791" "$cfgm.DHRXNREF(\"R1\")=0.00256385199" \
  'DHRXNREF("R1")=0.00256385199' "$cfgm.DHRXNCORR(\"R1\")=0" \
  "$cfgm.DHRXNCORRPHASE(\"Vapor\",\"R1\")=0" 'QRXNCORR=0' 'RATE("BENZENE")=-0.321871713'
solve reactor_plug.solve 'RHO(1)=0.0322316374' 'RHO(2)=0.0300680888' 'RHO(3)=0.0284231017' \
  'IRXNMODEL(1).K("R1")=0.0796536058' 'IRXNMODEL(2).K("R1")=0.0988937086' 'IRXNMODEL(3).K("R1")=0.116576411' \
  'RATE("BENZENE",1)=-0.297901493' 'RATE("BENZENE",2)=-0.321871713' 'RATE("BENZENE",3)=-0.339044046' \
  'RATE("TOLUENE",3)=0.339044046' 'QRXNCORR(2)=0'

# The same with heats of reaction whose reference temperature is 25 C: every
# enthalpy of the stand-in's integral from 298.15 K is 0, and so DHRXNREF;
# and with the guarded power as a procedure call.
variant() {  # NAME=VALUE... after a file and its --set options
  local file=$1; shift
  local sets=() pair
  while [ $# -gt 0 ] && [ "$1" != -- ]; do sets+=(--set "$1"); shift; done
  shift
  out=$(qz_exec solve --values all --file "$files/$file" "${sets[@]}" 2>&1) ||
    { echo "FAIL: $file ${sets[*]}: exit $?"; fail=1; return; }
  for pair in "$@"; do
    name=${pair%%=*}; want=${pair#*=}
    got=$(awk -v n="R.$name" '$1 == n { print $2; exit }' <<<"$out")
    awk -v g="$got" -v w="$want" 'BEGIN { d = g - w; if (d < 0) d = -d; exit !(g != "" && d <= 1e-9) }' ||
      { echo "FAIL: $file ${sets[*]}: $name = '$got', expected $want"; fail=1; }
  done
}
variant $heats 'CFG.RXNPARAM("R1").TREF_DH=25' -- "$cfgm.CALCDHRXN(1).HREAC(\"R1\")=0" \
  "$cfgm.CALCDHRXN(1).HPROD(\"R1\")=0" 'DHRXNREF("R1")=0' 'RATE("BENZENE")=-0.3218717133'
variant reactor_rate.solve 'CFG.POWMETHOD=Procedure' -- 'RATE("BENZENE")=-0.3218717133' \
  'IRXNMODEL.RXNDIST("R1").POWERLAW(1).COMPDRVFORCETERM("BENZENE")=0.000904089962'

# The replaceable form with the derived sub-models placed in its virtual
# references: the derived point model binds its links through the holder
# and the rates and heats are those of the fixed form.
solve reactor_custom_placed.solve 'RHO=0.0300680888' 'IRXNMODEL.K("R1")=0.0988937086' \
  'IRXNMODEL.DRVFORCE(1).CONC("BENZENE")=0.0300680888' 'RATE("BENZENE")=-0.321871713' \
  'RATE("TOLUENE")=0.321871713' "$cfgm.CALCDHRXN(1).HREAC(\"R1\")=0.00993852708" \
  "$cfgm.CALCDHRXN(1).HPROD(\"R1\")=0.0125023791" 'DHRXNREF("R1")=0.00256385199' 'QRXNCORR=0'

solve reactor_plug_custom_placed.solve 'RHO(1)=0.0322316374' 'RHO(3)=0.0284231017' \
  'IRXNMODEL(1).K("R1")=0.0796536058' 'IRXNMODEL(3).K("R1")=0.116576411' \
  'RATE("BENZENE",1)=-0.297901493' 'RATE("BENZENE",2)=-0.321871713' 'RATE("TOLUENE",3)=0.339044046' \
  'QRXNCORR(2)=0'

solve reactor_container.solve 'IRXNMODEL.DRVFORCE(1).CONC("BENZENE")=0.0300680888' \
  'IRXNMODEL.K("R1")=0.0988937086' 'IRXNMODEL.RATE("R1")=0.321871713' \
  'IRXNMODEL.COMPRATE("Vapor","BENZENE")=-0.321871713' 'IRXNMODEL.COMPRATE("Vapor","TOLUENE")=0.321871713'

# The default sub-models of the replaceable form compute no kinetics: the
# rates and the heat correction are left undetermined, and the solve fails.
# Everything is named by its path through the virtual references, each name
# once, the links of the rates with their component.
out=$(qz_exec solve --values all --file "$files/reactor_custom_default.solve" 2>&1); status=$?
[ $status -ne 0 ] || { echo "FAIL: reactor_custom_default.solve: exit 0"; fail=1; }
under='under-specified by 3: fix 3 of R.RATE("BENZENE"), R.IRXNMODEL.COMPRATE("Vapor","BENZENE"), R.RATE("TOLUENE"), R.IRXNMODEL.COMPRATE("Vapor","TOLUENE"), R.QRXNCORR, R.IRXNMODEL.QRXNCORRPHASE("Vapor") (equations R.QZ_Eqn12("BENZENE"), R.QZ_Eqn12("TOLUENE"), R.QZ_Eqn13)'
grep -qxF -- "$under" <<<"$out" ||
  { echo "FAIL: reactor_custom_default.solve: expected the line"; echo "$under"; echo "$out" | head -5; fail=1; }
unused=$(sed -n 's/^free variables in no equation: //p' <<<"$out" | tr ',' '\n' | sed 's/^ //')
grep -qxF 'R.IRXNCFGMODEL(1).BEDVOIDAGE' <<<"$unused" && grep -qxF 'R.BEDVOIDAGE' <<<"$unused" ||
  { echo "FAIL: reactor_custom_default.solve: the two BEDVOIDAGE not named by path"; fail=1; }
[ -z "$(sort <<<"$unused" | uniq -d)" ] ||
  { echo "FAIL: reactor_custom_default.solve: names listed twice:"; sort <<<"$unused" | uniq -d; fail=1; }
! grep -q '<0x' <<<"$out" || { echo "FAIL: reactor_custom_default.solve: an address named"; fail=1; }

[ $fail -eq 0 ] && echo "qzhost reactor rate models: ok"
exit $fail
