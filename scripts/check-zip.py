#!/usr/bin/env python3
"""Checks the product zip against the product folder it was made from:
the SHA-256 file beside it names it and matches it; it holds one folder,
named as the zip; inside it, every file of the product folder, byte for
byte, and nothing else but README.txt and example-corpus.tsv, which are
not empty. Prints "ok ..." or "FAIL ..." lines; exits 1 on a failure.

    check-zip.py build/win32/product build/win32/Tessarin-1.1.0.0-win32.zip
"""
import hashlib
import os
import sys
import zipfile

EXTRAS = {'README.txt', 'example-corpus.tsv'}


def product_files(folder):
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            files[os.path.relpath(path, folder).replace(os.sep, '/')] = path
    return files


def checks(product, zip_path):
    stem = os.path.basename(zip_path)[:-len('.zip')]
    with open(zip_path, 'rb') as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    try:
        with open(zip_path + '.sha256') as f:
            listed = f.read().split()
        yield listed == [digest, os.path.basename(zip_path)], \
            'the .sha256 beside the zip names it with its SHA-256'
    except OSError:
        yield False, 'the .sha256 beside the zip'
    with zipfile.ZipFile(zip_path) as z:
        yield z.testzip() is None, 'every member of the zip reads back whole'
        members = {i.filename: i for i in z.infolist() if not i.is_dir()}
        tops = {name.split('/', 1)[0] for name in z.namelist()}
        yield tops == {stem}, 'one top folder, %s (found: %s)' % (stem, ', '.join(sorted(tops)))
        inside = {name[len(stem) + 1:]: name for name in members if name.startswith(stem + '/')}
        expected = product_files(product)
        for rel in sorted(set(expected) | set(inside) | EXTRAS):
            if rel in EXTRAS:
                yield rel in inside and members[inside[rel]].file_size > 0, \
                    '%s is in the zip and not empty' % rel
                yield rel not in expected, '%s is no file of the product folder' % rel
            elif rel not in inside:
                yield False, '%s of the product folder is missing from the zip' % rel
            elif rel not in expected:
                yield False, '%s is in the zip but not in the product folder' % rel
            else:
                with open(expected[rel], 'rb') as f:
                    same = f.read() == z.read(inside[rel])
                yield same, '%s is the product folder\'s, byte for byte' % rel


def main(product, zip_path):
    failed = 0
    for good, what in checks(product, zip_path):
        print(('ok   ' if good else 'FAIL ') + what)
        failed += not good
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:]))
