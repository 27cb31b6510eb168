# A gzip reader that fails on a cut or damaged file. R's gzfile does not: it returns what it could
# decompress of a stream cut short, which then reads as a shorter but complete-looking table.
# Here the decompressed bytes are checked against the gzip trailer: its CRC-32 and its length.

# Decompresses a gzip file into the file `to`, a slice at a time; returns what scan_text says of
# the text. An error naming the file when its header is not gzip's, it cannot be decompressed, or
# the trailer's CRC-32 or length do not match what came out.
gunzip_checked <- function(path, to) {
  size <- file.size(path)
  con <- file(path, "rb")
  head <- readBin(con, "raw", 3L)
  # 10 bytes of header, at least 2 of deflate data, 8 of trailer.
  if (size >= 20) seek(con, size - 8)
  trailer <- readBin(con, "raw", 8L)
  close(con)
  gzip <- length(head) == 3L && head[1] == as.raw(0x1f) && head[2] == as.raw(0x8b) &&
    head[3] == as.raw(8L)
  if (size < 20 || !gzip)
    file_error(path, "not a whole gzip file (", size, " bytes, ",
               if (gzip || size < 3) "cut short?)" else "no gzip header)")
  damaged <- function(...) file_error(path, "cut short or damaged: ", ...)
  text <- tryCatch({
    con <- gzfile(path, "rb")
    on.exit(close(con))
    scan_text(con, to, crc = TRUE)
  }, error = function(e) damaged(conditionMessage(e)),
  warning = function(w) damaged(conditionMessage(w)))
  isize <- le32(trailer[5:8])
  if (text$size %% 2^32 != isize)
    damaged("decompresses to ", text$size, " bytes, its trailer says ", isize)
  crc <- le32(trailer[1:4])
  if (text$crc != crc)
    damaged("CRC-32 of the data is ", hex32(text$crc), ", its trailer says ", hex32(crc))
  text
}

# Reads a connection to its end a slice at a time, copying it to the file `to` when given:
# its size in bytes, its line ends, its last byte and (with `crc`) its CRC-32. A slice at a time
# so that a file of hundreds of MB is never held whole.
scan_text <- function(con, to = NULL, crc = FALSE) {
  if (!is.null(to)) {
    out <- file(to, "wb")
    on.exit(close(out))
  }
  text <- list(size = 0, lines = 0, last = raw(0), crc = 0)
  while (length(b <- readBin(con, "raw", 2^24)) > 0) {
    text$size <- text$size + length(b)
    text$lines <- text$lines + sum(b == as.raw(10L))
    text$last <- b[length(b)]
    if (crc) text$crc <- crc32(b, text$crc)
    if (!is.null(to)) writeBin(b, out)
  }
  text
}

hex32 <- function(v) sprintf("%04x%04x", as.integer(v %/% 65536), as.integer(v %% 65536))

# A little-endian unsigned 32-bit number from four bytes, as a double.
le32 <- function(b) sum(as.numeric(b) * 256^(0:3))

# CRC-32 (the gzip one, reflected polynomial 0xEDB88320) of a raw vector, as a double; `crc`,
# that of the bytes before it. R has no unsigned 32-bit integers, so the register is held as two
# 16-bit halves. A byte at a time in R would take minutes for the largest files, so the data is
# cut into equal blocks whose registers advance together, one byte of every block per step, and
# the blocks' registers are then chained: the CRC register is linear in the register before and
# the data.
crc32 <- function(x, crc = 0) {
  n <- length(x)
  tab <- crc_table()
  lo <- bitwXor(as.integer(crc %% 65536), 0xFFFFL)
  hi <- bitwXor(as.integer(crc %/% 65536), 0xFFFFL)
  if (n < 4L) {
    reg <- crc_feed(list(lo = lo, hi = hi), matrix(x, ncol = 1L), tab)
    return(bitwXor(reg$hi, 0xFFFFL) * 65536 + bitwXor(reg$lo, 0xFFFFL))
  }
  # Starting from a register is the same as starting from zero with the register's bytes xored
  # into the first four bytes; from zero, leading zero bytes change nothing, so the data can be
  # padded in front to whole blocks.
  x[1:4] <- xor(x[1:4], as.raw(c(bitwAnd(lo, 255L), bitwShiftR(lo, 8L), bitwAnd(hi, 255L),
                                 bitwShiftR(hi, 8L))))
  m <- max(64L, as.integer(ceiling(sqrt(n))))
  k <- as.integer(ceiling(n / m))
  x <- matrix(c(raw(k * m - n), x), nrow = m)
  blocks <- crc_feed(list(lo = integer(k), hi = integer(k)), x, tab)
  # The register after m zero bytes, as a linear map: its image of each value of each of the
  # four bytes of the register before.
  bytes <- rep(0:255, 4L)
  at <- rep(0:3, each = 256L)
  start <- list(lo = ifelse(at == 0L, bytes, ifelse(at == 1L, bytes * 256L, 0L)),
                hi = ifelse(at == 2L, bytes, ifelse(at == 3L, bytes * 256L, 0L)))
  zeros <- crc_feed(start, matrix(as.raw(0), nrow = m, ncol = 1L), tab)
  lo <- 0L
  hi <- 0L
  for (i in seq_len(k)) {
    j <- c(bitwAnd(lo, 255L), bitwShiftR(lo, 8L) + 256L, bitwAnd(hi, 255L) + 512L,
           bitwShiftR(hi, 8L) + 768L) + 1L
    z <- zeros$lo[j]
    lo <- bitwXor(bitwXor(bitwXor(z[1], z[2]), bitwXor(z[3], z[4])), blocks$lo[i])
    z <- zeros$hi[j]
    hi <- bitwXor(bitwXor(bitwXor(z[1], z[2]), bitwXor(z[3], z[4])), blocks$hi[i])
  }
  bitwXor(hi, 0xFFFFL) * 65536 + bitwXor(lo, 0xFFFFL)
}

# Advances registers (halves `lo`, `hi`, one register per column of `x`) over the rows of the raw
# matrix `x`, one row at a time; a one-column `x` is recycled over every register.
crc_feed <- function(reg, x, tab) {
  lo <- reg$lo
  hi <- reg$hi
  for (r in seq_len(nrow(x))) {
    i <- bitwAnd(bitwXor(lo, as.integer(x[r, ])), 255L) + 1L
    lo <- bitwXor(bitwOr(bitwShiftR(lo, 8L), bitwShiftL(bitwAnd(hi, 255L), 8L)), tab$lo[i])
    hi <- bitwXor(bitwShiftR(hi, 8L), tab$hi[i])
  }
  list(lo = lo, hi = hi)
}

# The 256 register values of the byte-at-a-time CRC-32, as halves.
crc_table <- function() {
  lo <- 0:255
  hi <- integer(256)
  for (bit in 1:8) {
    odd <- bitwAnd(lo, 1L) == 1L
    lo <- bitwOr(bitwShiftR(lo, 1L), bitwShiftL(bitwAnd(hi, 1L), 15L))
    hi <- bitwShiftR(hi, 1L)
    lo[odd] <- bitwXor(lo[odd], 0x8320L)
    hi[odd] <- bitwXor(hi[odd], 0xEDB8L)
  }
  list(lo = lo, hi = hi)
}
