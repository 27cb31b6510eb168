// Reads the catch options of hakecast-options beside a run and writes them as a page section.
#include "report/options_page.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "report/text.hpp"

namespace fs = std::filesystem;

namespace hake::report {

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream text;
  text << in.rdbuf();
  return in.bad() ? "" : text.str();
}

// The fields of one CSV line (quoted fields may hold commas and doubled quotes).
std::vector<std::string> csv_fields(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        out.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        out.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.emplace_back();
    } else if (c != '\r') {
      out.back() += c;
    }
  }
  return out;
}

// A heading for a column of options.csv, with the year it is of (the advice year, or the year
// after); a column not known here keeps its name.
std::string heading(const std::string& column, int year) {
  struct Known {
    const char* name;
    const char* words;
    int year;  // 0 none, 1 the advice year, 2 the year after
    const char* tail;
  };
  static const Known known[] = {
      {"basis", "Basis", 0, ""}, {"attained", "Attained", 0, ""},
      {"catch_total", "Total catch", 1, ""}, {"landings", "Wanted catch", 1, ""},
      {"discards", "Unwanted catch", 1, ""}, {"fbar", "Fbar total", 1, ""},
      {"fbar_landed", "Fbar wanted", 1, ""}, {"fbar_discards", "Fbar unwanted", 1, ""},
      {"ssb_next", "SSB", 2, ""}, {"ssb_change_pct", "% SSB change", 0, ""},
      {"tac_change_pct", "% TAC change", 0, ""}, {"advice_change_pct", "% advice change", 0, ""},
      {"catch_total_median", "Total catch", 1, ", median"}, {"landings_median", "Wanted catch", 1, ", median"},
      {"fbar_median", "Fbar total", 1, ", median"}, {"ssb_next_median", "SSB", 2, ", median"},
      {"p_ssb_below_blim_next", "P(SSB<Blim)", 2, ""},
      {"max_p_ssb_below_blim", "Largest yearly P(SSB<Blim)", 0, ""}, {"max_p_year", "in", 0, ""}};
  for (const Known& k : known)
    if (column == k.name)
      return std::string(k.words) + (k.year > 0 && year > 0 ? " " + std::to_string(year + k.year - 1) : "") + k.tail;
  return column;
}

// A cell as the page shows it: numbers to table digits (a year as written, a percentage to a
// tenth, nothing as 0), text as is.
std::string cell_text(const std::string& field, const std::string& column) {
  double v = 0;
  const char* end = field.data() + field.size();
  const auto r = std::from_chars(field.data(), end, v);
  if (field.empty() || r.ec != std::errc() || r.ptr != end || column == "max_p_year") return field;
  if (v == 0.0) return "0";
  const bool percent = column.size() > 4 && column.compare(column.size() - 4, 4, "_pct") == 0;
  return percent ? html_fixed(v, 1) : html_num(v);
}

// options.csv as an HTML table: a heading per column in words, the text columns left-aligned;
// the row key, a name for scripts, is left out.
std::string csv_table(const std::string& csv, int year) {
  std::istringstream in(csv);
  std::string line;
  std::ostringstream h;
  bool header = true;
  std::vector<std::string> names;
  h << "<div class=\"scroll\"><table>\n";
  while (std::getline(in, line)) {
    if (line.empty() || line == "\r") continue;
    const std::vector<std::string> fields = csv_fields(line);
    if (header) names = fields;
    h << "<tr>";
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::string name = i < names.size() ? names[i] : "";
      if (name == "key") continue;
      const bool left = name == "basis" || name == "attained";
      const char* cell = header ? "th" : "td";
      const std::string text = header ? heading(fields[i], year) : cell_text(fields[i], name);
      h << '<' << cell << (left ? " class=\"l\"" : "") << '>' << xml_escape(text) << "</" << cell << '>';
    }
    h << "</tr>\n";
    header = false;
  }
  h << "</table></div>\n";
  return h.str();
}

// The year of a title line "Catch options for Y, box B (hakecast-options)"; 0 when the text
// does not open with one.
int title_year(const std::string& txt) {
  const std::string lead = "Catch options for ";
  if (txt.rfind(lead, 0) != 0) return 0;
  int year = 0;
  std::size_t i = lead.size();
  for (; i < txt.size() && i < lead.size() + 5 && txt[i] >= '0' && txt[i] <= '9'; ++i) year = year * 10 + (txt[i] - '0');
  return i > lead.size() && i < txt.size() && txt[i] == ',' ? year : 0;
}

}  // namespace

OptionsFolder read_options_folder(const std::string& run_dir, const std::string& out_dir) {
  OptionsFolder f;
  const fs::path folder = fs::path(run_dir) / "options";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return f;
  if (fs::is_regular_file(folder / "options.csv", ec)) f.csv = read_file(folder / "options.csv");
  if (fs::is_regular_file(folder / "options.txt", ec)) f.txt = read_file(folder / "options.txt");
  f.advice_year = title_year(f.txt);
  // Linked relative to the page, so the report folder can be moved with the run.
  const fs::path from = fs::weakly_canonical(fs::absolute(out_dir.empty() ? "." : out_dir, ec), ec);
  const fs::path to = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  const fs::path rel = to.lexically_relative(from);
  f.link = ec || rel.empty() ? to.generic_string() : rel.generic_string();
  return f;
}

std::string options_section(const OptionsFolder& folder, int report_year) {
  if (!folder.present()) return "";
  std::ostringstream h;
  const auto link = [&](const std::string& name) {
    const std::string path = folder.link + "/" + name;
    return "<a href=\"" + xml_escape(path) + "\">" + xml_escape(path) + "</a>";
  };
  h << "<h2 id=\"catch-options\">Catch options</h2>\n";
  if (folder.advice_year > 0 && report_year > 0 && folder.advice_year != report_year)
    h << "<p class=\"partial\"><strong>Two advice years:</strong> the catch options of hakecast-options "
         "below are for "
      << folder.advice_year << "; the report's own catch options further down are for " << report_year
      << " (--advice-year " << report_year << ").</p>\n";
  h << "<p>The advice sheet's basis rows (MSY approach, F = 0, FMSY, ...), each run as its own "
       "scenario by hakecast-options"
    << (folder.advice_year > 0 ? " for " + std::to_string(folder.advice_year) : std::string()) << ": ";
  if (!folder.txt.empty()) h << link("options.txt");
  if (!folder.txt.empty() && !folder.csv.empty()) h << ", ";
  if (!folder.csv.empty()) h << link("options.csv");
  h << ".</p>\n";
  // The table as a page shows one; the text file, as on an advice sheet, only when it is all
  // there is.
  if (!folder.csv.empty())
    h << csv_table(folder.csv, folder.advice_year);
  else
    h << "<pre>" << xml_escape(folder.txt) << "</pre>\n";
  return h.str();
}

}  // namespace hake::report
