// How the tool writes numbers and text fields: results with 10 significant digits, values the
// user gave as the shortest text that reads back the same, CSV fields quoted where they must be.
#ifndef STRUCTNUM_CLI_TEXT_HPP
#define STRUCTNUM_CLI_TEXT_HPP

#include <string>
#include <vector>

namespace structnum::cli {

// A result as printf's %.10g writes it: "0.3761079900", "1e-06".
std::string number(double v);

// The shortest text that reads back as v: "0.05", "10", "1e-06".
std::string shortest(double v);

// A number in a message, to 6 significant digits: "999.99" for 999.9900000000001.
std::string readable(double v);

// The periods longer than a record (ascending, at least one) as a message says them: "1 period,
// 20 s, is" or "3 periods from 20 s to 100 s are".
std::string periodsText(const std::vector<double>& periods);

// The text as one CSV field: quoted, with its quotes doubled, when it holds a comma, a quote or
// a line break.
std::string csvField(const std::string& s);

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_TEXT_HPP
