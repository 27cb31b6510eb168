# plaice as two sexes (sex-specific run), for fuzzing the control phase
# as distributed in the FLCore data set ple4; years 1980-2017
# model type
3
# one area
2
# bootstrap runs (recruitment variability only: inputs are text files)
12
# confidence level
80
# seed
1957
# recruitments replaced
0
# box for yield per recruit
1
# sex type, sex fraction (not used)
3
0.5
# weights from the weight file (stock weights for SSB, landings weights for yield)
2
# years: first, last assessment, last projection
1980 2017 2030
# first age and plus group
1 10 10
# selectivity and discard pattern: mean of 2015-2017
2015 2017
# recruitment years and spawning stock years
1981 2016 1980 2015
# lognormal recruitment errors
1
# one fleet (landings and discards together)
1
# mean age of the plus group
12.0
# maturity at age 1..10
0.00 0.50 0.50 1.00 1.00 1.00 1.00 1.00 1.00 1.00
# growth curves: spawning at the start of the year, catches mid-year
1 42.5 0.20 -1.2 1.0 1.0E-5 3.0 0.0 0.0
1 42.5 0.20 -1.2 1.0 1.0E-5 3.0 6.0 0.0
# one fleet (landings and discards together)
1
# mean age of the plus group
12.0
# maturity at age 1..10
0.00 0.50 0.50 1.00 1.00 1.00 1.00 1.00 1.00 1.00
# growth curves: spawning at the start of the year, catches mid-year
1 42.5 0.20 -1.2 1.0 1.0E-5 3.0 0.0 0.0
1 42.5 0.20 -1.2 1.0 1.0E-5 3.0 6.0 0.0
# files
0 proj.scn
0 naa.txt
0 faa.txt
0 waa.txt
0 caa.txt
0 m.txt
0 selmod.txt
0 sr.txt
-1 none
0 discard.txt
