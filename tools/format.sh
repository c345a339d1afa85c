#!/bin/bash
# Formats every C++ source of the tree with .clang-format at the top of the tree.
#   tools/format.sh            rewrite the files in place
#   tools/format.sh --check    change nothing; list the files that would change and how
#                              many of their lines, exit 1 if any would
#   tools/format.sh [--check] FILE...   the same for the files named only
# Build trees and generated sources are never touched. CLANG_FORMAT picks the binary.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
CLANG_FORMAT=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}
if [ -z "$CLANG_FORMAT" ]; then
  echo "format.sh: clang-format not found (apt-get install clang-format-14)" >&2
  exit 2
fi

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi

list_sources() {
  if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- '*.cpp' '*.h'
  else
    find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||'
  fi | grep -Ev '(^|/)(build|generated)/' || true
}

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(list_sources)
fi
[ ${#files[@]} -eq 0 ] && exit 0

if [ $check -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$CLANG_FORMAT" -i --style=file
  exit 0
fi

# Format copies in a scratch tree and compare the two trees in one pass.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/a" "$scratch/b"
printf '%s\n' "${files[@]}" | tar cf - -T - | tar xf - -C "$scratch/a"
cp -R "$scratch/a/." "$scratch/b/"
cp .clang-format "$scratch/"
(cd "$scratch/b" && printf '%s\0' "${files[@]}" |
   xargs -0 -n 50 -P "${JOBS:-4}" "$CLANG_FORMAT" -i --style=file)
(cd "$scratch" && git diff --no-index --numstat a b || true) |
  awk '{ name = $3; for (i = 4; i <= NF; ++i) name = name " " $i
         sub(/^\{a => b\}\//, "", name); sub(/^a\//, "", name)
         print name ": " $2 " lines"; files++; lines += $2 }
       END { if (files) { printf "format.sh: %d files, %d lines would change\n", files, lines > "/dev/stderr"; exit 1 } }'
