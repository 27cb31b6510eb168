#!/usr/bin/env python3
"""Reshape wide assessment tables into long CSV (year,age,value), the form the input converter
reads.

A wide table has one row per age and one column per year (ages by years), or one row per year
and one column per age (years by ages), as working-group tables usually are. It may be
comma-, tab- or semicolon-separated (told from its first line; in a semicolon-separated table a
decimal comma is read as a decimal point), in UTF-8 (with or without a byte-order mark) or
UTF-16 with a byte-order mark. The orientation is given by --orient or told from the first cell
of the first line:

    "Year" (or "Years")            years by ages: the first line names the ages
    "Age" (or "Ages")              ages by years: the first line names the years
    a year, such as 1957           ages by years, the first line holding the years alone

Age labels with a plus-group mark ("15+", "15plus") are written as the age ("15"); other labels
(such as "all") are copied. Values are copied as text, unchanged, so nothing is rounded on the
way. A row with a missing value (NA, N/A, NaN, "-", ".", an empty cell, or a missing-value code
-1, -9, -99, -999, -9999) is left out whole and reported on stderr: a missing value is never
written, and the input converter then reports the cells it needs and does not find.

    tools/wide_to_long.py --out-dir DIR [--orient ages-by-years|years-by-ages] TABLE ...

writes DIR/NAME.csv for every TABLE NAME.tsv, NAME.csv or NAME.txt. Every table is read first:
a fault in any of them is reported as FILE:LINE: error: message on stderr, with exit status 1,
and then no table is written. Standard library only.
"""
import argparse
import codecs
import csv
import io
import os
import re
import sys

ORIENTATIONS = ('ages-by-years', 'years-by-ages')
# Written where a table has no value; the numeric ones are impossible in every table at age.
MISSING_TEXT = ('', 'na', 'n/a', 'nan', '-', '.')
MISSING_CODES = (-1.0, -9.0, -99.0, -999.0, -9999.0)
PLUS_GROUP = re.compile(r'(\d+)\s*-?\s*(\+|plus)', re.IGNORECASE)
DECIMAL_COMMA = re.compile(r'[+-]?\d*,\d+([eE][+-]?\d+)?')


class TableError(Exception):
    """A fault in an input table, reported as FILE:LINE: error: message."""


def is_year(text):
    return text.lstrip('-').isdigit()


def is_missing(text):
    """True for the text of a missing value: NA, an empty cell, a code such as -1 or -999."""
    t = text.strip()
    if t.lower() in MISSING_TEXT:
        return True
    try:
        return float(t) in MISSING_CODES
    except ValueError:
        return False


def age_label(text):
    """The age of a column or row label: "15+" (or "15plus") is the plus group 15."""
    t = text.strip()
    m = PLUS_GROUP.fullmatch(t)
    return m.group(1) if m else t


def read_text(path):
    """The text of a file in UTF-8 (a byte-order mark dropped) or UTF-16 with a byte-order mark.
    Anything else is refused: guessing an encoding could change a label or a value unseen."""
    with open(path, 'rb') as fh:
        data = fh.read()
    if data.startswith((codecs.BOM_UTF16_LE, codecs.BOM_UTF16_BE)):
        try:
            return data.decode('utf-16')
        except UnicodeDecodeError:
            raise TableError(f'{path}: error: the file starts as UTF-16 but is not UTF-16 text; '
                             f'save it as UTF-8')
    if b'\0' in data:
        line = data[:data.index(b'\0')].count(b'\n') + 1
        raise TableError(f'{path}:{line}: error: the file holds NUL bytes: it is not text, or '
                         f'UTF-16 without a byte-order mark; save it as UTF-8')
    try:
        text = data.decode('utf-8')
    except UnicodeDecodeError as e:
        line = data[:e.start].count(b'\n') + 1
        raise TableError(f'{path}:{line}: error: byte 0x{data[e.start]:02X} is not UTF-8 text '
                         f'(Latin-1 or a Windows code page?); save the file as UTF-8')
    return text[1:] if text.startswith('\ufeff') else text


def read_rows(path):
    """The cells of a comma-, tab- or semicolon-separated file, the separator told from its first
    line; in a semicolon-separated file a decimal comma becomes a point."""
    text = read_text(path)
    first = text.split('\n', 1)[0]
    delimiter = '\t' if '\t' in first else ';' if ';' in first else ','
    rows = list(csv.reader(io.StringIO(text), delimiter=delimiter))
    if delimiter == ';':
        rows = [[v.replace(',', '.') if DECIMAL_COMMA.fullmatch(v.strip()) else v for v in row]
                for row in rows]
    return rows


def orientation(path, first_cell, given):
    if given:
        return given
    c = first_cell.strip().lower()
    if c in ('year', 'years'):
        return 'years-by-ages'
    if c in ('age', 'ages') or is_year(c):
        return 'ages-by-years'
    raise TableError(f'{path}:1: error: cannot tell the orientation from "{first_cell.strip()}"; '
                     f'give --orient ages-by-years or --orient years-by-ages')


def reshape(path, given=None, notes=None):
    """Returns the long CSV text of one wide table; rows left out are added to notes."""
    rows = read_rows(path)
    if not rows or not any(v.strip() for v in rows[0]):
        raise TableError(f'{path}:1: error: the table is empty')
    header = [h.strip() for h in rows[0]]
    while header and header[-1] == '':
        header.pop()
    if len(header) < 2:
        # One cell only: the table is separated by something else (spaces, a bar).
        raise TableError(f'{path}:1: error: the first line holds one cell, "{header[0]}": the '
                         f'cells must be separated by commas, tabs or semicolons')
    orient = orientation(path, header[0], given)
    # The first line either has a cell above the row labels or holds the column labels alone.
    labels = header[1:] if not is_year(header[0]) or orient == 'years-by-ages' else header
    if orient == 'ages-by-years':
        for y in labels:
            if not is_year(y):
                raise TableError(f'{path}:1: error: "{y}" in the first line is not a year')
    else:
        labels = [age_label(a) for a in labels]
    for i, c in enumerate(labels):
        if c in labels[:i]:
            raise TableError(f'{path}:1: error: {"year" if orient == "ages-by-years" else "age"} '
                             f'{c} is named twice in the first line')
    out = io.StringIO()
    w = csv.writer(out, lineterminator='\n')
    w.writerow(['year', 'age', 'value'])
    what = 'age' if orient == 'years-by-ages' else 'year'
    seen = {}
    written = 0
    for line, row in enumerate(rows[1:], start=2):
        if not row or all(v.strip() == '' for v in row):
            continue
        label, values = row[0].strip(), [v.strip() for v in row[1:]]
        while len(values) > len(labels) and values[-1] == '':
            values.pop()
        if len(values) != len(labels):
            raise TableError(f'{path}:{line}: error: {len(values)} values for {len(labels)} '
                             f'columns')
        key = label if orient == 'years-by-ages' else age_label(label)
        if key in seen:
            raise TableError(f'{path}:{line}: error: row {label} given twice (first at line '
                             f'{seen[key]})')
        seen[key] = line
        missing = [(c, v) for c, v in zip(labels, values) if is_missing(v)]
        if missing:
            if notes is not None:
                cells = ', '.join(f'{c} ({v or "empty"})' for c, v in missing)
                plural = 's' if len(missing) > 1 else ''
                notes.append(f'{path}:{line}: warning: row {label} left out: missing value{plural} '
                             f'at {what}{plural} {cells}')
            continue
        for c, v in zip(labels, values):
            year, age = (label, c) if orient == 'years-by-ages' else (c, key)
            w.writerow([year, age, v])
            written += 1
    if not written:
        raise TableError(f'{path}: error: no row of the table has a value in every column')
    return out.getvalue()


def write_set(files):
    """Writes {path: text} whole or not at all: every file under a temporary name first, then
    renamed. Returns the error line, or None."""
    done = []
    try:
        for path, text in files.items():
            tmp = path + '.tmp'
            done.append(tmp)
            with open(tmp, 'w', encoding='utf-8', newline='') as fh:
                fh.write(text)
    except OSError as e:
        for tmp in done:
            try:
                os.remove(tmp)
            except OSError:
                pass
        return f'{e.filename or path}: error: cannot write ({e.strerror})'
    for path in files:
        os.replace(path + '.tmp', path)
    return None


def make_folder(path, what):
    """Creates the output folder; returns the error line, or None."""
    if os.path.exists(path) and not os.path.isdir(path):
        return f'{path}: error: {what} is a file, not a folder'
    try:
        os.makedirs(path, exist_ok=True)
    except OSError as e:
        return f'{path}: error: cannot create {what} ({e.strerror})'
    return None


def main(argv=None):
    p = argparse.ArgumentParser(
        description=__doc__.split('\n\n')[0].replace('\n', ' '),
        epilog='\n\n'.join(__doc__.split('\n\n')[1:]),
        formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('--out-dir', required=True, help='folder for the NAME.csv files')
    p.add_argument('--orient', choices=ORIENTATIONS,
                   help='rows and columns of the tables (default: told from the first cell)')
    p.add_argument('tables', nargs='+', metavar='TABLE')
    a = p.parse_args(argv)
    status = 0
    targets = {}
    for t in a.tables:
        name = os.path.basename(t)
        for ext in ('.tsv', '.csv', '.txt'):
            if name.endswith(ext):
                name = name[:-len(ext)]
        target = os.path.join(a.out_dir, name + '.csv')
        if target in targets:
            print(f'{t}: error: {targets[target]} and {t} would both be written to {target}; '
                  f'convert them in two calls with different --out-dir', file=sys.stderr)
            status = 1
        elif os.path.exists(target) and os.path.exists(t) and os.path.samefile(target, t):
            print(f'{t}: error: the long table would replace the table itself; give another '
                  f'--out-dir', file=sys.stderr)
            status = 1
        targets.setdefault(target, t)
    texts = {}
    for target, t in targets.items():
        notes = []
        try:
            texts[target] = reshape(t, a.orient, notes)
        except TableError as e:
            print(e, file=sys.stderr)
            status = 1
        except OSError as e:
            print(f'{t}: error: cannot read the table ({e.strerror})', file=sys.stderr)
            status = 1
        for n in notes:
            print(n, file=sys.stderr)
    if status:
        print('nothing written', file=sys.stderr)
        return status
    fault = make_folder(a.out_dir, '--out-dir') or write_set(texts)
    if fault:
        print(fault, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
