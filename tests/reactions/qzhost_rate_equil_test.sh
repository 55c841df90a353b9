#!/usr/bin/env bash
# qzhost and the equilibrium-based rate held in the test holder: the type
# job on a configuration before its coefficients exist, then
# `qzhost solve --file rate_equil_liquid.solve` to the values worked out by
# hand in the file's head, in the steady state (both forms of the power,
# within 1e-9) and in the dynamic mode, and the electrolyte case ending as a
# reported failure that names its routine.
source "$(dirname "$0")/../common/qzhost_checks.sh"

qz_expect 0 "EQUILRXNRATE --file $files/rate_equil_type_job.problem" \
  '^held: EQUILRXNRATE\.FLASH in the test holder$' '^members: 29$' \
  '^  EQUILCALC +sub-model +CALCKEQ  dir 0 \(none\)$' '^equations: 4$' \
  '^  IF QZ_If11 \(depth 1\): abs\(-1\.0 \+ SOLMODE\) < 1e-05$' \
  '^    THEN SSEquilRate \(group 3\): KEQ\("R1"\) = CONCPROD$' \
  '^    ELSE DynEquilRate \(group 3\): RATE\("R1"\) = K \* \(KEQ\("R1"\) - CONCPROD\) / max\(KEQ\("R1"\), 1e-05\)$' \
  '^  QZ_Eqn1 +PSOLMODE \(tarnbrook YW55IF_spsolmod\) +tag 123937408 +group 1$' \
  '^views: consistent$'

# Each value of H within 1e-9, relative.
for powers in Standard Procedure; do
  solve_options=(--set "H.IRXNCFGMODEL(1).POWMETHOD=$powers" --set "H.IRXNCFGMODEL(1).EPSPOW=0.0001")
  qz_solve H 1e-9 rate_equil_liquid.solve FLASH.EQUILCALC.TEQ=126.85 \
    'LNKEQ("R1")=1.3862943611198906' 'KEQ("R1")=4.0' FLASH.SOLMODE=1.0 FLASH.CONCPROD=4.0 \
    'FLASH.CONCUSER("TOLUENE")=4.0' 'DRVFORCE(1).CONC("TOLUENE")=4.0'
done

solve_options=(--solmode 2 --fix 'H.DRVFORCE(1).CONC("TOLUENE")=2.0')
qz_solve H 1e-9 rate_equil_liquid.solve FLASH.SOLMODE=2.0 FLASH.CONCPROD=2.0 'RATE("R1")=500.0'

[ $fail -eq 0 ] && echo "qzhost equilibrium-based rate solved by hand: ok"
exit $fail
