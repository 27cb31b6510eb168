#!/usr/bin/env python3
"""Reshape wide assessment tables (one row per age, one column per year) into long CSV
(year,age,value), the form the input converter reads.

A wide table is tab-separated: the first line holds the years; every other line holds the age
(or a label such as "all") and then one value per year. Values are copied as text, unchanged,
so nothing is rounded on the way.

    tools/wide_to_long.py --out-dir DIR TABLE.tsv ...

writes DIR/NAME.csv for every TABLE NAME.tsv. Standard library only.
"""
import argparse
import csv
import io
import os
import sys


class TableError(Exception):
    """A fault in an input table, reported as FILE:LINE: error: message."""


def reshape(path):
    """Returns the long CSV text of one wide table."""
    with open(path, newline='') as fh:
        rows = list(csv.reader(fh, delimiter='\t'))
    if not rows:
        raise TableError(f'{path}:1: error: the table is empty')
    years = [y.strip() for y in rows[0] if y.strip() != '']
    for y in years:
        if not y.lstrip('-').isdigit():
            raise TableError(f'{path}:1: error: "{y}" in the first line is not a year')
    out = io.StringIO()
    w = csv.writer(out, lineterminator='\n')
    w.writerow(['year', 'age', 'value'])
    for line, row in enumerate(rows[1:], start=2):
        if not row or all(v.strip() == '' for v in row):
            continue
        age, values = row[0].strip(), row[1:]
        if len(values) != len(years):
            raise TableError(f'{path}:{line}: error: {len(values)} values for {len(years)} years')
        for y, v in zip(years, values):
            w.writerow([y, age, v.strip()])
    return out.getvalue()


def write_atomic(path, text):
    tmp = path + '.tmp'
    with open(tmp, 'w', newline='') as fh:
        fh.write(text)
    os.replace(tmp, path)


def main(argv=None):
    p = argparse.ArgumentParser(
        description='Reshape wide tables (ages by years, tab-separated) into long CSV '
                    '(year,age,value).')
    p.add_argument('--out-dir', required=True, help='folder for the NAME.csv files')
    p.add_argument('tables', nargs='+', metavar='TABLE.tsv')
    a = p.parse_args(argv)
    os.makedirs(a.out_dir, exist_ok=True)
    status = 0
    for t in a.tables:
        name = os.path.basename(t)
        if name.endswith('.tsv'):
            name = name[:-4]
        try:
            write_atomic(os.path.join(a.out_dir, name + '.csv'), reshape(t))
        except TableError as e:
            print(e, file=sys.stderr)
            status = 1
        except OSError as e:
            print(f'{t}: error: {e.strerror}', file=sys.stderr)
            status = 1
    return status


if __name__ == '__main__':
    sys.exit(main())
