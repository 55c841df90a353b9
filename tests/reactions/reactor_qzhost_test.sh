#!/usr/bin/env bash
# The models a reactor holds, shown by `qzhost TYPE --file` over a
# configuration of one reaction R1 in "Vapor", and solved by
# `qzhost solve --file` to the values worked out by hand in each file's
# head; the replaceable form with its default sub-models ends with the
# degrees-of-freedom report naming what nothing computes.
set -uo pipefail
qzhost=$1
files=$2
fail=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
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
  '^  QZ_Eqn9 +PDENS_MOL_VAP .*tag 126379392  group 7$' '^views: consistent$'
# The last two groups exchanged, QRXNCORR 0.0, the default base sub-models.
show VEXRXNRATECUSTOM "$(holder VEXRXNRATECUSTOM)" '^members: 16$' '^ +3  QRXNCORR +real 0\.0$' \
  '^ +6  ICFG +integer 1$' '^equations: 15$' '^  QZ_Eqn13 \(group 11\): QRXNCORR = ' \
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
  '^ +11  QRXNCORR\(1\) +real 0\.0$' '^equations: 15$' \
  '^  QZ_Eqn4 +PDENS_MOL_VAP .*tag 126377024  group 3$' '^views: consistent$'

[ $fail -eq 0 ] && echo "qzhost reactor rate models: ok"
exit $fail
