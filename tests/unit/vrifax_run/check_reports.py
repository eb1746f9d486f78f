#!/usr/bin/env python3
"""Checks the reports vrifax-run wrote for CI (the JUnit XML and the JSON
Lines of each run in a folder, beside its standard output NAME.out) with
real parsers: the XML is valid against the common JUnit schema (junit.xsd
beside this script, by xmllint), keeps to the parts of it vrifax-run
writes (testsuites > testsuite > testcase > failure | error, counts that
match the elements), and its counts equal the printed summary; every
test case and suite has its time, a suite's the sum of its cases'; each
suite's properties, and the JSON summary's run object, are the printed
header, and name each library by its real size and SHA-256 (a Wine path
Z:\\... read from this machine's file system). The JSON Lines parse, one
object per input, then one summary object equal to the printed summary.
Usage: check_reports.py DIR"""
import glob
import hashlib
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

ALLOWED = {
    'testsuites': {'name', 'tests', 'failures', 'errors', 'time', 'disabled'},
    'testsuite': {'name', 'tests', 'failures', 'errors', 'skipped', 'time', 'timestamp', 'hostname', 'id',
                  'package', 'disabled'},
    'properties': set(),
    'property': {'name', 'value'},
    'testcase': {'name', 'classname', 'time', 'assertions', 'status'},
    'failure': {'message', 'type'},
    'error': {'message', 'type'},
}
failures = []


def fail(name, text):
    failures.append('%s: %s' % (name, text))


def printed_header(out):
    """Returns the printed header's (name, value) pairs: the lines before the first empty one."""
    pairs = []
    for line in out.split('\n'):
        if not line:
            break
        match = re.match(r'^(\S+) +(.*)$', line)
        pairs.append((match.group(1), match.group(2)) if match else (line, None))
    return pairs


def unix_path(path):
    """Returns the file a Wine path Z:\\... names here, or None for another drive."""
    if not path.startswith('Z:\\'):
        return None
    return path[2:].replace('\\', '/')


def check_identity(name, pairs):
    """The libraries named in the header are the files there, by size and SHA-256."""
    values = dict(pairs)
    if 'vrifax-run.version' not in values:
        fail(name, 'the header names no vrifax-run version: %s' % pairs)
    for role in ('library', 'other'):
        path = values.get(role + '.path')
        if path is None:
            continue
        version = values.get(role + '.version', '')
        if version != 'none' and not re.match(r'^\d+\.\d+\.\d+\.\d+$', version):
            fail(name, '%s.version is %r' % (role, version))
        local = unix_path(path)
        if local is None or not os.path.exists(local):
            continue
        with open(local, 'rb') as f:
            data = f.read()
        if values.get(role + '.size') != str(len(data)):
            fail(name, '%s.size %s, the file has %d bytes' % (role, values.get(role + '.size'), len(data)))
        if values.get(role + '.sha256') != hashlib.sha256(data).hexdigest():
            fail(name, '%s.sha256 %s is not the file\'s' % (role, values.get(role + '.sha256')))


def seconds(name, element):
    """Returns the element's time, failing when it has none or it is no decimal."""
    text = element.get('time')
    if text is None or not re.match(r'^\d+(\.\d+)?$', text):
        fail(name, '%s %s has time=%r' % (element.tag, element.get('name'), text))
        return 0.0
    return float(text)


def printed_totals(out):
    """Returns (checked, agreed, disagreed, faulted) summed over the total rows."""
    rows = [l.split() for l in out.splitlines() if re.match(r'^total +\d', l)]
    return tuple(sum(int(r[i]) for r in rows) for i in range(1, 5))


def attributes(name, element):
    extra = set(element.attrib) - ALLOWED[element.tag]
    if extra:
        fail(name, '%s has attributes outside the schema: %s' % (element.tag, sorted(extra)))


def count(element, key):
    try:
        return int(element.get(key))
    except (TypeError, ValueError):
        fail('?', '%s %s="%s" is no number' % (element.tag, key, element.get(key)))
        return -1


SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'junit.xsd')


def validate(name, path):
    run = subprocess.run(['xmllint', '--noout', '--schema', SCHEMA, path],
                         capture_output=True, text=True)
    if run.returncode != 0:
        fail(name, 'not valid against the JUnit schema: %s' % run.stderr.strip())


def check_junit(name, path, totals, header):
    validate(name, path)
    root = ET.parse(path).getroot()
    if root.tag != 'testsuites':
        return fail(name, 'root is %s' % root.tag)
    attributes(name, root)
    sums = [0, 0, 0]
    all_seconds = 0.0
    for suite in root:
        if suite.tag != 'testsuite':
            fail(name, 'child of testsuites: %s' % suite.tag)
            continue
        attributes(name, suite)
        seen = [0, 0, 0]
        case_seconds = 0.0
        properties = [p for p in suite if p.tag == 'properties']
        if len(properties) != 1 or list(suite)[0] is not properties[0]:
            fail(name, 'testsuite %s: not one properties element first' % suite.get('name'))
        else:
            for p in properties[0]:
                attributes(name, p)
            named = [(p.get('name'), p.get('value')) for p in properties[0]]
            if named != header:
                fail(name, 'testsuite %s properties %s, printed header %s' % (suite.get('name'), named, header))
        for case in suite:
            if case.tag == 'properties':
                continue
            if case.tag != 'testcase':
                fail(name, 'child of testsuite: %s' % case.tag)
                continue
            attributes(name, case)
            case_seconds += seconds(name, case)
            if not case.get('name') or not case.get('classname'):
                fail(name, 'testcase without name or classname')
            seen[0] += 1
            children = list(case)
            if len(children) > 1:
                fail(name, 'testcase %s has %d results' % (case.get('name'), len(children)))
            for result in children:
                if result.tag not in ('failure', 'error'):
                    fail(name, 'child of testcase: %s' % result.tag)
                    continue
                attributes(name, result)
                if not result.get('message') or not result.get('type') or not (result.text or '').strip():
                    fail(name, '%s of %s lacks message, type or text' % (result.tag, case.get('name')))
                seen[1 if result.tag == 'failure' else 2] += 1
        declared = [count(suite, k) for k in ('tests', 'failures', 'errors')]
        if declared != seen:
            fail(name, 'testsuite %s declares %s, holds %s' % (suite.get('name'), declared, seen))
        sums = [a + b for a, b in zip(sums, seen)]
        suite_seconds = seconds(name, suite)
        if abs(suite_seconds - case_seconds) > 1e-6 * (seen[0] + 1):
            fail(name, 'testsuite %s time %s, its cases %s' % (suite.get('name'), suite_seconds, case_seconds))
        all_seconds += suite_seconds
    if abs(seconds(name, root) - all_seconds) > 1e-6 * (sums[0] + 1):
        fail(name, 'testsuites time %s, its suites %s' % (root.get('time'), all_seconds))
    declared = [count(root, k) for k in ('tests', 'failures', 'errors')]
    if declared != sums:
        fail(name, 'testsuites declares %s, holds %s' % (declared, sums))
    checked, agreed, disagreed, faulted = totals
    if sums != [checked, disagreed, faulted]:
        fail(name, 'JUnit counts %s, printed summary %s' % (sums, totals))
    return sums


def check_json(name, path, totals, header):
    with open(path, encoding='utf-8') as f:
        objects = [json.loads(line) for line in f]
    if not objects or 'summary' not in objects[-1]:
        return fail(name, 'no summary object at the end')
    records, summary = objects[:-1], objects[-1]['summary']
    run = objects[-1].get('run')
    if not isinstance(run, dict) or [(k, str(v)) for k, v in run.items()] != header:
        fail(name, 'JSON run %s, printed header %s' % (run, header))
    if any('summary' in o for o in records):
        fail(name, 'more than one summary object')
    checked, agreed, disagreed, faulted = totals
    if summary != {'checked': checked, 'agreed': agreed, 'disagreed': disagreed, 'faulted': faulted}:
        fail(name, 'JSON summary %s, printed %s' % (summary, totals))
    if len(records) != checked:
        fail(name, '%d record objects for %d inputs' % (len(records), checked))
    for o in records:
        if not ('line' in o or 'generated' in o) or 'kind' not in o or 'value' not in o:
            fail(name, 'record object without place, kind or value: %s' % o)
        verdict = o.get('library', o.get('rules'))
        if 'other' in o and o['other'] in ('fault', 'hang', 'ended') and not o.get('other_fault'):
            fail(name, 'the other library gave no verdict and no fault text: %s' % o)
        if verdict not in ('valid', 'invalid', 'fault', 'hang', 'ended'):
            fail(name, 'record object without a verdict: %s' % o)
        if verdict in ('fault', 'hang', 'ended') and not o.get('fault'):
            fail(name, 'no verdict and no fault text: %s' % o)
    lines = [o['line'] for o in records if 'line' in o]
    if lines != sorted(lines):
        fail(name, 'records out of corpus order')


def main(folder):
    runs = sorted(glob.glob(os.path.join(folder, '*.out')))
    if not runs:
        sys.exit('no reports in %s' % folder)
    for out_path in runs:
        name = os.path.basename(out_path)[:-4]
        with open(out_path, encoding='utf-8') as f:
            out = f.read()
        totals = printed_totals(out)
        header = printed_header(out)
        check_identity(name, header)
        for report, check in (('.xml', check_junit), ('.jsonl', check_json)):
            path = out_path[:-4] + report
            if not os.path.exists(path):
                fail(name, 'no %s report' % report)
            else:
                try:
                    check(name, path, totals, header)
                except (ET.ParseError, ValueError) as e:
                    fail(name, '%s does not parse: %s' % (report, e))
        print('checked %s: %s' % (name, totals))
    for text in failures:
        print('FAIL ' + text)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main(sys.argv[1])
