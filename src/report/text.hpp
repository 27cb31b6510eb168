// Small text helpers of the report: numbers for CSV and SVG, escaping for CSV, XML and HTML.
#pragma once

#include <string>

namespace hake::report {

// Shortest text that reads back as the same double; "NA" for a value that is not a number.
std::string csv_number(double v);
// Fixed notation with `digits` after the point, no padding (SVG coordinates, tick labels).
std::string fixed(double v, int digits);
// A CSV field, quoted when it holds a comma, quote or line end.
std::string csv_field(const std::string& s);
// Text safe inside XML or HTML elements and attribute values.
std::string xml_escape(const std::string& s);

}  // namespace hake::report
