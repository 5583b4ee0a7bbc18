#!/usr/bin/env bash
# The floor plan's checks catch what breaks it: scripts/check-layers fails on an include
# planted upward, on menu/ included from elsewhere than main.cpp and on cli/ included
# from web/, each with its FILE:LINE: text, and passes on the tree as it is.
#   bash planted_faults.sh <source-dir>
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ona-layers.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$source_dir/scripts/check-layers" "$source_dir" >/dev/null || fail "the tree as it is fails"

# plant <file below src> <include>: a fresh copy of src/ with one include added, then the
# check's output and status.
plant() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  cp -R "$source_dir/src" "$scratch/tree/src"
  printf '#include "%s"\n' "$2" >>"$scratch/tree/src/$1"
  status=0
  output=$("$source_dir/scripts/check-layers" "$scratch/tree") || status=$?
}
while IFS='|' read -r file include message; do
  plant "$file" "$include"
  [[ $status == 1 ]] || fail "$include in $file: status $status, wanted 1"
  line=$(wc -l <"$scratch/tree/src/$file")
  wanted="src/$file:$line: includes \"$include\"$message"
  [[ $output == "$wanted" ]] || fail "$include in $file said '$output', wanted '$wanted'"
  echo "ok: $include in $file"
done <<'PLANTS'
text/cp437.cpp|data/detail_file.h| from a higher floor
text/line_cursor.cpp|platform/files.h| from a higher floor
platform/files_posix.cpp|data/detail_file.h| from a higher floor
data/detail_file.cpp|report/report_device.h| from a higher floor
cli/report_command.cpp|menu/main_menu.h|: only main.cpp includes the menu
web/site.cpp|cli/command.h|: the web view includes nothing of cli/
PLANTS
echo "PASS: planted faults"
