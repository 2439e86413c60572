#!/usr/bin/env bash
# Reproducible build check: copies the source tree (without build/ and .git)
# into two folders of different names and lengths, builds only the shipped
# library of each preset there, and compares the results byte for byte: the
# library, its symbol file and, on Windows, its import library. Prints the
# SHA-256 of each file; fails when any pair differs.
#
#   bash scripts/check-reproducible.sh [PRESET...]    (default: windows-x86 linux-x86)
#
# Environment: TARNVALE_JOBS (parallel build jobs, default 2).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${TARNVALE_JOBS:-2}"
PRESETS=("$@")
[ ${#PRESETS[@]} -gt 0 ] || PRESETS=(windows-x86 linux-x86)

WORK="$(mktemp -d /tmp/tarnvale-reproducible.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
FIRST="$WORK/a/tarnvale"
SECOND="$WORK/second-folder/elsewhere/tarnvale-copy"
for dir in "$FIRST" "$SECOND"; do
  mkdir -p "$dir"
  tar -C "$ROOT" --exclude=./build --exclude=./.git -cf - . | tar -C "$dir" -xf -
done

# The files each preset ships, relative to its build folder.
shipped() {
  case "$1" in
    windows-x86) echo Tarnvale.dll Tarnvale.dll.debug Tarnvale.lib ;;
    linux-x86) (cd "$FIRST/build/linux-x86" && ls libtarnvale.so.*.*.* | grep -v '\.debug$' | sed 'p;s/$/.debug/') ;;
    *) echo "no shipped library in preset $1" >&2; exit 2 ;;
  esac
}

status=0
for preset in "${PRESETS[@]}"; do
  for dir in "$FIRST" "$SECOND"; do
    printf '\n== %s: the library of %s\n' "$dir" "$preset"
    (cd "$dir" && cmake --preset "$preset" >/dev/null &&
      cmake --build --preset "$preset" --target tarnvale --parallel "$JOBS" >/dev/null)
  done
  for f in $(shipped "$preset"); do
    a="$FIRST/build/$preset/$f" b="$SECOND/build/$preset/$f"
    if cmp -s "$a" "$b"; then
      printf 'identical  %s  %s (%s bytes)\n' "$(sha256sum "$a" | cut -d' ' -f1)" "$f" "$(stat -c %s "$a")"
    else
      printf 'DIFFERENT  %s: %s bytes differ\n' "$f" "$(cmp -l "$a" "$b" 2>/dev/null | wc -l)"
      status=1
    fi
  done
done
exit $status
