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
// Fixed digits kept (0.000, not 0), so that a column of probabilities lines up; "NA" for NaN.
std::string html_fixed(double v, int digits);
// A table cell's number: digits by size (1234, 123.4, 12.345, 0.1234), tiny or huge in e-notation.
std::string html_num(double v);
// Text safe inside XML or HTML elements and attribute values.
std::string xml_escape(const std::string& s);

}  // namespace hake::report
