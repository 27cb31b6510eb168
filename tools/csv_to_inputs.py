#!/usr/bin/env python3
"""Write hakecast's text input files from long CSV tables (year,age,value), as assessment
outputs usually travel.

    tools/csv_to_inputs.py RECIPE.ini [--out DIR]

The recipe (an INI file) names the years and ages of the run and, for every input file to
write, the quantity, the tables it comes from and the number of decimals:

    [run]
    first_year = 1980        ; first and last assessment year
    last_year = 2017
    first_age = 1            ; ages of every box; last_age is the plus group
    last_age = 10
    boxes = 1                ; 1 or 2
    fleets = 1               ; fleets of box 1 (fleets.2 for box 2)

    [naa.txt]
    quantity = abundance     ; abundance | fishing-mortality | weights | catches |
                             ; discards | natural-mortality | transfer
    table = long/stock.n.csv ; box 1; table.box2 = ... for box 2
    decimals = 1

Fleet files take one table per fleet: `table.fleet0` (weights only: the spawning stock),
`table.fleet1`, ... (`table.box2.fleet1` for box 2). Weights may name `fallback.fleetG`, used
where the table's weight is 0 or below. Discards take either discard fractions (`table.fleetG`)
or discard numbers and catch numbers (`discards.fleetG`, `catches.fleetG`), whose ratio is
capped at `max_fraction` (default 1). Natural mortality and transfer coefficients take the
values of one year (`year`, default the last assessment year). Instead of tables, any file may
take one value for every cell: `constant = 0` writes discard fractions of zero, the file to give
when nothing is discarded (the program takes no "-1" for the discard file).

Maturity that changes by year. The control file holds one maturity ogive for all years, but an
assessment's maturity often changes from year to year. Give the weights file
`maturity.fleet0 = TABLE` (`maturity.box2.fleet0` for box 2), a long table of the proportion
mature by year and age: the spawning-stock weights (fleet 0) are then written as weight times
that year's maturity, with at least 6 significant digits, and a note, maturity-fold.txt, is
written beside the files. Set the maturity of the control file to 1 at every age: the program's
spawning stock of every assessment year is then the assessment's, where the spawning month of
the control file (the month of the fleet-0 growth line) is the one the assessment uses. The
projection years use the last assessment year's folded weights, that is its maturity.

Relative table names are taken from the recipe's folder; files are written to --out (default:
the recipe's folder) under a temporary name and renamed when complete. Faults are reported as
FILE:LINE: error: message on stderr, exit status 1; a wrong command line gives exit status 2.
Standard library only.
"""
import argparse
import configparser
import csv
import math
import os
import sys

QUANTITIES = {
    # quantity: (fleets: None | 'from0' | 'from1', by year)
    'abundance': (None, True),
    'fishing-mortality': (None, True),
    'weights': ('from0', True),
    'catches': ('from1', True),
    'discards': ('from1', True),
    'natural-mortality': (None, False),
    'transfer': (None, False),
}


class RecipeError(Exception):
    pass


class Table:
    """A long CSV table: value text by (year, age)."""

    def __init__(self, path, errors):
        self.path = path
        self.cells = {}
        self.lines = {}
        self.readable = False
        try:
            fh = open(path, newline='')
        except OSError as e:
            errors.append(f'{path}: error: cannot open the table ({e.strerror})')
            return
        with fh:
            rows = csv.reader(fh)
            header = next(rows, None)
            cols = [h.strip().lower() for h in header] if header else []
            if not all(k in cols for k in ('year', 'age', 'value')):
                errors.append(f'{path}:1: error: the first line must name the columns year, age '
                              f'and value')
                return
            iy, ia, iv = cols.index('year'), cols.index('age'), cols.index('value')
            self.readable = True
            for line, row in enumerate(rows, start=2):
                if not row or all(v.strip() == '' for v in row):
                    continue
                if len(row) <= max(iy, ia, iv):
                    errors.append(f'{path}:{line}: error: {len(row)} columns, {len(cols)} expected')
                    continue
                y, a, v = row[iy].strip(), row[ia].strip(), row[iv].strip()
                key = (y, a)
                if key in self.cells:
                    errors.append(f'{path}:{line}: error: year {y}, age {a} given twice (first at '
                                  f'line {self.lines[key]})')
                    continue
                try:
                    float(v)
                except ValueError:
                    errors.append(f'{path}:{line}: error: "{v}" is not a number')
                    continue
                self.cells[key] = v
                self.lines[key] = line

    def value(self, year, age, errors):
        v = self.cells.get((str(year), str(age)))
        if v is None:
            if self.readable:  # an unreadable table has been reported once already
                errors.append(f'{self.path}: error: no value for year {year}, age {age}')
            return 0.0
        return float(v)


class Recipe:
    def __init__(self, path):
        self.path = path
        self.dir = os.path.dirname(os.path.abspath(path))
        cp = configparser.ConfigParser(inline_comment_prefixes=(';',), interpolation=None)
        cp.optionxform = str
        try:
            with open(path) as fh:
                cp.read_file(fh)
        except OSError as e:
            raise RecipeError(f'{path}: error: cannot open the recipe ({e.strerror})')
        except configparser.Error as e:
            raise RecipeError(f'{path}: error: {e.message.splitlines()[0]}')
        if 'run' not in cp:
            raise RecipeError(f'{path}: error: no [run] section')
        run = cp['run']
        self.first_year = self._int(run, 'first_year')
        self.last_year = self._int(run, 'last_year')
        self.boxes = self._int(run, 'boxes', 1)
        if self.boxes not in (1, 2):
            raise RecipeError(f'{path}: error: boxes must be 1 or 2')
        if self.last_year < self.first_year:
            raise RecipeError(f'{path}: error: last_year is before first_year')
        first_age = self._int(run, 'first_age')
        self.ages = {}
        self.fleets = {}
        for b in range(1, self.boxes + 1):
            sfx = '' if b == 1 else f'.{b}'
            last = self._int(run, 'last_age' + sfx, self._int(run, 'last_age'))
            if last < first_age:
                raise RecipeError(f'{path}: error: last_age{sfx} is below first_age')
            self.ages[b] = list(range(first_age, last + 1))
            self.fleets[b] = self._int(run, 'fleets' + sfx, self._int(run, 'fleets', 1))
        self.files = [(name, cp[name]) for name in cp.sections() if name != 'run']

    def _int(self, sec, key, default=None):
        if key not in sec:
            if default is None:
                raise RecipeError(f'{self.path}: error: [{sec.name}] needs {key}')
            return default
        try:
            return int(sec[key])
        except ValueError:
            raise RecipeError(f'{self.path}: error: [{sec.name}] {key} = {sec[key]} is not a '
                              f'whole number')

    def table_path(self, name):
        return name if os.path.isabs(name) else os.path.join(self.dir, name)


def key(kind, b, g=None):
    k = kind if b == 1 else f'{kind}.box{b}'
    if g is not None:
        k += f'.fleet{g}'
    return k


def fmt(v, decimals):
    return f'{v:.{decimals}f}'


def fmt_significant(v, decimals, digits=6):
    """At least `decimals` decimals and at least `digits` significant digits."""
    if v != 0:
        decimals = max(decimals, digits - 1 - math.floor(math.log10(abs(v))))
    return fmt(v, decimals)


class Constant:
    """Stands for a table whose every cell holds one value."""

    def __init__(self, v):
        self.v = v

    def value(self, year, age, errors):
        return self.v


def build(recipe, name, sec, errors, folded=None):
    """Text of one input file; the boxes whose fleet-0 weights take a maturity are added to
    folded."""
    quantity = sec.get('quantity', '')
    if quantity not in QUANTITIES:
        raise RecipeError(f'{recipe.path}: error: [{name}] quantity "{quantity}" is not one of '
                          + ', '.join(QUANTITIES))
    fleets, by_year = QUANTITIES[quantity]
    decimals = recipe._int(sec, 'decimals')
    tables = {}
    constant = None
    if 'constant' in sec:
        try:
            constant = Constant(float(sec['constant']))
        except ValueError:
            raise RecipeError(f'{recipe.path}: error: [{name}] constant = {sec["constant"]} is '
                              f'not a number')

    def table(k, required=True):
        if constant is not None and not k.startswith(('fallback', 'maturity')):
            return constant
        if k not in sec:
            if required:
                raise RecipeError(f'{recipe.path}: error: [{name}] needs {k}')
            return None
        p = recipe.table_path(sec[k])
        if p not in tables:
            tables[p] = Table(p, errors)
        return tables[p]

    years = list(range(recipe.first_year, recipe.last_year + 1))
    lines = []
    for b in range(1, recipe.boxes + 1):
        ages = recipe.ages[b]
        if fleets is None and by_year:
            t = table(key('table', b))
            for y in years:
                vals = [t.value(y, a, errors) for a in ages]
                lines.append(f' {b} {y} ' + ' '.join(fmt(v, decimals) for v in vals))
        elif fleets is None:
            t = table(key('table', b))
            y = recipe._int(sec, 'year', recipe.last_year)
            vals = [t.value(y, a, errors) for a in ages]
            lines.append(f' {b} ' + ' '.join(fmt(v, decimals) for v in vals))
        else:
            first = 0 if fleets == 'from0' else 1
            for g in range(first, recipe.fleets[b] + 1):
                mat = None
                if quantity == 'discards' and key('table', b, g) not in sec and not constant:
                    d = table(key('discards', b, g))
                    c = table(key('catches', b, g))
                    cap = float(sec.get('max_fraction', '1'))

                    def cell(y, a, d=d, c=c, cap=cap):
                        cv = c.value(y, a, errors)
                        f = d.value(y, a, errors) / cv if cv > 0 else 0.0
                        return min(cap, max(0.0, f))
                else:
                    t = table(key('table', b, g))
                    fb = table(key('fallback', b, g), required=False)
                    mat = table(key('maturity', b, g), required=False) \
                        if quantity == 'weights' and g == 0 else None
                    if mat is not None and folded is not None:
                        folded.append((b, sec[key('maturity', b, g)]))

                    def cell(y, a, t=t, fb=fb, mat=mat):
                        v = t.value(y, a, errors)
                        v = fb.value(y, a, errors) if fb is not None and v <= 0 else v
                        return v * mat.value(y, a, errors) if mat is not None else v
                for y in years:
                    vals = [cell(y, a) for a in ages]
                    form = fmt if mat is None else fmt_significant
                    lines.append(f' {b} {g} {y} ' + ' '.join(form(v, decimals) for v in vals))
    return ''.join(line + '\n' for line in lines)


def fold_note(name, folded):
    boxes = '\n'.join(f'  box {b}: maturity from {table}' for b, table in folded)
    return (f'The spawning-stock weights (fleet 0) of {name} are weight at age times the\n'
            f'proportion mature of the same year and age:\n{boxes}\n'
            f'so the maturity of the control file must be 1 at every age of these boxes.\n'
            f"The spawning stock of every assessment year is then the assessment's, with the\n"
            f'spawning month of the control file (the month of the fleet-0 growth line) the one\n'
            f"the assessment uses; the projection years use the last year's folded weights.\n"
            f'Written by tools/csv_to_inputs.py.\n')


def convert(recipe_path, out_dir=None):
    """Writes every file of the recipe; returns the list of error lines (empty on success)."""
    recipe = Recipe(recipe_path)
    out_dir = out_dir or recipe.dir
    errors = []
    texts = {}
    for name, sec in recipe.files:
        before = len(errors)
        folded = []
        text = build(recipe, name, sec, errors, folded)
        if len(errors) == before:
            texts[name] = text
            if folded:
                texts['maturity-fold.txt'] = fold_note(name, folded)
    # Report each missing cell once per table, with the count of the others.
    seen, merged = {}, []
    for e in errors:
        head = e.split(': error: no value for')[0] if ': error: no value for' in e else None
        if head is None:
            merged.append(e)
        elif head in seen:
            seen[head] += 1
        else:
            seen[head] = 0
            merged.append(e)
    merged = [e + (f' (and {seen[e.split(": error: ")[0]]} more cells)'
                   if ': error: no value for' in e and seen[e.split(': error: ')[0]] else '')
              for e in merged]
    if merged:
        return merged
    os.makedirs(out_dir, exist_ok=True)
    for name, text in texts.items():
        path = os.path.join(out_dir, name)
        tmp = path + '.tmp'
        with open(tmp, 'w', newline='') as fh:
            fh.write(text)
        os.replace(tmp, path)
    return []


def main(argv=None):
    p = argparse.ArgumentParser(
        description=__doc__.split('\n\n')[0].replace('\n', ' '),
        epilog='\n\n'.join(__doc__.split('\n\n')[1:]),
        formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('recipe', help='INI file naming the years, ages and tables of every file')
    p.add_argument('--out', help="folder to write to (default: the recipe's folder)")
    a = p.parse_args(argv)
    try:
        errors = convert(a.recipe, a.out)
    except RecipeError as e:
        print(e, file=sys.stderr)
        return 1
    for e in errors:
        print(e, file=sys.stderr)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
