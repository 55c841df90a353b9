// What the electrolyte flash tests share: the chemistries they run on, as
// global structures of a simulation under their names, and a flash of
// either form (the external-variable one as the test holder's member)
// driven through binding, dimensioning and assignments until CHEM is bound
// to the chemistry its CHEMISTRYNAME names.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "flash_fixture.h"

namespace eflash_test {

// One reaction of a chemistry: its coefficients (reactants negative), its
// type and status.
struct Reaction {
  int number;
  const char* type;
  std::vector<std::pair<const char*, double>> stoic;
  const char* status = "On";
};

// A chemistry as the user gives it, derived members included (REAC, PROD,
// P1, P2, RXNSET from the coefficients; ESCALE 1.0, STOL 0.001).
struct Chemistry {
  const char* name;
  std::vector<const char*> components;
  std::vector<std::pair<const char*, const char*>> types;  // CTYPE other than "VLE"
  std::vector<std::pair<const char*, int>> salts;          // CSALT
  std::vector<Reaction> reactions;
  const char* status = "On";
};

// The chemistries of the tests, by name:
//   EQUIL  A, B; reaction 1 "Equil": A -> B
//   SALT   A, B, C, D, E; D a salt of reaction 1, E dissociating:
//          1 "Salt": D -> B;  2 "Dis": E -> B + 2 C
//   SALT2  A, B, C, D, E; D and E salts of reactions 1 and 2, both "Salt":
//          1: D -> B + C;  2: E -> B + 2 C
//   ZERO   A, B; reaction 1 "Equil" with STOIC(1, A) 0: A -> B
//   TWO    A, B, C; 1 "Equil": A -> B;  2 "Equil": A -> C
//   NONE   A, B; no reaction
//   STRAY  A, B, C; reactions 1 "Equil": A -> B, 2 "Salt": C -> A with
//          CSALT(C) 3 (no such reaction)
//   PH     N-PENTANE, N-HEXANE; reaction 1 "Equil": N-PENTANE -> N-HEXANE
//   BT     BENZENE, TOLUENE; no reaction
//   PHSALT N-PENTANE, N-HEXANE; N-HEXANE a salt of reaction 1 "Salt":
//          N-HEXANE -> N-PENTANE
const std::vector<Chemistry>& Chemistries();

// Builds a chemistry structure (not reference counted; the caller keeps it).
std::unique_ptr<QZ_CHEMISTRY> Build(const Chemistry& c);

// A flash of type Flash (alone, or the test holder's member FLASH for the
// external-variable form) whose CHEMISTRYNAME names `chemistry`, with every
// chemistry of Chemistries() a global structure of its simulation.
template <class Flash>
class Driven {
 public:
  static constexpr bool kHeld = qz::detail::OwnsExternals<Flash>::value;

  Driven(const std::vector<const char*>& components, const char* chemistry);
  Driven(const Driven&) = delete;
  Driven& operator=(const Driven&) = delete;

  Flash& flash() { return kHeld ? m_holder->FLASH : *m_alone; }
  QZ_GENERICMODEL& top() { return kHeld ? static_cast<QZ_GENERICMODEL&>(*m_holder) : *m_alone; }
  flash_test::ExternalsHolder<Flash>& holder() { return *m_holder; }
  zebexp::Simulation& simulation() { return m_simulation; }
  QZ_CHEMISTRY& chemistry(const char* name);

  // Assignment runs as the host's fixed point makes them: a run, a binding
  // and a dimensioning, then the run whose log is kept (the log cleared
  // before it); its result.
  long Assign();
  // The option NAME of the flash, or of the holder for an external
  // reference, := text (a user's value); false when there is none.
  bool Option(const char* name, const char* text);

 private:
  zebexp::Simulation m_simulation;
  std::vector<std::unique_ptr<QZ_CHEMISTRY>> m_chemistries;
  std::unique_ptr<flash_test::ExternalsHolder<Flash>> m_holder;
  std::unique_ptr<Flash> m_alone;
};

}  // namespace eflash_test
