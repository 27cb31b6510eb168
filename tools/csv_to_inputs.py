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
values of one year (`year`, default the last assessment year).

Relative table names are taken from the recipe's folder; files are written to --out (default:
the recipe's folder) under a temporary name and renamed when complete. Faults are reported as
FILE:LINE: error: message on stderr, exit status 1; a wrong command line gives exit status 2.
Standard library only.
"""
import argparse
import configparser
import csv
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


def build(recipe, name, sec, errors):
    """Text of one input file."""
    quantity = sec.get('quantity', '')
    if quantity not in QUANTITIES:
        raise RecipeError(f'{recipe.path}: error: [{name}] quantity "{quantity}" is not one of '
                          + ', '.join(QUANTITIES))
    fleets, by_year = QUANTITIES[quantity]
    decimals = recipe._int(sec, 'decimals')
    tables = {}

    def table(k, required=True):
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
                if quantity == 'discards' and key('table', b, g) not in sec:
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

                    def cell(y, a, t=t, fb=fb):
                        v = t.value(y, a, errors)
                        return fb.value(y, a, errors) if fb is not None and v <= 0 else v
                for y in years:
                    vals = [cell(y, a) for a in ages]
                    lines.append(f' {b} {g} {y} ' + ' '.join(fmt(v, decimals) for v in vals))
    return ''.join(line + '\n' for line in lines)


def convert(recipe_path, out_dir=None):
    """Writes every file of the recipe; returns the list of error lines (empty on success)."""
    recipe = Recipe(recipe_path)
    out_dir = out_dir or recipe.dir
    errors = []
    texts = {}
    for name, sec in recipe.files:
        before = len(errors)
        text = build(recipe, name, sec, errors)
        if len(errors) == before:
            texts[name] = text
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
        description='Write hakecast text input files from long CSV tables (year,age,value).')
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
