# Writes the same binary results file from R: the values of a run in the order box, age, year
# (years innermost), as 4-byte little-endian floats; one run after the other.
n <- matrix(c(1000, 1100, 900,
              600, 650, 700,
              300, 330, 360), nrow = 3, byrow = TRUE)   # rows ages 1-3, columns 2000-2002
con <- file("n.bin", "wb")
for (run in 1:3) writeBin(as.vector(t(n)), con, size = 4, endian = "little")
close(con)
