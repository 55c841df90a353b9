// The fixture of the material and polymer streams' equation tests
// (material_stream_equations_fixture.h).

#include "material_stream_equations_fixture.h"

#include <set>
#include <sstream>

#include "common/token_listing.h"
#include "zebexp/assignment_log.h"
#include "zebexp/testing.h"

namespace stream_test {

namespace {

// Each stream's sub-model arrays.
template <class S>
struct SubModels;
template <>
struct SubModels<QZ_MATERIALSTREAM> {
  static constexpr const char* kArrays[] = {
      "PSOL",      "PVAP",        "PEVAP",        "PLIQ",         "PELIQ",
      "PLIQW",     "PFLASH2",     "PEFLASH2",     "PFLASH2W",     "PFLASH3",
      "PSOL_REV",  "PVAP_REV",    "PEVAP_REV",    "PLIQ_REV",     "PELIQ_REV",
      "PLIQW_REV", "PFLASH2_REV", "PEFLASH2_REV", "PFLASH2W_REV", "PFLASH3_REV"};
};
template <>
struct SubModels<QZ_POLYMERSTREAM> {
  static constexpr const char* kArrays[] = {"PVAP",    "PLIQ",     "PLIQW",
                                            "PFLASH2", "PFLASH2W", "PFLASH3"};
};

std::vector<std::string> WordsOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The list's components, unless it holds them already (a new list makes
// every array over it follow).
void Give(QZ_COMPONENTLISTNAME& list, const std::vector<std::string>& names) {
  bool same = list.ComponentCount() == static_cast<int>(names.size());
  for (std::size_t i = 0; same && i < names.size(); ++i)
    same = names[i] == list.Component(static_cast<int>(i));
  if (same) return;
  std::vector<const char*> v;
  for (const std::string& n : names) v.push_back(n.c_str());
  list.SetComponents(v.data(), static_cast<int>(v.size()));
}

// The member at PATH ("NAME" or "PORT.NAME"); null when there is none.
QZ_VarParam* MemberAt(QZ_Container& stream, const std::string& path) {
  QZ_Container* owner = &stream;
  std::string name = path;
  const std::size_t dot = path.find('.');
  if (dot != std::string::npos) {
    owner = dynamic_cast<QZ_Container*>(stream.FindProperty(path.substr(0, dot).c_str()));
    name = path.substr(dot + 1);
  }
  return owner != nullptr ? dynamic_cast<QZ_VarParam*>(owner->FindProperty(name.c_str())) : nullptr;
}

// The settings the fixture makes itself, as the user's values: a set of the
// stream or of a port (its words the members, none for the empty set; an
// integer set takes numbers), and a variable's SPEC ("spec PATH fixed" or
// "free"), ISCONNECTED or ISMATCHED ("isconnected PATH true"). False for any
// other setting.
bool SetsMember(QZ_Container& stream, const std::vector<std::string>& words) {
  const std::string& first = words[0];
  if (first == "spec" || first == "isconnected" || first == "ismatched") {
    auto* variable = dynamic_cast<QZ_Variable*>(MemberAt(stream, words.at(1)));
    EXPECT_NE(variable, nullptr) << words.at(1);
    if (variable == nullptr) return true;
    if (first == "spec")
      variable->SPEC().SetCurrentValue(
          YWValue(words.at(2) == "fixed" ? QZ_SPEC_FIXED : QZ_SPEC_FREE));
    else
      (first == "isconnected" ? variable->ISCONNECTED() : variable->ISMATCHED())
          .SetCurrentValue(YWValue(words.at(2) == "true"));
    return true;
  }
  auto* set = dynamic_cast<QZ_Set*>(MemberAt(stream, first));
  if (set == nullptr) {
    EXPECT_EQ(first.find('.'), std::string::npos) << first << ": no set of a port";
    return false;
  }
  if (dynamic_cast<QZ_INTEGERSET*>(set) != nullptr) {
    QZ_IntSetValue members;
    for (std::size_t i = 1; i < words.size(); ++i) members.Add(std::stoi(words[i]));
    set->SetCurrentValue(members);
  } else {
    QZ_StrSetValue members;
    for (std::size_t i = 1; i < words.size(); ++i) members.Add(words[i].c_str());
    set->SetCurrentValue(members);
  }
  return true;
}

}  // namespace

template <class S>
QZ_GENERICMODEL* EquationsTest<S>::Element(const char* array) {
  auto* a = dynamic_cast<QZ_BASE_I*>(this->m_stream.FindProperty(array));
  return a != nullptr ? dynamic_cast<QZ_GENERICMODEL*>(a->Find(1)) : nullptr;
}

const std::vector<std::string> kBaseline = {
    "disconnect IN_F",  "disconnect OUT_P",         "global GLOBALRFLOW false",
    "PDRIVEN false",    "MIXEDSUBSTREAM Yes",       "PASSTHROUGH Normal",
    "TEARSTREAM false", "VALIDPHASES Vapor-Liquid", "EFLASH No",
    "TRUECOMPS No"};

const std::vector<std::string> kPolymerBaseline = {"disconnect IN_F", "disconnect OUT_P",
                                                   "PASSTHROUGH Normal", "VALIDPHASES Vapor-Liquid",
                                                   "global DISTRIBUTION Off"};

std::vector<std::string> With(std::vector<std::string> settings,
                              const std::vector<std::string>& more) {
  settings.insert(settings.end(), more.begin(), more.end());
  return settings;
}

// The host dimensions every object it holds; without a list of their own
// the sub-models work on the stream's components.
template <class S>
void EquationsTest<S>::Elements(const std::vector<std::string>& settings, bool added) {
  const std::vector<std::string>* sublist = nullptr;
  std::vector<std::string> words;
  for (const std::string& line : settings)
    if (line.rfind("sublist", 0) == 0) {
      words = WordsOf(line);
      words.erase(words.begin());
      sublist = &words;
    }
  for (const char* array : SubModels<S>::kArrays) {
    QZ_GENERICMODEL* element = Element(array);
    if (element == nullptr) continue;
    if (sublist != nullptr)
      Give(element->ComponentList, *sublist);
    else if (element->ComponentList.v() != this->m_stream.ComponentList.v())
      element->ComponentList = this->m_stream.ComponentList;
    if (added) element->SetDims();  // a new one; an older one's arrays follow its list
  }
}

template <class S>
zebexp::ConsistencyReport EquationsTest<S>::Register(const std::vector<std::string>& settings,
                                                     int base) {
  this->Prepare({});
  return Again(settings, base);
}

template <class S>
zebexp::ConsistencyReport EquationsTest<S>::Again(const std::vector<std::string>& settings,
                                                  int base) {
  for (const std::string& line : settings) {
    std::vector<std::string> words = WordsOf(line);
    if (words[0] == "sublist") continue;
    if (words[0] == "components") {
      Give(this->m_stream.ComponentList, std::vector<std::string>(words.begin() + 1, words.end()));
    } else if (words[0] == "list" || words[0] == "disconnect") {
      auto* port = dynamic_cast<QZ_GENERICPORT*>(this->m_stream.FindProperty(words.at(1).c_str()));
      EXPECT_NE(port, nullptr) << line;
      if (port == nullptr) continue;
      if (words[0] == "list")
        Give(port->ComponentList, std::vector<std::string>(words.begin() + 2, words.end()));
      else
        port->IsConnected.SetCurrentValue(YWValue(false));
    } else if (!SetsMember(this->m_stream, words)) {
      this->Apply(line);
    }
  }
  // One assignment run with the host's arguments, then the binding the host
  // makes after elements came (Run, without reading the log).
  zebexp::AssignmentLog::Get().Clear();
  EXPECT_EQ(this->m_stream.ExecuteAssignments(1, 0), 0);
  const bool added = zebexp::ConstructionCount() != m_boundAt;  // elements came (or went)
  if (added) {
    this->m_simulation.Bind(this->m_stream);
    m_boundAt = zebexp::ConstructionCount();
  }
  Elements(settings, added);
  return zebexp::CheckConsistency(this->m_stream, base);
}

template class EquationsTest<QZ_MATERIALSTREAM>;
template class EquationsTest<QZ_POLYMERSTREAM>;

Lines NamesAndGroups(const QZ_ModelType& model, int base, int first, int last) {
  Lines out;
  for (const qztest::ListedEquation& e : qztest::RegisteredEquations(model, base, {first, last}))
    out.push_back(e.name + " " + std::to_string(e.group));
  return out;
}

std::vector<int> Statements(const QZ_ModelType& model, int first, int last) {
  std::set<int> numbers;
  for (const qztest::ListedEquation& e : qztest::RegisteredEquations(model, 0, {first, last}))
    numbers.insert(std::stoi(e.name.substr(6)));  // "QZ_Eqn<n>", a label after it
  return std::vector<int>(numbers.begin(), numbers.end());
}

std::vector<int> Range(int first, int last) {
  std::vector<int> out;
  for (int n = first; n <= last; ++n) out.push_back(n);
  return out;
}

}  // namespace stream_test
