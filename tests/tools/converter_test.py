#!/usr/bin/env python3
"""The plaice and cod examples rebuilt from their sources (wide tables -> long CSV -> text
inputs) are byte for byte what examples/plaice and examples/neacod hold; the wide layouts read;
the converter's layout for several boxes and fleets, the maturity fold; the error reports."""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
TOOLS = os.path.join(SOURCE, 'tools')
PLAICE = os.path.join(SOURCE, 'examples', 'plaice')
NEACOD = os.path.join(SOURCE, 'examples', 'neacod')
sys.path.insert(0, TOOLS)

import csv_to_inputs  # noqa: E402
import wide_to_long  # noqa: E402


def run(tool, *args):
    return subprocess.run([sys.executable, os.path.join(TOOLS, tool)] + list(args),
                          capture_output=True, text=True, timeout=120)


class Examples(unittest.TestCase):
    """The examples rebuilt from their sources: wide tables -> long CSV -> text inputs."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix='hake-conv-')

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def rebuild(self, example, ext, files):
        """Rebuilds the example's long tables and inputs in a scratch folder, compares them byte
        for byte with the example's and returns what the reshaping reported."""
        wide = os.path.join(example, 'source', 'wide')
        tables = sorted(os.path.join(wide, f) for f in os.listdir(wide) if f.endswith(ext))
        work = os.path.join(self.tmp, 'source')
        os.mkdir(work)
        r = run('wide_to_long.py', '--out-dir', os.path.join(work, 'long'), *tables)
        self.assertEqual(r.returncode, 0, r.stderr)
        # The reshaped tables are the ones kept beside the example.
        long_kept = os.path.join(example, 'source', 'long')
        self.assertEqual(sorted(os.listdir(long_kept)), sorted(os.listdir(work + '/long')))
        for name in sorted(os.listdir(long_kept)):
            with self.subTest(table=name):
                self.assertTrue(filecmp.cmp(os.path.join(work, 'long', name),
                                            os.path.join(long_kept, name), shallow=False))
        shutil.copy(os.path.join(example, 'source', 'inputs.ini'), work)
        out = os.path.join(self.tmp, 'out')
        made = run('csv_to_inputs.py', os.path.join(work, 'inputs.ini'), '--out', out)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertEqual(sorted(os.listdir(out)), files)
        for name in files:
            with self.subTest(file=name):
                self.assertTrue(filecmp.cmp(os.path.join(out, name), os.path.join(example, name),
                                            shallow=False))
        return r.stderr

    def test_plaice_sources_rebuild_the_example(self):
        self.rebuild(PLAICE, '.tsv', ['caa.txt', 'discard.txt', 'faa.txt', 'm.txt', 'naa.txt',
                                      'waa.txt'])

    def test_neacod_sources_rebuild_the_example(self):
        """Working-group CSV tables, years by ages with a "15+" plus group and an incomplete
        last row, with the maturity folded into the spawning-stock weights."""
        err = self.rebuild(NEACOD, '.csv', ['caa.txt', 'discard.txt', 'faa.txt', 'm.txt',
                                            'maturity-fold.txt', 'naa.txt', 'waa.txt'])
        # The 2018 rows of the numbers are incomplete: reported and left out.
        self.assertIn('natage.csv:74: warning: row 2018 left out: missing value (NA) at age 3', err)

    def test_folded_weights_give_the_assessed_spawning_stock(self):
        """Numbers times folded weights, summed over ages, are the source's SSB (start of the
        year, so no mortality before spawning)."""
        def wide(name):
            with open(os.path.join(NEACOD, 'source', 'wide', name)) as fh:
                rows = [line.strip().split(',') for line in fh if line.strip()]
            return {r[0]: r[1:] for r in rows[1:]}
        numbers = {}
        with open(os.path.join(NEACOD, 'naa.txt')) as fh:
            for line in fh:
                v = line.split()
                numbers[v[1]] = [float(x) for x in v[2:]]
        ssb = wide('SSB.csv')
        with open(os.path.join(NEACOD, 'waa.txt')) as fh:
            slot0 = [line.split() for line in fh if line.split()[1] == '0']
        self.assertEqual(len(slot0), 72)
        for v in slot0:
            with self.subTest(year=v[2]):
                kt = sum(n * float(w) for n, w in zip(numbers[v[2]], v[3:])) / 1000
                # The tables are rounded (numbers to thousands, weights to grams): agreement
                # to 2e-4 of the value (the largest difference is 1.6e-4, in 1988).
                self.assertAlmostEqual(kt, float(ssb[v[2]][0]) / 1000, delta=2e-4 * kt)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as fh:
        fh.write(text)


def long_csv(values):
    """values: {(year, age): value}"""
    return 'year,age,value\n' + ''.join(f'{y},{a},{v}\n' for (y, a), v in sorted(values.items()))


class Layout(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix='hake-conv-')
        # value = year + age / 10, so every cell says where it came from
        self.cells = {(y, a): y + a / 10 for y in (2000, 2001) for a in (0, 1, 2)}

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def table(self, name, scale=1.0, cells=None):
        cells = self.cells if cells is None else cells
        write(os.path.join(self.tmp, name), long_csv({k: v * scale for k, v in cells.items()}))

    def recipe(self, body):
        write(os.path.join(self.tmp, 'r.ini'),
              '[run]\nfirst_year = 2000\nlast_year = 2001\nfirst_age = 0\nlast_age = 2\n'
              'boxes = 2\nfleets = 1\nfleets.2 = 2\n' + body)
        return os.path.join(self.tmp, 'r.ini')

    def read(self, name):
        with open(os.path.join(self.tmp, name)) as fh:
            return fh.read()

    def test_records_come_box_fleet_year(self):
        for name in ('w0.csv', 'w1.csv', 'w20.csv', 'w21.csv', 'w22.csv', 'm.csv'):
            self.table(name)
        errors = csv_to_inputs.convert(self.recipe(
            '[w.txt]\nquantity = weights\ndecimals = 1\ntable.fleet0 = w0.csv\n'
            'table.fleet1 = w1.csv\ntable.box2.fleet0 = w20.csv\ntable.box2.fleet1 = w21.csv\n'
            'table.box2.fleet2 = w22.csv\n'
            '[m.txt]\nquantity = natural-mortality\ndecimals = 2\ntable = m.csv\n'
            'table.box2 = m.csv\nyear = 2000\n'))
        self.assertEqual(errors, [])
        ids = [line.split()[:3] for line in self.read('w.txt').splitlines()]
        self.assertEqual(ids, [['1', '0', '2000'], ['1', '0', '2001'], ['1', '1', '2000'],
                               ['1', '1', '2001'], ['2', '0', '2000'], ['2', '0', '2001'],
                               ['2', '1', '2000'], ['2', '1', '2001'], ['2', '2', '2000'],
                               ['2', '2', '2001']])
        self.assertEqual(self.read('w.txt').splitlines()[1], ' 1 0 2001 2001.0 2001.1 2001.2')
        self.assertEqual(self.read('m.txt'),
                         ' 1 2000.00 2000.10 2000.20\n 2 2000.00 2000.10 2000.20\n')

    def test_discards_from_numbers_and_weight_fallback(self):
        self.table('c.csv')
        self.table('d.csv', scale=0.5)
        self.table('w.csv', cells={k: (0 if k[1] == 0 else v) for k, v in self.cells.items()})
        self.table('cw.csv', scale=2)
        write(os.path.join(self.tmp, 'r.ini'),
              '[run]\nfirst_year = 2000\nlast_year = 2000\nfirst_age = 0\nlast_age = 2\n'
              '[d.txt]\nquantity = discards\ndecimals = 3\ndiscards.fleet1 = d.csv\n'
              'catches.fleet1 = c.csv\nmax_fraction = 0.4\n'
              '[w.txt]\nquantity = weights\ndecimals = 1\ntable.fleet0 = w.csv\n'
              'table.fleet1 = w.csv\nfallback.fleet1 = cw.csv\n')
        self.assertEqual(csv_to_inputs.convert(os.path.join(self.tmp, 'r.ini')), [])
        self.assertEqual(self.read('d.txt'), ' 1 1 2000 0.400 0.400 0.400\n')
        self.assertEqual(self.read('w.txt'), ' 1 0 2000 0.0 2000.1 2000.2\n'
                                             ' 1 1 2000 4000.0 2000.1 2000.2\n')

    def test_faults_are_reported_with_file_and_line_and_nothing_is_written(self):
        write(os.path.join(self.tmp, 'bad.csv'),
              'year,age,value\n2000,0,1\n2000,0,2\n2000,1,x\n')
        path = self.recipe('[n.txt]\nquantity = abundance\ndecimals = 1\ntable = bad.csv\n'
                           'table.box2 = missing.csv\n')
        r = run('csv_to_inputs.py', path)
        self.assertEqual(r.returncode, 1)
        err = r.stderr
        self.assertIn(os.path.join(self.tmp, 'bad.csv') + ':3: error: year 2000, age 0 given twice',
                      err)
        self.assertIn(os.path.join(self.tmp, 'bad.csv') + ':4: error: "x" is not a number', err)
        self.assertIn('no value for year 2000, age 1 (and 4 more cells)', err)
        self.assertNotIn('missing.csv: error: no value', err)
        self.assertIn(os.path.join(self.tmp, 'missing.csv') + ': error: cannot open the table',
                      err)
        self.assertFalse(os.path.exists(os.path.join(self.tmp, 'n.txt')))

    def test_recipe_faults(self):
        cases = [
            ('[n.txt]\nquantity = numbers\ndecimals = 1\n', 'quantity "numbers" is not one of'),
            ('[n.txt]\nquantity = abundance\ndecimals = 1\n', '[n.txt] needs table'),
            ('[n.txt]\nquantity = abundance\ntable = a.csv\n', '[n.txt] needs decimals'),
        ]
        for body, text in cases:
            with self.subTest(text=text):
                r = run('csv_to_inputs.py', self.recipe(body))
                self.assertEqual(r.returncode, 1)
                self.assertIn(text, r.stderr)

    def test_wide_table_faults(self):
        write(os.path.join(self.tmp, 't.tsv'), '2000\t2001\n1\t5\n')
        with self.assertRaises(wide_to_long.TableError) as e:
            wide_to_long.reshape(os.path.join(self.tmp, 't.tsv'))
        self.assertIn('t.tsv:2: error: 1 values for 2 columns', str(e.exception))
        write(os.path.join(self.tmp, 'u.tsv'), '2000\t2001\n1\t5\t6\nall\t7\t8\n')
        self.assertEqual(wide_to_long.reshape(os.path.join(self.tmp, 'u.tsv')),
                         'year,age,value\n2000,1,5\n2001,1,6\n2000,all,7\n2001,all,8\n')

    def test_wide_layouts_read_alike(self):
        """Years by ages or ages by years, comma or tab, a "15+" plus group, the orientation
        told from the first cell or given; a row with NA is left out and reported."""
        want = 'year,age,value\n2000,14,1\n2000,15,2\n2001,14,3\n2001,15,4\n'
        cases = [
            ('yba.csv', 'Year,14,15+\n2000,1,2\n2001,3,4\n', None),
            ('yba.tsv', 'year\t14\t15+\n2000\t1\t2\n2001\t3\t4\n', None),
            ('given.csv', ',14,15+\n2000,1,2\n2001,3,4\n', 'years-by-ages'),
            ('aby.csv', 'Age,2000,2001\n14,1,3\n15+,2,4\n', None),
            ('aby.tsv', '2000\t2001\n14\t1\t3\n15+\t2\t4\n', None),
            ('na.csv', 'Year,14,15+\n2000,1,2\n2001,3,4\n2002,NA,5\n', None),
        ]
        for name, text, orient in cases:
            with self.subTest(table=name):
                write(os.path.join(self.tmp, name), text)
                notes = []
                got = wide_to_long.reshape(os.path.join(self.tmp, name), orient, notes)
                # Rows come in the table's order: by year or by age.
                self.assertEqual(sorted(got.splitlines()), sorted(want.splitlines()))
                self.assertEqual(notes, [f'{os.path.join(self.tmp, name)}:4: warning: row 2002 '
                                         f'left out: missing value (NA) at age 14']
                                 if name == 'na.csv' else [])
        write(os.path.join(self.tmp, 'what.csv'), 'Length,14\n')
        with self.assertRaises(wide_to_long.TableError) as e:
            wide_to_long.reshape(os.path.join(self.tmp, 'what.csv'))
        self.assertIn('what.csv:1: error: cannot tell the orientation from "Length"',
                      str(e.exception))

    def test_maturity_fold_and_constant_files(self):
        self.table('w.csv')
        self.table('mat.csv', cells={(y, a): [0.0, 0.003, 1.0][a] for y in (2000, 2001)
                                     for a in (0, 1, 2)})
        errors = csv_to_inputs.convert(self.recipe(
            '[w.txt]\nquantity = weights\ndecimals = 1\ntable.fleet0 = w.csv\n'
            'maturity.fleet0 = mat.csv\ntable.fleet1 = w.csv\ntable.box2.fleet0 = w.csv\n'
            'table.box2.fleet1 = w.csv\ntable.box2.fleet2 = w.csv\n'
            '[d.txt]\nquantity = discards\ndecimals = 1\nconstant = 0\n'))
        self.assertEqual(errors, [])
        w = self.read('w.txt').splitlines()
        # Box 1's spawning-stock weights folded, 6 significant digits at least; the fleets' and
        # box 2's as they are.
        self.assertEqual(w[0], ' 1 0 2000 0.0 6.00030 2000.20')
        self.assertEqual(w[2], ' 1 1 2000 2000.0 2000.1 2000.2')
        self.assertEqual(w[4], ' 2 0 2000 2000.0 2000.1 2000.2')
        note = self.read('maturity-fold.txt')
        self.assertIn('box 1: maturity from mat.csv', note)
        self.assertIn('maturity of the control file must be 1', note)
        self.assertEqual(self.read('d.txt').splitlines(),
                         [' 1 1 2000 0.0 0.0 0.0', ' 1 1 2001 0.0 0.0 0.0',
                          ' 2 1 2000 0.0 0.0 0.0', ' 2 1 2001 0.0 0.0 0.0',
                          ' 2 2 2000 0.0 0.0 0.0', ' 2 2 2001 0.0 0.0 0.0'])

    def test_help_describes_the_recipe(self):
        r = run('csv_to_inputs.py', '--help')
        self.assertEqual(r.returncode, 0)
        for text in ('[run]', 'quantity = abundance', 'maturity.fleet0', 'constant = 0'):
            self.assertIn(text, r.stdout)


if __name__ == '__main__':
    unittest.main()
