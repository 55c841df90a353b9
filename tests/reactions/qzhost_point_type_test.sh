#!/usr/bin/env bash
# qzhost VEXRXNMODEL --file: the point model held in the test holder over
# the configuration of point_powerlaw.solve (its settings of array elements
# applied once a step made the elements): the instance tree, each model with
# its equations, and the point model's own defaults by number.
source "$(dirname "$0")/../common/qzhost_checks.sh"
# The solve file's configuration and settings, for the type job's instance.
text=$(sed -e '/^#/d' -e '/^instance/d' -e '/^fix/d' -e '/^value/d' -e '/^components H/d' \
           -e 's/^set H\./set VEXRXNMODEL./' "$2/point_powerlaw.solve"
       echo 'components VEXRXNMODEL BENZENE,TOLUENE')
show VEXRXNMODEL "$text" \
  '^held: VEXRXNMODEL\.FLASH in the test holder$' \
  '^instance tree: 7 models$' \
  '^  VEXRXNMODEL\.IRXNCFGMODEL\(1\) \(Model VEXRXNCFGMODEL\\tV10\): equations 1, views consistent$' \
  '^    QZ_Eqn1 \(group 1\): TOTALACT\("R1"\) = product\(\)$' \
  '^  VEXRXNMODEL\.FLASH \(Model VEXRXNMODEL\\tV10\): equations 5, views consistent$' \
  '^    QZ_Eqn5 \(group 3\): QRXNCORRPHASE\("Vapor"\) = 0$' \
  '^    QZ_Eqn6 \(group 3\): QRXNCORR = 0$' \
  '^  VEXRXNMODEL\.FLASH\.DRVFORCE\(1\) \(Model MF2CONC\\tV10\): equations 2' \
  '^  VEXRXNMODEL\.FLASH\.IDRVFORCE \(Model CALCCONC\\tV10\): equations 4' \
  '^  VEXRXNMODEL\.FLASH\.CLSDIST\(1\) \(Model VEXCLSDISTUNION\\tV10\): equations 0' \
  '^  VEXRXNMODEL\.FLASH\.RXNDIST\("R1"\) \(Model VEXRXNDISTUNION\\tV10\): equations 0' \
  '^  VEXRXNMODEL\.FLASH\.RXNDIST\("R1"\)\.POWERLAW\(1\) \(Model POWERLAWRXNRATE\\tV10\): equations 8' \
  '^  QREACTION +real 1\.5 GJ/m3/hr +16 stands$' \
  '^  HOLDUP\("Vapor"\)\.UPPER +real 1\.01 +3 stands$' \
  '^  +8  RXNDIST\("R1"\)\.IRXN +text "R1"'
[ $fail -eq 0 ] && echo "qzhost held point model shown: ok"
exit $fail
