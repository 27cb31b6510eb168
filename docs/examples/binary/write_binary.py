# Writes a binary results file: one record per run (the deterministic assessment first, then
# the bootstrap replicates), each record the values of box 1 then box 2, age by age, with the
# years of an age one after the other, as 4-byte little-endian IEEE floats.
import struct


def write_results(path, runs):
    """runs: one entry per run; each entry a list of boxes; each box a list of ages (first to
    plus group); each age a list of values, one per assessment year."""
    with open(path, 'wb') as f:
        for boxes in runs:
            for ages in boxes:
                for years in ages:
                    f.write(struct.pack('<%df' % len(years), *years))


# Numbers at age of docs/examples/mini (ages 1-3, years 2000-2002), the same for three runs.
n = [[1000, 1100, 900],   # age 1 in 2000, 2001, 2002
     [600, 650, 700],     # age 2
     [300, 330, 360]]     # age 3 (plus group)
write_results('n.bin', [[n]] * 3)
