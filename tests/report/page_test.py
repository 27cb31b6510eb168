#!/usr/bin/env python3
"""The report's index.html as a browser shows it: the plaice example (with 20 bootstrap runs, to
be quick) is run, given its catch options by hakecast-options, reported, drawn by hakecastr and
reported again; then headless Chromium loads the page once, and the test fails on a console
message (the page has no script, so any is an error) or an <img> whose file is missing or is no
whole PNG. The screenshot is left in the output folder for a person to look at.

    page_test.py --source DIR --build DIR --r-lib DIR --out DIR

The last line printed says what was checked.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

PNG = b'\x89PNG\r\n\x1a\n'
REFERENCE = ['--fbar', '2-6', '--fmsy', '0.21', '--blim', '207.288', '--bpa', '290.203',
             '--btrigger', '564.599']
# The assessment's discard weights: the catches of the page are total catches, as published.
DISCARDS = ['--discard-weights', 'dwaa.txt']


def run(cmd, cwd, env=None, stdin=None):
    """Runs a step; stops the test with its output when it fails."""
    with open(stdin) if stdin else open(os.devnull) as fh:
        p = subprocess.run(cmd, cwd=cwd, env=env, stdin=fh, capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit('FAILED: %s (exit %d)\n%s%s' % (' '.join(cmd), p.returncode, p.stdout, p.stderr))
    return p


def png_problem(path):
    """Why the file is no whole PNG (signature, every chunk's CRC, the image data inflating, an
    IEND chunk), or None."""
    try:
        with open(path, 'rb') as fh:
            data = fh.read()
    except OSError as e:
        return 'cannot be read: %s' % e
    if data[:8] != PNG:
        return 'is not a PNG'
    at, idat = 8, b''
    while at + 12 <= len(data):
        size = struct.unpack('>I', data[at:at + 4])[0]
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + size]
        crc = data[at + 8 + size:at + 12 + size]
        if len(body) != size or len(crc) != 4 or struct.unpack('>I', crc)[0] != zlib.crc32(kind + body):
            return 'is cut or damaged in its %s chunk' % kind.decode('latin-1')
        if kind == b'IDAT':
            idat += body
        if kind == b'IEND':
            try:
                zlib.decompress(idat)
            except zlib.error as e:
                return 'has image data that does not inflate: %s' % e
            return None
        at += 12 + size
    return 'ends before its IEND chunk'


def browser():
    for name in ('chromium', 'chromium-browser'):
        path = shutil.which(name)
        if path:
            return path
    sys.exit('FAILED: chromium not found (scripts/test.sh installs Debian\'s chromium)')


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    ap.add_argument('--source', required=True)
    ap.add_argument('--build', required=True)
    ap.add_argument('--r-lib', required=True)
    ap.add_argument('--out', required=True)
    a = ap.parse_args()
    build, out = os.path.abspath(a.build), os.path.abspath(a.out)
    shutil.rmtree(out, ignore_errors=True)
    stock = os.path.join(out, 'plaice')
    shutil.copytree(os.path.join(a.source, 'examples', 'plaice'), stock,
                    ignore=shutil.ignore_patterns('source'))
    ctl = os.path.join(stock, 'ple4.ctl')
    with open(ctl) as fh:
        text = fh.read()
    text, n = re.subn(r'(# bootstrap runs[^\n]*\n)1000\n', r'\g<1>20\n', text)
    if n != 1:
        sys.exit('FAILED: the plaice control file no longer gives its bootstrap runs as expected')
    with open(ctl, 'w') as fh:
        fh.write(text)

    exe = lambda name: os.path.join(build, name)
    run([exe('new-hakecast'), '--fbar', '2-6'] + DISCARDS, stock,
        stdin=os.path.join(stock, 'stdin.txt'))
    run([exe('hakecast-options'), 'ple4.ctl', '--advice-year', '2019', '--intermediate', 'sq'] +
        REFERENCE + DISCARDS, stock)
    args = ['--control', 'ple4.ctl', '--labels', 'labels.txt'] + REFERENCE + DISCARDS
    report = os.path.join(stock, 'report')
    env = dict(os.environ, R_LIBS=os.path.abspath(a.r_lib))
    r_args = 'c(%s)' % ', '.join('"%s"' % x for x in args)
    run(['Rscript', '-e', 'hakecastr::save_figures(hakecastr::read_run("%s", report = "%s", '
         'report_args = %s, quiet = TRUE), "%s")' % (stock, exe('hakecast-report'), r_args, report)],
        stock, env=env)
    run([exe('hakecast-report')] + args + [stock], stock)

    page = os.path.join(report, 'index.html')
    with open(page) as fh:
        html = fh.read()
    problems = []
    images = re.findall(r'<img src="([^"]+)"', html)
    if not images:
        problems.append('the page shows no figure')
    # Headless Chromium logs no console message for an image that does not load: each file is
    # checked whole here instead.
    for src in images:
        why = png_problem(os.path.join(report, src))
        if why:
            problems.append('%s %s' % (src, why))
    if '<h2 id="catch-options">' not in html:
        problems.append('the catch options of hakecast-options are not on the page')

    # One page load: the screenshot, and the console on stderr.
    shot = os.path.join(out, 'index.png')
    p = subprocess.run([browser(), '--headless', '--disable-gpu', '--no-sandbox',
                        '--hide-scrollbars', '--enable-logging=stderr', '--v=0',
                        '--window-size=1400,2400', '--screenshot=' + shot, 'file://' + page],
                       capture_output=True, text=True, timeout=180)
    console = [l for l in p.stderr.splitlines() if ':CONSOLE' in l]
    problems += ['console: ' + l for l in console]
    if p.returncode != 0 or not os.path.exists(shot):
        problems.append('chromium did not make the screenshot (exit %d):\n%s' % (p.returncode, p.stderr))
    for line in problems:
        print('FAILED:', line)
    print('%d images checked, %d console messages, screenshot %s' % (len(images), len(console), shot))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
