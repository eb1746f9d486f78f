#!/usr/bin/env bash
# Checks the tables of the built Vrifax.dll: it exports exactly the ordinals
# of the list of entry points (checklib/CheckEntryPoints.h, handed in by the
# build as "ordinal:fields" words), none of them by name, and imports only
# KERNEL32.dll and msvcrt.dll. For the 32-bit library (which cannot run
# here) it also reads each entry point's code: __stdcall returns with
# `ret N`, N the size of its arguments (4 bytes a field).
#   check-dll-tables.sh OBJDUMP Vrifax.dll "1:1 4:1 6:2 ..."
set -u
objdump=${1:-objdump}
dll=$2
entry_points=$3
fail=0

declare -A arg_bytes=()
for word in $entry_points; do
  arg_bytes[${word%%:*}]=$(printf '0x%x' $((4 * ${word##*:})))
done
expected=$(printf '%s\n' "${!arg_bytes[@]}" | sort -n | tr '\n' ' ')
[ -n "$entry_points" ] || { echo "FAIL no entry points given"; exit 1; }
dump=$("$objdump" -p "$dll") || { echo "FAIL cannot read $dll"; exit 1; }

names=$(echo "$dump" | sed -n 's/^\s*\[Name Pointer\/Ordinal\] Table\s\+\([0-9a-fA-F]\+\)$/\1/p' | head -n1)
if [ -n "$names" ] && [ $((16#$names)) -eq 0 ]; then
  echo "ok   no entry point is exported by name"
else
  echo "FAIL names exported: '${names:-table not found}'"; fail=1
fi

ordinals=$(echo "$dump" | sed -n 's/^\s*\[\s*[0-9]\+\] +base\[\s*\([0-9]\+\)\].*Export RVA.*/\1/p' | tr '\n' ' ')
if [ "$ordinals" = "$expected" ]; then
  echo "ok   ordinals: $ordinals"
else
  echo "FAIL ordinals: '$ordinals', expected $expected"; fail=1
fi

imports=$(echo "$dump" | sed -n 's/^\s*DLL Name: //p')
for dll_name in $imports; do
  case "${dll_name,,}" in
    kernel32.dll|msvcrt.dll) echo "ok   imports $dll_name" ;;
    *) echo "FAIL imports $dll_name"; fail=1 ;;
  esac
done
[ -n "$imports" ] || { echo "FAIL no import table found"; fail=1; }

if echo "$dump" | grep -q 'file format pei-i386'; then
  base=$(echo "$dump" | awk '/^ImageBase/ {print $2}')
  while read -r ordinal rva; do
    start=$((0x$base + 0x$rva))
    ret=$("$objdump" -d --start-address=$start --stop-address=$((start + 0x100)) "$dll" |
          grep -m1 -E '\sret' | sed 's/.*ret\s*//')
    if [ "$ret" = "\$${arg_bytes[$ordinal]}" ]; then
      echo "ok   ordinal $ordinal returns with ret $ret (__stdcall)"
    else
      echo "FAIL ordinal $ordinal returns with '${ret}', expected ret \$${arg_bytes[$ordinal]}"; fail=1
    fi
  done < <(echo "$dump" | sed -n 's/^\s*\[\s*[0-9]\+\] +base\[\s*\([0-9]\+\)\]\s\+\([0-9a-f]\+\) Export RVA.*/\1 \2/p')
fi
exit $fail
