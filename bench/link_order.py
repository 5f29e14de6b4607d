#!/usr/bin/env python3
"""Writes the link order of the suite's hot code and data, one symbol a line.

    python3 bench/link_order.py build/default/tests/golden_live > tests/golden_live/link_order.txt

A short-lived program pays at its start for each page it touches: a fault per
64 KiB of code and per page of data written. lld places the symbols this
lists first, in this order (--symbol-ordering-file), so the pages a listing
and a run touch lie together. The order is what Valgrind sees: first the
code and data a listing (`--list`) touches, in the order it touches them,
then the functions a whole run calls. Names the next build no longer has are
skipped by the linker, so a stale list only costs speed; make it again when
start-up code moves.
"""
import bisect
import os
import re
import subprocess
import sys
import tempfile

# Variants of the C library's string functions, picked by the processor at
# start: Valgrind's processor is not the one the suite runs on.
CPU_VARIANT = re.compile(r'^(__\w+?)_(sse2|sse4|ssse3|avx|evex|erms)')


def symbols(binary):
    """(address, name) of every defined function and object, by address."""
    listed = subprocess.run(['nm', '-n', '--defined-only', binary], check=True,
                            capture_output=True, text=True).stdout
    found = []
    for line in listed.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in 'tTdDbBrRwWvV' and not parts[2].startswith('.'):
            found.append((int(parts[0], 16), parts[2]))
    return found


def touched_in_order(binary, table):
    """Symbols whose code or data `binary --list` touches, first touch first."""
    starts = [address for address, _ in table]
    with tempfile.TemporaryDirectory() as scratch:
        log = os.path.join(scratch, 'lackey')
        subprocess.run(['valgrind', '--tool=lackey', '--trace-mem=yes', f'--log-file={log}',
                        binary, '--list'], check=True, stdout=subprocess.DEVNULL)
        order = []
        with open(log) as trace:
            for line in trace:
                parts = line.split()
                if len(parts) != 2 or line.startswith('=='):
                    continue
                address = int(parts[1].split(',')[0], 16)
                at = bisect.bisect_right(starts, address) - 1
                if at < 0:
                    continue
                # Every alias at that address: the linker may know it by any.
                first = starts[at]
                while at >= 0 and starts[at] == first:
                    order.append(table[at][1])
                    at -= 1
        return order


def called_in_a_run(binary):
    """Functions a whole run calls, by Callgrind (mangled names)."""
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, 'callgrind.out')
        subprocess.run(['valgrind', '--tool=callgrind', '--demangle=no',
                        f'--callgrind-out-file={out}', binary, '--test-threads', '1'],
                       check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        names = []
        with open(out) as profile:
            for line in profile:
                found = re.match(r'^c?fn=\(\d+\) (\S+)', line)
                if found:
                    names.append(found.group(1))
        return names


def with_cpu_variants(order, table):
    """Each C library string function followed by its other processor variants."""
    by_stem = {}
    for _, name in table:
        found = CPU_VARIANT.match(name)
        if found:
            by_stem.setdefault(found.group(1), []).append(name)
    widened = []
    for name in order:
        widened.append(name)
        found = CPU_VARIANT.match(name)
        if found:
            widened.extend(by_stem.get(found.group(1), []))
    return widened


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: link_order.py PATH/TO/golden_live > tests/golden_live/link_order.txt')
    binary = sys.argv[1]
    table = symbols(binary)
    known = {name for _, name in table}
    order = touched_in_order(binary, table)
    order += [name for name in called_in_a_run(binary) if name in known]
    seen = set()
    for name in with_cpu_variants(order, table):
        if name not in seen:
            seen.add(name)
            print(name)


if __name__ == '__main__':
    main()
