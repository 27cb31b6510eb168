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
                             ; discards | natural-mortality | transfer |
                             ; discard-weights | spawner-recruit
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

Discard weights (`quantity = discard-weights`, the file of the programs' --discard-weights,
laid out as the fleet records of the weights): `table.fleetG` the discard weights,
`discards.fleetG` the discard numbers and `fallback.fleetG` the weights (landings weights, say)
written where the discard weight is 0 but fish were discarded; each such cell is listed in the
output's note. A weight of 0 where nothing was discarded stays 0.

Constant recruitment (`quantity = spawner-recruit`): `table` the numbers at age, whose first age
is the recruitment, `mean = geometric` (or `arithmetic`) and `years = 1981-2016`: one record per
box, code 0 (used as it stands), the mean of those years' recruitments, then the sample standard
deviation of their logs, the lag-one autocorrelation of the log deviations and the log residual
of the last assessment year around the mean (`decimals` for the mean).

Gaps. `fill.fleetG = 1: next` (`fill`, `fill.box2` ... as the `table` keys) gives age 1, where its
table has no value, the value of age 2 of the same year; `fill.fleetG = 1: 0.05` a given value;
several rules are separated by commas. In a catch file, `derive_last_year = catch-equation` with
`numbers`, `f` and `m` tables (`numbers.box2` ...) derives the catches that the last assessment
year lacks from that year's N, F and M: C = N F/(F+M) (1 - exp(-(F+M))); one fleet per box only.
Every value so written is listed in a note beside the file (caa-note.txt for caa.txt) and
counted on stderr.

Maturity that changes by year. The control file holds one maturity ogive for all years, but an
assessment's maturity often changes from year to year. Give the weights file
`maturity.fleet0 = TABLE` (`maturity.box2.fleet0` for box 2), a long table of the proportion
mature by year and age: the spawning-stock weights (fleet 0) are then written as weight times
that year's maturity, with at least 6 significant digits, and a note, maturity-fold.txt, is
written beside the files. Set the maturity of the control file to 1 at every age: the program's
spawning stock of every assessment year is then the assessment's, where the spawning month of
the control file (the month of the fleet-0 growth line) is the one the assessment uses. The
projection years use the last assessment year's folded weights, that is its maturity.

What is refused. Values that no input can hold stop the conversion with the table, line, year
and age of the cell: a negative number at age, F, catch or M; a weight of 0 or below where no
`fallback` table gives one above 0; a proportion mature (maturity.fleet0), a discard fraction
or a transfer coefficient outside 0-1. A missing value (NA, an empty cell, or a
code such as -1 or -999) is never written: a cell the recipe needs that is missing is reported
as missing. Discard numbers over catch numbers above `max_fraction` are written as
`max_fraction`, with a note on stderr.

Tables and the recipe are read as UTF-8 (a byte-order mark is dropped) or UTF-16 with a
byte-order mark; a table may be comma-, tab- or semicolon-separated. Relative table names are
taken from the recipe's folder; files are written to --out (default: the recipe's folder) under a
temporary name and renamed when all are complete. Faults are reported as FILE:LINE: error:
message on stderr, exit status 1, and then nothing is written; a wrong command line gives exit
status 2. Standard library only.
"""
import argparse
import configparser
import math
import os
import sys

from recipe_rules import (DiscardWeightFallback, Filled, LastYearByEquation, RuleError,
                          mean_recruitment, parse_fill)
from long_tables import DISCARD_NUMBER, LIMITS, MATURITY, Constant, Faults, Limit, Table
from wide_to_long import TableError, make_folder, read_text, write_set

QUANTITIES = {
    # quantity: (fleets: None | 'from0' | 'from1', by year)
    'abundance': (None, True),
    'fishing-mortality': (None, True),
    'weights': ('from0', True),
    'catches': ('from1', True),
    'discards': ('from1', True),
    'natural-mortality': (None, False),
    'transfer': (None, False),
    'discard-weights': ('from1', True),
    'spawner-recruit': (None, False),
}


class RecipeError(Exception):
    pass


class Recipe:
    def __init__(self, path):
        self.path = path
        self.dir = os.path.dirname(path)  # kept relative, so that messages name tables short
        cp = configparser.ConfigParser(inline_comment_prefixes=(';',), interpolation=None)
        cp.optionxform = str
        try:
            cp.read_string(read_text(path), source=path)
        except OSError as e:
            raise RecipeError(f'{path}: error: cannot open the recipe ({e.strerror})')
        except TableError as e:
            raise RecipeError(str(e))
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
        first_age = self._int(run, 'first_age', low=0)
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
        for name, _ in self.files:
            if os.path.basename(name) != name or name in ('.', '..'):
                raise RecipeError(f'{path}: error: [{name}] is not a file name: the files are '
                                  f'written to one folder')

    def _int(self, sec, key, default=None, low=None):
        if key not in sec:
            if default is None:
                raise RecipeError(f'{self.path}: error: [{sec.name}] needs {key}')
            return default
        try:
            v = int(sec[key])
        except ValueError:
            raise RecipeError(f'{self.path}: error: [{sec.name}] {key} = {sec[key]} is not a '
                              f'whole number')
        if low is not None and v < low:
            raise RecipeError(f'{self.path}: error: [{sec.name}] {key} = {v} is below {low}')
        return v

    def _number(self, sec, key, default, limit):
        """A number of the recipe that a limit bounds."""
        try:
            v = float(sec.get(key, default))
        except ValueError:
            v = math.nan
        problem = 'not a number' if not math.isfinite(v) else limit.problem(v)
        if problem:
            raise RecipeError(f'{self.path}: error: [{sec.name}] {key} = {sec[key]} is {problem}')
        return v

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


def build(recipe, name, sec, faults, folded=None, ruled=None):
    """Text of one input file; the boxes whose fleet-0 weights take a maturity are added to
    folded, the tables whose missing cells the recipe's rules gave values to, to ruled."""
    quantity = sec.get('quantity', '')
    if quantity not in QUANTITIES:
        raise RecipeError(f'{recipe.path}: error: [{name}] quantity "{quantity}" is not one of '
                          + ', '.join(QUANTITIES))
    fleets, by_year = QUANTITIES[quantity]
    limit = LIMITS[quantity]
    decimals = recipe._int(sec, 'decimals', low=0)
    ruled = [] if ruled is None else ruled
    tables = {}
    constant = None
    if 'constant' in sec:
        constant = Constant(recipe._number(sec, 'constant', None, limit))

    def table(k, required=True, b=1, where=None, fill=True):
        if constant is not None and not k.startswith(('fallback', 'maturity')):
            return constant
        if k not in sec:
            if required:
                raise RecipeError(f'{recipe.path}: error: [{name}] needs {k}')
            return None
        p = recipe.table_path(sec[k])
        if p not in tables:
            tables[p] = Table(p, faults)
            tables[p].label = sec[k]
        return filled(tables[p], k, b, where) if fill else tables[p]

    def filled(t, k, b, where):
        """The table with the recipe's fills of its missing ages, if any."""
        fill = 'fill' + k[len('table'):] if k.startswith('table') else None
        if fill not in sec:
            return t
        try:
            rules = parse_fill(sec[fill], recipe.ages[b])
        except RuleError as e:
            raise RecipeError(f'{recipe.path}: error: [{name}] {fill}: {e}')
        for a, v in rules.items():
            problem = limit.problem(v) if v != 'next' else None
            if problem:
                raise RecipeError(f'{recipe.path}: error: [{name}] {fill}: age {a}: {limit.what} '
                                  f'{v:g} is {problem}')
        return Filled(t, rules, where or f'box {b}', ruled)

    def catches(b, g, where):
        """The catch table, its last year derived by the catch equation if the recipe says so."""
        k = key('table', b, g)
        rule = sec.get('derive_last_year')
        if rule is None:
            return table(k, b=b, where=where)
        if rule != 'catch-equation':
            raise RecipeError(f'{recipe.path}: error: [{name}] derive_last_year = {rule}: the '
                              f'one rule is catch-equation')
        if recipe.fleets[b] != 1:
            raise RecipeError(f'{recipe.path}: error: [{name}] derive_last_year needs one fleet '
                              f'in box {b}: the catch equation gives the catch of all fleets')
        sources = [table(key(k, b), b=b) for k in ('numbers', 'f', 'm')]
        limits = [LIMITS[q] for q in ('abundance', 'fishing-mortality', 'natural-mortality')]
        # The fills go outside: the derived year holds every age, and a fill from the next age
        # of an earlier year reads the table.
        t = LastYearByEquation(table(k, b=b, fill=False), recipe.last_year, sources, limits,
                               where, ruled)
        return filled(t, k, b, where)

    years = list(range(recipe.first_year, recipe.last_year + 1))
    if quantity == 'spawner-recruit':
        return spawner_recruit(recipe, name, sec, faults, table, decimals)
    lines = []
    for b in range(1, recipe.boxes + 1):
        ages = recipe.ages[b]
        if fleets is None and by_year:
            t = table(key('table', b), b=b)
            for y in years:
                vals = [t.value(y, a, faults, limit) for a in ages]
                lines.append(f' {b} {y} ' + ' '.join(fmt(v, decimals) for v in vals))
        elif fleets is None:
            t = table(key('table', b), b=b)
            y = recipe._int(sec, 'year', recipe.last_year)
            vals = [t.value(y, a, faults, limit) for a in ages]
            lines.append(f' {b} ' + ' '.join(fmt(v, decimals) for v in vals))
        else:
            first = 0 if fleets == 'from0' else 1
            for g in range(first, recipe.fleets[b] + 1):
                where = f'box {b}, fleet {g}'
                mat = None
                if quantity == 'discards' and key('table', b, g) not in sec and not constant:
                    d = table(key('discards', b, g))
                    c = table(key('catches', b, g))
                    cap = recipe._number(sec, 'max_fraction', '1', Limit('max_fraction', 1))

                    def cell(y, a, d=d, c=c, cap=cap):
                        dv = d.value(y, a, faults, DISCARD_NUMBER)
                        cv = c.value(y, a, faults, LIMITS['catches'])
                        f = dv / cv if cv > 0 else 0.0
                        if f > cap:
                            faults.note(f'{d.path}:{d.line(y, a)}: note: year {y}, age {a}: '
                                        f'discards over catches {f:.6g} written as max_fraction '
                                        f'{cap:g}', group=(d.path, 'cap'), cell=(d.path, y, a, 'cap'))
                            f = cap
                        return f
                elif quantity == 'discard-weights':
                    t = DiscardWeightFallback(
                        table(key('table', b, g), b=b, where=where),
                        table(key('discards', b, g), b=b),
                        table(key('fallback', b, g), required=False, b=b), where, ruled,
                        f'; {key("fallback", b, g)} = TABLE gives weights for such cells',
                        DISCARD_NUMBER)

                    def cell(y, a, t=t):
                        return t.value(y, a, faults, limit)
                elif quantity == 'catches':
                    t = catches(b, g, where)

                    def cell(y, a, t=t):
                        return t.value(y, a, faults, limit)
                else:
                    t = table(key('table', b, g), b=b, where=where)
                    fb = table(key('fallback', b, g), required=False, b=b)
                    mat = table(key('maturity', b, g), required=False) \
                        if quantity == 'weights' and g == 0 else None
                    if mat is not None and folded is not None:
                        folded.append((b, sec[key('maturity', b, g)]))
                    # A weight of 0 or below is taken from the fallback, if the recipe has one:
                    # then the fallback's weight is the one checked.
                    weights = quantity == 'weights'
                    own = None if weights and fb is not None else limit
                    tail = (f'; {key("fallback", b, g)} = TABLE gives weights for such cells'
                            if weights and fb is None else '')

                    def cell(y, a, t=t, fb=fb, mat=mat, own=own, tail=tail):
                        v = t.value(y, a, faults, own, tail)
                        if fb is not None and v <= 0:
                            v = fb.value(y, a, faults, limit, f' (and {t.path} has none above 0 '
                                                              f'there)')
                        if mat is not None:
                            v *= mat.value(y, a, faults, MATURITY)
                        return v
                for y in years:
                    vals = [cell(y, a) for a in ages]
                    form = fmt if mat is None else fmt_significant
                    lines.append(f' {b} {g} {y} ' + ' '.join(form(v, decimals) for v in vals))
    return ''.join(line + '\n' for line in lines)


def spawner_recruit(recipe, name, sec, faults, table, decimals):
    """One record per box: a constant relation used as it stands (code 0) at the geometric or
    arithmetic mean of the recruitments (numbers at the first age) of the stated years."""
    mean = sec.get('mean', '')
    if mean not in ('geometric', 'arithmetic'):
        raise RecipeError(f'{recipe.path}: error: [{name}] needs mean = geometric or mean = '
                          f'arithmetic')
    first, sep, last = sec.get('years', '').partition('-')
    try:
        span = range(int(first), int(last) + 1) if sep else None
    except ValueError:
        span = None
    if not span or len(span) < 2 or span[0] < recipe.first_year or span[-1] > recipe.last_year:
        raise RecipeError(f'{recipe.path}: error: [{name}] needs years = FIRST-LAST, at least two '
                          f'years within {recipe.first_year}-{recipe.last_year}')
    lines = []
    for b in range(1, recipe.boxes + 1):
        t = table(key('table', b), b=b)
        a = recipe.ages[b][0]
        recruits = {y: t.value(y, a, faults, LIMITS['spawner-recruit']) for y in span}
        last = t.value(recipe.last_year, a, faults, LIMITS['spawner-recruit'])
        if faults.errors:
            return ''
        level, sd, rho, residual = mean_recruitment(recruits, mean, last)
        lines.append(f' {b} 0 {fmt(level, decimals)} {fmt(0, decimals)} {sd:.4f} {rho:.4f} '
                     f'{residual:.5f}')
    return ''.join(line + '\n' for line in lines)


def rules_note(name, recipe, ruled):
    """The note beside a file some of whose values are not in their tables."""
    lines = [line for r in ruled for line in r.note_lines()]
    return (f'Values of {name} that are not in their tables, written by the rules of the recipe '
            f'{os.path.basename(recipe.path)}:\n' + ''.join(line + '\n' for line in lines)
            + 'Written by tools/csv_to_inputs.py.\n')


def fold_note(name, folded):
    boxes = '\n'.join(f'  box {b}: maturity from {table}' for b, table in folded)
    return (f'The spawning-stock weights (fleet 0) of {name} are weight at age times the\n'
            f'proportion mature of the same year and age:\n{boxes}\n'
            f'so the maturity of the control file must be 1 at every age of these boxes.\n'
            f"The spawning stock of every assessment year is then the assessment's, with the\n"
            f'spawning month of the control file (the month of the fleet-0 growth line) the one\n'
            f"the assessment uses; the projection years use the last year's folded weights.\n"
            f'Written by tools/csv_to_inputs.py.\n')


def convert(recipe_path, out_dir=None, notes=None):
    """Writes every file of the recipe, or none; returns the list of error lines (empty on
    success) and adds the notes to notes."""
    recipe = Recipe(recipe_path)
    out_dir = out_dir or recipe.dir or '.'
    faults = Faults()
    texts = {}
    for name, sec in recipe.files:
        folded, ruled = [], []
        texts[name] = build(recipe, name, sec, faults, folded, ruled)
        if folded:
            texts['maturity-fold.txt'] = fold_note(name, folded)
        if ruled:
            note = os.path.splitext(name)[0] + '-note.txt'
            if note in texts or note in dict(recipe.files):
                raise RecipeError(f'{recipe.path}: error: [{note}] is the note of {name}: give '
                                  f'the file another name')
            texts[note] = rules_note(name, recipe, ruled)
            for r in ruled:
                faults.note(f'{name}: note: {r.summary()}; see {note}')
    if notes is not None:
        notes.extend(Faults.lines(faults.notes))
    if faults.errors:
        return Faults.lines(faults.errors)
    fault = make_folder(out_dir, '--out') or write_set(
        {os.path.join(out_dir, name): text for name, text in texts.items()})
    return [fault] if fault else []


def main(argv=None):
    p = argparse.ArgumentParser(
        description=__doc__.split('\n\n')[0].replace('\n', ' '),
        epilog='\n\n'.join(__doc__.split('\n\n')[1:]),
        formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('recipe', help='INI file naming the years, ages and tables of every file')
    p.add_argument('--out', help="folder to write to (default: the recipe's folder)")
    a = p.parse_args(argv)
    notes = []
    try:
        errors = convert(a.recipe, a.out, notes)
    except RecipeError as e:
        print(e, file=sys.stderr)
        return 1
    for line in notes + errors:
        print(line, file=sys.stderr)
    if errors:
        print('nothing written', file=sys.stderr)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
