#!/usr/bin/env bash
# Checks the built plug-in as the host and a user's machine will see it:
# a 32-bit Windows DLL that exports exactly _AVS_APE_SetExtInfo and
# _AVS_APE_RetrFunc, imports only from Windows' own DLLs, and carries the
# settings page's dialog resources 109 and 110.
set -euo pipefail

dll=${1:-build/mingw/host/quorvane.ape}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
[ -f "$dll" ] || { echo "check-dll: $dll not found" >&2; exit 1; }

headers=$("$objdump" -p "$dll")
failures=0
fail() { echo "check-dll: $*" >&2; failures=$((failures + 1)); }

"$objdump" -f "$dll" | grep -q "file format pei-i386" || fail "not a 32-bit x86 PE file"

# The names in the export table, one per line.
exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { inTable = 1; next }
               inTable && NF == 0 { inTable = 0 }
               inTable { print $NF }' <<<"$headers" | sort)
expected=$(printf '%s\n' _AVS_APE_RetrFunc _AVS_APE_SetExtInfo)
[ "$exports" = "$expected" ] || fail "exports are [$(echo $exports)], want [$(echo $expected)]"

imports=$(awk '/DLL Name:/ { print $3 }' <<<"$headers")
[ -n "$imports" ] || fail "no imports found"
while read -r name; do
  [ -z "$name" ] && continue
  case "${name,,}" in
    # ntdll.dll: NtCreateFile, which every Windows NT exports (XP's too).
    kernel32.dll | user32.dll | msvcrt.dll | ntdll.dll | api-ms-win-crt-*.dll) ;;
    *) fail "imports from $name, which is not one of Windows' own DLLs" ;;
  esac
done <<<"$imports"

# Dialog resources: the ids under type 5 (RT_DIALOG) of the resource tree.
dialogs=$(awk '/^[0-9a-f]+ +Entry: ID:/ {
                 match($0, /^[0-9a-f]+ +/); depth = RLENGTH
                 for (i = 1; i <= NF; i++) if ($i == "ID:") id = $(i + 1)
                 sub(/,$/, "", id)
                 if (typeDepth == 0 || depth <= typeDepth) { typeDepth = depth; type = id; next }
                 if (type == "0x000005" && nameDepth == 0) nameDepth = depth
                 if (type == "0x000005" && depth == nameDepth) print id
               }' <<<"$headers" | while read -r hex; do echo $((hex)); done)
for id in 109 110; do
  grep -qx "$id" <<<"$dialogs" || fail "dialog resource $id missing"
done

echo "exports: $(echo $exports)"
echo "imports: $(echo $imports)"
echo "dialog resources: $(echo $dialogs)"
if [ "$failures" -ne 0 ]; then
  echo "check-dll: $failures problem(s) in $dll" >&2
  exit 1
fi
echo "check-dll: $dll is fine"
