#!/usr/bin/env python3
"""Prints the version record of a PE image: its fixed file version and the
string values of its first string table, one "name=value" a line, or exits
with 1 when the image has none.

    python3 scripts/version-record.py build/win32/product/Vrifax.dll
    FileVersion(fixed)=1.1.0.0
    CompanyName=Orventa
"""
import struct
import sys

RT_VERSION = 16


def sections(data):
    pe = struct.unpack_from('<I', data, 0x3C)[0]
    if data[pe:pe + 4] != b'PE\0\0':
        raise ValueError('not a PE image')
    count, optional_size = struct.unpack_from('<H12xH', data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from('<H', data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    rsrc_rva, _ = struct.unpack_from('<II', data, directories + 8 * 2)
    table = [struct.unpack_from('<IIII', data, optional + optional_size + 40 * i + 8)
             for i in range(count)]
    return rsrc_rva, table


def offset_of(rva, table):
    for virtual_size, address, raw_size, raw in table:
        if address <= rva < address + max(virtual_size, raw_size):
            return raw + rva - address
    raise ValueError('address outside every section')


def first_entry(data, base, directory, wanted=None):
    """Returns the offset field of the directory's entry with id wanted (or its first)."""
    named, ids = struct.unpack_from('<12xHH', data, base + directory)
    for i in range(named + ids):
        name, target = struct.unpack_from('<II', data, base + directory + 16 + 8 * i)
        if wanted is None or (not name & 0x80000000 and name == wanted):
            return target
    return None


def version_resource(data):
    rsrc_rva, table = sections(data)
    if rsrc_rva == 0:
        return None
    base = offset_of(rsrc_rva, table)
    target = first_entry(data, base, 0, RT_VERSION)
    for _ in range(2):  # the name level, then the language level
        if target is None or not target & 0x80000000:
            return None
        target = first_entry(data, base, target & 0x7FFFFFFF)
    if target is None:
        return None
    rva, size = struct.unpack_from('<II', data, base + target)
    at = offset_of(rva, table)
    return data[at:at + size]


def align(n):
    return (n + 3) & ~3


def read_block(blob, at):
    """Returns (length, value_length, type, key, value_at, children_at)."""
    length, value_length, kind = struct.unpack_from('<HHH', blob, at)
    end = blob.index(b'\0\0', at + 6)
    while (end - (at + 6)) % 2:
        end = blob.index(b'\0\0', end + 1)
    key = blob[at + 6:end].decode('utf-16-le')
    value_at = align(end + 2)
    return length, value_length, kind, key, value_at


def strings(blob):
    length, value_length, _, key, value_at = read_block(blob, 0)
    if key != 'VS_VERSION_INFO':
        raise ValueError('no VS_VERSION_INFO')
    sig, _, ms, ls = struct.unpack_from('<IIII', blob, value_at)
    if sig != 0xFEEF04BD:
        raise ValueError('no fixed file information')
    yield 'FileVersion(fixed)', '%d.%d.%d.%d' % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    at = align(value_at + value_length)
    while at < length:
        child_length, _, _, child_key, child_at = read_block(blob, at)
        if child_key == 'StringFileInfo':
            table_length, _, _, language, entry = read_block(blob, child_at)
            yield 'Translation(block)', language
            table_end = child_at + table_length
            while entry < table_end:
                entry_length, chars, _, name, text_at = read_block(blob, entry)
                text = blob[text_at:text_at + 2 * chars].decode('utf-16-le').rstrip('\0')
                yield name, text
                entry = align(entry + entry_length)
        at = align(at + child_length)


def main():
    data = open(sys.argv[1], 'rb').read()
    try:
        blob = version_resource(data)
        if blob is None:
            print('no version record', file=sys.stderr)
            return 1
        for name, value in strings(blob):
            print('%s=%s' % (name, value))
    except (ValueError, struct.error) as error:
        print('unreadable version record: %s' % error, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
