#!/bin/bash
# Installs the library's component into a scratch prefix, builds qvp_example.c with the one-line cc command of
# the README, runs it on a two-test study file and compares its output.
# Usage: example_test.sh <build dir> <README.md> [extra compiler flags]
set -euo pipefail
build="$1"
readme="$2"
extra="${3:-}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export PREFIX="$work/prefix"
cmake --install "$build" --prefix "$PREFIX" --component qvp_dll_proj >/dev/null

for f in "$PREFIX/include/qvp_dll_proj.h" "$PREFIX/share/doc/qvp_dll_proj/README.md" \
         "$PREFIX/share/doc/qvp_dll_proj/qvp_example.c"; do
  [[ -f "$f" ]] || { echo "not installed: $f" >&2; exit 1; }
done
ls "$PREFIX"/lib/libqvp_dll_proj.so.1 >/dev/null

command_line="$(grep -m1 '^cc ' "$readme")"
[[ -n "$command_line" ]] || { echo "no cc line in $readme" >&2; exit 1; }
cd "$work"
cp "$PREFIX/share/doc/qvp_dll_proj/qvp_example.c" .
sh -c "$command_line $extra"

reading() {  # hour minute sys dia hr -> the stored reading's hex (checksum in the last byte)
  local bytes=(0 "$3" "$4" "$5" 0 "$1" "$2" 6 15 5 0 0 0 0) sum=0 hex="" b
  for b in "${bytes[@]}"; do sum=$((sum + b)); hex+=$(printf '%02X' "$b"); done
  printf '%s%02X' "$hex" $(((~sum) & 255))
}
{
  printf '[QUELVIN PRO]\r\nSignature=Format 1\r\n'
  printf '[PATIENT DATA]\r\nName=Ann Lee\r\nID=A-1\r\n'
  printf '[TEST 1]\r\nCount=2[0001]\r\nTestBeginDate=06/15/2005 10:30[0001]\r\nTestEndDate=06/16/2005 13:00[0001]\r\n'
  printf '1=%s[0001]\r\n2=%s[0001]\r\nC2=after lunch[0001]\r\n' "$(reading 10 30 120 80 70)" "$(reading 13 5 131 85 66)"
  printf '[TEST 2]\r\nCount=1[0002]\r\nTestBeginDate=07/01/2005 08:00[0002]\r\n'
  printf '1=%s[0002]\r\n' "$(reading 8 0 140 90 75)"
} > study.qvp

./qvp_example study.qvp > actual.txt
cat > expected.txt <<'END'
Patient: Ann Lee
ID: A-1
Test 1: 06/15/2005 10:30 - 06/16/2005 13:00
1 10:30 120/80 70
2 13:05 131/85 66 after lunch
Test 2: 07/01/2005 08:00 - 12/30/1899 00:00
1 08:00 140/90 75
END
diff -u expected.txt actual.txt
echo "example output as expected"
