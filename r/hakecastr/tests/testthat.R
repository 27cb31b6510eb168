library(testthat)
library(hakecastr)

# One line counting the tests (test_that blocks), read by scripts/test.sh.
results <- as.data.frame(test_check("hakecastr", stop_on_failure = FALSE))
failed <- sum(results$failed > 0 | results$error)
cat(sprintf("hakecastr: %d tests failed out of %d (%d skipped)\n", failed, nrow(results),
            sum(results$skipped)))
if (failed > 0) stop(failed, " of the package's tests failed")
