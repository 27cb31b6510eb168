// Reads the catch options of hakecast-options beside a run and writes them as a page section.
#include "report/options_page.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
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

// options.csv as an HTML table: the first row as headings, the text columns left-aligned.
std::string csv_table(const std::string& csv) {
  std::istringstream in(csv);
  std::string line;
  std::ostringstream h;
  bool header = true;
  std::vector<bool> text_column;
  h << "<div class=\"scroll\"><table>\n";
  while (std::getline(in, line)) {
    if (line.empty() || line == "\r") continue;
    const std::vector<std::string> fields = csv_fields(line);
    h << "<tr>";
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (header) text_column.push_back(fields[i] == "key" || fields[i] == "basis");
      const bool left = i < text_column.size() && text_column[i];
      const char* cell = header ? "th" : "td";
      h << '<' << cell << (left ? " class=\"l\"" : "") << '>' << xml_escape(fields[i]) << "</"
        << cell << '>';
    }
    h << "</tr>\n";
    header = false;
  }
  h << "</table></div>\n";
  return h.str();
}

}  // namespace

OptionsFolder read_options_folder(const std::string& run_dir, const std::string& out_dir) {
  OptionsFolder f;
  const fs::path folder = fs::path(run_dir) / "options";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return f;
  if (fs::is_regular_file(folder / "options.csv", ec)) f.csv = read_file(folder / "options.csv");
  if (fs::is_regular_file(folder / "options.txt", ec)) f.txt = read_file(folder / "options.txt");
  // Linked relative to the page, so the report folder can be moved with the run.
  const fs::path from = fs::weakly_canonical(fs::absolute(out_dir.empty() ? "." : out_dir, ec), ec);
  const fs::path to = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  const fs::path rel = to.lexically_relative(from);
  f.link = ec || rel.empty() ? to.generic_string() : rel.generic_string();
  return f;
}

std::string options_section(const OptionsFolder& folder) {
  if (!folder.present()) return "";
  std::ostringstream h;
  const auto link = [&](const std::string& name) {
    const std::string path = folder.link + "/" + name;
    return "<a href=\"" + xml_escape(path) + "\">" + xml_escape(path) + "</a>";
  };
  h << "<h2 id=\"catch-options\">Catch options</h2>\n<p>From hakecast-options: ";
  if (!folder.txt.empty()) h << link("options.txt");
  if (!folder.txt.empty() && !folder.csv.empty()) h << ", ";
  if (!folder.csv.empty()) h << link("options.csv");
  h << ".</p>\n";
  if (!folder.txt.empty())
    h << "<pre>" << xml_escape(folder.txt) << "</pre>\n";
  else
    h << csv_table(folder.csv);
  return h.str();
}

}  // namespace hake::report
