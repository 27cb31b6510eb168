// The standard rows in the order of an advice sheet. A new basis is one more line in the table
// below (and, when it needs a search of its own, a kind).
#include "options/rows.hpp"

#include <charconv>
#include <cmath>

#include "support/fatal.hpp"

namespace hake::options {

namespace {

// Ties a field of Given to its command-line spelling. Pointers to members compare equal when they
// name the same field, which is what option_name searches on.
struct Named {
  double Given::*member;
  const char* option;
};
// A field that a standard row needs must have an entry here, or the message about its absence
// shows "?" for the option.
const Named kOptions[] = {{&Given::fmsy, "--fmsy"},         {&Given::fmsy_lower, "--fmsy-lower"},
                          {&Given::fmsy_upper, "--fmsy-upper"}, {&Given::fpa, "--fpa"},
                          {&Given::flim, "--flim"},         {&Given::blim, "--blim"},
                          {&Given::bpa, "--bpa"},           {&Given::btrigger, "--btrigger"},
                          {&Given::tac, "--tac"},           {&Given::advice, "--advice"},
                          {&Given::pstar, "--pstar"}};

}  // namespace

// Built on the first call and shared by all later ones. The order of entries is the order of the
// table, and the order inside the last braces matters too: make_rows takes the first as the row's
// value, so pstar stands before fmsy in the P* row.
const std::vector<StandardRow>& standard_rows() {
  static const std::vector<StandardRow> rows{
      {"msy_approach", RowKind::MsyApproach, "MSY approach", {&Given::fmsy, &Given::btrigger}},
      {"f0", RowKind::FTarget, "F = 0", {}},
      {"fpa", RowKind::FTarget, "Fpa", {&Given::fpa}},
      {"flim", RowKind::FTarget, "Flim", {&Given::flim}},
      {"fmsy", RowKind::FTarget, "FMSY", {&Given::fmsy}},
      {"fmsy_lower", RowKind::FTarget, "FMSY lower", {&Given::fmsy_lower}},
      {"fmsy_upper", RowKind::FTarget, "FMSY upper", {&Given::fmsy_upper}},
      {"ssb_blim", RowKind::SsbTarget, "SSB = Blim", {&Given::blim}},
      {"ssb_bpa", RowKind::SsbTarget, "SSB = Bpa", {&Given::bpa}},
      {"ssb_btrigger", RowKind::SsbTarget, "SSB = MSY Btrigger", {&Given::btrigger}},
      {"fsq", RowKind::StatusQuo, "F = F status quo", {}},
      {"rollover", RowKind::Catch, "Roll-over TAC", {&Given::tac}},
      {"pstar", RowKind::PStar, "P*", {&Given::pstar, &Given::fmsy}},
  };
  return rows;
}

std::string option_name(double Given::*member) {
  for (const Named& n : kOptions)
    if (n.member == member) return n.option;
  return "?";
}

std::string number_text(double v) {
  char buf[64];
  // Without a precision, to_chars picks the shorter of fixed and scientific form, so 0.3 gives
  // "0.3" but 100000 gives "1e+05", and row keys carry that text. It writes no terminating zero,
  // hence the string from a pointer pair.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

RowList make_rows(const Given& given, const std::vector<std::string>& selected, const std::vector<double>& f_values,
                  const std::vector<double>& catches) {
  RowList list;
  // Unknown keys are refused before any row is built.
  for (const std::string& key : selected) {
    bool known = false;
    for (const StandardRow& s : standard_rows()) known = known || key == s.key;
    if (!known) {
      std::string keys;
      for (const StandardRow& s : standard_rows()) keys += std::string(keys.empty() ? "" : ", ") + s.key;
      throw Fatal({"ERROR: --rows: no row '" + key + "'; the rows are " + keys}, 2);
    }
  }
  // Looping over the standard rows, not over the selection, keeps the sheet's order and makes a
  // key selected twice give one row.
  for (const StandardRow& s : standard_rows()) {
    bool wanted = selected.empty();
    for (const std::string& key : selected) wanted = wanted || key == s.key;
    if (!wanted) continue;
    std::string missing;
    for (double Given::*m : s.needs)
      if (std::isnan(given.*m)) missing += std::string(missing.empty() ? "" : " and ") + option_name(m);
    if (!missing.empty()) {
      // A row asked for by key must not vanish silently, while in the default table it is only
      // noted: with just --fmsy given, left_out gets "msy_approach (needs --btrigger)".
      if (!selected.empty()) throw Fatal({"ERROR: --rows: row " + std::string(s.key) + " needs " + missing}, 2);
      list.left_out.push_back(std::string(s.key) + " (needs " + missing + ")");
      continue;
    }
    // For f0 the 0.0 is the real target; for fsq it is only a filler.
    list.rows.push_back({s.key, s.basis, s.kind, s.needs.empty() ? 0.0 : given.*s.needs.front()});
  }
  // These rows are added whatever was selected, and repeated values give rows with the same key.
  for (const double f : f_values) list.rows.push_back({"f_" + number_text(f), "F = " + number_text(f), RowKind::FTarget, f});
  for (const double c : catches)
    list.rows.push_back({"catch_" + number_text(c), "Landings = " + number_text(c), RowKind::Catch, c});
  return list;
}

}  // namespace hake::options
