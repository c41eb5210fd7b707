// How the tool writes numbers and text fields: results with 10 significant digits, values the
// user gave as the shortest text that reads back the same, CSV fields quoted where they must be.
#ifndef STRUCTNUM_CLI_TEXT_HPP
#define STRUCTNUM_CLI_TEXT_HPP

#include <string>

namespace structnum::cli {

// A result as printf's %.10g writes it: "0.3761079900", "1e-06".
std::string number(double v);

// The shortest text that reads back as v: "0.05", "10", "1e-06".
std::string shortest(double v);

// The text as one CSV field: quoted, with its quotes doubled, when it holds a comma, a quote or
// a line break.
std::string csvField(const std::string& s);

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_TEXT_HPP
