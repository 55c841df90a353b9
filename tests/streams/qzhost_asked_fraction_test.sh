#!/usr/bin/env bash
# A vapour fraction asked with T (or P) free, solved on each basis that
# holds the state to the numbers the file's head derives by hand: the
# procedure PV and TV forms, whose routine takes the fraction and gives
# T (P), beside the equation basis and the procedure basis at T and P, at
# a fraction beyond a one-liquid jump and at its lower edge, inside a
# binary's three-phase interval, at a bubble point whose liquid splits,
# just past the organic liquid's end, the free-water form at its bubble pressure and
# at a watery liquid 1 its PT form keeps over the split beside free water, inside a
# binary's three-phase interval by pressure, a vapour above both
# liquids' dew points, and a one-liquid vapour above its dew point whose
# drop relations have two roots; the PV and TV forms with T and P both
# fixed, and upstream streams at their T and P passing their VFR on (one
# whose first answer holds free water in liquid 1's place).
# tests/ is the second argument.
set -uo pipefail
qzhost=$1
files=$2
source "$(dirname "$0")/../common/qzhost_checks.sh"
# FILE PREFIX BASES NAME=VALUE...: FILE solved with PREFIX.FLASHBASIS set to
# each of BASES (a comma list; in a sampled run, common/qzhost_checks.sh,
# the first and the last, as each sweep over bases below), and the
# options of the array also, every value within 1e-9 relative.
also=()
case_() {
  local file=$1 prefix=$2 bases=$3 basis before
  shift 3
  qz_pick ${bases//,/ }
  for basis in "${picked[@]}"; do
    solve_options=(--set "$prefix.FLASHBASIS=$basis" ${also[@]+"${also[@]}"})
    before=$fail
    fail=0
    qz_solve "$prefix" 1e-9 "$file" "$@"
    [ $fail -eq 0 ] || echo "(the above: $file on $basis ${also[*]})"
    fail=$((fail | before))
  done
}
case_ streams/procedure_pv_outside_jump.solve S ProcedurePV,ProcedureTV,Equation,Procedure \
  T=173.155254228 VF=0.9
# The same state from T and P both fixed, and from T with P free: the PV
# and TV forms start VF where the routine gives the known T (P), the TP
# flash's fraction, not at the default 0.5 inside the jump; the expected
# values are the equation basis's (at T 173.155254 C, rounded from the
# file's head, VF falls short of 0.9 by 3.5e-9). At 1 bar and the bubble
# point (the jump's lower edge, above) the fraction is 0.
also=(--free S.VFR --fix S.T=173.155254)
case_ streams/procedure_pv_outside_jump.solve S ProcedurePV,ProcedureTV,Equation,Procedure \
  VF=0.8999999965206807
also=(--fix S.T=173.155254 --free S.P)
case_ streams/procedure_pv_outside_jump.solve S ProcedurePV,ProcedureTV,Equation \
  P=9.999999954344439 VF=0.9
also=(--free S.VFR --fix S.T=58.95481362499 --fix S.P=1)
case_ streams/procedure_pv_outside_jump.solve S ProcedurePV,ProcedureTV,Equation VF=0
# The same feed at 1 bar and VFR 0: the one liquid's bubble point, the
# lower edge of the jump (from 0 to 0.593 at 58.9548 C), where the routine
# called alone (`qzhost --call PFLASHPV --components WATER,TOLUENE 1 0
# 0.5,0.5`) gives 58.95481362499 C and, at 0.6/0.4, 59.46347228089 C; a
# finite difference moving VF into the jump finds no answer there. At T
# 58.95481362499 C the TV form's edge lies at 1 bar.
also=(--fix S.VFR=0 --fix S.P=1)
case_ streams/procedure_pv_outside_jump.solve S ProcedurePV,Equation,Procedure \
  T=58.95481362499 VF=0
also=(--fix S.VFR=0 --fix S.P=1 --fix 'S.FCR("WATER")=60' --fix 'S.FCR("TOLUENE")=40')
case_ streams/procedure_pv_outside_jump.solve S ProcedurePV,Equation,Procedure \
  T=59.46347228089 VF=0
also=(--fix S.VFR=0 --fix S.T=58.95481362499039 --free S.P)
case_ streams/procedure_pv_outside_jump.solve S ProcedureTV,Equation P=1 VF=0
also=()
case_ streams/procedure_pv_three_phase_interval.solve S ProcedurePV,Equation \
  T=61.0880082742 VF=0.2
case_ streams/procedure_pv_split_bubble.solve S ProcedurePV,Equation,Procedure \
  T=37.2653092508 VF=0
case_ streams/procedure_pv_organic_spent.solve S ProcedurePV,Equation,Procedure \
  T=95.05985 VF=0.6965734535628345 LF2=0
case_ routines/flash3_procedure_tv_organic_spent.solve F ProcedureTV,Equation,Procedure \
  P=4 VF=0.7772744907054141 LF2=0
case_ streams/free_water_bubble_pressure.solve S Equation,ProcedureTV,Procedure \
  P=25.808146688 VF=0 LF1=0.568377004847 LF2=0.431622995153
# A bubble point beside free water where free water gives way (the file's
# head: the PV routine's T and free water), on either property mode.
for mode in Rigorous Local; do
  also=(--global "GLOBALPROPMODE=$mode")
  case_ streams/free_water_bubble_at_jump.solve S Equation,Procedure,ProcedurePV \
    T=10.713962196766909 VF=0 LF2=0.24603505909604656
done
# A vapour fraction met at a watery liquid 1, no free water: the PT form's
# state there (its first answer holding liquid 1), not the split beside
# free water that meets it at 1.73912 bar (the file's head); the smoothed
# relations at FLASHSMOOTHTOL 1e-14 (their default moves P by 3e-4 bar).
for mode in Rigorous Local; do
  also=(--set "F.PROPMODE=$mode" --set F.FLASHSMOOTHTOL=1e-14)
  case_ properties/flash2w_fraction_pressure_watery.solve F \
    Equation,SmoothEquation,Procedure,ProcedurePV,ProcedureTV \
    P=1.57506 VF=0.10530557261785112 LF2=0 'X1("WATER")=0.9674459024'
done
also=(--fix S.VFR=1)
case_ streams/free_water_bubble_pressure.solve S Equation,ProcedureTV,Procedure \
  P=5.60474949666 VF=1 'Y("WATER")=0.433468' LF1=0 LF2=0
# The same toluene/water feed at 116.89259 C, where its liquids boil
# together: by equal activities (as in the file's head) x_w = 0.0111078 in
# the toluene liquid, x_t = 8.84145e-4 in the water, the vapour's partial
# pressures sum to P = 2.99544761297 bar, y_t = 0.398535. At VFR 0 the
# toluene balance 0.3 = L1 (1 - x_w) + L2 x_t with L1 + L2 = 1 gives L2 =
# 0.697254; at VFR 0.3, 0.3 = 0.3 y_t + L1 (1 - x_w) + L2 x_t with L1 + L2
# = 0.7, L2 = 0.517997.
also=(--fix F.T=116.89259 --fix F.VFR=0)
case_ routines/flash3_procedure_tv_organic_spent.solve F ProcedureTV,Equation,Procedure \
  P=2.99544761297 VF=0 LF2=0.697253627165
also=(--fix F.T=116.89259 --fix F.VFR=0.3)
case_ routines/flash3_procedure_tv_organic_spent.solve F ProcedureTV,Equation \
  P=2.99544761297 VF=0.3 LF2=0.51799677197
also=()
case_ streams/three_phase_pressure_interval.solve S Equation,ProcedureTV \
  P=25.8077277905 VF=0.5 LF1=0.113893214459 LF2=0.386106785541
# A fraction beyond 0 to 1 of a one-liquid stream (the file's head: VFR
# continues VF above the dew point and below the bubble point), on the
# bases that hold it (the procedure basis's TP flash answers a liquid's
# bubble incipient, so that VFR -0.2 is its -VFACTOR too, and the PH
# routine's answer carries its absent phase as the TP flash's does).
case_ streams/vapour_fraction_beyond.solve S Equation,Procedure,ProcedurePH \
  T=106.024769662 VF=1
also=(--fix S.VFR=-0.2)
case_ streams/vapour_fraction_beyond.solve S Equation,Procedure,ProcedurePH T=84.2882388044 VF=0
also=()
# VFR 2 is a state of the three-phase form (1 + 1000 L1FACTOR L2FACTOR
# reaches up to 1001), on the bases that hold a vapour above both
# liquids' dew points; the one-liquid form reaches it nowhere (below).
case_ streams/three_phase_fraction_two.solve S Equation,Procedure T=95.449776304 VF=1
# A VFR the one-liquid form reaches nowhere (2 - sum z / K stays below 2,
# -VFACTOR above -1) ends before Newton on every basis, the line naming
# the element, the value, the reach and what to write; so does a VFR
# below -1 on the three-phase form.
while IFS='|' read -r file vfr bases line; do
  [ -z "$file" ] && continue
  qz_pick ${bases//,/ }
  for basis in "${picked[@]}"; do
    solve_options=(--set "S.FLASHBASIS=$basis" --fix "S.VFR=$vfr")
    qz_run "$files/$file"
    [ $qz_status -eq 1 ] && qz_has "$qz_out" "^not converged: $line" &&
      qz_has "$qz_out" "^fix S\.VFR above -1 and below [0-9]+ \(0 at the bubble point, 1 at the dew point\), or fix S\.T in place of S\.VFR$" &&
      ! qz_has "$qz_out" '^(iteration|initialisation)' ||
      { echo "FAIL: $file on $basis at VFR $vfr: not refused before Newton with '$line'"; grep -v '^  ' <<<"$qz_out"; fail=1; }
  done
done <<'EOF_ROWS'
streams/one_liquid_fraction_two.solve|2|Equation,SmoothEquation,Procedure,ProcedurePH,ProcedurePV,ProcedureTV|S\.PFLASH2\(1\) holds no state at S\.VFR 2: on its form of one liquid VFR is -VFACTOR below 0 \(a liquid below its bubble point\) and 2 - sum z / K above 1 \(a vapour above its dew point\), so it lies between -1 and 2, neither reached$
streams/one_liquid_fraction_two.solve|-1|Equation,ProcedurePV|S\.PFLASH2\(1\) holds no state at S\.VFR -1: .* so it lies between -1 and 2, neither reached$
streams/three_phase_fraction_two.solve|-1.5|Equation,Procedure|S\.PFLASH3\(1\) holds no state at S\.VFR -1\.5: on its form of two liquids VFR is -VFACTOR below 0 .* and 1 \+ 1000 L1FACTOR L2FACTOR above 1 .*, so it lies between -1 and 1001, neither reached$
EOF_ROWS
unset solve_options
# Streams on the procedure bases at their T and P pass the same VFR on as
# on the equation bases, and the stream downstream takes the same state
# (the file's head derives the numbers; on ProcedurePH the upstream
# liquid's VFR read 0, its bubble point's, and D stood at 120.666 C).
for basis in Procedure ProcedurePH; do
  solve_options=()
  for s in A B C D E F G K; do solve_options+=(--set "$s.FLASHBASIS=$basis"); done
  before=$fail
  fail=0
  qz_solve B 1e-9 streams/two_stream_vapour_fraction.solve T=123.08205671796239 VF=0.486796306518154
  qz_solve 'C.PFLASH2(1)' 1e-9 streams/two_stream_vapour_fraction.solve VFR=-0.5007782169535744
  for s in D F K; do
    qz_solve $s 1e-9 streams/two_stream_vapour_fraction.solve T=99.68844666151304 VF=0
  done
  [ $fail -eq 0 ] || echo "(the above: two_stream_vapour_fraction.solve on $basis)"
  fail=$((fail | before))
done
unset solve_options
# Above both liquids' dew points VFR is 1 + 1000 L1FACTOR L2FACTOR, each
# factor what the vapour's drop lacks of 1 (x_i = y_i P / (gamma_i(x)
# p_sat,i), gamma by the liquid rule of n-hexane with water: a = 7.605 x
# 298.15 K / T, q = 1.725, Q = x_w + q x_h, ln gamma_w = a (q x_h / Q)^2,
# ln gamma_h = a q (x_w / Q)^2; Antoine of the component table). The
# hexane-rich drop is a liquid of its own, and stands unhalved on every
# basis. Each drop by substitution from the pure member (python3):
#   def drops(t, P=1.0):
#     a = 7.605 * 298.15 / (t + 273.15); q = 1.725; sums = []
#     for xh in (0.0, 1.0):
#       for _ in range(200):
#         xw = 1 - xh; Q = xw + q * xh
#         h = 0.3 * P / (exp(a * q * (xw / Q) ** 2) * psat(6.87601, 1171.17, 224.41, t))
#         w = 0.7 * P / (exp(a * (q * xh / Q) ** 2) * psat(8.07131, 1730.63, 233.426, t))
#         xh = h / (h + w)
#       sums.append(h + w)
#     return sums   # psat(a, b, c, t) = 1.01325 / 760 * 10 ** (a - b / (t + c)) bar
#   VFR(t) = 1 + 1000 (1 - s_watery) (1 - s_hexane)
# At 95 C: drops 0.8286171 and 0.1407935, VFR 148.253314644914. VFR 1.2
# bisected: T = 89.99518631784687 C (drops 0.9997616, 0.1609789).
also=(--fix S.VFR=1.2)
case_ streams/procedure_pv_three_phase_interval.solve S Equation,Procedure T=89.99518631784687 VF=1
also=(--free S.VFR --fix S.T=95)
case_ streams/procedure_pv_three_phase_interval.solve S Equation,Procedure VFR=148.253314644914
# Beside free water (pure water, x_w = 0.7 P / p_sat,w) liquid 1 is the
# organic liquid, the hexane-rich drop, on every basis: at 95 C (p_sat,w
# 0.8447845 bar) VFR = 1 + 1000 (1 - 0.1407935) (1 - 0.8286171) =
# 148.25621834193953; VFR 1.2 bisected at 89.99509865162443 C.
also=(--set S.VALIDPHASES=Vapor-Liquid-FreeWater --global WATERID=Water --free S.VFR --fix S.T=95)
case_ streams/procedure_pv_three_phase_interval.solve S Equation,Procedure VFR=148.25621834193953
also=(--set S.VALIDPHASES=Vapor-Liquid-FreeWater --global WATERID=Water --fix S.VFR=1.2)
case_ streams/procedure_pv_three_phase_interval.solve S Equation,Procedure T=89.99509865162443 VF=1
# A vapour above both dew points passes its VFR on, on both forms (the
# file's head derives the numbers).
for basis in Equation Procedure; do
  solve_options=()
  for s in S1 S2 G K; do solve_options+=(--set "$s.FLASHBASIS=$basis"); done
  before=$fail
  fail=0
  qz_solve S2 1e-9 streams/two_stream_above_dew.solve T=134.926597851706 VF=1
  qz_solve 'S1.PFLASH3(1)' 1e-9 streams/two_stream_above_dew.solve VFR=1.5901731107186385
  qz_solve K 1e-9 streams/two_stream_above_dew.solve T=134.9273509359216 VF=1
  qz_solve 'G.PFLASH2W(1)' 1e-9 streams/two_stream_above_dew.solve VFR=1.285109060101195
  [ $fail -eq 0 ] || echo "(the above: two_stream_above_dew.solve on $basis)"
  fail=$((fail | before))
done
# A free-water stream whose feed holds no water passes a vapour's VFR on
# (the free water's factor 1): the file's head derives the numbers.
qz_pick Equation SmoothEquation Procedure
for basis in "${picked[@]}"; do
  solve_options=(--global GLOBALFLASHSMOOTHTOL=1e-14)
  for s in S1 S2; do solve_options+=(--set "$s.FLASHBASIS=$basis"); done
  before=$fail
  fail=0
  qz_solve S2 1e-9 streams/free_water_dry_vapour_fraction.solve T=143.95167530756407 VF=1
  qz_solve 'S1.PFLASH2W(1)' 1e-9 streams/free_water_dry_vapour_fraction.solve VFR=388.59164415315064
  [ $fail -eq 0 ] || echo "(the above: free_water_dry_vapour_fraction.solve on $basis)"
  fail=$((fail | before))
done
# A free-water stream whose components hold no water solves as its
# water-free state on every basis and property mode (the files' heads
# derive the numbers): a liquid at 60 C and 1 bar, two phases at VFR 0.5
# and a vapour at H 0.01 with T free, a stream downstream at S1's
# enthalpy, and the bare flash; no line tests or forms free water.
dry_case() {
  local prefix=$1 file=$2
  shift 2
  qz_solve "$prefix" 1e-9 "$file" "$@"
  ! qz_has "$qz_out" '^stability:|would form|again with' ||
    { echo "FAIL: $file: a phase tested or formed"; fail=1; }
}
qz_pick Equation SmoothEquation Procedure ProcedurePH
for basis in "${picked[@]}"; do
  for mode in Rigorous Local; do
    before=$fail
    fail=0
    common=(--global GLOBALPROPMODE=$mode --global GLOBALFLASHSMOOTHTOL=1e-14)
    solve_options=("${common[@]}" --set "S1.FLASHBASIS=$basis")
    dry_case S1 streams/free_water_dry_liquid.solve T=60 VF=0 LF1=1 LF2=0 \
      H=-0.03044141087425442
    solve_options=("${common[@]}" --set "S1.FLASHBASIS=$basis" --free S1.T --fix S1.VFR=0.5)
    dry_case S1 streams/free_water_dry_liquid.solve T=95.04171952265006 VF=0.5 LF2=0
    solve_options=("${common[@]}" --set "S1.FLASHBASIS=$basis" --free S1.T --fix S1.H=0.01)
    dry_case S1 streams/free_water_dry_liquid.solve T=117.03198419316331 VF=1 LF2=0
    solve_options=("${common[@]}" --set "S1.FLASHBASIS=$basis" --set "S2.FLASHBASIS=$basis")
    dry_case S2 streams/free_water_dry_sheet.solve T=55.69347926158815 VF=0.02042629221829069 LF2=0
    solve_options=("${common[@]}" --set "F.FLASHBASIS=$basis")
    dry_case F properties/flash2w_dry_liquid.solve VF=0 LF1=1 LF2=0 H=-0.03044141087425442
    [ $fail -eq 0 ] || echo "(the above: a dry free-water form on $basis, $mode)"
    fail=$((fail | before))
  done
done
# The one-liquid form carries the drop nearest to forming (the watery one
# of n-pentane/n-hexane/water, not the hexane-rich one, another root of
# the drop relations): the file's head derives the numbers. Each basis in
# each property mode; the smoothed relations at FLASHSMOOTHTOL 1e-14.
qz_pick Equation SmoothEquation Procedure
for basis in "${picked[@]}"; do
  for mode in Rigorous Local; do
    solve_options=(--global GLOBALPROPMODE=$mode --global GLOBALFLASHSMOOTHTOL=1e-14)
    for s in S1 S2; do solve_options+=(--set "$s.FLASHBASIS=$basis"); done
    before=$fail
    fail=0
    qz_solve S2 1e-9 streams/two_stream_nearest_drop.solve T=125.970687253537 VF=1
    qz_solve 'S1.PFLASH2(1)' 1e-9 streams/two_stream_nearest_drop.solve \
      VFR=1.001406741771376 'X("WATER")=0.998533475199657'
    [ $fail -eq 0 ] || echo "(the above: two_stream_nearest_drop.solve on $basis, $mode)"
    fail=$((fail | before))
  done
done
# A free-water vapour whose first answer holds a watery liquid (at least
# 99 % water) in liquid 1's place, its VFR passed on: by the free-water
# rule that liquid is free water, which does not form there, so the
# upstream stream is the vapour alone and the downstream one follows it
# (the file's head derives both), however the stream downstream stood;
# the upstream stream alone likewise.
qz_pick Equation SmoothEquation Procedure
for basis in "${picked[@]}"; do
  for mode in Rigorous Local; do
    solve_options=(--global GLOBALPROPMODE=$mode --global GLOBALFLASHSMOOTHTOL=1e-14)
    for s in S1 S2; do solve_options+=(--set "$s.FLASHBASIS=$basis"); done
    before=$fail
    fail=0
    qz_solve S1 1e-9 streams/free_water_move_coupled_vfr.solve VF=1 LF1=0 LF2=0
    qz_solve 'S1.PFLASH2W(1)' 1e-9 streams/free_water_move_coupled_vfr.solve \
      VFR=1.5835894039458667
    qz_solve S2 1e-9 streams/free_water_move_coupled_vfr.solve T=131.9700221972956 VF=1
    solve_options=(--global GLOBALPROPMODE=$mode --global GLOBALFLASHSMOOTHTOL=1e-14
      --set "S.FLASHBASIS=$basis")
    qz_solve S 1e-9 streams/free_water_watery_liquid_vapour.solve VF=1 LF1=0 LF2=0
    qz_solve 'S.PFLASH2W(1)' 1e-9 streams/free_water_watery_liquid_vapour.solve \
      VFR=1.5835894039458667
    [ $fail -eq 0 ] || echo "(the above: free_water_move_coupled_vfr.solve, S1 alone: $basis, $mode)"
    fail=$((fail | before))
  done
done
# Beside free water where a watery alcohol's drop forms before the organic
# liquid's, that drop gives liquid 1's factor above the dew points, on the
# procedure basis as on the equation bases: a VFR fixed (the file's head
# derives it) and one passed on to a stream at a lower pressure.
also=()
case_ routines/free_water_procedure_vfr_above_dew.solve S Equation,Procedure \
  T=90.9264816553609 VF=1
for basis in Equation Procedure; do
  solve_options=()
  for s in M1 M2 H1 H2; do solve_options+=(--set "$s.FLASHBASIS=$basis"); done
  before=$fail
  fail=0
  qz_solve 'M1.PFLASH2W(1)' 1e-9 streams/free_water_watery_drop_vfr.solve VFR=1.20327903018422
  qz_solve M2 1e-9 streams/free_water_watery_drop_vfr.solve T=55.9378611678267 VF=1
  qz_solve 'H1.PFLASH2W(1)' 1e-9 streams/free_water_watery_drop_vfr.solve VFR=1.38324476366632
  qz_solve H2 1e-9 streams/free_water_watery_drop_vfr.solve T=90.3037224335744 VF=1
  [ $fail -eq 0 ] || echo "(the above: free_water_watery_drop_vfr.solve on $basis)"
  fail=$((fail | before))
done
unset solve_options
# Two pairs of streams, each upstream one at its T and P and its VFR
# passed on downstream, T free there (the file's head): every basis that
# takes the vapour fraction holds them, at the equation basis's answer.
qz_pick Equation ProcedurePV ProcedureTV
for basis in "${picked[@]}"; do
  solve_options=(--global "GLOBALFLASHBASIS=$basis")
  before=$fail
  fail=0
  qz_solve S2 1e-9 streams/two_stream_procedure_pv_fraction.solve T=36.79442100155533 \
    VF=0.6654011359873246
  qz_solve S4 1e-9 streams/two_stream_procedure_pv_fraction.solve T=83.58128554728768 \
    VF=0.7326369882226178
  [ $fail -eq 0 ] || echo "(the above: two_stream_procedure_pv_fraction.solve on $basis)"
  fail=$((fail | before))
done
unset solve_options
# T and P both fixed on the PV and TV forms where no fraction their routine
# takes gives that state, and a fraction inside the jump of a three-phase
# routine's answer on its own PV or TV form: the line after the verdict
# says why and what to write. FILE|OPTIONS|LINE (a pattern); the equation
# basis holds each.
while IFS='|' read -r file options line; do
  [ -z "$file" ] && continue
  read -ra solve_options <<<"$options"
  qz_run "$files/$file"
  [ $qz_status -eq 1 ] && qz_has "$qz_out" '^not converged: ' && qz_has "$qz_out" "$line" ||
    { echo "FAIL: $file with $options: no line '$line'"; grep -v '^  ' <<<"$qz_out"; fail=1; }
done <<'EOF_ROWS'
streams/procedure_pv_fixed_t_jump.solve||^S.s FLASHBASIS "ProcedurePV" gives T from the vapour fraction, and its routine gives S\.T 148\.669 C at no fraction: where a fraction is met at several states it gives one of them, and its T jumps from 13[0-9.]* C to 16[0-9.]* C at VF 0\.76[0-9]*; for this state take FLASHBASIS "Procedure" or "Equation"$
streams/procedure_pv_outside_jump.solve|--free S.VFR --fix S.T=200|^fix S\.VFR in place of S\.T: S.s FLASHBASIS "ProcedurePV" gives T from the vapour fraction, so with T and P both fixed it holds only states between the bubble and dew points
streams/procedure_pv_outside_jump.solve|--set S.FLASHBASIS=ProcedureTV --free S.VFR --fix S.T=100|^fix S\.VFR in place of S\.P: S.s FLASHBASIS "ProcedureTV" gives P from the vapour fraction, so with T and P both fixed it holds only states between the bubble and dew points
streams/free_water_procedure_pv_jump.solve||^S.s FLASHBASIS "ProcedurePV" gives T from P and the vapour fraction, and its routine gives none for S\.VFR 0\.001: its answer jumps from 0 to 0\.45[0-9]* at 70\.348[0-9]* C and 1 bar, .*: no state of its PT form has it; fix S\.VFR at a value on either side of the jump, or fix S\.T in place of S\.VFR$
streams/free_water_procedure_pv_jump.solve|--set S.FLASHBASIS=ProcedureTV --fix S.T=70.3483 --free S.P|^S.s FLASHBASIS "ProcedureTV" gives P from T and the vapour fraction, and its routine gives none for S\.VFR 0\.001: its answer jumps from 0\.45[0-9]* to 0 at 70\.3483 C and 1 bar, .*: no state of its PT form has it; fix S\.VFR at a value on either side of the jump, or fix S\.P in place of S\.VFR$
streams/free_water_procedure_pv_jump.solve|--set S.FLASHBASIS=Equation|^fix S\.T in place of S\.VFR: S\.PFLASH2W\(1\)'s PT form gives its phases at each T, its state at S\.VFR 0\.001 lying at T 70\.348[0-9]* C$
routines/flash2_tv_fixed_tp_other_state.solve||^take FLASHBASIS "Procedure" or "Equation" in place of "ProcedureTV" for F: .*its TV routine, which meets F\.T and F\.P at no state of its TP flash there \(VF 0\.719866\)
streams/four_stream_passed_enthalpy.solve|--set S4.FLASHBASIS=ProcedurePV --fix S4.P=3|^take FLASHBASIS "ProcedurePH" in place of "ProcedurePV" for S4\.H: S4.s FLASHBASIS "ProcedurePV" gives T from the vapour fraction, so with H given it holds only enthalpies from the bubble point.s to the dew point.s
streams/procedure_tv_fixed_tp_other_state.solve||^not converged: the answer found at T 65\.5827 C, VF 0\.744932 is S\.PFLASH2\(1\).s TV routine.s state there, no state of its TP flash, whose vapour fraction at that T and P is 0\.719866$
EOF_ROWS
unset solve_options
# The sheet whose S2 on "ProcedurePV" passes its H on holds S1's fraction
# (the file's head).
qz_solve S2 1e-6 streams/four_stream_passed_enthalpy.solve VF=0.00452662
also=()
case_ streams/procedure_pv_fixed_t_jump.solve S Equation,Procedure VF=0.9282220614678561
# Where a basis does not hold it, the line after the verdict says what VFR
# means there and what to write: BASIS VFR FILE LINE (a pattern).
while IFS='|' read -r basis vfr file line; do
  [ -z "$basis" ] && continue
  solve_options=(--set "S.FLASHBASIS=$basis" --fix "S.VFR=$vfr")
  qz_run "$files/$file"
  [ $qz_status -eq 1 ] && qz_has "$qz_out" '^not converged: ' && qz_has "$qz_out" "$line" ||
    { echo "FAIL: $file on $basis at VFR $vfr: no line '$line'"; grep -v '^  ' <<<"$qz_out"; fail=1; }
done <<'EOF_ROWS'
ProcedurePV|1.2|streams/vapour_fraction_beyond.solve|^S.s FLASHBASIS "ProcedurePV" gives T from a vapour fraction from 0 to 1, which its routine takes, so it holds no S\.VFR 1\.2: above 1 it is 2 - sum z / K, a vapour.s above its dew point; for such a state take FLASHBASIS "Equation", or fix S\.VFR within 0 to 1$
ProcedurePV|-0.2|streams/vapour_fraction_beyond.solve|^S.s FLASHBASIS "ProcedurePV" .* holds no S\.VFR -0\.2: below 0 it is -VFACTOR, a liquid.s below its bubble point; for such a state take FLASHBASIS "Equation"
ProcedurePV|1.2|streams/procedure_pv_three_phase_interval.solve|^S.s FLASHBASIS "ProcedurePV" .* holds no S\.VFR 1\.2: above 1 it is 1 \+ 1000 L1FACTOR L2FACTOR, a vapour.s above the dew points of both liquids; for such a state take FLASHBASIS "Equation" or "Procedure", or fix S\.VFR within 0 to 1$
ProcedurePH|1.2|streams/procedure_pv_three_phase_interval.solve|^S\.VFR 1\.2 lies beyond 0 to 1: above 1 it is 1 \+ 1000 L1FACTOR L2FACTOR, .*take FLASHBASIS "Equation" or "Procedure", or fix S\.VFR within 0 to 1$
EOF_ROWS
unset solve_options
[ $fail -eq 0 ] && echo "qzhost asked fraction: ok"
exit $fail
