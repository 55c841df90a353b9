#!/usr/bin/env bash
# The table of problem files (tests/model_problem_files.txt) against the
# catalogue, and every solve file solved once:
#   - every model type qzhost lists has one row; a row names a type of the
#     catalogue; a type said to register no equation shows none;
#   - a solve row's file holds an instance of the type or places it, and
#     its first line says how it is run;
#   - every tests/*/*.solve (the table's files among them) starts with the
#     line saying how it is run, and `qzhost solve --file` on it exits 0 and
#     converges, unless its head says that its solve fails, when it exits 1
#     and names why; no output names an object by its address; a held
#     row's sub-model has equations in its file's problem (--evaluate).
# Under the sanitizers (QZ_SWEEP=sample) the files of the table are solved,
# every model type's; the optimised build's run solves every file.
set -uo pipefail
qzhost=$1
root=$2
cd "$root" || exit 1
source tests/common/qzhost_checks.sh
table=tests/model_problem_files.txt
bad() { echo "FAIL: $*"; fail=1; }

summary=$(qz_exec 2>&1)
declare -A models=() counts=()
while read -r _ type what _; do
  [ "$what" == model ] && models[$type]=1
done <<<"$summary"
[ ${#models[@]} -gt 0 ] || bad "qzhost lists no model type"
rows=$(grep -v '^#' "$table" | grep -v '^[[:space:]]*$')
while read -r type _; do
  counts[$type]=$((${counts[$type]:-0} + 1))
done <<<"$rows"
for type in "${!models[@]}"; do
  n=${counts[$type]:-0}
  [ "$n" -eq 1 ] || bad "$table: $n rows for the model type $type, expected 1"
done

declare -A held=() tabled=()
while read -r type kind file path rest; do
  [ -n "${models[$type]:-}" ] || { bad "$table: $type is no model type of the catalogue"; continue; }
  case $kind in
    solve)
      [ -f "$file" ] || { bad "$table: $type: no file $file"; continue; }
      grep -qE "^(instance|place) [^ ]+ $type( |$)" "$file" || bad "$file holds no instance of $type"
      tabled[$file]=1
      ;;
    held)
      [ -f "$file" ] || { bad "$table: $type: no file $file"; continue; }
      held[$file]+="$path"$'\n'
      tabled[$file]=1
      ;;
    none)
      qz_has "$summary" "^ok +$type +model .* equations +0$" ||
        bad "$table: $type is said to register no equation"
      ;;
    pending) [ -n "$file" ] || bad "$table: $type: pending without a reason" ;;
    *) bad "$table: $type: unknown kind '$kind'" ;;
  esac
done <<<"$rows"

# Files of other branches' that get their first line later: solved, their
# first line not checked.
later=(tests/properties/flash2_hand_check.solve tests/properties/flash2w_hand_check.solve
       tests/properties/flash3_hand_check.solve tests/properties/flash3_ext_hand_check.solve
       tests/control/timedata_cycle.solve tests/control/timedata_step.solve
       tests/reactions/rate_glhhw.solve tests/properties/*_local.solve)
# Files that do not solve yet although their heads derive a solution:
# listed, so the test fails once they solve.
known=()
listed() {  # FILE LIST...: whether FILE is one of the list
  local file=$1 entry; shift
  for entry in "$@"; do [ "$entry" == "$file" ] && return 0; done
  return 1
}

solved=0
for file in tests/*/*.solve; do
  first=""
  IFS= read -r first <"$file"
  options=()
  if listed "$file" "${later[@]}"; then
    :
  elif [[ $first == "# qzhost solve --file $file"* ]]; then
    read -r -a options <<<"${first#"# qzhost solve --file $file"}"
  else
    bad "$file: the first line does not start with '# qzhost solve --file $file'"
  fi
  if qz_sampled && [ -z "${tabled[$file]:-}" ]; then continue; fi
  out=$(qz_exec solve --file "$file" ${options[@]+"${options[@]}"} 2>&1); status=$?
  solved=$((solved + 1))
  # The head: the comment lines that open the file, without their '#' and
  # the blanks after it, joined by blanks.
  head=""
  while IFS= read -r line && [[ $line == '#'* ]]; do
    line=${line#'#'}
    head+="${line#"${line%%[! ]*}"} "
  done <"$file"
  if [[ " ${options[*]-} " == *" --evaluate "* ]]; then
    [ $status -eq 0 ] && [[ $'\n'$out == *$'\n'"equations at the problem's values"* ]] ||
      bad "$file: exit $status, not evaluated"
  elif [[ $head =~ (the solve|the solution)\ (fails|ends as a failure) ]]; then
    [ $status -eq 1 ] || bad "$file: exit $status, its head says the solve fails"
    qz_has "$out" '^(not converged: .+|over-specified by [0-9]+: .+|under-specified by [0-9]+: .+)' ||
      bad "$file: no line names why the solve failed"
  elif listed "$file" "${known[@]}"; then
    [ $status -ne 0 ] && echo "known: $file does not solve yet: $(grep -m1 '^not converged' <<<"$out")" ||
      bad "$file solves now: take it off the list of those that do not"
  else
    [ $status -eq 0 ] && [[ $'\n'$out == *$'\n''converged in '* ]] ||
      { bad "$file: exit $status, not solved"; sed -n '1,6p' <<<"$out"; }
  fi
  [[ $out != *'<0x'* ]] || bad "$file: an object named by its address: $(grep -m1 '<0x' <<<"$out")"
  [ -n "${held[$file]:-}" ] || continue
  out=$(qz_exec solve --file "$file" --evaluate 2>&1)
  while IFS= read -r path; do
    [ -z "$path" ] && continue
    [[ $out == *"  $path."* ]] || bad "$file: no equation of the held sub-model $path"
  done <<<"${held[$file]}"
done

[ $fail -eq 0 ] && echo "problem files: $(wc -l <<<"$rows") rows, $solved files solved as their heads say"
exit $fail
