#!/usr/bin/env bash
# Checks that the library's folders include one another only along the
# arrows the README allows. The arrows are read from the README's block
# between the lines "<!-- include arrows -->" and "<!-- end of include
# arrows -->": one line per folder, "FOLDER -> FOLDER ...", the folders its
# files may include besides its own (in quotes or angle brackets). An
# include of the library's root (export.h) is allowed everywhere; an include whose first path component is
# not a folder of the library (the host's headers, zebexp/ and quorlith/,
# and the standard library's) is the platform's, below every folder.
#
# usage: include_arrows.sh README LIBRARY_DIR
set -u
readme=$1
library=$2

declare -A allowed
rows=0
in_block=0
while IFS= read -r line; do
  case $line in
    *'<!-- include arrows -->'*) in_block=1; continue ;;
    *'<!-- end of include arrows -->'*) in_block=0; continue ;;
  esac
  [ $in_block -eq 1 ] || continue
  if [[ $line =~ ^[[:space:]]*([a-z_]+)[[:space:]]*-\>(.*)$ ]]; then
    allowed[${BASH_REMATCH[1]}]=" ${BASH_REMATCH[2]} "
    rows=$((rows + 1))
  fi
done <"$readme"
if [ $rows -eq 0 ]; then
  echo "no include arrows found in $readme" >&2
  exit 2
fi

failures=0
for dir in "$library"/*/; do
  folder=$(basename "$dir")
  if [ -z "${allowed[$folder]+set}" ]; then
    echo "library/$folder: a folder the README's arrows do not list"
    failures=$((failures + 1))
    continue
  fi
  while IFS=: read -r file number included; do
    target=${included%%/*}
    [ "$target" = "$included" ] && continue           # the library's root
    [ -d "$library/$target" ] || continue             # the platform's
    [ "$target" = "$folder" ] && continue
    case ${allowed[$folder]} in
      *" $target "*) ;;
      *)
        echo "${file#"$library"/}:$number: includes $included: $folder -> $target is not an allowed arrow"
        failures=$((failures + 1))
        ;;
    esac
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]+[">]' "$dir" |
             sed -E 's/^([^:]+):([0-9]+):[^<"]*[<"]([^">]+)[">].*$/\1:\2:\3/')
done

echo "$failures include(s) against the arrows"
[ $failures -eq 0 ]
