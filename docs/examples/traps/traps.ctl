# The small run of ../mini with the traps the checker looks for: weights, M and a
# scenario file that the program would misread or refuse.
# model type: 1 diffusion, 2 overlap, 3 sex-specific (two boxes only)
1
# number of boxes (areas, stocks or sexes)
1
# bootstrap runs (0 = the deterministic run alone)
2
# confidence level of the summary intervals, percent
80
# seed of the random numbers
1234
# number of most recent recruitments to replace (0 = none)
0
# box whose per-recruit results define the benchmarks (1, 2, other = both)
1
# sex type and fraction of sex 1 (read always, used in sex-specific runs only)
0
0.5
# weights: 0 = growth curves, 1 = weight file
1
# first assessment year, last assessment year, last projection year
2000 2002 2004
# first age, oldest age (plus group)
1 3
# selectivity years: first, last (0 0 = none)
2001 2002
# recruitment years, then spawning-stock years of the spawner-recruit fit
2000 2002 2000 2002
# recruitment errors: 1 = lognormal
1
# box 1: number of fleets
2
# box 1: plus-group age (below the oldest age: derived from the weights)
3.0
# box 1: maturity at ages 1..3
0.0 0.5 1.0
# box 1: growth curves of slot 0 (spawning stock), fleet 1, fleet 2:
# type, Linf, K, t0, shape, weight factor, exponent, month of the weights, month offset
1 40 0.2 -0.5 1 1e-5 3 0 0
1 40 0.2 -0.5 1 1e-5 3 6 0
1 40 0.2 -0.5 1 1e-5 3 6 0
# files: kind (-1 none, 0 text, other binary) and name
0 traps.scn
0 '../mini/naa.txt'
0 '../mini/faa.txt'
0 traps_waa.txt
0 '../mini/caa.txt'
0 traps_m.txt
0 '../mini/selmod.txt'
0 '../mini/sr.txt'
-1 none
0 '../mini/discard.txt'
