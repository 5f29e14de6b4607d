#!/usr/bin/env python3
"""Writes the link order of the suite's hot code and data, one symbol a line.

    python3 bench/link_order.py build/default/tests/golden_live > tests/golden_live/link_order.txt

A short-lived program pays at its start for each page it touches: a fault per
64 KiB of code and per page of data written. lld places the symbols this
lists first, in this order (--symbol-ordering-file), so the pages a listing
and a run touch lie together. The order is what Valgrind sees: first the
code a listing (`--list`) runs and the data it writes, in the order it
touches them, then the data it only reads, then the functions a whole run
calls. Written data comes first because a written page costs a copy of its
own, a page only read does not. Names the next build no longer has are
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
# start: Valgrind's processor is not the one the suite runs on, so each is
# replaced by the variants the C library picks on this machine's processor.
CPU_VARIANT = re.compile(r'^(__\w+?)_(sse2|sse4|ssse3|avx|evex|erms)')


def native_variant_marks():
    """What the names of the variants picked on this processor contain."""
    with open('/proc/cpuinfo') as info:
        flags = set(info.read().split())
    if {'avx512vl', 'avx512bw'} <= flags:
        return ('_evex', '_avx512')
    if 'avx2' in flags:
        return ('_avx2', '_avx_')
    return ('_sse2',)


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
    """Symbols whose code `binary --list` runs or whose data it writes, first
    touch first, then those whose data it only reads."""
    starts = [address for address, _ in table]
    with tempfile.TemporaryDirectory() as scratch:
        log = os.path.join(scratch, 'lackey')
        subprocess.run(['valgrind', '--tool=lackey', '--trace-mem=yes', f'--log-file={log}',
                        binary, '--list'], check=True, stdout=subprocess.DEVNULL)
        run_or_written, only_read = [], []
        with open(log) as trace:
            for line in trace:
                parts = line.split()
                if len(parts) != 2 or line.startswith('=='):
                    continue
                address = int(parts[1].split(',')[0], 16)
                at = bisect.bisect_right(starts, address) - 1
                if at < 0:
                    continue
                into = only_read if parts[0] == 'L' else run_or_written
                # Every alias at that address: the linker may know it by any.
                first = starts[at]
                while at >= 0 and starts[at] == first:
                    into.append(table[at][1])
                    at -= 1
        return run_or_written + only_read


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


def with_native_variants(order, table):
    """Each C library string function Valgrind ran in place of the variants
    this processor runs."""
    marks = native_variant_marks()
    native = {}
    for _, name in table:
        found = CPU_VARIANT.match(name)
        if found and any(mark in name for mark in marks):
            native.setdefault(found.group(1), []).append(name)
    replaced = []
    for name in order:
        found = CPU_VARIANT.match(name)
        replaced.extend(native.get(found.group(1), []) if found else [name])
    return replaced


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: link_order.py PATH/TO/golden_live > tests/golden_live/link_order.txt')
    binary = sys.argv[1]
    table = symbols(binary)
    known = {name for _, name in table}
    order = touched_in_order(binary, table)
    order += [name for name in called_in_a_run(binary) if name in known]
    seen = set()
    for name in with_native_variants(order, table):
        if name not in seen:
            seen.add(name)
            print(name)


if __name__ == '__main__':
    main()
