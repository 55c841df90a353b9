#!/usr/bin/env bash
# What qzhost says when the input names something the problem cannot hold:
# one line that says what to write instead, with its exit code. Each row of
# the table is one invocation: the exit code, the message and the
# arguments. A refusal (exit 2) is the exact stderr, stdout not read; a
# solve's verdict (exit 1) is one line of stdout, stderr empty. The rows
# that follow the table check the verdicts the default job and the type
# listing print.
set -uo pipefail
qzhost=$1
fail=0
rows=0
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/../common/qzhost_checks.sh"

# Problem files of the rows: a stream without its components line, and the
# polymer stream's options.
printf 'instance S MATERIALSTREAM\nfix S.FCR("BENZENE") 50\n' >"$dir/no-components.solve"
printf 'fix MATERIALSTREAM.FCR(BENZENE) 1\n' >"$dir/unquoted.problem"
printf 'components POLYMERSTREAM BENZENE,TOLUENE\nlistoption POLYMERSTREAM SITES 2147483647\n' \
  >"$dir/sites.problem"
printf 'set TIMEDATA.MODE Bogus\n' >"$dir/mode.problem"
feed=$(dirname "$0")/../streams/polymer_attributes_feed.solve
attributes='ASEFLOW, ASSFLOW, ASSMOM, ASTMOM, CIS-FLOW, DSEFLOW, DSSFLOW, DSSMOM, DSTMOM, FRAGFLOW, HTHFLOW, LCB, LEFLOW, LSEFLOW, LSFLOW, LSMOM, LSSFLOW, LSSMOM, LSTMOM, SATFLOW, SCB, SFLOW, SLCB, SMOM, SSCB, SSFLOW, SSMOM, STMOM, SZMOM, TDBFLOW, TMOM, TRANSFLO, XFLOW, ZMOM'
two='--instance S=MATERIALSTREAM --components S=BENZENE,TOLUENE'

# EXIT|STDERR|ARGUMENTS (words separated by blanks; $dir, $feed and $two
# expanded, no word holds a blank).
while IFS='|' read -r status err args; do
  [ -z "$status" ] && continue
  eval "set -- $args"
  got=$(qz_exec "$@" 2>&1 >"$dir/stdout")
  code=$?
  rows=$((rows + 1))
  if [ "$status" -eq 1 ] && [ -z "$got" ] && grep -qxF -- "$err" "$dir/stdout"; then
    got=$err
  fi
  if [ "$code" -ne "$status" ] || [ "$got" != "$err" ]; then
    echo "FAIL: qzhost $*: exit $code (expected $status)"
    echo "  stderr:   $got"
    echo "  expected: $err"
    fail=1
  fi
done <<EOF_ROWS
2|qzhost: --fix: no variable S.FCR("BENZENE"); S has no components: add --components S=BENZENE,...|solve --instance S=MATERIALSTREAM --fix 'S.FCR("BENZENE")=50'
2|qzhost: $dir/no-components.solve:2: no variable S.FCR("BENZENE"); S has no components: add components S BENZENE,...|solve --file $dir/no-components.solve
2|qzhost: --fix: no variable S.PFLASH2(1).X("WATER"); S has no components: add --components S=WATER,...|solve --instance S=MATERIALSTREAM --fix 'S.PFLASH2(1).X("WATER")=0.5'
2|qzhost: --fix: no variable S.FCR(METHANOL); write S.FCR("METHANOL"); METHANOL is not in S's components BENZENE, TOLUENE|solve $two --fix 'S.FCR(METHANOL)=50'
2|qzhost: --fix: no variable S.FCR(BENZENE); write S.FCR("BENZENE")|solve $two --fix 'S.FCR(BENZENE)=50'
2|qzhost: --set: no parameter, option, set or variable S.FCR(BENZENE).LOWER; write S.FCR("BENZENE").LOWER|solve $two --set 'S.FCR(BENZENE).LOWER=1'
2|qzhost: $dir/unquoted.problem:1: no variable MATERIALSTREAM.FCR(BENZENE); write MATERIALSTREAM.FCR("BENZENE"); MATERIALSTREAM has no components: add components MATERIALSTREAM BENZENE,...|--file $dir/unquoted.problem MATERIALSTREAM
2|qzhost: --fix: no variable S.FCR("METHANOL"); METHANOL is not in S's components BENZENE, TOLUENE|solve $two --fix 'S.FCR("METHANOL")=50'
2|qzhost: --fix: no variable S.PFLASH2(1).X("WATER"); WATER is not in S's components BENZENE, TOLUENE|solve $two --fix 'S.PFLASH2(1).X("WATER")=0.5'
2|qzhost: --fix: no variable S.PFLASH2("1").T; write S.PFLASH2(1).T|solve $two --fix 'S.PFLASH2("1").T=50'
2|qzhost: --fix: no variable S.PFLASH2(2).T; 2 is not an index of S.PFLASH2: 1|solve $two --fix 'S.PFLASH2(2).T=50'
2|qzhost: --listoption: POLY-ATT names no attribute of the stream's attribute sets: VINYLFLO; valid: $attributes|solve --file $feed --listoption S=POLY-ATT=ZMOM,VINYLFLO
2|qzhost: --listoption: POLY-ATT names no attribute of the stream's attribute sets: SFLOWW (did you mean SFLOW, LSFLOW or SSFLOW?); valid: $attributes|solve --file $feed --listoption S=POLY-ATT=ZMOM,SFLOWW
2|qzhost: --listoption: CATA-ATT names no attribute of the stream's attribute sets: ZMOM; valid: CDSFLOW, CIONFLOW, CISFLOW, CPSFLOW, CVSFLOW, P0FLOW, PT0FLOW|solve --file $feed --listoption S=CATA-ATT=ZMOM
2|qzhost: --listoption: POLY-ATT names zmom twice (as ZMOM and zmom)|solve --file $feed --listoption S=POLY-ATT=ZMOM,zmom
2|qzhost: --listoption: Segments names ETHYLENE-UNIT twice (as ETHYLENE-UNIT and ETHYLENE-UNIT)|solve --file $feed --listoption S=Segments=ETHYLENE-UNIT,ETHYLENE-UNIT
2|qzhost: --listoption: Segments value \\x1b[2J: a value holds printable characters only, no double quote|solve --file $feed --listoption S=Segments=\$'\\e[2J'
2|qzhost: $dir/sites.problem:2: SITES takes one count of catalyst sites, 0 to 1000000: "2147483647"|--file $dir/sites.problem POLYMERSTREAM
2|qzhost: --listoption: SITES takes one count of catalyst sites, 0 to 1000000: "2,3"|solve --file $feed --listoption S=SITES=2,3
2|qzhost: --set: "Bogus" is not one of the values A.MODE takes: "Ramp", "Step"|solve --instance A=TIMEDATA --set A.MODE=Bogus
2|qzhost: $dir/mode.problem:1: "Bogus" is not one of the values TIMEDATA.MODE takes: "Ramp", "Step"|--file $dir/mode.problem TIMEDATA
1|over-specified by 1: free 1 of S1.W, S1.IN_WS.W (equations S1.QZ_Eqn1)|solve --instance S1=WORKSTREAM --fix S1.IN_WS.W=5
EOF_ROWS

# A two-phase stream with T, P and VF fixed: each of the three is one to
# free, named in the order of the equations that take them from the stream
# (its flash's T, P, then VF), before the flows and the flash's own fixes.
rows=$((rows + 1))
qz_exec solve --file "$(dirname "$0")/../streams/two_phase_feed.solve" --fix S.VF=0.5 >"$dir/stdout"
code=$?
if [ "$code" -ne 1 ] || ! grep -qE '^over-specified by 1: free 1 of S\.T, S\.P, S\.VF, .* \(equations ' "$dir/stdout"; then
  echo "FAIL: T, P and VF of a two-phase stream fixed: exit $code"
  grep -E '^(degrees|over|not)' "$dir/stdout"
  fail=1
fi

# A composition whose sum overflows is out of range for the routine: the
# call fails (exit 1) and says so in one line.
got=$(qz_exec --call PMOLWEIGHT --components WATER,METHANOL 1e308,1e308)
code=$?
rows=$((rows + 1))
if [ "$code" -ne 1 ] || ! grep -qxF 'PMOLWEIGHT: input out of range (flag 4); routine wql YW55IF_gpi0wx' <<<"$got"; then
  echo "FAIL: a composition summing past the largest number: exit $code"
  echo "$got"
  fail=1
fi

# The default job names each type as its own job ends: "held" (set up in
# the test holder) exits 0, "refused" (its set-up refused by design) exits 1,
# as "ok" does 0 (the rows of the types that need a holder are run; under
# the sanitizers, QZ_SWEEP=sample, the first and the last of them).
summary=$(qz_exec)
rows=$((rows + 1))
grep -qE '^93 types, 0 failed, 14 held in the test holder, 11 refused their set-up' <<<"$summary" ||
  { echo "FAIL: the summary's last line: $(tail -1 <<<"$summary")"; fail=1; }
while read -r verdict type _; do
  case $verdict in
    held) want=0 ;;
    refused) want=1 ;;
    *) continue ;;
  esac
  qz_exec "$type" >/dev/null 2>&1
  code=$?
  rows=$((rows + 1))
  [ "$code" -eq "$want" ] || { echo "FAIL: the summary says $verdict of $type, its job exits $code"; fail=1; }
done < <(grep -E '^(held|refused) ' <<<"$summary" | qz_pick_lines)

# The type listing names a global link and an external link as links, with
# the class of what they link to.
rows=$((rows + 1))
qz_exec MATERIALPORT | grep -qE '^  T_MAX +global link +REALPARAMETER  dir 0' ||
  { echo "FAIL: MATERIALPORT's T_MAX is not listed as a global link"; fail=1; }
rows=$((rows + 1))
listing=$(qz_exec CALCCONC 2>/dev/null)  # exits 1: refused alone
grep -qE '^  Z +external link +array of MOLEFRACTION  dir 0' <<<"$listing" ||
  { echo "FAIL: CALCCONC's Z is not listed as an external link"; fail=1; }

[ $fail -eq 0 ] && echo "qzhost messages: $rows rows ok"
exit $fail
