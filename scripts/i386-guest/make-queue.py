#!/usr/bin/env python3
"""Writes the queue the i386 guests take their tests from: one file per
Windows test of the build that tests.list selects, a word per line (name,
the test's own folder and variables as ctest has them, since the guest has
no cmake, then '--' and the command), named in queue order. A test is
queued by the first line of tests.list that selects it, so the list names
the longest programs first and the lanes end close together.
  make-queue.py BUILD_DIR TESTS_LIST QUEUE_DIR"""
import json
import os
import re
import subprocess
import sys


def selected(names_file):
    with open(names_file) as f:
        lines = [l.strip() for l in f]
    return [re.compile(l) for l in lines if l and not l.startswith('#')]


def windows_tests(build_dir):
    out = subprocess.run(['ctest', '--test-dir', build_dir, '--show-only=json-v1'],
                         check=True, capture_output=True, text=True).stdout
    for test in json.loads(out)['tests']:
        command = test.get('command') or []
        # Windows programs are the ones ctest hands to the Wine launcher.
        if len(command) < 2 or not command[0].endswith('/wine-exec.sh'):
            continue
        props = {p['name']: p['value'] for p in test.get('properties', [])}
        yield (test['name'], props.get('WORKING_DIRECTORY', build_dir),
               props.get('ENVIRONMENT', []), command[1:])


def main(build_dir, names_file, queue_dir):
    patterns = selected(names_file)
    def first_match(test):
        return next((i for i, p in enumerate(patterns) if p.search(test[0])), None)
    tests = [t for t in windows_tests(build_dir) if first_match(t) is not None]
    if not tests:
        sys.exit('no Windows test of %s matches %s' % (build_dir, names_file))
    tests.sort(key=first_match)  # stable: ctest's order within a line
    os.makedirs(queue_dir)
    for number, (name, workdir, env, command) in enumerate(tests, 1):
        words = [name, workdir] + list(env) + ['--'] + command
        if any('\n' in w for w in words):
            sys.exit('a word of test %s spans lines' % name)
        with open(os.path.join(queue_dir, '%04d' % number), 'w') as f:
            f.write(''.join(w + '\n' for w in words))


if __name__ == '__main__':
    main(*sys.argv[1:])
