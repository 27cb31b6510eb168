"""What the input converter writes where a table has no value: the recipe's fills of an age, the
last year of catches from the catch equation, discard weights taken from another table; and the
constant recruitment at a mean of stated years. Every value not read from its own table is
noted, so that the output's note says where it came from."""
import math


class RuleError(Exception):
    """A rule of the recipe that cannot be used; the caller names the recipe and section."""


def years_text(years):
    """1980-1983, 1990, 1995-1996: sorted years as runs."""
    runs = []
    for y in sorted(years):
        if runs and y == runs[-1][1] + 1:
            runs[-1][1] = y
        else:
            runs.append([y, y])
    return ', '.join(str(a) if a == b else f'{a}-{b}' for a, b in runs)


def count(n, one, many):
    return f'{n} {one if n == 1 else many}'


def parse_fill(text, ages):
    """Fill rules "1: next, 0: 0.02": {age: 'next' | value}, for ages of the run; 'next' needs an
    older age to take from."""
    rules = {}
    for part in text.split(','):
        age, sep, rule = (s.strip() for s in part.partition(':'))
        if not sep or not age.isdigit():
            raise RuleError(f'"{part.strip()}" is not AGE: next or AGE: VALUE')
        a = int(age)
        if a not in ages:
            raise RuleError(f'age {a} is not an age of the run ({ages[0]}-{ages[-1]})')
        if a in rules:
            raise RuleError(f'age {a} is given two rules')
        if rule == 'next':
            if a == ages[-1]:
                raise RuleError(f'age {a} is the last age: it has no next age to take from')
            rules[a] = 'next'
            continue
        try:
            v = float(rule)
        except ValueError:
            v = math.nan
        if not math.isfinite(v) or v < 0:
            raise RuleError(f'age {a}: "{rule}" is neither next nor a number of 0 or more')
        rules[a] = v
    return rules


def place(table, year, age):
    """FILE:LINE of a cell, or FILE where the cell is not read from the file."""
    return f'{table.path}:{table.line(year, age)}' if table.has(year, age) else table.path


class Filled:
    """A table whose missing cells at the ages of the rules are filled: with a given value, or
    with the value of the next age in the same year (itself filled if missing)."""

    def __init__(self, table, rules, where, notes):
        self.table, self.rules, self.where, self.notes = table, rules, where, notes
        self.path, self.label = table.path, table.label
        self.filled = {}  # age: years

    def line(self, year, age):
        return self.table.line(year, age)

    def has(self, year, age):
        return self.table.has(year, age) or age in self.rules

    def value(self, year, age, faults, limit=None, tail=''):
        if self.table.has(year, age) or age not in self.rules:
            return self.table.value(year, age, faults, limit, tail)
        rule = self.rules[age]
        v = self.value(year, age + 1, faults, limit, tail) if rule == 'next' else rule
        if not self.filled:
            self.notes.append(self)
        self.filled.setdefault(age, set()).add(year)
        return v

    def note_lines(self):
        """One line per filled age: the rule and the years it filled."""
        lines = []
        for age in sorted(self.filled):
            rule = self.rules[age]
            how = (f"age {age + 1}'s value (next)" if rule == 'next' else f'{rule:g} (given)')
            lines.append(f'  {self.where}, age {age}: not in {self.label}, written as {how} in '
                         f'{years_text(self.filled[age])}')
        return lines

    def summary(self):
        return '; '.join(f'{self.where}, age {a}: {count(len(y), "cell", "cells")} not in '
                         f'{self.label} filled'
                         for a, y in sorted(self.filled.items()))


def catch_equation(n, f, m):
    """Catch in numbers of the year from numbers at its start, F and M."""
    z = f + m
    return n * f / z * (1 - math.exp(-z)) if z > 0 else 0.0


class LastYearByEquation:
    """A catch table whose missing cells of the last assessment year are derived from the
    numbers, F and M of that year by the catch equation."""

    def __init__(self, table, year, sources, limits, where, notes):
        """sources, limits: the tables of N, F and M and the values each may take."""
        self.table, self.year, self.where, self.notes = table, year, where, notes
        self.sources, self.limits = sources, limits
        self.path, self.label = table.path, table.label
        self.derived = []  # (age, N, F, M, C)

    def line(self, year, age):
        return self.table.line(year, age)

    def has(self, year, age):
        return self.table.has(year, age) or year == self.year

    def value(self, year, age, faults, limit=None, tail=''):
        if year != self.year or self.table.has(year, age):
            return self.table.value(year, age, faults, limit, tail)
        n, f, m = (t.value(year, age, faults, lim) for t, lim in zip(self.sources, self.limits))
        c = catch_equation(n, f, m)
        if not self.derived:
            self.notes.append(self)
        self.derived.append((age, n, f, m, c))
        return c

    def note_lines(self):
        numbers, f, m = (t.label for t in self.sources)
        lines = [f'  {self.where}, year {self.year}: not in {self.label}, derived by the catch '
                 f'equation C = N F/(F+M) (1 - exp(-(F+M))) from N of {numbers}, F of {f} and M '
                 f'of {m}:']
        lines += [f'    age {a}: N {n:g}, F {fv:g}, M {mv:g}: C {c:.6g}'
                  for a, n, fv, mv, c in self.derived]
        return lines

    def summary(self):
        return (f'{self.where}, year {self.year}: {count(len(self.derived), "catch", "catches")} '
                f'not in {self.label} derived by the catch equation')


class DiscardWeightFallback:
    """Discard weights whose 0 where fish were discarded is replaced by a fallback table's weight
    (the landings weight, say): a discard weight of 0 would count those discards as nothing."""

    def __init__(self, table, discards, fallback, where, notes, hint, discard_limit):
        """hint: how to give the fallback, said where a cell needs one and the recipe has none;
        discard_limit: the discard numbers each may be."""
        self.table, self.discards, self.fallback = table, discards, fallback
        self.discard_limit = discard_limit
        self.where, self.notes, self.hint = where, notes, hint
        self.path, self.label = table.path, table.label
        self.used = []  # (year, age, discarded, weight)

    def line(self, year, age):
        return self.table.line(year, age)

    def has(self, year, age):
        return self.table.has(year, age)

    def value(self, year, age, faults, limit=None, tail=''):
        w = self.table.value(year, age, faults, limit, tail)
        if w != 0:
            return w
        d = self.discards.value(year, age, faults, self.discard_limit)
        if d <= 0:
            return w
        if self.fallback is None:
            faults.error(f'{place(self.table, year, age)}: error: year {year}, age {age}: '
                         f'discard weight 0 where {d:g} were discarded', tail=self.hint,
                         group=(self.path, 'zero discard weight'),
                         cell=(self.path, year, age, 'zero discard weight'))
            return w
        w = self.fallback.value(year, age, faults, limit)
        if w <= 0:
            faults.error(f'{place(self.fallback, year, age)}: error: year {year}, age {age}: '
                         f'the fallback weight {w:g} is not above 0, and {d:g} were discarded '
                         f'with a discard weight of 0 in {self.path}',
                         group=(self.fallback.path, 'zero fallback'),
                         cell=(self.fallback.path, year, age, 'zero fallback'))
        if not self.used:
            self.notes.append(self)
        self.used.append((year, age, d, w))
        return w

    def note_lines(self):
        lines = [f'  {self.where}: discard weight 0 in {self.label} where fish were discarded '
                 f'({self.discards.label}); the weight of {self.fallback.label} is written:']
        lines += [f'    year {y}, age {a}: {w:g} ({d:g} discarded)' for y, a, d, w in self.used]
        return lines

    def summary(self):
        n = count(len(self.used), 'discard weight', 'discard weights')
        return (f'{self.where}: {n} of 0 where fish were discarded written as the weight of '
                f'{self.fallback.label}')


def mean_recruitment(recruits, mean, last):
    """The values of a constant relation given as it stands (code 0): the geometric or
    arithmetic mean of the recruitments {year: R}, the sample standard deviation of their logs,
    the lag-one autocorrelation of the log deviations, and the log residual of recruitment R_last
    of the last assessment year around the constant."""
    logs = [math.log(recruits[y]) for y in sorted(recruits)]
    n = len(logs)
    mean_log = sum(logs) / n
    level = math.exp(mean_log) if mean == 'geometric' else sum(recruits.values()) / n
    dev = [x - mean_log for x in logs]
    ss = sum(d * d for d in dev)
    sd = math.sqrt(ss / (n - 1))
    rho = sum(a * b for a, b in zip(dev, dev[1:])) / ss if ss > 0 else 0.0
    return level, sd, rho, math.log(last / level)
