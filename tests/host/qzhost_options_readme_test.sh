#!/usr/bin/env bash
# The README's option list and qzhost's usage, which qzhost writes from its
# option table, name the same options, mode by mode: every option of the
# usage is in the README and the README names no other. Within a mode the
# usage names each option once. Under the sanitizers (QZ_SWEEP=sample) the
# run of each option, which goes through the one option table, is made for
# the first and the last option of each mode; the optimised build's run
# makes it for every option.
set -uo pipefail
qzhost=$1
readme=$2
fail=0
source "$(dirname "$0")/../common/qzhost_checks.sh"

# "MODE|HEAD" for each option line of the "options of ...:" sections: the
# line's head (option and value form), up to two blanks.
heads() {
  awk '
    /^ *options of .*:$/ {
      mode = $0; sub(/^ *options of /, "", mode); sub(/:$/, "", mode)
      indent = index($0, "o") + 2; next
    }
    mode == "" { next }
    /^ *$/ { mode = ""; next }
    { match($0, /^ */); if (RLENGTH + 1 < indent) { mode = ""; next } }
    {
      line = substr($0, indent)
      if (line ~ /^[^ ]/) { sub(/  .*/, "", line); print mode "|" line }
    }'
}

help=$(qz_exec --help) || { echo "FAIL: qzhost --help exits non-zero"; exit 1; }
fromHelp=$(heads <<<"$help")
fromReadme=$(sed -n '/^<!-- qzhost options -->$/,/^<!-- end of qzhost options -->$/p' "$readme" | heads)

[ -n "$fromHelp" ] || { echo "FAIL: no option in qzhost --help"; fail=1; }
[ -n "$fromReadme" ] || { echo "FAIL: no option list in $readme"; fail=1; }
for mode in 'qzhost' 'qzhost --call NAME' 'qzhost solve'; do
  grep -q "^$mode|" <<<"$fromHelp" || { echo "FAIL: no option of $mode in the usage"; fail=1; }
done
twice=$(sort <<<"$fromHelp" | uniq -d)
[ -z "$twice" ] || { echo "FAIL: the usage names an option twice in one mode: $twice"; fail=1; }
missing=$(comm -23 <(sort -u <<<"$fromHelp") <(sort -u <<<"$fromReadme"))
[ -z "$missing" ] || { echo "FAIL: options of the usage missing from the README:"; echo "$missing"; fail=1; }
extra=$(comm -13 <(sort -u <<<"$fromHelp") <(sort -u <<<"$fromReadme"))
[ -z "$extra" ] || { echo "FAIL: options in the README that the usage does not name:"; echo "$extra"; fail=1; }
# Each option the usage lists is one that the mode takes: a flag or an
# option with a value is refused only for its value, never as unknown. An
# unknown option after it ends the run when the arguments are read, before
# any job (qzhost reads them in order and refuses the first it does not
# take), so that a flag's job is not run for this check.
after=--no-such-option-after
# Within a call every argument but its options is an input: its options
# are not run.
runs=$(for mode in 'qzhost' 'qzhost solve'; do
  grep -E "^$mode[|]--" <<<"$fromHelp" | qz_pick_lines
done)
while IFS='|' read -r mode head; do
  option=${head%% *}
  option=${option%,}
  case $mode in
    'qzhost') args=("$option" "$after") ;;
    'qzhost solve') args=(solve "$option" "$after") ;;
  esac
  out=$(qz_exec "${args[@]}" 2>&1 >/dev/null)
  if [[ $out =~ unknown\ (option|argument)\ $option($|[^-a-z]) ]]; then
    echo "FAIL: qzhost ${args[*]}: $out"
    fail=1
  fi
done <<<"$runs"

[ $fail -eq 0 ] && echo "qzhost options: $(wc -l <<<"$fromHelp") options in the usage and the README"
exit $fail
