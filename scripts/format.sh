#!/usr/bin/env bash
# Formats the C++ sources with the root .clang-format (Debian's clang-format).
#   scripts/format.sh           rewrites every tracked .cpp and .hpp file in place
#   scripts/format.sh --check   changes nothing; lists the files that are not formatted and fails
source "$(dirname "$0")/common.sh"
PACKAGES=(clang-format)
install_packages
cd "$ROOT"
mapfile -t files < <(git ls-files '*.cpp' '*.hpp')
if [ "${1:-}" = "--check" ]; then
  bad=()
  for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
  done
  if ((${#bad[@]})); then
    printf 'not formatted (run scripts/format.sh): %s\n' "${bad[@]}" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files formatted"
else
  clang-format -i "${files[@]}"
fi
