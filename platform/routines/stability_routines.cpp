// The liquid-liquid stability routine of DAZedeDor (computing.def): no
// stability analysis. With ideal liquids a second liquid is never stable,
// so the routine names parameter set 1 and keeps liquid 2 out of the
// equilibrium relations, whose (1 + lock) factor then doubles its K-values
// (y = 2 K x2 holds only with x2 = x1 / 2, and the phase factor of liquid 2
// takes up the rest).
#include "computing.h"

namespace qzr::routines {

int KeyComponentLocks(const Call& call) {
  call.out[0].SetReal(0, 1.0);  // DSID
  call.out[1].SetReal(0, 0.0);  // LOCK1
  call.out[2].SetReal(0, 1.0);  // LOCK2
  return kOk;
}

}  // namespace qzr::routines
