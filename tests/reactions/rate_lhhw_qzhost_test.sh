#!/usr/bin/env bash
# qzhost LHHWRXNRATE --file shows the LHHW rate model held in the test
# holder on a configuration of one reaction, with the LHHW parameters'
# defaults (one adsorption term without components); qzhost solve --file
# solves the two LHHW cases: the rate over the adsorption expression
# reaches the numbers written by hand in each file's head, with the guarded
# powers as equations and as procedure calls (within 1e-9).

# The checks (tests/common/qzhost_checks.sh); solve FILE NAME=VALUE...:
# each value of H within 1e-9 relative.
source "$(dirname "$0")/../common/qzhost_checks.sh"
solve() { qz_solve H 1e-9 "$@"; }

# show TYPE FILE-TEXT PATTERN...: the type job exits 0, each pattern a line.
show LHHWRXNRATE 'structure CFG VEXRXNCFG
components CFG BENZENE,TOLUENE
set CFG.RXNSET R1
set CFG.NCLS 1
set CFG.NCONCTYPE 1
set CFG.RXNPARAM("R1").RXNCLASS LHHW
set CFG.RXNPARAM("R1").ACTIVECOMPS BENZENE
set CFG.RXNPARAM("R1").RBASIS Reac-Vol
components LHHWRXNRATE BENZENE,TOLUENE
set LHHWRXNRATE.RXNS R1
set LHHWRXNRATE.PHASES Vapor
set LHHWRXNRATE.CONCTYPES 1
set LHHWRXNRATE.CFGS 1
set LHHWRXNRATE.IRXN R1
set LHHWRXNRATE.ICFG 1
set LHHWRXNRATE.IRXNCONCTYPE 1
set LHHWRXNRATE.FLASH.IRXNCFG CFG' \
  '^members: 43$' '^step: settled' '^equations: 12$' '^views: consistent$' \
  '^  LnKadsTerm \(group 2\): LNKADS\(1\) = ' '^  AdsExpressTerm \(group 4\): ADSEXPRESS = 1.0 / ADSSCALE' \
  '^  ReactionRate \(group 9\): RATE\("R1"\) \* ADSEXPRESS = DRVSCALE / ADSSCALE \* HR_TO_S' \
  '^  ADSSCALE +real 1.0 +31 stands$' '^  ADSCOMPDRVFORCETERM\(1,"TOLUENE"\) +real 1.0 +20 stands$'

for powers in Standard Procedure; do
  solve_options=(--set "H.IRXNCFGMODEL(1).POWMETHOD=$powers" --set "H.IRXNCFGMODEL(1).EPSPOW=0.0001")
  # K = 2 exp(-10000 / (8.31433 x 400)); KADS (1, 0.5), ADSEXPRESS
  # (1 + 0.5 x 2)^2 = 4, RATE = 3600 K 4 / 4.
  solve rate_lhhw.solve 'K("R1")=0.09889370863545877' 'FLASH.CONCUSER("BENZENE")=2.0' \
    'FLASH.KADS(1)=1.0' 'FLASH.KADS(2)=0.5' 'FLASH.ADSCOMPDRVFORCETERM(2,"BENZENE")=2.0' \
    FLASH.ADSSCALE=1.0 FLASH.ADSEXPRESS=4.0 'DRVFORCETERM("R1")=4.0' 'KREV("R1")=0' \
    'RATE("R1")=356.01735108765155'
  # Partial pressures in N/sqm: DRVSCALE 1e10, ADSSCALE (1 + 0.5 x 1e5)^2,
  # ADSEXPRESS (100001 / 50001)^2, RATE = 3600 K 4 1e10 / 100001^2.
  solve rate_lhhw_partial_pressure.solve 'K("R1")=0.09889370863545877' \
    'FLASH.CONCUSER("BENZENE")=200000' FLASH.DRVSCALE=1e10 'FLASH.KADTERMSCALE(2)=0.5' \
    FLASH.ADSSCALE=2500100001 FLASH.ADSEXPRESS=3.9999200019999517 'DRVFORCETERM("R1")=4.0' \
    'RATE("R1")=1424.0409233897344'
done
[ $fail -eq 0 ] && echo "qzhost LHHW rate shown and solved by hand: ok"
exit $fail
