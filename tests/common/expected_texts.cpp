/*
 * Expected-text files are parsed into cases, and trouble in the data becomes error entries in the
 * result, so the caller sees it next to the good cases. ReadExpectedCases sorts the files and
 * gives each to ReadFile, which takes its lines from DataLines and adds them to the latest case.
 * That case is forgotten between files, so a line ahead of a file's first case is never added to
 * the previous file's last one.
 */
#include "common/expected_texts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace qztest {

std::vector<std::pair<std::string, std::string>> DataLines(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> out;
  std::ifstream in(path);
  if (!in) {
    // ReadFile sees "error" as a keyword and turns this line into a case of its own.
    out.emplace_back(path, "error cannot read the file");
    return out;
  }
  const std::string file = std::filesystem::path(path).filename().string();
  std::string line;
  // Skipped lines are counted too, so the number matches the line in the file.
  for (int n = 1; std::getline(in, line); ++n) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // Trailing blanks are gone by now, so a line of spaces counts as empty. A '#' after leading
    // blanks does not start a comment.
    if (line.empty() || line[0] == '#') continue;
    out.emplace_back(file + ":" + std::to_string(n), line);
  }
  return out;
}

namespace {

// Splits "keyword rest" at the first blank.
std::pair<std::string, std::string> Keyword(const std::string& line) {
  const std::size_t space = line.find(' ');
  if (space == std::string::npos) return {line, ""};
  return {line.substr(0, space), line.substr(space + 1)};
}

void ReadFile(const std::string& path, std::vector<ExpectedCase>& cases) {
  ExpectedCase* current = nullptr;
  for (const auto& [where, line] : DataLines(path)) {
    const auto [keyword, rest] = Keyword(line);
    if (keyword == "error") {
      cases.push_back(ExpectedCase{where, "?", "?", {}, {}, {}, {}, {}, {rest}});
      continue;
    }
    if (keyword == "case") {
      // "case WORKSTREAM input connected" is split twice: the type is WORKSTREAM, the option set
      // "input connected".
      const auto [type, optionSet] = Keyword(rest);
      cases.push_back(ExpectedCase{where, type, optionSet, {}, {}, {}, {}, {}, {}});
      // Taken after the push, since a growing vector can move its elements and leave an older
      // address dangling.
      current = &cases.back();
      continue;
    }
    if (current == nullptr) {
      cases.push_back(
          ExpectedCase{where, "?", "?", {}, {}, {}, {}, {}, {line + ": before any case"}});
      continue;
    }
    if (keyword == "connect" || keyword == "components" || keyword == "option") {
      // The whole line is kept, because its keyword tells how to apply it.
      current->given.push_back(line);
    } else if (keyword == "member") {
      current->members.push_back(rest);
    } else if (keyword == "assign") {
      current->assignments.push_back(rest);
    } else if (keyword == "equation") {
      current->equations.push_back(rest);
    } else if (keyword == "known") {
      // "known members some reason" files "some reason" under members; a second line for the same
      // aspect replaces the first.
      const auto [aspect, reason] = Keyword(rest);
      if (aspect != "members" && aspect != "assignments" && aspect != "equations")
        current->errors.push_back(where + ": no such aspect: " + aspect);
      else
        current->known[aspect] = reason;
    } else {
      current->errors.push_back(where + ": no such keyword: " + keyword);
    }
  }
}

}  // namespace

std::vector<ExpectedCase> ReadExpectedCases(const std::string& directory) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error))
    if (entry.path().extension() == ".txt") files.push_back(entry.path().string());
  std::vector<ExpectedCase> cases;
  // A directory that cannot be opened sets error and yields no entries, so both cases end here.
  if (error || files.empty()) {
    cases.push_back(ExpectedCase{directory, "?", "?", {}, {}, {}, {}, {}, {"no data files"}});
    return cases;
  }
  // Directory order is unspecified; sorting keeps the case order stable.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) ReadFile(file, cases);
  return cases;
}

std::string CaseName(const ExpectedCase& c) {
  std::string name = c.type + "_" + c.optionSet;
  // isalnum is undefined for negative values, hence the cast. Option sets "a-b" and "a b" get the
  // same name.
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExpectedCase.
void PrintTo(const ExpectedCase& c, std::ostream* os) {
  *os << c.type << " (" << c.optionSet << ") at " << c.where;
}

}  // namespace qztest
