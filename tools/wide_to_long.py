#!/usr/bin/env python3
"""Reshape wide assessment tables into long CSV (year,age,value), the form the input converter
reads.

A wide table has one row per age and one column per year (ages by years), or one row per year
and one column per age (years by ages), as working-group tables usually are. It may be
comma- or tab-separated (told from its first line). The orientation is given by --orient or told
from the first cell of the first line:

    "Year" (or "Years")            years by ages: the first line names the ages
    "Age" (or "Ages")              ages by years: the first line names the years
    a year, such as 1957           ages by years, the first line holding the years alone

Age labels with a plus-group mark ("15+") are written as the age ("15"); other labels (such as
"all") are copied. Values are copied as text, unchanged, so nothing is rounded on the way. A row
with a missing value (NA, or an empty cell) is left out whole and reported on stderr.

    tools/wide_to_long.py --out-dir DIR [--orient ages-by-years|years-by-ages] TABLE ...

writes DIR/NAME.csv for every TABLE NAME.tsv, NAME.csv or NAME.txt. Faults are reported as
FILE:LINE: error: message on stderr, exit status 1. Standard library only.
"""
import argparse
import csv
import io
import os
import sys

ORIENTATIONS = ('ages-by-years', 'years-by-ages')
MISSING = ('', 'NA', 'NaN', 'nan', 'N/A', '-')


class TableError(Exception):
    """A fault in an input table, reported as FILE:LINE: error: message."""


def is_year(text):
    return text.lstrip('-').isdigit()


def age_label(text):
    """The age of a column or row label: "15+" is the plus group 15."""
    t = text.strip()
    return t[:-1].strip() if t.endswith('+') and t[:-1].strip().isdigit() else t


def read_rows(path):
    with open(path, newline='') as fh:
        text = fh.read()
    if text.startswith('\ufeff'):
        text = text[1:]
    first = text.split('\n', 1)[0]
    delimiter = '\t' if '\t' in first else ','
    return list(csv.reader(io.StringIO(text), delimiter=delimiter))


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
    orient = orientation(path, header[0], given)
    # The first line either has a cell above the row labels or holds the column labels alone.
    labels = header[1:] if not is_year(header[0]) or orient == 'years-by-ages' else header
    if orient == 'ages-by-years':
        for y in labels:
            if not is_year(y):
                raise TableError(f'{path}:1: error: "{y}" in the first line is not a year')
    else:
        labels = [age_label(a) for a in labels]
    out = io.StringIO()
    w = csv.writer(out, lineterminator='\n')
    w.writerow(['year', 'age', 'value'])
    for line, row in enumerate(rows[1:], start=2):
        if not row or all(v.strip() == '' for v in row):
            continue
        label, values = row[0].strip(), [v.strip() for v in row[1:]]
        while len(values) > len(labels) and values[-1] == '':
            values.pop()
        if len(values) != len(labels):
            raise TableError(f'{path}:{line}: error: {len(values)} values for {len(labels)} '
                             f'columns')
        missing = [c for c, v in zip(labels, values) if v in MISSING]
        if missing:
            what = 'age' if orient == 'years-by-ages' else 'year'
            if notes is not None:
                notes.append(f'{path}:{line}: warning: row {label} left out: missing value (NA) '
                             f'at {what} ' + ', '.join(missing))
            continue
        for c, v in zip(labels, values):
            year, age = (label, c) if orient == 'years-by-ages' else (c, age_label(label))
            w.writerow([year, age, v])
    return out.getvalue()


def write_atomic(path, text):
    tmp = path + '.tmp'
    with open(tmp, 'w', newline='') as fh:
        fh.write(text)
    os.replace(tmp, path)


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
    os.makedirs(a.out_dir, exist_ok=True)
    status = 0
    for t in a.tables:
        name = os.path.basename(t)
        for ext in ('.tsv', '.csv', '.txt'):
            if name.endswith(ext):
                name = name[:-len(ext)]
        target = os.path.join(a.out_dir, name + '.csv')
        if os.path.exists(target) and os.path.samefile(target, t):
            print(f'{t}: error: the long table would replace the table itself; give another '
                  f'--out-dir', file=sys.stderr)
            status = 1
            continue
        notes = []
        try:
            text = reshape(t, a.orient, notes)
            write_atomic(target, text)
        except TableError as e:
            print(e, file=sys.stderr)
            status = 1
        except OSError as e:
            print(f'{t}: error: {e.strerror}', file=sys.stderr)
            status = 1
        for n in notes:
            print(n, file=sys.stderr)
    return status


if __name__ == '__main__':
    sys.exit(main())
