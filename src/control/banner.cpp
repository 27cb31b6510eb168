// The start-up banner: a 75-character box whose program line names the release.
#include "control/banner.hpp"

#include "release/release.hpp"

namespace hake {

namespace {
// Builds the banner as a list of lines and leaves the printing to the caller. boxed() pads or cuts
// its text to 74 characters before adding the right edge, so at most 72 characters of text
// survive.
std::string boxed(const std::string& text) {
  std::string s = "| " + text;
  s.resize(74, ' ');
  return s + "|";
}
}  // namespace

std::vector<std::string> banner_lines() {
  // Two corners around 73 dashes make 75 characters, the width boxed() gives; the lines written
  // out whole below must be padded to it by hand.
  const std::string border = "+" + std::string(73, '-') + "+";
  const std::string blank = "|" + std::string(73, ' ') + "|";
  return {border,
          boxed(release::kProgramLine),
          blank,
          "| A companion tool for COHORTIX that projects the abundance and mortality |",
          "| of one or two populations. Accomodates the overlap and diffusion models |",
          "| of stock intermixing and sex-specific analyses.                         |",
          blank,
          boxed("Projects numbers, spawning stock, biomass, yield and F under catch and"),
          boxed("F limits for the deterministic run and every bootstrap replicate, and"),
          boxed("summarises them with confidence limits, medians, means and deviations."),
          blank,
          boxed("Start it in the folder that holds the control file and the inputs."),
          border};
}

}  // namespace hake
