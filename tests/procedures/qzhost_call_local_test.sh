#!/usr/bin/env bash
# The local K-values through qzhost --call, several calls in one process (the
# example of platform/routines/README.md): the two-phase flash's
# local-parameter routine fits a set at the benzene/toluene hand case (95 C,
# 1 bar, X and Y of the flash), then PKVALUESL reads that set (DSID 1, the
# first set of the process) and the rigorous PKVALUES is called at the same
# state. At the fitting point the local K-values and their temperature and
# pressure derivatives equal the rigorous ones (1e-10 relative, every value
# printed to round trip), and the K-values are Raoult's law by hand from the
# Antoine constants of the README (mmHg, C; p_sat / bar = 1.01325 / 760
# 10^(A - B / (t + C)), K = p_sat / P at P = 1 bar):
#   benzene 10^(6.90565 - 1211.033 / 315.790) -> K 1.56900,
#           dK/dt = K ln 10 B / (t + C)^2 = 0.0438729 per K
#   toluene 10^(6.95464 - 1344.8 / 314.482)   -> K 0.635777,
#           dK/dt = 0.0199061 per K
# and dK/dP = -K / P. The printed derivatives are those of the residuals
# (output minus routine value), so they read negated.
set -uo pipefail
qzhost=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/../common/qzhost_checks.sh"

qz_exec \
  --call PFLASH2_PAR --components BENZENE,TOLUENE 95 1 0.39029,0.60971 0.61236,0.38764 \
    0.50596 1.569,0.6358 0 0 800 0.033 86.67 86.67 0 \
  --call PKVALUESL --size 2 95 1 1 1 \
  --call PKVALUES --components BENZENE,TOLUENE 95 1 0.39029,0.60971 0.61236,0.38764 \
  >"$dir/out" 2>"$dir/err"
status=$?
cat "$dir/out"
if [ "$status" -ne 0 ] || [ -s "$dir/err" ]; then
  echo "FAIL: exit $status, stderr:"
  cat "$dir/err"
  exit 1
fi

awk '
  function bad(why) { print "FAIL: " why; failed = 1 }
  function near(a, b, tol) { return (a - b) <= tol * (b < 0 ? -b : b) && (b - a) <= tol * (b < 0 ? -b : b) }
  /^[A-Z_0-9]+: / { call = $1; sub(":", "", call); section = ""; row = 0; next }
  /^outputs:/ { section = "out"; next }
  /^derivatives of the residuals/ { section = "der"; next }
  /^inputs:/ { section = ""; next }
  /^status / { st[call] = $2; flag[call] = $NF; section = ""; next }
  section == "out" && $1 ~ /^1/ { for (i = 2; i <= NF; ++i) out[call, i - 1] = $i; nout[call] = NF - 1; next }
  section == "der" { ++row; for (i = 1; i <= NF; ++i) der[call, row, i] = $i; ncol[call] = NF; nrow[call] = row; next }
  END {
    for (c in st) if (st[c] != 0) bad(c " status " st[c] ", failure flag " flag[c])
    if (!("PFLASH2_PAR" in st) || !("PKVALUESL" in st) || !("PKVALUES" in st)) bad("a call is missing")
    if (out["PFLASH2_PAR", 1] != 1) bad("DSID " out["PFLASH2_PAR", 1] ", expected 1")
    if (nout["PKVALUESL"] != 2 || nout["PKVALUES"] != 2) bad("not two K-values each")
    if (nrow["PKVALUESL"] != 2 || ncol["PKVALUESL"] != 4) bad("PKVALUESL derivatives not 2 x 4")
    if (nrow["PKVALUES"] != 2 || ncol["PKVALUES"] != 6) bad("PKVALUES derivatives not 2 x 6")
    split("1.56900 0.635777", hand, " ")
    split("5e-6 5e-7", half, " ")
    split("-0.0438729 -0.0199061", slope, " ")
    for (i = 1; i <= 2; ++i) {
      kl = out["PKVALUESL", i]; kr = out["PKVALUES", i]
      if (!near(kl, kr, 1e-10)) bad("K" i ": local " kl ", rigorous " kr)
      if (kr - hand[i] > half[i] || hand[i] - kr > half[i]) bad("K" i " " kr ", by hand " hand[i])
      # By T (column 1) and P (column 2): the same columns of both calls.
      for (j = 1; j <= 2; ++j) {
        dl = der["PKVALUESL", i, j]; dr = der["PKVALUES", i, j]
        if (!near(dl, dr, 1e-10)) bad("dK" i "/d(input " j "): local " dl ", rigorous " dr)
      }
      if (!near(der["PKVALUES", i, 1], slope[i], 1e-5))
        bad("dK" i "/dT " der["PKVALUES", i, 1] ", by hand " slope[i])
      if (!near(der["PKVALUES", i, 2], kr, 1e-12)) bad("dK" i "/dP is not -K / P")
      # By DSID and the liquid number: nothing.
      if (der["PKVALUESL", i, 3] != 0 || der["PKVALUESL", i, 4] != 0)
        bad("K" i " moves with DSID or the liquid number")
    }
    if (!failed) print "local K-values and derivatives equal the rigorous ones"
    exit failed
  }' "$dir/out"
