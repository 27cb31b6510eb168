#!/usr/bin/env python3
"""The plaice and cod examples rebuilt from their sources (wide tables -> long CSV -> text
inputs) are byte for byte what examples/plaice and examples/neacod hold; the wide layouts read;
the converter's layout for several boxes and fleets, the maturity fold; values not in the
tables (fills, a last year of catches, discard weights of 0, mean recruitment), each noted; the
error reports;
impossible values refused and missing values reported, never written; messy files (separators,
encodings, clashing names) reported without a traceback."""
import contextlib
import filecmp
import io
import math
import os
import shutil
import statistics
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


def call(tool, *args):
    """A tool's main in this process, for the many short cases: (exit status, stderr). An
    uncaught exception fails the test as a traceback would."""
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        status = tool.main(list(args))
    return status, err.getvalue()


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
        # dwaa-note.txt lists the discard weights taken from the landings weights; sr.txt holds
        # the geometric mean of the 1981-2016 recruitments.
        self.rebuild(PLAICE, '.tsv', ['caa.txt', 'discard.txt', 'dwaa-note.txt', 'dwaa.txt',
                                      'faa.txt', 'm.txt', 'naa.txt', 'sr.txt', 'waa.txt'])

    def test_neacod_sources_rebuild_the_example(self):
        """Working-group CSV tables, years by ages with a "15+" plus group and an incomplete
        last row, with the maturity folded into the spawning-stock weights."""
        err = self.rebuild(NEACOD, '.csv', ['caa.txt', 'discard.txt', 'faa.txt', 'm.txt',
                                            'maturity-fold.txt', 'naa.txt', 'waa.txt'])
        # The 2018 rows of the numbers are incomplete: reported and left out.
        self.assertIn('natage.csv:74: warning: row 2018 left out: missing value at age 3 (NA)', err)

    def test_plaice_catches_of_the_last_year_from_the_catch_equation(self):
        """The plaice catch table without its last year: the derived catches are the
        assessment's (its catches follow the catch equation)."""
        long = os.path.join(PLAICE, 'source', 'long')
        with open(os.path.join(long, 'catch.n.csv')) as fh:
            write(os.path.join(self.tmp, 'catch.n.csv'),
                  ''.join(line for line in fh if not line.startswith('2017,')))
        recipe = os.path.join(self.tmp, 'r.ini')
        write(recipe, '[run]\nfirst_year = 1980\nlast_year = 2017\nfirst_age = 1\nlast_age = 10\n'
              '[caa.txt]\nquantity = catches\ndecimals = 2\ntable.fleet1 = catch.n.csv\n'
              'derive_last_year = catch-equation\n'
              + ''.join(f'{k} = {os.path.join(long, t)}\n' for k, t in
                        (('numbers', 'stock.n.csv'), ('f', 'harvest.csv'), ('m', 'm.csv'))))
        self.assertEqual(csv_to_inputs.convert(recipe), [])
        with open(os.path.join(self.tmp, 'caa.txt')) as fh:
            made = fh.read().splitlines()
        with open(os.path.join(PLAICE, 'caa.txt')) as fh:
            kept = fh.read().splitlines()
        self.assertEqual(made[:-1], kept[:-1])
        for got, want in zip(made[-1].split()[3:], kept[-1].split()[3:]):
            self.assertAlmostEqual(float(got), float(want), delta=1e-5 * float(want))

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
              '[w.txt]\nquantity = weights\ndecimals = 1\ntable.fleet0 = cw.csv\n'
              'table.fleet1 = w.csv\nfallback.fleet1 = cw.csv\n')
        notes = []
        self.assertEqual(csv_to_inputs.convert(os.path.join(self.tmp, 'r.ini'), notes=notes), [])
        self.assertEqual(self.read('d.txt'), ' 1 1 2000 0.400 0.400 0.400\n')
        self.assertEqual(self.read('w.txt'), ' 1 0 2000 4000.0 4000.2 4000.4\n'
                                             ' 1 1 2000 4000.0 2000.1 2000.2\n')
        # The capped ratios are noted, once per table.
        self.assertEqual(notes, [os.path.join(self.tmp, 'd.csv') + ':2: note: year 2000, age 0: '
                                 'discards over catches 0.5 written as max_fraction 0.4 (and 2 '
                                 'more cells)'])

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
                                         f'left out: missing value at age 14 (NA)']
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


class Scratch(unittest.TestCase):
    """A case in a scratch folder of its own."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix='hake-conv-')

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.tmp, name)


class Rules(Scratch):
    """Values the recipe's rules give where a table has none, each named in the output's note;
    and the constant recruitment at a mean of stated years."""

    RUN = '[run]\nfirst_year = 2000\nlast_year = 2001\nfirst_age = 1\nlast_age = 3\n'

    def read(self, name):
        with open(self.path(name)) as fh:
            return fh.read()

    def convert(self, body, run=None):
        write(self.path('r.ini'), (run or self.RUN) + body)
        return call(csv_to_inputs, self.path('r.ini'))

    def test_discard_weights_of_0_where_fish_were_discarded_take_the_fallback(self):
        write(self.path('dw.csv'), long_csv({(2000, 1): 0.05, (2000, 2): 0.12, (2000, 3): 0,
                                             (2001, 1): 0, (2001, 2): 0, (2001, 3): 0.3}))
        # Nothing discarded at age 1 in 2001: its weight of 0 stays.
        write(self.path('dn.csv'), long_csv({(2000, 1): 50, (2000, 2): 20, (2000, 3): 4,
                                             (2001, 1): 0, (2001, 2): 7, (2001, 3): 1}))
        write(self.path('lw.csv'), long_csv({(y, a): 0.1 * a + 0.5 for y in (2000, 2001)
                                             for a in (1, 2, 3)}))
        section = ('[dw.txt]\nquantity = discard-weights\ndecimals = 3\n'
                   'table.fleet1 = dw.csv\ndiscards.fleet1 = dn.csv\n')
        status, err = self.convert(section + 'fallback.fleet1 = lw.csv\n')
        self.assertEqual(status, 0, err)
        self.assertEqual(self.read('dw.txt'), ' 1 1 2000 0.050 0.120 0.800\n'
                                              ' 1 1 2001 0.000 0.700 0.300\n')
        self.assertEqual(self.read('dw-note.txt').splitlines()[1:4], [
            '  box 1, fleet 1: discard weight 0 in dw.csv where fish were discarded (dn.csv); '
            'the weight of lw.csv is written:',
            '    year 2000, age 3: 0.8 (4 discarded)',
            '    year 2001, age 2: 0.7 (7 discarded)'])
        self.assertIn('dw.txt: note: box 1, fleet 1: 2 discard weights of 0 where fish were '
                      'discarded written as the weight of lw.csv; see dw-note.txt', err)
        # Without a fallback, or with one of 0, such a cell is refused and nothing written.
        os.remove(self.path('dw.txt'))
        write(self.path('zero.csv'), long_csv({(y, a): 0 for y in (2000, 2001) for a in (1, 2, 3)}))
        for fallback, text in [
                ('', 'dw.csv:4: error: year 2000, age 3: discard weight 0 where 4 were discarded '
                     '(and 1 more cells); fallback.fleet1 = TABLE gives weights for such cells'),
                ('fallback.fleet1 = zero.csv\n', 'zero.csv:4: error: year 2000, age 3: the '
                 'fallback weight 0 is not above 0, and 4 were discarded')]:
            with self.subTest(fallback=fallback):
                status, err = self.convert(section + fallback)
                self.assertEqual(status, 1)
                self.assertIn(text, err)
                self.assertFalse(os.path.exists(self.path('dw.txt')))

    def test_constant_recruitment_at_a_mean_of_stated_years(self):
        recruits = {2000: 100.0, 2001: 400.0, 2002: 200.0, 2003: 800.0, 2004: 300.0}
        write(self.path('n.csv'), long_csv({**{(y, 1): r for y, r in recruits.items()},
                                            **{(y, 2): 9.0 for y in recruits}}))
        write(self.path('zero.csv'), long_csv({**{(y, 1): r for y, r in recruits.items()},
                                               (2001, 1): 0}))
        run = '[run]\nfirst_year = 2000\nlast_year = 2004\nfirst_age = 1\nlast_age = 2\n'
        logs = [math.log(recruits[y]) for y in (2000, 2001, 2002, 2003)]
        dev = [x - statistics.fmean(logs) for x in logs]
        rho = sum(a * b for a, b in zip(dev, dev[1:])) / sum(d * d for d in dev)
        for mean, level in [('geometric', statistics.geometric_mean(recruits[y] for y in range(
                                 2000, 2004))), ('arithmetic', 375.0)]:
            with self.subTest(mean=mean):
                status, err = self.convert('[sr.txt]\nquantity = spawner-recruit\ndecimals = 2\n'
                                           f'table = n.csv\nmean = {mean}\nyears = 2000-2003\n',
                                           run)
                self.assertEqual(status, 0, err)
                # Code 0 (used as it stands); the residual is the last assessment year's.
                self.assertEqual(self.read('sr.txt'),
                                 f' 1 0 {level:.2f} 0.00 {statistics.stdev(logs):.4f} {rho:.4f} '
                                 f'{math.log(300 / level):.5f}\n')
        for body, text in [('mean = median\nyears = 2000-2003', 'needs mean = geometric or mean = '
                            'arithmetic'),
                           ('mean = geometric\nyears = 1999-2003', 'needs years = FIRST-LAST, at '
                            'least two years within 2000-2004'),
                           ('mean = geometric\nyears = 2003', 'needs years = FIRST-LAST'),
                           # A recruitment of 0 has no logarithm.
                           ('table = zero.csv\nmean = arithmetic\nyears = 2000-2003',
                            'zero.csv:3: error: year 2001, age 1: recruitment 0 is not above 0')]:
            with self.subTest(body=body):
                table = '' if body.startswith('table') else 'table = n.csv\n'
                status, err = self.convert('[sr.txt]\nquantity = spawner-recruit\ndecimals = 2\n'
                                           f'{table}{body}\n', run)
                self.assertEqual(status, 1)
                self.assertIn(text, err)

    def test_fills_of_a_missing_age_and_year(self):
        """Weights from age 2 while the numbers start at age 1; catches ending a year before the
        numbers."""
        ages, years = (1, 2, 3), (2000, 2001)
        n = {(y, a): 1000.0 * a + y for y in years for a in ages}
        f = {(y, a): 0.1 * a for y in years for a in ages}
        m = {(y, a): 0.2 for y in years for a in ages}
        for name, cells in [('n.csv', n), ('f.csv', f), ('m.csv', m),
                            ('c.csv', {(2000, a): 10.0 * a for a in ages}),
                            ('w.csv', {(y, a): 0.1 * a + (y - 2000) / 100 for y in years
                                       for a in (2, 3)})]:
            write(self.path(name), long_csv(cells))
        weights = '[w.txt]\nquantity = weights\ndecimals = 3\ntable.fleet0 = w.csv\n' \
                  'table.fleet1 = w.csv\n'
        status, err = self.convert(
            weights + 'fill.fleet0 = 1: next\nfill.fleet1 = 1: 0.05\n'
            '[c.txt]\nquantity = catches\ndecimals = 3\ntable.fleet1 = c.csv\n'
            'derive_last_year = catch-equation\nnumbers = n.csv\nf = f.csv\nm = m.csv\n')
        self.assertEqual(status, 0, err)
        self.assertEqual(self.read('w.txt'), ' 1 0 2000 0.200 0.200 0.300\n'
                                             ' 1 0 2001 0.210 0.210 0.310\n'
                                             ' 1 1 2000 0.050 0.200 0.300\n'
                                             ' 1 1 2001 0.050 0.210 0.310\n')
        self.assertEqual(self.read('w-note.txt').splitlines()[1:3], [
            "  box 1, fleet 0, age 1: not in w.csv, written as age 2's value (next) in 2000-2001",
            '  box 1, fleet 1, age 1: not in w.csv, written as 0.05 (given) in 2000-2001'])
        caught = [n[2001, a] * f[2001, a] / (f[2001, a] + 0.2) * (1 - math.exp(-f[2001, a] - 0.2))
                  for a in ages]
        self.assertEqual(self.read('c.txt'), ' 1 1 2000 10.000 20.000 30.000\n'
                         ' 1 1 2001 ' + ' '.join(f'{c:.3f}' for c in caught) + '\n')
        note = self.read('c-note.txt').splitlines()
        self.assertIn('year 2001: not in c.csv, derived by the catch equation', note[1])
        self.assertEqual(note[2], f'    age 1: N 3001, F 0.1, M 0.2: C {caught[0]:.6g}')
        for text in ('w.txt: note: box 1, fleet 0, age 1: 2 cells not in w.csv filled; see '
                     'w-note.txt', 'c.txt: note: box 1, fleet 1, year 2001: 3 catches not in '
                     'c.csv derived by the catch equation; see c-note.txt'):
            self.assertIn(text, err)
        # Without the rules, the same tables stop the conversion.
        os.remove(self.path('w.txt'))
        status, err = self.convert(weights)
        self.assertEqual(status, 1)
        self.assertIn('w.csv: error: no value for year 2000, age 1', err)

    def test_rules_the_recipe_cannot_use(self):
        write(self.path('w.csv'), long_csv({(y, a): 0.1 for y in (2000, 2001) for a in (2, 3)}))
        weights = '[w.txt]\nquantity = weights\ndecimals = 3\ntable.fleet1 = w.csv\n' \
                  'table.fleet0 = w.csv\nfill.fleet0 = '
        for rule, text in [('1 next', '"1 next" is not AGE: next or AGE: VALUE'),
                           ('0: next', 'age 0 is not an age of the run (1-3)'),
                           ('3: next', 'age 3 is the last age: it has no next age to take from'),
                           ('1: 0.1, 1: next', 'age 1 is given two rules'),
                           ('1: small', 'age 1: "small" is neither next nor a number of 0 or more'),
                           ('1: 0', 'age 1: weight 0 is not above 0')]:
            with self.subTest(rule=rule):
                status, err = self.convert(weights + rule + '\n')
                self.assertEqual(status, 1)
                self.assertIn('[w.txt] fill.fleet0: ' + text, err)
        catches = '[c.txt]\nquantity = catches\ndecimals = 3\ntable.fleet1 = w.csv\n' \
                  'numbers = w.csv\nf = w.csv\nm = w.csv\nderive_last_year = '
        for rule, run, text in [
                ('mean', None, 'derive_last_year = mean: the one rule is catch-equation'),
                ('catch-equation', self.RUN + 'fleets = 2\n', 'derive_last_year needs one fleet '
                 'in box 1: the catch equation gives the catch of all fleets')]:
            with self.subTest(rule=rule):
                status, err = self.convert(catches + rule + '\n', run)
                self.assertEqual(status, 1)
                self.assertIn(text, err)


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as fh:
        fh.write(data)


class ImpossibleValues(unittest.TestCase):
    """A value no input can hold, or a missing-value code, stops the conversion with the cell
    named; nothing is written."""

    RUN = '[run]\nfirst_year = 2000\nlast_year = 2000\nfirst_age = 1\nlast_age = 2\n'

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix='hake-conv-')

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_tables_of_impossible_values(self):
        # (section of the recipe, age 2's value in bad.csv (line 3), what stderr must say)
        cases = [
            ('quantity = abundance\ntable = bad.csv', '-0.5', ':3: error: year 2000, age 2: '
             'number -0.5 is below 0'),
            ('quantity = fishing-mortality\ntable = bad.csv', '-0.5', 'F -0.5 is below 0'),
            ('quantity = catches\ntable.fleet1 = bad.csv', '-3', 'catch -3 is below 0'),
            ('quantity = natural-mortality\ntable = bad.csv', '-0.2', 'M -0.2 is below 0'),
            ('quantity = transfer\ntable = bad.csv', '1.2', 'transfer coefficient 1.2 is '
             'above 1'),
            ('quantity = discards\ntable.fleet1 = bad.csv', '1.5', 'discard fraction 1.5 is '
             'above 1'),
            ('quantity = discards\ndiscards.fleet1 = bad.csv\ncatches.fleet1 = ok.csv', '-2',
             'discard number -2 is below 0'),
            ('quantity = discards\ndiscards.fleet1 = ok.csv\ncatches.fleet1 = bad.csv', '-2',
             'catch -2 is below 0'),
            ('quantity = weights\ntable.fleet0 = ok.csv\ntable.fleet1 = bad.csv', '0',
             'weight 0 is not above 0; fallback.fleet1 = TABLE gives weights for such cells'),
            ('quantity = weights\ntable.fleet0 = bad.csv\ntable.fleet1 = ok.csv', '-0.2',
             'weight -0.2 is not above 0; fallback.fleet0'),
            # The fallback's weight is checked where the table's is 0 or below.
            ('quantity = weights\ntable.fleet0 = ok.csv\ntable.fleet1 = zero.csv\n'
             'fallback.fleet1 = bad.csv', '0', 'bad.csv:3: error: year 2000, age 2: weight 0 is '
             'not above 0 (and ' + os.path.join(self.tmp, 'zero.csv') + ' has none above 0'),
            ('quantity = weights\ntable.fleet0 = ok.csv\nmaturity.fleet0 = bad.csv\n'
             'table.fleet1 = ok.csv', '7', 'proportion mature 7 is above 1'),
            ('quantity = weights\ntable.fleet0 = ok.csv\nmaturity.fleet0 = bad.csv\n'
             'table.fleet1 = ok.csv', '-0.01', 'proportion mature -0.01 is below 0'),
            # Missing-value codes are reported as missing, whatever the quantity.
            ('quantity = abundance\ntable = bad.csv', '-1', ':3: error: no value for year 2000, '
             'age 2: "-1" marks a missing value'),
            ('quantity = fishing-mortality\ntable = bad.csv', '-999', '"-999" marks a missing'),
            ('quantity = catches\ntable.fleet1 = bad.csv', 'NA', '"NA" marks a missing value'),
            ('quantity = abundance\ntable = bad.csv', '', '"" marks a missing value'),
            ('quantity = abundance\ntable = bad.csv', 'inf', '"inf" is not a finite number'),
            # One value for every cell is checked too.
            ('quantity = abundance\nconstant = -1', None, '[x.txt] constant = -1 is below 0'),
            ('quantity = weights\nconstant = 0', None, '[x.txt] constant = 0 is not above 0'),
            ('quantity = discards\nconstant = 2', None, '[x.txt] constant = 2 is above 1'),
            ('quantity = discards\ndiscards.fleet1 = ok.csv\ncatches.fleet1 = ok.csv\n'
             'max_fraction = 1.5', None, '[x.txt] max_fraction = 1.5 is above 1'),
        ]
        for body, bad, text in cases:
            with self.subTest(body=body, bad=bad):
                shutil.rmtree(self.tmp)
                write(os.path.join(self.tmp, 'ok.csv'), 'year,age,value\n2000,1,0.5\n2000,2,0.5\n')
                write(os.path.join(self.tmp, 'zero.csv'), 'year,age,value\n2000,1,0\n2000,2,0\n')
                write(os.path.join(self.tmp, 'bad.csv'),
                      f'year,age,value\n2000,1,0.5\n2000,2,{bad}\n')
                write(os.path.join(self.tmp, 'r.ini'),
                      self.RUN + f'[x.txt]\n{body}\ndecimals = 2\n'
                      '[n.txt]\nquantity = abundance\ntable = ok.csv\ndecimals = 1\n')
                status, err = call(csv_to_inputs, os.path.join(self.tmp, 'r.ini'))
                self.assertEqual(status, 1, err)
                self.assertIn(text, err)
                if bad is not None:
                    self.assertIn(os.path.join(self.tmp, 'bad.csv') + ':3: error: ', err)
                # The other file of the recipe is not written either.
                self.assertEqual(sorted(f for f in os.listdir(self.tmp) if f.endswith('.txt')),
                                 [])

    def test_cells_are_counted_once_per_table(self):
        """A table used by two files reports each bad cell once; the others are counted."""
        write(os.path.join(self.tmp, 'c.csv'), long_csv({(2000, a): -1.5 for a in (1, 2)}))
        write(os.path.join(self.tmp, 'r.ini'),
              self.RUN + '[c.txt]\nquantity = catches\ntable.fleet1 = c.csv\ndecimals = 0\n'
              '[d.txt]\nquantity = discards\ndiscards.fleet1 = c.csv\ncatches.fleet1 = c.csv\n'
              'decimals = 2\n')
        self.assertEqual(csv_to_inputs.convert(os.path.join(self.tmp, 'r.ini')), [
            os.path.join(self.tmp, 'c.csv') + ':2: error: year 2000, age 1: catch -1.5 is below 0'
            ' (and 1 more cells)',
            os.path.join(self.tmp, 'c.csv') + ':2: error: year 2000, age 1: discard number -1.5 '
            'is below 0 (and 1 more cells)'])

    def test_a_missing_code_in_the_cod_tables_is_never_written(self):
        """Age 6 of 2017 written as -1 in the working group's numbers: the row is left out and
        reported, the conversion stops and naa.txt is not written; an F of -0.5 and a proportion
        mature of 7 are refused with their cells."""
        work = os.path.join(self.tmp, 'source')
        shutil.copytree(os.path.join(NEACOD, 'source'), work)
        edits = {'natage.csv': ('2017,688190,190512,187642,241052,',
                                '2017,688190,190512,187642,-1,'),
                 'fatage.csv': ('2017,0.0118,0.0748,0.1887,', '2017,0.0118,0.0748,-0.5,'),
                 'maturity.csv': ('2017,0,0.002,0.004,0.148,', '2017,0,0.002,0.004,7,')}
        for name, (old, new) in edits.items():
            path = os.path.join(work, 'wide', name)
            with open(path) as fh:
                text = fh.read()
            self.assertIn(old, text)
            write(path, text.replace(old, new))
        wide = sorted(os.path.join(work, 'wide', f) for f in os.listdir(os.path.join(work, 'wide')))
        r = run('wide_to_long.py', '--out-dir', os.path.join(work, 'long'), *wide)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn('natage.csv:73: warning: row 2017 left out: missing value at age 6 (-1)',
                      r.stderr)
        out = os.path.join(self.tmp, 'out')
        r = run('csv_to_inputs.py', os.path.join(work, 'inputs.ini'), '--out', out)
        self.assertEqual(r.returncode, 1)
        long = os.path.join(work, 'long')
        self.assertIn(f'{long}/natage.csv: error: no value for year 2017, age 3 (and 12 more '
                      f'cells)', r.stderr)
        self.assertIn(f'{long}/fatage.csv:927: error: year 2017, age 5: F -0.5 is below 0',
                      r.stderr)
        self.assertIn(f'{long}/maturity.csv:928: error: year 2017, age 6: proportion mature 7 is '
                      f'above 1', r.stderr)
        self.assertFalse(os.path.exists(out))


class MessyFiles(Scratch):
    """Tables as they come from spreadsheets and other programs: read when their form is clear,
    otherwise refused with FILE: error: (never an exception), and then nothing is written."""


    def test_wide_tables(self):
        good = 'Year,3,4\n2000,1.5,2\n'
        want = 'year,age,value\n2000,3,1.5\n2000,4,2\n'
        # (files, extra arguments, exit status, text of stderr, the long tables written)
        cases = [
            ({'semi.csv': 'Year;3;4\n2000;1,5;2\n'}, [], 0, '', {'semi.csv': want}),
            ({'bom.csv': '\ufeff' + good}, [], 0, '', {'bom.csv': want}),
            ({'u16.tsv': good.replace(',', '\t').encode('utf-16')}, [], 0, '', {'u16.csv': want}),
            ({'plus.csv': 'Year,3,4plus\n2000,1.5,2\n'}, [], 0, '', {'plus.csv': want}),
            ({'natage.csv': good, 'natage.tsv': good.replace(',', '\t')}, [], 1,
             'natage.csv and {tmp}/natage.tsv would both be written to {out}/natage.csv', {}),
            # A table that cannot be read is reported, and so are the faults after it.
            ({'a.csv': b'Year,3,4\n2000,1.5,2\nR\xe9f,1,2\n', 'b.csv': 'Year,3\n2000,1,2\n'},
             [], 1, '{tmp}/a.csv:3: error: byte 0xE9 is not UTF-8 text', {}),
            ({'a.csv': b'Year,3,4\n2000,1.5,2\nR\xe9f,1,2\n', 'b.csv': 'Year,3\n2000,1,2\n'},
             [], 1, '{tmp}/b.csv:2: error: 2 values for 1 columns', {}),
            ({'nobom.csv': good.encode('utf-16-le')}, [], 1,
             'nobom.csv:1: error: the file holds NUL bytes', {}),
            ({'sp.csv': 'Year 3 4\n2000 1.5 2\n'}, ['--orient', 'years-by-ages'], 1,
             'sp.csv:1: error: the first line holds one cell, "Year 3 4"', {}),
            ({'head.csv': 'Year,3,4\n'}, [], 1, 'head.csv: error: no row of the table has a '
             'value in every column', {}),
            ({'twice.csv': 'Year,3,3+\n2000,1,2\n'}, [], 1, 'twice.csv:1: error: age 3 is named '
             'twice', {}),
            ({'rows.csv': 'Year,3\n2000,1\n2000,2\n'}, [], 1, 'rows.csv:3: error: row 2000 given '
             'twice (first at line 2)', {}),
            ({'g.csv': good}, ['--out-dir', '{tmp}/g.csv'], 1, 'g.csv: error: --out-dir is a '
             'file, not a folder', {}),
        ]
        for files, extra, status, text, written in cases:
            with self.subTest(files=sorted(files), extra=extra):
                shutil.rmtree(self.tmp)
                for name, content in files.items():
                    if isinstance(content, str):
                        content = content.encode('utf-8')
                    write_bytes(self.path(name), content)
                out = self.path('long')
                extra = [e.format(tmp=self.tmp) for e in extra]
                args = (extra if '--out-dir' in extra else ['--out-dir', out] + extra)
                got_status, err = call(wide_to_long, *args, *sorted(self.path(n) for n in files))
                self.assertEqual(got_status, status, err)
                self.assertIn(text.format(tmp=self.tmp, out=out), err)
                got = {}
                if os.path.isdir(out):
                    for name in os.listdir(out):
                        with open(os.path.join(out, name)) as fh:
                            got[name] = fh.read()
                self.assertEqual(got, written)

    def test_long_tables_and_recipes(self):
        run_ = '[run]\nfirst_year = 2000\nlast_year = 2000\nfirst_age = 3\nlast_age = 4\n'
        good = 'year,age,value\n2000,3,1.5\n2000,4,2\n'
        recipe = run_ + '[n.txt]\nquantity = abundance\ntable = n.csv\ndecimals = 1\n'
        # (recipe, n.csv, extra arguments, exit status, text of stderr)
        cases = [
            ('\ufeff' + recipe, '\ufeff' + good, [], 0, ''),
            (recipe.encode('utf-16'), good.encode('utf-16'), [], 0, ''),
            (recipe, good.replace(',', ';').replace('1.5', '1,5'), [], 0, ''),
            (recipe, b'year,age,value\n2000,3,1.5\n2000,4,\xb02\n', [], 1,
             '{tmp}/n.csv:3: error: byte 0xB0 is not UTF-8 text'),
            (recipe.encode('latin-1') + b'; \xe9\n', good, [], 1,
             '{tmp}/r.ini:10: error: byte 0xE9 is not UTF-8 text'),
            (recipe.replace('decimals = 1', 'decimals = -1'), good, [], 1,
             '[n.txt] decimals = -1 is below 0'),
            (run_ + '[d.txt]\nquantity = discards\ndiscards.fleet1 = n.csv\ncatches.fleet1 = '
             'n.csv\nmax_fraction = abc\ndecimals = 1\n', good, [], 1,
             '[d.txt] max_fraction = abc is not a number'),
            (recipe, good, ['--out', '{tmp}/n.csv'], 1, 'n.csv: error: --out is a file, not a '
             'folder'),
            (recipe, good.replace('2000,4,', '2000,4plus,'), [], 1,
             'n.csv: error: no value for year 2000, age 4; the table has age "4plus", which is '
             'not a whole number'),
            (recipe + '[../x.txt]\nquantity = abundance\ntable = n.csv\ndecimals = 1\n', good,
             [], 1, '[../x.txt] is not a file name'),
        ]
        for text_r, text_n, extra, status, text in cases:
            with self.subTest(recipe=text_r, table=text_n, extra=extra):
                shutil.rmtree(self.tmp)
                for name, content in (('r.ini', text_r), ('n.csv', text_n)):
                    write_bytes(self.path(name), content.encode('utf-8')
                                if isinstance(content, str) else content)
                got_status, err = call(csv_to_inputs, self.path('r.ini'),
                                       *[e.format(tmp=self.tmp) for e in extra])
                self.assertEqual(got_status, status, err)
                self.assertIn(text.format(tmp=self.tmp), err)
                if status == 0:
                    self.assertEqual(self.read_n(), ' 1 2000 1.5 2.0\n')
                else:
                    self.assertFalse(os.path.exists(self.path('n.txt')))

    def test_a_file_that_cannot_be_written_leaves_the_others_unwritten(self):
        write(self.path('n.csv'), 'year,age,value\n2000,3,1.5\n2000,4,2\n')
        write(self.path('r.ini'), '[run]\nfirst_year = 2000\nlast_year = 2000\nfirst_age = 3\n'
              'last_age = 4\n[a.txt]\nquantity = abundance\ntable = n.csv\ndecimals = 1\n'
              '[z.txt]\nquantity = abundance\ntable = n.csv\ndecimals = 1\n')
        os.mkdir(self.path('z.txt.tmp'))  # in the way of z.txt's temporary file
        status, err = call(csv_to_inputs, self.path('r.ini'))
        self.assertEqual(status, 1)
        self.assertIn(self.path('z.txt.tmp') + ': error: cannot write', err)
        self.assertEqual(sorted(os.listdir(self.tmp)), ['n.csv', 'r.ini', 'z.txt.tmp'])

    def read_n(self):
        with open(self.path('n.txt')) as fh:
            return fh.read()


if __name__ == '__main__':
    unittest.main()
