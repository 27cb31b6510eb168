#!/usr/bin/env python3
"""The README's commands work as written after the set-up scripts: every ```sh block of README.md
is run, in order, from the top of the repository, except the blocks under a marker line
"<!-- not run by the README test: REASON -->". Blocks that use R run only when --r-lib holds
the R package hakecastr (the test script passes the library it has just installed).

Two things differ from a user's shell, both for the sake of tests running side by side: the
build folder "build/gcc" of the commands is the one given by --build, and "/tmp/" is a fresh
temporary folder of this test.

    readme_test.py --source DIR --build DIR [--r-lib DIR]

The last line printed is "F tests failed out of N command blocks" (blocks run), with the skipped ones
named above it; exit status 1 when a block fails.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = re.compile(r'<!-- not run by the README test: (.+?) -->')


def blocks(readme):
    """(line, text, skip reason or None) for every ```sh block."""
    with open(readme) as fh:
        lines = fh.read().split('\n')
    out = []
    i = 0
    while i < len(lines):
        if lines[i].strip() == '```sh':
            j = i + 1
            while j < len(lines) and lines[j].strip() != '```':
                j += 1
            m = SKIP.search(lines[i - 1]) if i > 0 else None
            out.append((i + 1, '\n'.join(lines[i + 1:j]) + '\n', m.group(1) if m else None))
            i = j
        i += 1
    return out


def uses_r(text):
    return re.search(r'\bRscript\b|\bR CMD\b|R_LIBS', text) is not None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    ap.add_argument('--source', required=True)
    ap.add_argument('--build', required=True, help='the build folder of the programs')
    ap.add_argument('--r-lib', help='R library holding hakecastr; R blocks are skipped without')
    a = ap.parse_args()
    source = os.path.abspath(a.source)
    build = os.path.abspath(a.build)
    r_lib = os.path.abspath(a.r_lib) if a.r_lib else None
    have_r = r_lib is not None and os.path.isdir(os.path.join(r_lib, 'hakecastr')) and \
        shutil.which('Rscript') is not None
    tmp = tempfile.mkdtemp(prefix='hake-readme-')
    failed = run = 0
    try:
        for line, text, reason in blocks(os.path.join(source, 'README.md')):
            if reason:
                print(f'README.md:{line}: not run: {reason}')
                continue
            if uses_r(text) and not have_r:
                print(f'README.md:{line}: skipped: R or the package hakecastr in '
                      f'{r_lib or "(no --r-lib)"} is missing')
                continue
            # Scratch paths first: the build folder itself may lie under /tmp (a fresh clone).
            cmd = text.replace('/tmp/', tmp + '/')
            cmd = re.sub(r'(\$PWD/)?build/gcc', lambda m: build, cmd)
            if r_lib:
                cmd = re.sub(r'(\$PWD/)?build/r-lib', lambda m: r_lib, cmd)
            run += 1
            r = subprocess.run(['bash', '-euo', 'pipefail', '-c', cmd], cwd=source,
                               capture_output=True, text=True, timeout=1800)
            if r.returncode != 0:
                failed += 1
                print(f'README.md:{line}: error: the block ended with exit status '
                      f'{r.returncode}:\n{text}--- stdout\n{r.stdout[-3000:]}--- stderr\n'
                      f'{r.stderr[-3000:]}')
            else:
                print(f'README.md:{line}: ok')
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print(f'{failed} tests failed out of {run} command blocks')
    return 1 if failed or run == 0 else 0


if __name__ == '__main__':
    sys.exit(main())
