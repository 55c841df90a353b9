// Expected texts of types, read from the data files under tests/data/expected
// (the format is told at the top of each file): per type and option set,
// the members it registers, the assignments of one run and its equations,
// each in the form the readers of common/host_view.h print.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/host_view.h"

namespace qztest {

struct ExpectedCase {
  std::string where;      // "file:line" of the case line
  std::string type;       // the type's name in the table, e.g. WORKSTREAM
  std::string optionSet;  // the case's name, e.g. "input connected"
  Lines given;            // how the option set is made: "connect IN_WS", ...
  Lines members;
  Lines assignments;
  Lines equations;
  std::map<std::string, std::string> known;  // aspect -> why it differs
  Lines errors;                              // lines the reader could not take
};

// Every case of every *.txt file in `directory`, files in name order; a
// file that cannot be read gives one case holding the error.
std::vector<ExpectedCase> ReadExpectedCases(const std::string& directory);

// "WORKSTREAM_input_connected": a test name of letters, digits and '_'.
std::string CaseName(const ExpectedCase& c);

// The lines of a data file without comments and blank lines, each with its
// "file:line"; one line "error ..." when the file cannot be read.
std::vector<std::pair<std::string, std::string>> DataLines(const std::string& path);

void PrintTo(const ExpectedCase& c, std::ostream* os);

}  // namespace qztest
