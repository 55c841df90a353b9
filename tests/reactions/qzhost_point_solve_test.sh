#!/usr/bin/env bash
# qzhost solve --file: the point model held in the test holder solves the
# power-law reaction (point_powerlaw.solve), the same with heats of reaction
# (point_heat.solve) and as a generalised LHHW class (point_glhhw.solve) to
# the numbers written by hand in the files' heads (within 1e-6, relative).
source "$(dirname "$0")/../common/qzhost_checks.sh"
rates=('FLASH.RATE("R1")=0.3218719539' 'FLASH.COMPRATE("Vapor","BENZENE")=-0.3218719539'
       'FLASH.COMPRATE("Vapor","TOLUENE")=0.3218719539' 'FLASH.QRXNCORR=0'
       'FLASH.K("R1")=0.0988937086' 'FLASH.DRVFORCE(1).CONC("BENZENE")=0.0300681'
       'FLASH.MW("Vapor")=78.114' 'IRXNCFGMODEL(1).TOTALACT("R1")=1')
qz_solve H 1e-6 point_powerlaw.solve "${rates[@]}"
qz_solve H 1e-6 point_heat.solve "${rates[@]}" \
  'IRXNCFGMODEL(1).CALCDHRXN(1).HREAC("R1")=0.01193386635' \
  'IRXNCFGMODEL(1).CALCDHRXN(1).HPROD("R1")=0.01501529736' \
  'IRXNCFGMODEL(1).CALCDHRXN(1).DHPROP("R1")=0.00308143101' \
  'IRXNCFGMODEL(1).HREACTION("R1")=-0.04691856899' 'IRXNCFGMODEL(1).DHRXNCORR("R1")=0'
qz_solve H 1e-6 point_glhhw.solve 'FLASH.CLSDIST(1).GLHHW(1).ADSSCALE=1.0' \
  'FLASH.CLSDIST(1).GLHHW(1).ADSEXPRESS=1.030294123' 'FLASH.RATE("R1")=0.3124078327' \
  'FLASH.COMPRATE("Vapor","BENZENE")=-0.3124078327' 'FLASH.COMPRATE("Vapor","TOLUENE")=0.3124078327'
[ $fail -eq 0 ] && echo "qzhost point model solved by hand: ok"
exit $fail
