#!/usr/bin/env bash
# check-format.sh [DIR]: fails, naming the files, when clang-format 14 (Debian 12's) with the
# committed .clang-format would change a C++ source file of DIR (default: the project). In a git
# checkout the files are those git tracks or would track; the generated code page table stays as
# its generator writes it.
set -euo pipefail
dir=${1:-"$(dirname "$0")/.."}
cd "$dir"
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "check-format: no clang-format; scripts/install-deps.sh installs it" >&2
  exit 1
fi
# A checkout that belongs to another user (a clone made as root for a build) is still read.
git=(git -c safe.directory="$PWD")
if "${git[@]}" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <("${git[@]}" ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' \
    ':!:src/text/Cp936Table.cpp')
else
  # Outside git: the sources, not what a build generated.
  mapfile -t files < <(find . \( -path './build*' -o -path './.*' \) -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -print | grep -v '^./src/text/Cp936Table.cpp$' | sort)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no source file in $dir" >&2
  exit 1
fi
# Deleted but still tracked files are not there to check.
present=()
for file in "${files[@]}"; do
  [ -f "$file" ] && present+=("$file")
done
unformatted=$("$format" --dry-run "${present[@]}" 2>&1 | grep -o '^[^:]*:[0-9]*:[0-9]*: warning' |
  cut -d: -f1 | sort -u || true)
if [ -n "$unformatted" ]; then
  echo "check-format: clang-format would change these files (clang-format -i FILE):" >&2
  echo "$unformatted" | sed 's/^/  /' >&2
  exit 1
fi
echo "check-format: ${#present[@]} files as clang-format writes them"
