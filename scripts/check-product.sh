#!/usr/bin/env bash
# Checks the shipped product folder statically: every file is there, the
# binaries are 32-bit PE files, and they import only what they may (the
# program and the console tool vrifax-run.exe also borlndmm.dll), and every
# image carries a version record with the program's file version.
# Given the product zip too, checks it against the folder (check-zip.py).
# Prints one line per check and "N passed, N failed" at the end.
#   check-product.sh [product_dir] [zip]
set -u
dir=${1:-build/win32/product}
zip=${2:-}
pass=0; fail=0
ok()  { echo "ok   $*"; pass=$((pass+1)); }
bad() { echo "FAIL $*"; fail=$((fail+1)); }
system_dll='^(KERNEL32|USER32|GDI32|COMCTL32|SHELL32|ADVAPI32|OLE32|UXTHEME|msvcrt|SHLWAPI|COMDLG32|IMM32|VERSION)\.dll$'

pe_kind() { objdump -f "$1" 2>/dev/null | sed -n 's/.*file format //p' | head -n1; }

# Prints the number of entries of the image's SafeSEH handler table (the
# load configuration's SEHandlerCount), 0 when it has none, "unreadable"
# when the file is no PE image. With such a table Windows runs no exception
# handler that the table does not list, the check library guard's frame
# handler included; Wine does not check, so only this test sees it.
safeseh_count() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
try:
    pe = struct.unpack_from('<I', data, 0x3C)[0]
    if data[pe:pe + 4] != b'PE\0\0':
        raise ValueError
    sections, optional_size = struct.unpack_from('<H12xH', data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from('<H', data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    rva, size = struct.unpack_from('<II', data, directories + 8 * 10)
    if rva == 0 or size == 0 or magic != 0x10B:
        print(0)  # no load configuration, or a 64-bit one (no SafeSEH there)
        sys.exit()
    for i in range(sections):
        header = optional + optional_size + 40 * i
        virtual_size, address, raw_size, raw = struct.unpack_from('<IIII', data, header + 8)
        if address <= rva < address + max(virtual_size, raw_size):
            at = raw + rva - address
            length = struct.unpack_from('<I', data, at)[0]
            print(struct.unpack_from('<I', data, at + 0x44)[0] if length >= 0x48 else 0)
            sys.exit()
    raise ValueError
except (ValueError, struct.error):
    print('unreadable')
PY
}
imports() { objdump -p "$1" 2>/dev/null | sed -n 's/^\s*DLL Name: //p'; }

check_binary() {
  local f=$dir/$1 allowed=$2 kind dll
  [ -f "$f" ] || { bad "$1 is missing"; return; }
  kind=$(pe_kind "$f")
  [ "$kind" = "pei-i386" ] && ok "$1 is PE32 (i386)" || bad "$1 is '$kind', not pei-i386"
  local handlers
  handlers=$(safeseh_count "$f")
  [ "$handlers" = "0" ] && ok "$1 has no SafeSEH handler table" \
    || bad "$1 has a SafeSEH handler table ($handlers entries): Windows would refuse the guard's handler"
  for dll in $(imports "$f"); do
    if echo "$dll" | grep -Eqi "$system_dll" || { [ -n "$allowed" ] && echo "$dll" | grep -Eqi "^$allowed$"; }; then
      ok "$1 imports $dll"
    else
      bad "$1 imports $dll"
    fi
  done
}

for f in Tessarin.exe vrifax-run.exe borlndmm.dll Vrifax.dll; do
  case $f in
    Tessarin.exe|vrifax-run.exe) check_binary "$f" 'borlndmm\.dll' ;;
    *) check_binary "$f" '' ;;
  esac
done
if [ -f "$dir/Tessarin.exe" ]; then
  objdump -p "$dir/Tessarin.exe" | grep -q 'Subsystem.*0002' && ok "Tessarin.exe is a GUI program" \
    || bad "Tessarin.exe is not a GUI program"
  imports "$dir/Tessarin.exe" | grep -qi '^borlndmm\.dll$' && ok "Tessarin.exe imports borlndmm.dll at load time" \
    || bad "Tessarin.exe does not import borlndmm.dll"
fi
if [ -f "$dir/vrifax-run.exe" ]; then
  objdump -p "$dir/vrifax-run.exe" | grep -q 'Subsystem.*0003' && ok "vrifax-run.exe is a console program" \
    || bad "vrifax-run.exe is not a console program"
  imports "$dir/vrifax-run.exe" | grep -qi '^borlndmm\.dll$' && ok "vrifax-run.exe imports borlndmm.dll at load time" \
    || bad "vrifax-run.exe does not import borlndmm.dll"
fi
for lng in English Russian French Bulgarian Ukrainian; do
  f=$dir/lang/$lng.lng
  if [ -f "$f" ] && [ "$(head -c2 "$f" | od -An -tx1 | tr -d ' ')" = "fffe" ]; then
    ok "lang/$lng.lng is UTF-16LE with BOM"
  else
    bad "lang/$lng.lng missing or without BOM"
  fi
done
[ -f "$dir/HelpTessarin.chm" ] && ok "HelpTessarin.chm is there" || bad "HelpTessarin.chm is missing"
# Every shipped image has a version record with the program's file version.
here=$(cd "$(dirname "$0")" && pwd)
record() { python3 "$here/version-record.py" "$1" 2>/dev/null; }
version=$(record "$dir/Tessarin.exe" | sed -n 's/^FileVersion(fixed)=//p')
for f in Tessarin.exe vrifax-run.exe borlndmm.dll Vrifax.dll; do
  [ -f "$dir/$f" ] || continue
  got=$(record "$dir/$f" | sed -n 's/^FileVersion(fixed)=//p')
  if [ -n "$got" ] && [ "$got" = "$version" ]; then
    ok "$f has a version record, file version $got"
  else
    bad "$f: version record '${got:-none}', expected the program's '${version:-none}'"
  fi
done
if [ -n "$zip" ]; then
  while IFS= read -r line; do
    case $line in
      "ok   "*) ok "${line#ok   }" ;;
      *) bad "${line#FAIL }" ;;
    esac
  done < <(python3 "$here/check-zip.py" "$dir" "$zip" 2>&1)  # a traceback counts as failures
fi
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
