#!/usr/bin/env bash
# Fails when a tracked C++ source differs from the layout .clang-format gives,
# naming each such file. The formatter is Debian's clang-format (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
while IFS= read -r -d '' file; do
  if ! clang-format --style=file "$file" | cmp -s - "$file"; then
    echo "check_format: $file differs from .clang-format (run: clang-format -i $file)" >&2
    status=1
  fi
done < <(git ls-files -z -- '*.cpp' '*.h' '*.cc' '*.hpp')
exit $status
