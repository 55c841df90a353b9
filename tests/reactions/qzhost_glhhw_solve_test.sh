#!/usr/bin/env bash
# qzhost solve --file: the generalised LHHW rate through the adsorption model
# of its class (rate_glhhw.solve) and the adsorption model alone in
# partial pressures (rate_glhhw_class.solve) solve to the numbers written by
# hand in the files' heads, with the guarded powers as equations and as
# procedure calls (within 1e-9, relative); qzhost TYPE --file shows each
# type held in the test holder with the same settings.
source "$(dirname "$0")/../common/qzhost_checks.sh"
files=$dir
for powers in Standard Procedure; do
  for f in rate_glhhw rate_glhhw_class; do
    { cat "$2/$f.solve"
      echo "set H.IRXNCFGMODEL(1).POWMETHOD $powers"
      echo "set H.IRXNCFGMODEL(1).EPSPOW 0.0001"; } >"$dir/$f.$powers.solve"
  done
  # K = 2 exp(-10000 / (8.31433 x 400)); RATE = 3600 x K x 4 / 4.
  qz_solve H 1e-9 rate_glhhw.$powers.solve 'K("R1")=0.0988937086' 'DRVFORCETERM("R1")=4.0' \
    'KREV("R1")=0' 'CLSDIST(1).GLHHW(1).ADSSCALE=1.0' 'CLSDIST(1).GLHHW(1).KADS(1)=1.0' \
    'CLSDIST(1).GLHHW(1).KADS(2)=0.5' 'CLSDIST(1).GLHHW(1).ADSEXPRESS=4.0' \
    'RATE("R1")=356.0173511'
  # ADSSCALE = 50001^2, ADSEXPRESS = (100001 / 50001)^2.
  qz_solve H.FLASH 1e-9 rate_glhhw_class.$powers.solve 'KADTERMSCALE(2)=0.5' \
    'ADSSCALE=2500100001' 'CONCUSER("BENZENE")=200000' 'ADSEXPRESS=3.999920002'
done
# The same problems as type jobs: the instance H is the type's holder.
as_type() {  # file, type
  sed -e '/^instance H/d' -e "s/^\(set\|fix\|value\|components\) H\([. ]\)/\1 $2\2/" "$1"
}
show GLHHWRXNRATE "$(as_type "$2/rate_glhhw.solve" GLHHWRXNRATE)" '^members: 36$' \
  '^step: settled' '^  ConcU \(group 2\)' '^  ReactionRate \(group 6\): RATE\("R1"\) \* CLSDIST\(1\)\.GLHHW\(1\)\.ADSEXPRESS' \
  '^views: consistent$'
show GLHHWCLSDIST "$(as_type "$2/rate_glhhw_class.solve" GLHHWCLSDIST)" '^members: 25$' \
  '^step: settled' '^ +18 +ADSSCALE +real 2500100001' '^  QZ_Eqn3 \(group 2\)' \
  '^  AdsExpressTerm \(group 4\)' '^views: consistent$'
[ $fail -eq 0 ] && echo "qzhost generalised LHHW rate and adsorption model solved by hand: ok"
exit $fail
