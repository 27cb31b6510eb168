# A strict CSV reader: a file whose header, field count or values do not match its layout is
# an error naming the file and line, never a data frame with shifted or guessed columns.

# Stops with a message that starts with the file it is about.
file_error <- function(path, ...) {
  stop(paste0(path, ": ", ...), call. = FALSE)
}

# Reads `path` and checks it against `columns` (named types "i", "n", "c"). With `rest`, the
# header goes on after the fixed columns with further columns of that type (or may stop at
# them, with `rest_optional`). `rows`: the number of rows run-info.csv counts for the file.
# Returns a data frame with the types converted.
read_layout <- function(path, columns, rest = NULL, rest_optional = FALSE, rows = NULL) {
  plain <- whole_text(path, rows)
  if (plain != path) on.exit(unlink(plain), add = TRUE)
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

# A tidy file checked for being whole, as a plain file to parse: `path` itself, or for a .gz
# file a temporary file of what it decompresses to (the caller removes it). Whole means: a
# gzip stream whose CRC-32 and length match its trailer, a last line with its line end, and
# `rows` lines after the header when `rows` is given. A header-only file is whole only when
# run-info.csv counts 0 rows for it.
whole_text <- function(path, rows = NULL) {
  if (!file.exists(path)) file_error(path, "missing")
  size <- file.size(path)
  if (is.na(size) || size == 0) file_error(path, "empty (cut short?)")
  gz <- grepl("[.]gz$", path)
  plain <- path
  if (gz) {
    plain <- tempfile(fileext = ".csv")
    text <- tryCatch(gunzip_checked(path, plain), error = function(e) {
      unlink(plain)
      stop(e)
    })
  } else {
    con <- file(path, "rb")
    text <- scan_text(con)
    close(con)
  }
  refuse <- function(...) {
    if (gz) unlink(plain)
    file_error(path, ...)
  }
  if (text$size == 0 || text$last != as.raw(10L))
    refuse("cut short (the last line has no line end)")
  if (!is.null(rows) && text$lines - 1 != rows)
    refuse("holds ", text$lines - 1, " rows, run-info.csv counts ", rows,
           " (cut short at a line end, or from another report?)")
  plain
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

# run-info.csv: key,value pairs into a named character vector. Its last key counts its own
# rows, so that a file cut at a line end is told from a whole one.
read_keys <- function(path) {
  kv <- read_layout(path, c(key = "c", value = "c"))
  if (anyDuplicated(kv$key))
    file_error(path, "key '", kv$key[anyDuplicated(kv$key)], "' appears twice")
  own <- "rows_run-info.csv"
  if (nrow(kv) == 0 || kv$key[nrow(kv)] != own)
    file_error(path, "its last row is not its own row count (", own, "): cut short, or ",
               "written by a hakecast-report from before row counts; make the report again")
  if (kv$value[nrow(kv)] != as.character(nrow(kv)))
    file_error(path, "holds ", nrow(kv), " rows, its ", own, " says ", kv$value[nrow(kv)])
  stats::setNames(kv$value, kv$key)
}
