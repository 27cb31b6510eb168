"""Long tables (year,age,value) as the input converter reads them, the values each quantity
may take, and the faults and notes found in reading them."""
import math

from wide_to_long import TableError, is_missing, read_rows


class Limit:
    """The values a quantity can take; a value outside is refused, never written."""

    def __init__(self, what, high=None, above_zero=False):
        self.what, self.high, self.above_zero = what, high, above_zero

    def problem(self, v):
        if self.above_zero and v <= 0:
            return 'not above 0'
        if v < 0:
            return 'below 0'
        if self.high is not None and v > self.high:
            return f'above {self.high:g}'
        return None


LIMITS = {
    'abundance': Limit('number'),
    'fishing-mortality': Limit('F'),
    'catches': Limit('catch'),
    'natural-mortality': Limit('M'),
    'transfer': Limit('transfer coefficient', 1),
    'discards': Limit('discard fraction', 1),
    'weights': Limit('weight', above_zero=True),
    'discard-weights': Limit('discard weight'),
    'spawner-recruit': Limit('recruitment', above_zero=True),
}
DISCARD_NUMBER = Limit('discard number')
MATURITY = Limit('proportion mature', 1)


class Faults:
    """Error and note lines. One kind of fault over many cells of a table is shown once, with the
    count of the other cells; a cell read twice (one table in two files) counts once."""

    def __init__(self):
        self.errors, self.notes = [], []
        self._groups, self._cells = {}, set()

    def add(self, lines, text, group=None, cell=None, tail=''):
        if cell is not None:
            if cell in self._cells:
                return
            self._cells.add(cell)
        if group is not None and group in self._groups:
            self._groups[group][1] += 1
            return
        entry = [text, 0, tail]
        lines.append(entry)
        if group is not None:
            self._groups[group] = entry

    def error(self, text, **kw):
        self.add(self.errors, text, **kw)

    def note(self, text, **kw):
        self.add(self.notes, text, **kw)

    @staticmethod
    def lines(entries):
        return [t + (f' (and {n} more cells)' if n else '') + tail for t, n, tail in entries]


class Table:
    """A long CSV table: value text and line by (year, age)."""

    def __init__(self, path, faults):
        self.path = self.label = path  # label: the name the recipe gives, for notes
        self.cells = {}
        self.readable = False
        try:
            rows = read_rows(path)
        except OSError as e:
            faults.error(f'{path}: error: cannot open the table ({e.strerror})')
            return
        except TableError as e:
            faults.error(str(e))
            return
        cols = [h.strip().lower() for h in rows[0]] if rows else []
        if not all(k in cols for k in ('year', 'age', 'value')):
            faults.error(f'{path}:1: error: the first line must name the columns year, age and '
                         f'value')
            return
        iy, ia, iv = cols.index('year'), cols.index('age'), cols.index('value')
        self.readable = True
        for line, row in enumerate(rows[1:], start=2):
            if not row or all(v.strip() == '' for v in row):
                continue
            if len(row) <= max(iy, ia, iv):
                faults.error(f'{path}:{line}: error: {len(row)} columns, {len(cols)} expected')
                continue
            y, a, v = row[iy].strip(), row[ia].strip(), row[iv].strip()
            key = (y, a)
            if key in self.cells:
                faults.error(f'{path}:{line}: error: year {y}, age {a} given twice (first at line '
                             f'{self.cells[key][1]})')
                continue
            if not is_missing(v):
                try:
                    x = float(v)
                except ValueError:
                    faults.error(f'{path}:{line}: error: "{v}" is not a number')
                    continue
                if not math.isfinite(x):
                    faults.error(f'{path}:{line}: error: "{v}" is not a finite number')
                    continue
            self.cells[key] = (v, line)
        # Labels such as "15plus" that were meant as ages but are none.
        self.odd_ages = sorted({a for _, a in self.cells if a[:1].isdigit() and not a.isdigit()})

    def value(self, year, age, faults, limit=None, tail=''):
        """The value of a cell; a missing cell or one outside the limit is reported (so nothing
        is written) and read as 0."""
        got = self.cells.get((str(year), str(age)))
        if got is None or is_missing(got[0]):
            if got is not None:
                faults.error(f'{self.path}:{got[1]}: error: no value for year {year}, age {age}: '
                             f'"{got[0]}" marks a missing value', group=(self.path, 'code'),
                             cell=(self.path, year, age))
            elif self.readable:  # an unreadable table has been reported once already
                hint = ''
                if self.odd_ages:
                    many = len(self.odd_ages) > 1
                    hint = (f'; the table has age{"s" if many else ""} '
                            + ', '.join(f'"{a}"' for a in self.odd_ages)
                            + (', which are not whole numbers' if many else
                               ', which is not a whole number'))
                faults.error(f'{self.path}: error: no value for year {year}, age {age}',
                             group=(self.path, 'none'), cell=(self.path, year, age), tail=hint)
            return 0.0
        v = float(got[0])
        problem = limit.problem(v) if limit is not None else None
        if problem:
            faults.error(f'{self.path}:{got[1]}: error: year {year}, age {age}: {limit.what} '
                         f'{got[0]} is {problem}', group=(self.path, limit.what, problem),
                         cell=(self.path, year, age, limit.what), tail=tail)
        return v

    def line(self, year, age):
        return self.cells[(str(year), str(age))][1]

    def has(self, year, age):
        got = self.cells.get((str(year), str(age)))
        return got is not None and not is_missing(got[0])


class Constant:
    """Stands for a table whose every cell holds one value (checked against the limit once)."""

    def __init__(self, v):
        self.v = v
        self.path = self.label = f'constant = {v:g}'

    def value(self, year, age, faults, limit=None, tail=''):
        return self.v

    def has(self, year, age):
        return True
