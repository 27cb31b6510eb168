! Demonstration control file: one stock, ages 1 to 8, two fleets.
! Lines starting with !, # or * are comments; values may run over several lines.
1            model type (1 diffusion, 2 overlap, 3 sex-specific)
1            number of boxes
20           bootstrap runs
80.0         confidence level of the summaries, percent
-31415       seed
0            recent recruitments to replace
1            box defining the benchmarks
1            sex type (sex-specific runs only)
0.5          fraction of sex 1 (sex-specific runs only)
1            weights from the weight file
# first assessment year, last assessment year, last projection year
1990 2009 2025
# first age, oldest age
1 8
# selectivity years
2007 2009
# recruitment years, spawning-stock years
1991 2008 1990 2007
1            lognormal recruitment errors
* ---- box 1 ----
2            fleets
8.0          plus-group age
# maturity at ages 1..8
0.0 0.1 0.5 0.9 1.0
1.0 1.0 1.0
# growth: type, Linf, K, t0, shape, weight factor, exponent, month, month offset
1  60.0 0.20 -0.5 1.0 0.00001 3.0 3.0 0.0
1  60.0 0.20 -0.5 1.0 0.00001 3.0 6.0 0.0
1  60.0 0.20 -0.5 1.0 0.00001 3.0 6.0 0.0
# files: kind flag (-1 none, 0 text, other binary) and name
0  'scenario.txt'
0  'numbers.txt'
0  'fmort.txt'
0  'weights.txt'
-1 'catch.txt'
0  'natmort.txt'
-1 'selmod.txt'
0  'srparms.txt'
-1 'transfer.txt'
-1 'discards.txt'
