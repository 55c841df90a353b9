/*
 * Builds a flash, alone or inside the test holder, takes it through binding, dimensioning and
 * assignment, and then reads back the equations it registered. Components are set before binding,
 * and options are set on the live model between checks. The readers run the consistency check
 * first and then walk the model's equation record, which they turn into text or compare with a
 * count formula and the procedure table. The driver and harness templates are defined here and not
 * in the header, so each model type a test uses needs an explicit instantiation below. The
 * assignment log and the call log are shared by the whole process, so helpers clear them or note
 * their position before use.
 */
#include "flash_fixture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <sstream>
#include <type_traits>

#include "common/sampling.h"
#include "procedures/procedure_table.h"
#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/equations.h"
#include "zebexp/log.h"
#include "zebexp/procedures.h"
#include "zebexp/references.h"
#include "zebexp/render.h"

namespace flash_test {

namespace {

// The count goes along with the pointer because the array has no terminator; an empty vector gives
// a count of 0.
void SetList(QZ_COMPONENTLISTNAME& list, const std::vector<const char*>& names) {
  list.SetComponents(names.data(), static_cast<int>(names.size()));
}

// Whether the flash has segments (and so the polymer option).
template <class M, class = void>
struct HasSegments : std::false_type {};
// Chosen only when &M::SEGMENTS is a valid expression; for other types the substitution fails
// quietly and the primary template answers false.
template <class M>
struct HasSegments<M, std::void_t<decltype(&M::SEGMENTS)>> : std::true_type {};

// The declaration whose routine this is.
const qz::ProcedureRow* Declaration(const QZ_ProcedureType& procedure) {
  // A linear search, ending at the first row where both the entry name and the library name match.
  // With no match the answer is null, which the callers treat differently: EveryOptionRow fails
  // the test, Registrations writes "?".
  for (const qz::ProcedureRow& row : qz::kProcedureRows) {
    if (std::strcmp(row.entry, procedure.ProcedureName()) == 0 &&
        std::strcmp(row.library, procedure.DLLName()) == 0)
      return &row;
  }
  return nullptr;
}

}  // namespace

void SetText(QZ_VarParam& parameter, const char* text) { parameter.SetCurrentValue(YWValue(text)); }

template <class Flash>
Driven<Flash>::Driven(const std::vector<const char*>& components,
                      const std::vector<const char*>* holderComponents) {
  // The untaken branch is discarded at compile time, so a type that stands alone never needs an
  // ExternalsHolder built around it.
  if constexpr (kHeld) {
    m_holder = std::make_unique<ExternalsHolder<Flash>>();
    // The two lists are set separately so that a test can give the holder fewer components than
    // its flash, for example A B against A B C.
    SetList(m_holder->ComponentList, holderComponents != nullptr ? *holderComponents : components);
    SetList(m_holder->FLASH.ComponentList, components);
    // Bind answers the number of references it could not reach, so 0 means that every external of
    // the flash found its object in the holder. It is an EXPECT, so construction goes on after a
    // failure.
    EXPECT_EQ(m_simulation.Bind(*m_holder), 0) << "references left unbound";
    m_holder->SetDims();
    m_holder->FLASH.SetDims();
  } else {
    m_alone = std::make_unique<Flash>(true, nullptr);
    SetList(m_alone->ComponentList, components);
    EXPECT_EQ(m_simulation.Bind(*m_alone), 0) << "references left unbound";
    m_alone->SetDims();
  }
}

template <class Flash>
long Driven<Flash>::Assign() {
  // Cleared first, so that the log afterwards holds this run's assignments and none from a model
  // driven earlier.
  zebexp::AssignmentLog::Get().Clear();
  return flash().ExecuteAssignments(1, 0);
}

bool SetOption(QZ_ModelType& flash, const char* name, const char* text) {
  // The member is unwrapped step by step: an external reference gives way to the object it
  // reaches, and a global link, possibly found behind that reference, to its global parameter. The
  // order matters, since a reference may lead to a link. An unknown name leaves null, which each
  // dynamic_cast passes on as null until the function returns false.
  QZ_Type* member = flash.FindProperty(name);
  if (auto* reference = dynamic_cast<QZ_ExternalBase*>(member)) member = reference->ExternalLink();
  if (auto* link = dynamic_cast<QZ_GlobalBase*>(member)) member = link->GlobalLink();
  // Sets are handled before plain parameters because their text must go in as a QZ_StrSetValue,
  // not as the plain string value that SetText makes.
  if (auto* set = dynamic_cast<QZ_Set*>(member)) {  // a set's text: members each ended by '"'
    set->SetCurrentValue(QZ_StrSetValue(text));
    return true;
  }
  auto* option = dynamic_cast<QZ_VarParam*>(member);
  if (option == nullptr) return false;
  SetText(*option, text);
  return true;
}

template <class Flash>
bool Driven<Flash>::Option(const char* name, const char* text) {
  return SetOption(flash(), name, text);
}

template <class Flash>
void Driven<Flash>::Set(const Options& options) {
  Flash& f = flash();
  SetText(f.FLASHBASIS, options.basis);
  SetText(f.PROPMODE, options.propmode);
  // Having SEGMENTS stands in for having POLYMERPROP. The test must be if constexpr, since naming
  // POLYMERPROP on a flash without it would not compile.
  if constexpr (HasSegments<Flash>::value) SetText(f.POLYMERPROP, options.polymer);
  SetText(f.PROPDAMPING, options.damping);
  // A held flash takes its efficiency type from the enclosing model, so the value is set on the
  // holder; a flash alone has the option itself.
  if constexpr (kHeld)
    SetText(m_holder->EFFTYPE, options.efftype);
  else
    SetText(f.EFFTYPE, options.efftype);
}

template <class Flash>
void Driven<Flash>::Segments(const std::vector<const char*>& names) {
  // The code below is still compiled for types without segments, as it is not in an else branch.
  // That works because SEGMENTS is looked up by its name as text and not as a C++ member.
  if constexpr (!HasSegments<Flash>::value) return;
  std::string text;
  // Each name is closed by a quote: S1 and S2 become S1"S2", and no names give an empty text,
  // which is the empty set.
  for (const char* name : names) text += std::string(name) + "\"";
  // A form without segments has nothing to set.
  if (auto* segments = dynamic_cast<QZ_VarParam*>(flash().FindProperty("SEGMENTS")))
    segments->SetCurrentValue(QZ_StrSetValue(text.c_str()));
}

// Instantiating the whole class compiles Set too, so this form suits only models that have every
// option Set names. The others below list the members they need one by one.
template class Driven<QZ_PROPS_FLASH2>;
template class Driven<QZ_PROPS_FLASH2_EXT>;
template class Driven<QZ_PROPS_FLASH2_ENTR>;
template class Driven<QZ_PROPS_FLASH3>;
template class Driven<QZ_PROPS_FLASH3_ENTR>;
template class Driven<QZ_PROPS_FLASH3_EXT>;
template class Driven<QZ_PROPS_FLASH2W>;
template class Driven<QZ_PROPS_FLASH2W_EXT>;
template class Driven<QZ_PROPS_FLASH2W_ENTR>;

// The single-phase and point models have no flash options (no Set).
#define QZ_DRIVEN_WITHOUT_SET(Model)                                                         \
  template Driven<Model>::Driven(const std::vector<const char*>&,                            \
                                 const std::vector<const char*>*);                           \
  template long Driven<Model>::Assign();                                                     \
  template bool Driven<Model>::Option(const char*, const char*);                             \
  template void Driven<Model>::Segments(const std::vector<const char*>&);                    \
  template void EveryOptionRow<Model>(const std::vector<OptionColumn>&, const CountFormula&, \
                                      Seen&, const ComponentLists&);

// The equations a model registered in its own levels: a model derived
// from another library model (the vapour entropy form) counts the base's
// too.
template <class Model>
int OwnEquations(const Model& model) {
  // The derived class declares its own m_ownEquationCount, which hides the base's, so the base's
  // count has to be reached by its qualified name.
  if constexpr (std::is_same_v<Model, QZ_PROPS_VAP_ENTR>)
    return model.m_ownEquationCount + model.QZ_PROPS_VAPOR::m_ownEquationCount;
  else
    return model.m_ownEquationCount;
}

// The two-liquid equilibria have none of the two-phase flash's options
// that Set names: the rest of the driver.
#define QZ_DRIVEN_TWO_LIQUIDS(FORM)                                                                \
  template Driven<FORM>::Driven(const std::vector<const char*>&, const std::vector<const char*>*); \
  template long Driven<FORM>::Assign();                                                            \
  template bool Driven<FORM>::Option(const char*, const char*);
// A model used with another member of Driven, such as Segments, needs that member instantiated
// separately, as is done for FLASH4 below; otherwise the test fails to link.
QZ_DRIVEN_TWO_LIQUIDS(QZ_PROPS_LLE)
QZ_DRIVEN_TWO_LIQUIDS(QZ_PROPS_LLE_EXT)
QZ_DRIVEN_TWO_LIQUIDS(QZ_PROPS_LWE)
QZ_DRIVEN_TWO_LIQUIDS(QZ_PROPS_LWE_EXT)
QZ_DRIVEN_TWO_LIQUIDS(QZ_PROPS_FLASH4)
template void Driven<QZ_PROPS_FLASH4>::Segments(const std::vector<const char*>&);
#undef QZ_DRIVEN_TWO_LIQUIDS

// The stream sensor, under the holder as a stream holds it.
template Driven<QZ_STRMSENSOR>::Driven(const std::vector<const char*>&,
                                       const std::vector<const char*>*);
template long Driven<QZ_STRMSENSOR>::Assign();
template bool Driven<QZ_STRMSENSOR>::Option(const char*, const char*);
template void Driven<QZ_STRMSENSOR>::Segments(const std::vector<const char*>&);

// The assertions that stop (ASSERT) return from this function and so end the whole table, while
// the EXPECT ones let later rows run. The trace names the component count and option texts of the
// failing row.
template <class Flash>
void EveryOptionRow(const std::vector<OptionColumn>& table, const CountFormula& count, Seen& seen,
                    const ComponentLists& lists) {
  zebexp::CallLog::Get().SetEnabled(false);  // many calls, none read (the fixture turns it on)
  // A sampled run (common/sampling.h) takes the first and the last row
  // with every component list and segment setting, and each other row once,
  // with them in turn: row r with the (r mod V)th of the V settings.
  std::size_t rows = 1;
  // The product of the columns' sizes: columns of 2, 3, 3 and 2 texts make 36 rows. An empty table
  // still makes one row.
  for (const OptionColumn& column : table) rows *= column.texts.size();
  // V in the note above. Two component lists give 2 settings for a flash without segments and 4
  // for one with them.
  const std::size_t settings = lists.size() * (HasSegments<Flash>::value ? 2 : 1);
  const bool sampled = qztest::Sampled();
  std::size_t setting = 0;
  for (const std::vector<const char*>& components : lists) {
    const int n = static_cast<int>(components.size());
    for (bool segmented : {false, true}) {
      if (segmented && !HasSegments<Flash>::value) continue;
      // One flash serves all rows of a setting and its assignments run once. Each row then sets
      // every column, so no option value is left over from the row before.
      Driven<Flash> d(components);
      ASSERT_GE(d.Assign(), 0);
      if (segmented) d.Segments({"S1", "S2"});
      // Odometer over the columns' texts.
      std::vector<std::size_t> at(table.size(), 0);
      for (std::size_t r = 0; r < rows; ++r) {
        if (r > 0) {
          // The last column turns fastest. With sizes 2 and 3, the positions run 0 0, 0 1, 0 2, 1
          // 0: the last column reaches 3, goes back to 0 and the loop carries on to the column
          // before it.
          for (std::size_t c = table.size(); c-- > 0;) {
            if (++at[c] < table[c].texts.size()) break;
            at[c] = 0;
          }
        }
        // The skip comes after the odometer step, so that the positions keep pace with r even for
        // rows not run. With 36 rows and 2 settings, rows 0 and 35 run under both, row 1 only
        // under setting 1 and row 2 only under setting 0.
        if (sampled && r != 0 && r + 1 != rows && r % settings != setting) continue;
        OptionRow row;
        std::string trace = std::to_string(n) + " components" + (segmented ? ", 2 segments" : "");
        for (std::size_t c = 0; c < table.size(); ++c) {
          row.push_back(table[c].texts[at[c]]);
          trace += std::string(", ") + table[c].option + " " + row.back();
          ASSERT_TRUE(d.Option(table[c].option, row.back())) << table[c].option;
        }
        SCOPED_TRACE(trace);
        // The check comes before the record is read, since it is what brings the model's equations
        // up to date with the options just set.
        const zebexp::ConsistencyReport report = zebexp::CheckConsistency(d.flash(), 0);
        ASSERT_TRUE(report.ok()) << report.Text();
        // The model's own counter and the number of equations the check found are compared with
        // the formula separately, so a counter that drifts from the registrations shows up.
        EXPECT_EQ(OwnEquations(d.flash()), count(row, n));
        EXPECT_EQ(report.equations, count(row, n));
        const zebexp::EquationRecord record(d.flash());
        for (int i = 0; i < record.EquationCount(); ++i) {
          const QZ_EquationType* e = record.Equation(i);
          const auto* call = dynamic_cast<const QZ_ProcedureEquationType*>(e);
          // Plain equations get key 0, as Seen expects. The set drops repeats, so indexed
          // equations and later rows add nothing new.
          seen.insert({e->Name(), call != nullptr ? call->Key() : 0});
          if (call == nullptr) continue;
          const qz::ProcedureRow* declaration = Declaration(*call->Procedure());
          // This has to stop the function, because the next line reads through the pointer.
          ASSERT_NE(declaration, nullptr) << e->Name();
          EXPECT_EQ(call->Procedure()->Mode(), declaration->mode) << e->Name();
        }
      }
      // Counts only settings that ran, as the continue above passes it by. It therefore stays
      // below settings, and each middle row of a sampled run finds exactly one turn.
      ++setting;
    }
  }
}

template void EveryOptionRow<QZ_PROPS_FLASH2>(const std::vector<OptionColumn>&, const CountFormula&,
                                              Seen&, const ComponentLists&);
template void EveryOptionRow<QZ_PROPS_FLASH2_EXT>(const std::vector<OptionColumn>&,
                                                  const CountFormula&, Seen&,
                                                  const ComponentLists&);
template void EveryOptionRow<QZ_PROPS_FLASH2_ENTR>(const std::vector<OptionColumn>&,
                                                   const CountFormula&, Seen&,
                                                   const ComponentLists&);
template void EveryOptionRow<QZ_PROPS_FLASH2W>(const std::vector<OptionColumn>&,
                                               const CountFormula&, Seen&, const ComponentLists&);
template void EveryOptionRow<QZ_PROPS_FLASH2W_EXT>(const std::vector<OptionColumn>&,
                                                   const CountFormula&, Seen&,
                                                   const ComponentLists&);
template void EveryOptionRow<QZ_PROPS_FLASH2W_ENTR>(const std::vector<OptionColumn>&,
                                                    const CountFormula&, Seen&,
                                                    const ComponentLists&);

template void EveryOptionRow<QZ_PROPS_LLE>(const std::vector<OptionColumn>&, const CountFormula&,
                                           Seen&, const ComponentLists&);
template void EveryOptionRow<QZ_PROPS_LLE_EXT>(const std::vector<OptionColumn>&,
                                               const CountFormula&, Seen&, const ComponentLists&);
template void EveryOptionRow<QZ_PROPS_LWE>(const std::vector<OptionColumn>&, const CountFormula&,
                                           Seen&, const ComponentLists&);
template void EveryOptionRow<QZ_PROPS_LWE_EXT>(const std::vector<OptionColumn>&,
                                               const CountFormula&, Seen&, const ComponentLists&);
template void EveryOptionRow<QZ_PROPS_FLASH3>(const std::vector<OptionColumn>&, const CountFormula&,
                                              Seen&, const ComponentLists&);
template void EveryOptionRow<QZ_PROPS_FLASH3_ENTR>(const std::vector<OptionColumn>&,
                                                   const CountFormula&, Seen&,
                                                   const ComponentLists&);
template void EveryOptionRow<QZ_PROPS_FLASH3_EXT>(const std::vector<OptionColumn>&,
                                                  const CountFormula&, Seen&,
                                                  const ComponentLists&);
template void EveryOptionRow<QZ_PROPS_FLASH4>(const std::vector<OptionColumn>&, const CountFormula&,
                                              Seen&, const ComponentLists&);
// Expands the instantiation macro once for each model in the header's list, so a model added there
// is covered here as well.
QZ_PHASE_MODELS(QZ_DRIVEN_WITHOUT_SET)
#undef QZ_DRIVEN_WITHOUT_SET

Refusals Operate(QZ_ModelType& model) {
  Refusals r{};
  zebexp::AssignmentLog::Get().Clear();
  r.assigned = model.ExecuteAssignments(1, 0);
  r.assignments = zebexp::AssignmentLog::Get().Records().size();
  // The last group is a static shared by all models, so a value left by an earlier set-up would
  // otherwise carry into this one.
  QZ_ModelType::m_stLastGroup = 0;
  r.setUp = model.SetUpEquations();
  const zebexp::EquationRecord record(model);
  r.setUpGroups = record.GroupsOpened();
  int* rows = nullptr;
  int* cols = nullptr;
  r.pattern = model.JacPattern(rows, cols, nullptr);
  // The record made before the pattern call is asked again here, so the count is that of the
  // equations standing after the pattern run.
  r.patternEquations = record.EquationCount();
  return r;
}

void ExpectRefusedWithNothingLeft(const Refusals& r) {
  EXPECT_EQ(r.assigned, qz::kUnboundReference);
  EXPECT_EQ(r.assignments, 0u);
  EXPECT_EQ(r.setUp, qz::kUnboundReference);
  EXPECT_EQ(r.setUpGroups, 0);
  EXPECT_EQ(r.pattern, qz::kUnboundReference);
  EXPECT_EQ(r.patternEquations, 0);
}

void ExpectRefusedWithoutComponentC(QZ_ModelType& model) {
  // The log's position is taken before the operations, so that messages from building and binding
  // the model are not counted with theirs.
  const std::size_t from = qztest::Mark();
  ExpectRefusedWithNothingLeft(Operate(model));
  Lines messages;
  const auto& calls = zebexp::CallLog::Get().Calls();
  for (std::size_t i = from; i < calls.size(); ++i)
    if (calls[i].op == "Message") messages.push_back(calls[i].text);
  // Stops here on a wrong count, since the lines below index the first message.
  ASSERT_EQ(messages.size(), 3u);  // one per operation
  EXPECT_NE(messages[0].find("X"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("component C"), std::string::npos) << messages[0];
}

std::string Tokens(QZ_ModelType& model, const QZ_Container& top, const char* name) {
  const zebexp::Names names(&top, zebexp::Names::Unnamed::ByAddress);
  // The lambda holds names by reference, which is sound because nameOf is used only during this
  // call.
  return Tokens(model, name, [&names](const QZ_VarParam* v) { return names.Of(v); });
}

std::string Tokens(QZ_ModelType& model, const char* name,
                   const std::function<std::string(const QZ_VarParam*)>& nameOf) {
  const zebexp::EquationRecord record(model);
  for (int i = 0; i < record.EquationCount(); ++i) {
    const QZ_EquationType& e = *record.Equation(i);
    // Names can repeat across indexed equations; the first in registration order is taken.
    if (std::string(e.Name()) != name) continue;
    std::string text;
    for (int t = 0; t < e.TokenCount(); ++t) {
      const zebexp::Token token = e.TokenAt(t);
      text += t == 0 ? "" : " ";
      switch (token.kind) {
        case zebexp::Token::kOperator:
          text += std::to_string(token.code);
          break;
        case zebexp::Token::kReal:
          text += "real(" + zebexp::RealText(token.real) + ")";
          break;
        case zebexp::Token::kInteger:
          text += "int(" + std::to_string(token.code) + ")";
          break;
        case zebexp::Token::kVariable:
          text += nameOf(token.variable);
          break;
        // An unexpected kind still takes up a place in the text, so a comparison fails at that
        // token instead of silently losing it.
        default:
          text += "?";
      }
    }
    return text;
  }
  // A text no token list can equal, so a comparison fails with the missing name in its message.
  return "(no equation " + std::string(name) + ")";
}

Lines Registrations(QZ_ModelType& model, const QZ_Container& top) {
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(model, 0);
  const zebexp::Names names(&top, zebexp::Names::Unnamed::ByAddress);
  const zebexp::EquationRecord record(model);
  Lines out;
  for (int i = 0; i < record.EquationCount(); ++i) {
    const QZ_EquationType& e = *record.Equation(i);
    std::string line = zebexp::RenderEquation(e, names);
    if (const auto* call = dynamic_cast<const QZ_ProcedureEquationType*>(&e)) {
      const qz::ProcedureRow* row = Declaration(*call->Procedure());
      line += std::string(" | ") + (row != nullptr ? row->name : "?") + " mode " +
              std::to_string(call->Procedure()->Mode()) + " key " + std::to_string(call->Key()) +
              " flag " + std::to_string(call->Flag());
    }
    out.push_back(line);
  }
  // Problems are added after all equations, so a caller can tell whether the views agree from the
  // last line alone.
  for (const std::string& problem : report.problems) out.push_back("views differ: " + problem);
  return out;
}

std::vector<const char*> Given::Components() const {
  std::vector<const char*> out;
  for (const std::string& name : components) out.push_back(name.c_str());
  return out;
}

Given ReadGiven(const qztest::ExpectedCase& c) {
  Given given;
  for (const std::string& line : c.given) {
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword == "components") {
      for (std::string name; words >> name;) given.components.push_back(name);
    } else if (keyword == "option") {
      std::string name, text;
      words >> name;
      // The text is the whole rest of the line after leading blanks, so it may contain spaces. A
      // line with a name and nothing more gives an empty text, which sets the option to empty.
      std::getline(words >> std::ws, text);
      given.options.emplace_back(name, text);
    } else {
      ADD_FAILURE() << c.where << ": " << line;
    }
  }
  return given;
}

std::string FirstDifference(const Lines& got, const Lines& expected) {
  for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
    const std::string a = i < got.size() ? got[i] : "(none)";
    const std::string b = i < expected.size() ? expected[i] : "(none)";
    if (a != b) return "\nline " + std::to_string(i + 1) + ": got " + a + "\n  expected " + b;
  }
  return "";
}

}  // namespace flash_test
