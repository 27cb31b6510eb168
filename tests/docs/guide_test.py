#!/usr/bin/env python3
"""The user guide cannot rot: every example block in docs/guide.md is tied to a file or a
command by the marker line above it, and this test compares them; the guide's small run and its
binary-file recipe are run.

Markers (an HTML comment on the line before a fenced block):
    <!-- same as: PATH -->              the block is the whole file
    <!-- same as: PATH lines A-B -->    the block is lines A..B of the file
    <!-- output of: hakecast-check ARGS -->   the block is what the checker prints
    <!-- from the run of docs/examples/mini: FILE lines A-B -->   lines of a result file

    guide_test.py --source DIR --check EXE --program EXE
"""
import argparse
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
MARKER = re.compile(r'<!-- (same as|output of|from the run of docs/examples/mini): (.+?) -->')


def guide_blocks():
    """(marker kind, marker argument, block text, line) for every marked block of the guide."""
    path = os.path.join(ARGS.source, 'docs', 'guide.md')
    with open(path) as fh:
        lines = fh.read().split('\n')
    out = []
    i = 0
    while i < len(lines):
        m = MARKER.search(lines[i])
        if m:
            j = i + 1
            if j >= len(lines) or not lines[j].startswith('```'):
                raise AssertionError(f'guide.md:{i + 1}: marker without a code block after it')
            k = j + 1
            while k < len(lines) and not lines[k].startswith('```'):
                k += 1
            out.append((m.group(1), m.group(2).strip(), '\n'.join(lines[j + 1:k]) + '\n', i + 1))
            i = k
        i += 1
    return out


def copy_run(src, dst):
    shutil.copytree(src, dst)
    return dst


def run_program(folder, control):
    r = subprocess.run([ARGS.program], input=control + '\n', cwd=folder, capture_output=True,
                       text=True, timeout=300)
    return r


class GuideBlocks(unittest.TestCase):
    def test_every_block_matches_its_source(self):
        blocks = guide_blocks()
        self.assertGreater(len(blocks), 10)
        tmp = tempfile.mkdtemp(prefix='hake-guide-')
        self.addCleanup(shutil.rmtree, tmp, True)
        mini = None
        for kind, arg, text, line in blocks:
            with self.subTest(line=line, marker=arg):
                if kind.startswith('from the run'):
                    if mini is None:
                        mini = copy_run(os.path.join(ARGS.source, 'docs', 'examples', 'mini'),
                                        os.path.join(tmp, 'mini'))
                        self.assertNotIn('ERROR', run_program(mini, 'mini.ctl').stdout)
                    m = re.fullmatch(r'(\S+) lines (\d+)-(\d+)', arg)
                    with open(os.path.join(mini, m.group(1))) as fh:
                        sel = fh.read().split('\n')[int(m.group(2)) - 1:int(m.group(3))]
                    self.assertEqual(text, '\n'.join(sel) + '\n')
                elif kind == 'same as':
                    m = re.fullmatch(r'(\S+)(?: lines (\d+)-(\d+))?', arg)
                    self.assertIsNotNone(m, arg)
                    with open(os.path.join(ARGS.source, m.group(1))) as fh:
                        content = fh.read()
                    if m.group(2):
                        sel = content.split('\n')[int(m.group(2)) - 1:int(m.group(3))]
                        content = '\n'.join(sel) + '\n'
                    self.assertEqual(text, content)
                else:
                    words = arg.split()
                    self.assertEqual(words[0], 'hakecast-check')
                    r = subprocess.run([ARGS.check] + words[1:], cwd=ARGS.source,
                                       capture_output=True, text=True, timeout=120)
                    self.assertEqual(text, r.stdout)


class GuideRuns(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix='hake-guide-')

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_small_run_is_clean_and_runs(self):
        mini = copy_run(os.path.join(ARGS.source, 'docs', 'examples', 'mini'),
                        os.path.join(self.tmp, 'mini'))
        c = subprocess.run([ARGS.check, os.path.join(mini, 'mini.ctl')], capture_output=True,
                           text=True, timeout=120)
        self.assertEqual((c.returncode, c.stdout), (0, ''))
        with open(os.path.join(mini, 'answers.txt')) as fh:
            answers = fh.read()
        r = subprocess.run([ARGS.program], stdin=open(os.path.join(mini, 'answers.txt')),
                           cwd=mini, capture_output=True, text=True, timeout=300)
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertNotIn('ERROR', r.stdout)
        self.assertTrue(os.path.exists(os.path.join(mini, 'SSBIO-1.STA')))
        self.assertEqual(answers, 'mini.ctl\n')

    def test_binary_file_written_by_the_recipe_reads_as_the_text_file(self):
        # The abundance of the small run, once as text and once as a binary file written by the
        # guide's Python lines (whole numbers, exact in single precision): same results.
        text_run = copy_run(os.path.join(ARGS.source, 'docs', 'examples', 'mini'),
                            os.path.join(self.tmp, 'text'))
        bin_run = copy_run(text_run, os.path.join(self.tmp, 'binary'))
        recipe = os.path.join(ARGS.source, 'docs', 'examples', 'binary')
        subprocess.run([sys.executable, os.path.join(recipe, 'write_binary.py')], cwd=bin_run,
                       check=True, timeout=60)
        self.assertEqual(os.path.getsize(os.path.join(bin_run, 'n.bin')), 3 * 4 * 3 * 3)
        if shutil.which('Rscript'):
            rdir = os.path.join(self.tmp, 'r')
            os.mkdir(rdir)
            subprocess.run(['Rscript', os.path.join(recipe, 'write_binary.R')], cwd=rdir,
                           check=True, timeout=120, capture_output=True)
            self.assertTrue(filecmp.cmp(os.path.join(rdir, 'n.bin'),
                                        os.path.join(bin_run, 'n.bin'), shallow=False))
        else:
            print('Rscript not installed: the R lines of the guide were not run', file=sys.stderr)
        ctl = os.path.join(bin_run, 'mini.ctl')
        with open(ctl) as fh:
            control = fh.read()
        self.assertIn('\n0 naa.txt\n', control)
        with open(ctl, 'w') as fh:
            fh.write(control.replace('\n0 naa.txt\n', '\n1 n.bin\n'))
        c = subprocess.run([ARGS.check, ctl], capture_output=True, text=True, timeout=120)
        self.assertEqual((c.returncode, c.stdout), (0, ''))
        for folder in (text_run, bin_run):
            r = run_program(folder, 'mini.ctl')
            self.assertNotIn('ERROR', r.stdout)
        for name in sorted(os.listdir(text_run)):
            if name.endswith('.OUT') or name.endswith('.STA'):
                with self.subTest(file=name):
                    self.assertTrue(filecmp.cmp(os.path.join(text_run, name),
                                                os.path.join(bin_run, name), shallow=False))


if __name__ == '__main__':
    p = argparse.ArgumentParser()
    p.add_argument('--source', required=True)
    p.add_argument('--check', required=True)
    p.add_argument('--program', required=True)
    ARGS, rest = p.parse_known_args()
    ARGS.source, ARGS.check, ARGS.program = (os.path.abspath(x) for x in
                                             (ARGS.source, ARGS.check, ARGS.program))
    unittest.main(argv=[sys.argv[0]] + rest)
