// The streams' fixture (material_stream_fixture.h).

#include "material_stream_fixture.h"

#include <sstream>

#include "zebexp/assignment_log.h"

namespace stream_test {

namespace {

// Turns one-line text settings into values on the stream or its simulation, runs the stream's
// assignments, and filters the lines they log. Prepare binds, applies the settings and sizes the
// arrays; Run then returns the log lines. Numbered, Targeting and Holding rely on each line
// starting with the assignment's number and then its target.
std::vector<std::string> Words(std::istringstream& in) {
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The words as a set of texts.
QZ_StrSetValue TextSet(const std::vector<std::string>& words) {
  QZ_StrSetValue set;
  for (const std::string& word : words) set.Add(word.c_str());
  return set;
}

// The word as the value `target` takes: a whole number for an integer
// parameter, a number for a real one, a logical for "true" or "false", else
// a text.
YWValue ValueFor(const QZ_VarParam& target, const std::string& text) {
  // The target's type decides before the word does, so "true" for an integer parameter makes stoi
  // throw std::invalid_argument.
  if (dynamic_cast<const QZ_INTEGERPARAMETER*>(&target) != nullptr) return YWValue(std::stoi(text));
  if (dynamic_cast<const QZ_REALPARAMETER*>(&target) != nullptr ||
      dynamic_cast<const QZ_REALVARIABLE*>(&target) != nullptr)
    return YWValue(std::stod(text));
  if (text == "true" || text == "false") return YWValue(text == "true");
  return YWValue(text.c_str());
}

// With no space in the line, find gives npos and substr keeps the whole line.
int NumberOf(const std::string& line) { return std::stoi(line.substr(0, line.find(' '))); }

}  // namespace

template <class S>
void StreamTest<S>::Prepare(const std::vector<std::string>& settings) {
  m_simulation.Bind(m_stream);
  // A failed ASSERT inside Apply returns from Apply alone; the later settings and the SetDims
  // calls still run.
  for (const std::string& setting : settings) Apply(setting);
  m_stream.IN_F.SetDims();
  m_stream.OUT_P.SetDims();
  m_stream.SetDims();
}

template <class S>
Lines StreamTest<S>::Run() {
  zebexp::AssignmentLog::Get().Clear();
  EXPECT_EQ(m_stream.ExecuteAssignments(1, 0), 0);
  // Copied before the second Bind, so nothing that binding does can enter the result.
  const Lines assigned = qztest::Assigned(m_stream);
  m_simulation.Bind(m_stream);
  return assigned;
}

template <class S>
void StreamTest<S>::Apply(const std::string& setting) {
  std::istringstream in(setting);
  std::string first;
  in >> first;
  const std::vector<std::string> rest = Words(in);
  // The branches read rest[0]. A name alone fails here, so a setting cannot empty a set member.
  ASSERT_FALSE(rest.empty()) << setting;
  if (first == "connect") {
    // An unknown name and a member that is no port both end as null here.
    auto* port = dynamic_cast<QZ_GENERICPORT*>(m_stream.FindProperty(rest[0].c_str()));
    ASSERT_NE(port, nullptr) << setting;
    port->IsConnected.SetCurrentValue(YWValue(true));
  } else if (first == "global") {
    QZ_Type* global = m_simulation.Global(rest[0].c_str());
    ASSERT_TRUE(global != nullptr && rest.size() == 2) << setting;
    auto* parameter = static_cast<QZ_VarParam*>(global);
    parameter->SetCurrentValue(ValueFor(*parameter, rest[1]));
  } else if (first == "components") {
    std::vector<const char*> names;
    // The pointers borrow from rest, which must stay unchanged until SetComponents returns.
    for (const std::string& name : rest) names.push_back(name.c_str());
    m_stream.ComponentList.SetComponents(names.data(), static_cast<int>(names.size()));
  } else if (first == "listoption") {
    // With only the option's name given, the range is empty and the option becomes an empty set.
    const std::vector<std::string> members(rest.begin() + 1, rest.end());
    m_stream.ComponentList.OptionArray().SetOption(rest[0].c_str(), TextSet(members));
  } else {
    auto* member = dynamic_cast<QZ_VarParam*>(m_stream.FindProperty(first.c_str()));
    ASSERT_NE(member, nullptr) << setting;
    // Tested ahead of QZ_Set so that integer sets take numbers, not texts.
    if (dynamic_cast<QZ_INTEGERSET*>(member) != nullptr) {
      QZ_IntSetValue numbers;
      for (const std::string& word : rest) numbers.Add(std::stoi(word));
      member->SetCurrentValue(numbers);
    } else if (dynamic_cast<QZ_Set*>(member) != nullptr) {
      member->SetCurrentValue(TextSet(rest));
    } else {
      ASSERT_EQ(rest.size(), 1u) << setting;
      member->SetCurrentValue(ValueFor(*member, rest[0]));
    }
  }
}

// The member templates are defined in this source file, so a test on another stream type needs its
// own instantiation here to link.
template class StreamTest<QZ_MATERIALSTREAM>;
template class StreamTest<QZ_POLYMERSTREAM>;

// Both bounds are inclusive.
Lines Numbered(const Lines& assigned, int from, int to) {
  Lines out;
  for (const std::string& line : assigned) {
    const int k = NumberOf(line);
    if (k >= from && k <= to && line.find(" pass ") == std::string::npos) out.push_back(line);
  }
  return out;
}

Lines Targeting(const Lines& assigned, const std::string& target) {
  Lines out;
  for (const std::string& line : assigned) {
    std::istringstream in(line);
    std::string number, name;
    in >> number >> name;
    // The whole second word must match: "FR" does not select a line for "FR.SPEC".
    if (name == target) out.push_back(line);
  }
  return out;
}

std::vector<int> Holding(const Lines& assigned, int pass) {
  // The text after the number keeps pass 1 from matching pass 11, and the closing brace rules out
  // {1,2}.
  const std::string marker = " pass " + std::to_string(pass) + " := set {1}";
  std::vector<int> out;
  for (const std::string& line : assigned)
    if (line.find(marker) != std::string::npos) out.push_back(NumberOf(line));
  return out;
}

}  // namespace stream_test
