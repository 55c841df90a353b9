/*
 * Turns the table of small chemistries into chemistry structures and drives a flash that refers to
 * one of them by name. Building derives the reactant, product and reaction sets from the signed
 * coefficients, so the table holds them only once. The driver registers every chemistry with its
 * own simulation, then binds and dimensions the flash. The named chemistry is reached only through
 * a later assignment run followed by another binding and dimensioning, so tests call Assign before
 * reading arrays over the reactions.
 */
#include "eflash_fixture.h"

#include <cmath>
#include <cstring>
#include <string>

#include "zebexp/assignment_log.h"

namespace eflash_test {

// Built once and shared. The order matters within a Driven, which builds its structures in this
// order and finds them again by the same index.
const std::vector<Chemistry>& Chemistries() {
  static const std::vector<Chemistry> chemistries = {
      {"EQUIL", {"A", "B"}, {}, {}, {{1, "Equil", {{"A", -1.0}, {"B", 1.0}}}}},
      {"SALT",
       {"A", "B", "C", "D", "E"},
       {{"B", "Ion"}, {"C", "Ion"}, {"D", "Salt"}, {"E", "Dis"}},
       {{"D", 1}},
       {{1, "Salt", {{"D", -1.0}, {"B", 1.0}}}, {2, "Dis", {{"E", -1.0}, {"B", 1.0}, {"C", 2.0}}}}},
      {"SALT2",
       {"A", "B", "C", "D", "E"},
       {{"B", "Ion"}, {"C", "Ion"}, {"D", "Salt"}, {"E", "Salt"}},
       {{"D", 1}, {"E", 2}},
       {{1, "Salt", {{"D", -1.0}, {"B", 1.0}, {"C", 1.0}}},
        {2, "Salt", {{"E", -1.0}, {"B", 1.0}, {"C", 2.0}}}}},
      {"ZERO", {"A", "B"}, {}, {}, {{1, "Equil", {{"A", 0.0}, {"B", 1.0}}}}},
      {"TWO",
       {"A", "B", "C"},
       {},
       {},
       {{1, "Equil", {{"A", -1.0}, {"B", 1.0}}}, {2, "Equil", {{"A", -1.0}, {"C", 1.0}}}}},
      {"NONE", {"A", "B"}, {}, {}, {}},
      {"STRAY",
       {"A", "B", "C"},
       {{"C", "Salt"}},
       {{"C", 3}},
       {{1, "Equil", {{"A", -1.0}, {"B", 1.0}}}, {2, "Salt", {{"C", -1.0}, {"A", 1.0}}}}},
      {"PH",
       {"N-PENTANE", "N-HEXANE"},
       {},
       {},
       {{1, "Equil", {{"N-PENTANE", -1.0}, {"N-HEXANE", 1.0}}}}},
      {"BT", {"BENZENE", "TOLUENE"}, {}, {}, {}},
      {"C3C4C6", {"PROPANE", "N-BUTANE", "N-HEXANE"}, {}, {}, {}},
      {"PHSALT",
       {"N-PENTANE", "N-HEXANE"},
       {{"N-HEXANE", "Salt"}},
       {{"N-HEXANE", 1}},
       {{1, "Salt", {{"N-HEXANE", -1.0}, {"N-PENTANE", 1.0}}}}},
  };
  return chemistries;
}

namespace {

// A missing element fails the test, but the assertion returns only from this helper, so the caller
// carries on.
void SetValue(QZ_VarParam* target, const YWValue& value) {
  ASSERT_NE(target, nullptr);
  target->SetCurrentValue(value);
}

// Ends each name with a double quote, the last one too: B and C give B"C", and no names give an
// empty text.
std::string Quoted(const std::vector<const char*>& names) {
  std::string text;
  for (const char* name : names) text += std::string(name) + '"';
  return text;
}

// Components without an entry count as "VLE", so the table lists only the exceptions.
const char* TypeOf(const Chemistry& c, const char* component) {
  for (const auto& [name, type] : c.types)
    if (std::strcmp(name, component) == 0) return type;
  return "VLE";
}

}  // namespace

std::unique_ptr<QZ_CHEMISTRY> Build(const Chemistry& c) {
  auto chem = std::make_unique<QZ_CHEMISTRY>(true, nullptr);
  chem->ComponentList.SetComponents(c.components.data(), static_cast<int>(c.components.size()));
  QZ_IntSetValue all;
  QZ_IntSetValue salts;
  for (const Reaction& r : c.reactions) {
    all.Add(r.number);
    // For SALT this leaves NRXN {1, 2} and NSRXN {1}.
    if (std::strcmp(r.type, "Salt") == 0) salts.Add(r.number);
  }
  chem->NRXN.SetCurrentValue(all);
  chem->NSRXN.SetCurrentValue(salts);
  // Comes after the component list and both reaction sets, which size the arrays whose elements
  // are looked up below.
  chem->SetDims();
  flash_test::SetText(chem->STATUS, c.status);
  chem->ESCALE.SetCurrentValue(YWValue(1.0));
  chem->STOL.SetCurrentValue(YWValue(0.001));
  for (const auto& [name, type] : c.types) SetValue(chem->CTYPE.FindElement(name), YWValue(type));
  for (const auto& [name, salt] : c.salts) SetValue(chem->CSALT.FindElement(name), YWValue(salt));
  // Membership goes by name, whatever the coefficient: in ZERO, A still gets reaction 1 with its
  // coefficient 0.
  for (const char* component : c.components) {
    QZ_IntSetValue reactions;
    for (const Reaction& r : c.reactions)
      for (const auto& [name, coefficient] : r.stoic)
        if (std::strcmp(name, component) == 0) reactions.Add(r.number);
    chem->RXNSET.FindElement(component)->SetCurrentValue(reactions);
  }
  for (const Reaction& r : c.reactions) {
    SetValue(chem->RXN_TYPE.FindElement(r.number), YWValue(r.type));
    SetValue(chem->RXN_STATUS.FindElement(r.number), YWValue(r.status));
    std::vector<const char*> reac, prod, p1, p2;
    const bool salt = std::strcmp(r.type, "Salt") == 0;
    for (const auto& [name, coefficient] : r.stoic) {
      SetValue(chem->STOIC.FindElement(r.number, name), YWValue(coefficient));
      (coefficient < 0.0 ? reac : prod).push_back(name);
      const char* type = TypeOf(c, name);
      // A "Salt" reaction keeps components of type "Salt" or "Dis" out of P1 and P2; other
      // reaction types count every product.
      const bool counted =
          !salt || (std::strcmp(type, "Salt") != 0 && std::strcmp(type, "Dis") != 0);
      // P1 takes products of coefficient 1 and P2 those of 2. Reaction 2 of SALT, E -> B + 2 C,
      // gives REAC E, PROD B and C, P1 B, P2 C. A coefficient 0 falls into PROD but in neither of
      // these.
      if (coefficient > 0.0 && counted && std::fabs(coefficient) == 1.0) p1.push_back(name);
      if (coefficient > 0.0 && counted && std::fabs(coefficient) == 2.0) p2.push_back(name);
    }
    chem->REAC.FindElement(r.number)->SetCurrentValue(QZ_StrSetValue(Quoted(reac).c_str()));
    chem->PROD.FindElement(r.number)->SetCurrentValue(QZ_StrSetValue(Quoted(prod).c_str()));
    chem->P1.FindElement(r.number)->SetCurrentValue(QZ_StrSetValue(Quoted(p1).c_str()));
    chem->P2.FindElement(r.number)->SetCurrentValue(QZ_StrSetValue(Quoted(p2).c_str()));
  }
  return chem;
}

template <class Flash>
Driven<Flash>::Driven(const std::vector<const char*>& components, const char* chemistry) {
  for (const Chemistry& c : Chemistries()) {
    // The simulation gets a raw pointer, so this vector keeps the structure alive; its growth
    // moves the owners, not the structures.
    m_chemistries.push_back(Build(c));
    EXPECT_TRUE(m_simulation.AddGlobalStructure(c.name, m_chemistries.back().get()));
  }
  const int n = static_cast<int>(components.size());
  if constexpr (kHeld) {
    m_holder = std::make_unique<flash_test::ExternalsHolder<Flash>>();
    m_holder->ComponentList.SetComponents(components.data(), n);
    m_holder->FLASH.ComponentList.SetComponents(components.data(), n);
  } else {
    m_alone = std::make_unique<Flash>(true, nullptr);
    m_alone->ComponentList.SetComponents(components.data(), n);
  }
  flash_test::SetText(flash().CHEMISTRYNAME, chemistry);
  EXPECT_EQ(m_simulation.Bind(top()), 0) << "references left unbound";
  if constexpr (kHeld) m_holder->SetDims();
  flash().SetDims();
}

template <class Flash>
QZ_CHEMISTRY& Driven<Flash>::chemistry(const char* name) {
  for (std::size_t i = 0; i < Chemistries().size(); ++i)
    if (std::strcmp(Chemistries()[i].name, name) == 0) return *m_chemistries[i];
  // A reference must be returned, so an unknown name records a failure and yields the first
  // chemistry.
  ADD_FAILURE() << "no chemistry " << name;
  return *m_chemistries.front();
}

template <class Flash>
long Driven<Flash>::Assign() {
  // This run names CHEM from CHEMISTRYNAME; the binding can then reach that chemistry and the
  // dimensioning size the arrays by its reactions. With EQUIL, EXT grows from no element to one.
  flash().ExecuteAssignments(1, 0);
  m_simulation.Bind(top());
  flash().SetDims();
  zebexp::AssignmentLog::Get().Clear();
  return flash().ExecuteAssignments(1, 0);
}

template <class Flash>
bool Driven<Flash>::Option(const char* name, const char* text) {
  return flash_test::SetOption(flash(), name, text);
}

// The member definitions are visible only here, so another flash type needs its own instantiation
// to link.
template class Driven<QZ_PROPS_EFLASH>;
template class Driven<QZ_PROPS_EFLASH_EXT>;

}  // namespace eflash_test
