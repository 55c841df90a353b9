#include "flash_fixture.h"

#include <cstring>

#include "procedures/procedure_table.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/equations.h"
#include "zebexp/log.h"
#include "zebexp/procedures.h"
#include "zebexp/references.h"
#include "zebexp/render.h"

namespace flash_test {

namespace {

void SetList(QZ_COMPONENTLISTNAME& list, const std::vector<const char*>& names) {
  list.SetComponents(names.data(), static_cast<int>(names.size()));
}

// The declaration whose routine this is.
const qz::ProcedureRow* Declaration(const QZ_ProcedureType& procedure) {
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
  if constexpr (kHeld) {
    m_holder = std::make_unique<ExternalsHolder<Flash>>();
    SetList(m_holder->ComponentList, holderComponents != nullptr ? *holderComponents : components);
    SetList(m_holder->FLASH.ComponentList, components);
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
  zebexp::AssignmentLog::Get().Clear();
  return flash().ExecuteAssignments(1, 0);
}

template <class Flash>
bool Driven<Flash>::Option(const char* name, const char* text) {
  QZ_Type* member = flash().FindProperty(name);
  if (auto* reference = dynamic_cast<QZ_ExternalBase*>(member)) member = reference->ExternalLink();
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
void Driven<Flash>::Set(const Options& options) {
  Flash& f = flash();
  SetText(f.FLASHBASIS, options.basis);
  SetText(f.PROPMODE, options.propmode);
  SetText(f.POLYMERPROP, options.polymer);
  SetText(f.PROPDAMPING, options.damping);
  if constexpr (kHeld)
    SetText(m_holder->EFFTYPE, options.efftype);
  else
    SetText(f.EFFTYPE, options.efftype);
}

template <class Flash>
void Driven<Flash>::Segments(const std::vector<const char*>& names) {
  std::string text;
  for (const char* name : names) text += std::string(name) + "\"";
  flash().SEGMENTS.SetCurrentValue(QZ_StrSetValue(text.c_str()));
}

template class Driven<QZ_PROPS_FLASH2>;
template class Driven<QZ_PROPS_FLASH2_EXT>;
template class Driven<QZ_PROPS_FLASH2_ENTR>;
template class Driven<QZ_PROPS_FLASH3>;
template class Driven<QZ_PROPS_FLASH3_ENTR>;

template <class Flash>
void EveryOptionRow(const std::vector<OptionColumn>& table, const CountFormula& count,
                    Seen& seen) {
  zebexp::CallLog::Get().SetEnabled(false);  // many calls, none read (the fixture turns it on)
  for (int n : {0, 1, 3}) {
    const std::vector<const char*> all = {"A", "B", "C"};
    const std::vector<const char*> components(all.begin(), all.begin() + n);
    for (bool segmented : {false, true}) {
      Driven<Flash> d(components);
      ASSERT_GE(d.Assign(), 0);
      if (segmented) d.Segments({"S1", "S2"});
      // Odometer over the columns' texts.
      std::vector<std::size_t> at(table.size(), 0);
      for (bool more = true; more;) {
        OptionRow row;
        std::string trace = std::to_string(n) + " components" + (segmented ? ", 2 segments" : "");
        for (std::size_t c = 0; c < table.size(); ++c) {
          row.push_back(table[c].texts[at[c]]);
          trace += std::string(", ") + table[c].option + " " + row.back();
          ASSERT_TRUE(d.Option(table[c].option, row.back())) << table[c].option;
        }
        SCOPED_TRACE(trace);
        const zebexp::ConsistencyReport report = zebexp::CheckConsistency(d.flash(), 0);
        ASSERT_TRUE(report.ok()) << report.Text();
        EXPECT_EQ(d.flash().m_ownEquationCount, count(row, n));
        EXPECT_EQ(report.equations, count(row, n));
        const zebexp::EquationRecord record(d.flash());
        for (int i = 0; i < record.EquationCount(); ++i) {
          const QZ_EquationType* e = record.Equation(i);
          const auto* call = dynamic_cast<const QZ_ProcedureEquationType*>(e);
          seen.insert({e->Name(), call != nullptr ? call->Key() : 0});
          if (call == nullptr) continue;
          const qz::ProcedureRow* declaration = Declaration(*call->Procedure());
          ASSERT_NE(declaration, nullptr) << e->Name();
          EXPECT_EQ(call->Procedure()->Mode(), declaration->mode) << e->Name();
        }
        more = false;
        for (std::size_t c = table.size(); c-- > 0;) {
          if (++at[c] < table[c].texts.size()) {
            more = true;
            break;
          }
          at[c] = 0;
        }
      }
    }
  }
}

template void EveryOptionRow<QZ_PROPS_FLASH2>(const std::vector<OptionColumn>&,
                                              const CountFormula&, Seen&);
template void EveryOptionRow<QZ_PROPS_FLASH2_EXT>(const std::vector<OptionColumn>&,
                                                  const CountFormula&, Seen&);
template void EveryOptionRow<QZ_PROPS_FLASH2_ENTR>(const std::vector<OptionColumn>&,
                                                   const CountFormula&, Seen&);
template void EveryOptionRow<QZ_PROPS_FLASH3>(const std::vector<OptionColumn>&,
                                              const CountFormula&, Seen&);
template void EveryOptionRow<QZ_PROPS_FLASH3_ENTR>(const std::vector<OptionColumn>&,
                                                   const CountFormula&, Seen&);

Lines Registrations(QZ_ModelType& model, const QZ_Container& top) {
  const zebexp::ConsistencyReport report = zebexp::CheckConsistency(model, 0);
  const zebexp::Names names(&top);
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
  for (const std::string& problem : report.problems) out.push_back("views differ: " + problem);
  return out;
}

}  // namespace flash_test
