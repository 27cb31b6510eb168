# Simulated two-fleet stock (tools/make_twofleet.py), one area
# model type, areas
1
1
# bootstrap replicates (records 2.. of the binary files), confidence level, seed
50
90
-4711
# recruitments replaced, box for benchmarks, sex type and fraction (unused)
0
1
0
0.5
# weights from the weight file
2
# years: first, last assessment, last projection
1991 2020 2035
# first age and plus group
1 8
# selectivity years
2018 2020
# recruitment years, spawning-stock years
1992 2020 1991 2019
# lognormal recruitment errors
1
# two fleets: trawl and gillnet
2
# mean age of the plus group
10.0
# maturity at ages 1..8
0 0.2 0.6 0.9 1 1 1 1
# growth: stock (spawning at the start of the year), trawl and gillnet catches mid-year
1 70 0.22 -1.1 1 1.0E-5 3 0 0
1 70 0.22 -1.1 1 1.0E-5 3 6 0
1 70 0.22 -1.1 1 1.0E-5 3 6 0
# files: scenarios, then abundance and F as binary results files
0 proj.scn
1 n.bin
1 f.bin
0 waa.txt
0 caa.txt
0 m.txt
0 selmod.txt
0 sr.txt
-1 none
0 discard.txt
