// The catch options that hakecast-options writes into the run folder (options/), shown at the
// top of the report's page: the table an assessor looks for first.
#pragma once

#include <string>

namespace hake::report {

// The files of the run folder's options/ as read, and the folder's name relative to the page.
struct OptionsFolder {
  std::string csv;   // options.csv, "" when absent
  std::string txt;   // options.txt, the table as on an advice sheet; "" when absent
  std::string link;  // the folder as the page links it, e.g. "../options"
  int advice_year = 0;  // from options.txt's title ("Catch options for Y, ..."); 0 = not found
  bool present() const { return !csv.empty() || !txt.empty(); }
};

// Reads RUNDIR/options/options.csv and options.txt; a file that is missing or cannot be read
// counts as absent.
OptionsFolder read_options_folder(const std::string& run_dir, const std::string& out_dir);

// The page's section for the folder: options.csv as a table, else options.txt as written; ""
// when the folder holds neither. `report_year` is the advice year of the report's own tables:
// when it is not the folder's, the section opens by saying so, so that neither table is read as
// the other's year.
std::string options_section(const OptionsFolder& folder, int report_year);

}  // namespace hake::report
