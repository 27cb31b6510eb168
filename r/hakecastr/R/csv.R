# A strict CSV reader: a file whose header, field count or values do not match its layout is
# an error naming the file and line, never a data frame with shifted or guessed columns.

# Stops with a message that starts with the file it is about.
file_error <- function(path, ...) {
  stop(paste0(path, ": ", ...), call. = FALSE)
}

# Reads `path` and checks it against `columns` (named types "i", "n", "c"). With `rest`, the
# header goes on after the fixed columns with further columns of that type (or may stop at
# them, with `rest_optional`). Returns a data frame with the types converted.
read_layout <- function(path, columns, rest = NULL, rest_optional = FALSE) {
  if (!file.exists(path)) file_error(path, "missing")
  size <- file.size(path)
  if (is.na(size) || size == 0) file_error(path, "empty (cut short?)")
  plain <- path
  if (grepl("[.]gz$", path)) {
    if (!R.utils::isGzipped(path)) file_error(path, "not gzip-compressed")
    plain <- tempfile(fileext = ".csv")
    on.exit(unlink(plain), add = TRUE)
    gunzip_to(path, plain)
  }
  con <- file(plain, "rb")
  seek(con, file.size(plain) - 1)
  last <- readBin(con, "raw", n = 1L)
  close(con)
  if (length(last) == 0 || last != as.raw(10L))
    file_error(path, "cut short (the last line has no line end)")
  header <- strsplit(readLines(plain, n = 1L, warn = FALSE), ",", fixed = TRUE)[[1]]
  fixed <- names(columns)
  ok <- if (is.null(rest)) identical(header, fixed) else
    (length(header) > length(fixed) || rest_optional && length(header) == length(fixed)) &&
      identical(header[seq_along(fixed)], fixed)
  if (!ok)
    file_error(path, "columns are not those hakecast-report writes: found '",
               paste(header, collapse = ","), "', expected '", paste(fixed, collapse = ","),
               if (!is.null(rest)) if (rest_optional) "[,...]" else ",...", "'")
  if (anyDuplicated(header)) file_error(path, "column names repeat: ", paste(header, collapse = ","))
  types <- columns
  if (!is.null(rest) && length(header) > length(fixed))
    types <- c(types, stats::setNames(rep(rest, length(header) - length(fixed)),
                                      header[-seq_along(fixed)]))
  # Whole numbers as integers; numbers as text, turned into doubles by R's own exact reading;
  # the types are checked here, with the file's own line numbers. Warnings are collected and
  # judged after fread has finished (stopping inside it would leave its state behind).
  classes <- ifelse(types == "i", "integer", "character")
  names(classes) <- names(types)
  warned <- character(0)
  raw <- withCallingHandlers(
    tryCatch(
      data.table::fread(plain, sep = ",", quote = "\"", header = TRUE, colClasses = classes,
                        na.strings = "NA", strip.white = FALSE, fill = FALSE,
                        blank.lines.skip = FALSE, check.names = FALSE, encoding = "UTF-8",
                        data.table = FALSE, showProgress = FALSE),
      error = function(e) bad_csv(path, plain, conditionMessage(e))),
    warning = function(w) {
      warned <<- c(warned, conditionMessage(w))
      invokeRestart("muffleWarning")
    })
  # A column of text where whole numbers belong stays text; convert_column names its line.
  warned <- warned[!grepl("override", warned, fixed = TRUE)]
  if (length(warned) > 0) bad_csv(path, plain, warned[1])
  out <- lapply(names(types), function(name) {
    convert_column(raw[[name]], types[[name]], path, name)
  })
  names(out) <- names(types)
  as.data.frame(out, stringsAsFactors = FALSE, optional = TRUE)
}

# Decompresses a gzip file into `to`; a compressed file cut short is an error naming it.
gunzip_to <- function(path, to) {
  tryCatch({
    con <- gzfile(path, "rb")
    on.exit(close(con))
    out <- file(to, "wb")
    on.exit(close(out), add = TRUE)
    while (length(b <- readBin(con, "raw", 2^24)) > 0) writeBin(b, out)
  }, error = function(e) file_error(path, "cannot be decompressed (cut short?): ", conditionMessage(e)),
  warning = function(w) file_error(path, "cannot be decompressed (cut short?): ", conditionMessage(w)))
  invisible()
}

# A file fread would not take: the first line whose number of fields differs from the header's,
# else what fread said.
bad_csv <- function(path, plain, why) {
  counts <- utils::count.fields(plain, sep = ",", quote = "\"", comment.char = "",
                                blank.lines.skip = FALSE)
  bad <- which(is.na(counts) | counts != counts[1])
  if (length(bad) > 0)
    file_error(path, "line ", bad[1], " has ", counts[bad[1]], " fields, the header ", counts[1],
               " (file cut short or not written by hakecast-report)")
  file_error(path, "cannot be read as hakecast-report writes it: ", why)
}

# Text to the column's type; "NA" is the only missing value and anything that does not read
# as the type is an error naming the first bad line.
convert_column <- function(x, type, path, name) {
  if (is.null(x)) x <- character(0)
  if (type == "c") {
    # A quoted field's doubled quotes stand for one (a field without quotes holds none); the
    # few distinct texts are mended once.
    x <- as.character(x)
    u <- unique(x)
    mended <- gsub("\"\"", "\"", u, fixed = TRUE)
    return(mended[match(x, u)])
  }
  if (is.integer(x) || is.logical(x)) return(if (type == "i") as.integer(x) else as.double(x))
  if (is.double(x)) {
    bad <- if (type == "i") which(!is.na(x) & (x != trunc(x) | abs(x) > .Machine$integer.max)) else
      integer(0)
    if (length(bad) > 0)
      file_error(path, "line ", bad[1] + 1L, ", column ", name, ": '", x[bad[1]],
                 "' is not a whole number or NA")
    return(if (type == "i") as.integer(x) else x)
  }
  missing <- is.na(x) | x == "NA"
  value <- suppressWarnings(as.numeric(x))
  bad <- which(!missing & is.na(value) & x != "NaN")
  if (type == "i")
    bad <- sort(union(bad, which(!missing & !is.na(value) &
                                   (value != trunc(value) | abs(value) > .Machine$integer.max))))
  if (length(bad) > 0)
    file_error(path, "line ", bad[1] + 1L, ", column ", name, ": '", x[bad[1]], "' is not ",
               if (type == "i") "a whole number" else "a number", " or NA")
  value[missing] <- NA
  if (type == "i") as.integer(value) else value
}

# run-info.csv: key,value pairs into a named character vector.
read_keys <- function(path) {
  kv <- read_layout(path, c(key = "c", value = "c"))
  if (anyDuplicated(kv$key))
    file_error(path, "key '", kv$key[anyDuplicated(kv$key)], "' appears twice")
  stats::setNames(kv$value, kv$key)
}
