# save_figures writes every figure under the names the report's page shows.

test_that("save_figures writes non-empty PNG and PDF files under the report's names", {
  for (case in c("one_box", "two_box")) {
    run <- read_case(case)
    dir <- scratch_dir(paste0("figures-", case))
    files <- save_figures(run, dir, format = c("png", "pdf"))
    stems <- unlist(lapply(seq_len(run$info$boxes), function(b)
      c(sprintf("summary-%d-%d", b, seq_len(run$info$scenarios)),
        sprintf("%s-%d", c("sr", "kobe", "risk", "matrix"), b))))
    want <- as.vector(outer(stems, c("png", "pdf"), paste, sep = "."))
    expect_setequal(basename(files), want)
    expect_setequal(list.files(dir, all.files = TRUE, no.. = TRUE), want)
    for (f in files) {
      magic <- readBin(f, "raw", 4)
      expect_true(identical(magic, as.raw(c(0x89, 0x50, 0x4e, 0x47))) ||
                    identical(magic, charToRaw("%PDF")), label = f)
      expect_gt(file.size(f), 1000)
    }
  }
})

test_that("a run without a risk table has no risk figure; bad formats are refused", {
  run <- read_run(write_fixture(scratch_dir("norisk-fig"), blim = FALSE))
  dir <- scratch_dir("figs")
  files <- save_figures(run, dir)
  expect_false(any(grepl("^risk", basename(files))))
  expect_true("sr-1.png" %in% basename(files))
  expect_true(all(file.size(files) > 0))
  expect_error(save_figures(run, dir, format = "gif"), "format gif is not one of png, pdf")
})
