# Northeast Arctic cod (ICES Subareas 1 and 2), assessment of the ICES Arctic Fisheries
# Working Group 2018 (AFWG); years 1946-2017
# model type
1
# one area
1
# bootstrap runs (recruitment variability only: inputs are text files)
1000
# confidence level
80
# seed
2018
# recruitments replaced
0
# box for yield per recruit
1
# sex type, sex fraction (not used)
0
0.5
# weights from the weight file (stock weights times maturity for SSB, catch weights for yield)
2
# years: first, last assessment, last projection
1946 2017 2027
# first age and plus group
3 15
# selectivity years: mean of 2015-2017
2015 2017
# recruitment years 1949-2017 and the spawning-stock years that produced them, 1946-2014
# (recruits at age 3 come from the spawning stock three years before)
1949 2017 1946 2014
# lognormal recruitment errors
1
# one fleet
1
# mean age of the plus group
16.0
# maturity at age 3..15: 1, since each year's maturity is folded into the stock weights of
# waa.txt (see maturity-fold.txt)
1 1 1 1 1 1 1 1 1 1 1 1 1
# growth lines, needed although the weights are observed: the month of slot 0 is the spawning
# month (0: the start of the year, as the assessment's SSB); the curves are not used
1 130.0 0.12 0.0 1.0 1.0E-5 3.0 0.0 0.0
1 130.0 0.12 0.0 1.0 1.0E-5 3.0 6.0 0.0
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
