#!/usr/bin/env bash
# format_check_refuses_a_planted_change.sh PROJECT: copies a formatted source file of the
# project and the .clang-format into a folder of their own, checks that scripts/check-format.sh
# passes them, plants a change clang-format would undo, and checks that it then fails and names
# the file.
set -euo pipefail
project=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$project/.clang-format" "$work/"
cp "$project/src/app/Events.cpp" "$work/"
bash "$project/scripts/check-format.sh" "$work" >/dev/null || {
  echo "the copied file should pass before the change"
  exit 1
}
# Two blanks where one belongs: clang-format writes one.
sed -i '0,/^namespace quillane {/s//namespace  quillane {/' "$work/Events.cpp"
if output=$(bash "$project/scripts/check-format.sh" "$work" 2>&1); then
  echo "the planted change passed the check"
  exit 1
fi
grep -q "Events.cpp" <<<"$output" || {
  echo "the check did not name the planted file: $output"
  exit 1
}
echo "refused: $output"
