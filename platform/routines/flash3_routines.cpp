// The three-phase and free-water flashes of wql (flash3.h): the plain forms
// with the phase rigour "DECANT" (liquid 2 free water) or "FULL", the
// key-component forms, which also tell the two liquids apart by
// "Density" or "Key components", and the polymer forms, whose attributes
// do not enter and which split fully (they take no rigour).
#include <cctype>
#include <cstring>

#include "computing.h"
#include "flash3.h"

namespace qzr::routines {

namespace {

using thermo::Flash3;
using thermo::LiquidOrder;
using thermo::Mixture;
using thermo::Rigour;

constexpr double kGJPerJmol = 1e-6;

enum class Spec { kTP, kPH, kPV, kTV };
enum class Form { kPlain, kKeys, kPolymer };

bool SameText(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::toupper(static_cast<unsigned char>(*a)) !=
        std::toupper(static_cast<unsigned char>(*b)))
      return false;
  }
  return *a == *b;
}

int RigourOf(const Call& call, Form form, Rigour& rigour) {
  rigour = Rigour::kFull;
  if (form == Form::kPolymer) return kOk;
  char text[41];
  call.in[3].Text(0, text);
  if (SameText(text, "DECANT")) {
    rigour = Rigour::kDecant;
    return kOk;
  }
  return SameText(text, "FULL") ? kOk : kOutOfRange;
}

// LIQIDMETHOD (input 4) and the key components KEYCOMPSA (input 5): texts
// naming members of the list; the key set's own element "0", and an empty
// text, name none.
int OrderOf(const Call& call, const Mixture& m, LiquidOrder& order) {
  char text[41];
  call.in[4].Text(0, text);
  const bool byKeys = SameText(text, "Key components");
  if (!byKeys && !SameText(text, "Density")) return kOutOfRange;
  int keys = 0;
  for (long e = 0; e < call.in[5].count; ++e) {
    call.in[5].Text(e, text);
    if (text[0] == '\0' || std::strcmp(text, "0") == 0) continue;
    const int row = FindComponent(text);
    int member = -1;
    for (int i = 0; i < m.n && row >= 0; ++i)
      if (m.c[i] == &kComponents[row]) member = i;
    if (member < 0) return kBadComponents;
    order.key[member] = true;
    ++keys;
  }
  order.byKeys = byKeys && keys > 0;
  return kOk;
}

int ThreePhaseFlash(const Call& call, Spec spec, Form form) {
  Mixture m;
  if (int bad = MixtureOfInput(call, 2, m)) return bad;
  // Where the outputs stand: the unspecified state quantities lead (T and
  // VF, T, or P), VF follows the compositions in the TP form.
  const int first = spec == Spec::kTP ? 0 : spec == Spec::kPH ? 2 : 1;
  for (int k = first; k < first + 3; ++k) {
    if (call.out[k].count != m.n) return kBadComponents;
  }
  Rigour rigour;
  if (int bad = RigourOf(call, form, rigour)) return bad;
  LiquidOrder order;
  if (form == Form::kKeys) {
    if (int bad = OrderOf(call, m, order)) return bad;
  }
  const double a = call.in[0].Real(0);
  const double b = call.in[1].Real(0);
  Flash3 f;
  int bad = kOk;
  switch (spec) {
    case Spec::kTP:
      bad = thermo::Flash3TP(m, a, b, rigour, order, f);
      break;
    case Spec::kPH:
      bad = thermo::Flash3PH(m, a, b / kGJPerJmol, rigour, order, f);
      break;
    case Spec::kPV:
      bad = thermo::Flash3PV(m, a, b, rigour, order, f);
      break;
    case Spec::kTV:
      bad = thermo::Flash3TV(m, a, b, rigour, order, f);
      break;
  }
  if (bad) return bad;
  switch (spec) {
    case Spec::kTP:
      call.out[3].SetReal(0, f.beta[0]);
      break;
    case Spec::kPH:
      call.out[0].SetReal(0, f.t);
      call.out[1].SetReal(0, f.beta[0]);
      break;
    case Spec::kPV:
      call.out[0].SetReal(0, f.t);
      break;
    case Spec::kTV:
      call.out[0].SetReal(0, f.p);
      break;
  }
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < m.n; ++i) call.out[first + k].SetReal(i, f.x[k][i]);
  }
  const int tail = spec == Spec::kTP ? 4 : first + 3;  // LF2, HV, HL1, HL2
  call.out[tail].SetReal(0, f.beta[2]);
  for (int k = 0; k < 3; ++k) call.out[tail + 1 + k].SetReal(0, f.h[k] * kGJPerJmol);
  return kOk;
}

}  // namespace

int Flash3TP(const Call& call) { return ThreePhaseFlash(call, Spec::kTP, Form::kPlain); }
int Flash3PH(const Call& call) { return ThreePhaseFlash(call, Spec::kPH, Form::kPlain); }
int Flash3PV(const Call& call) { return ThreePhaseFlash(call, Spec::kPV, Form::kPlain); }
int Flash3TV(const Call& call) { return ThreePhaseFlash(call, Spec::kTV, Form::kPlain); }
int Flash3TPKeys(const Call& call) { return ThreePhaseFlash(call, Spec::kTP, Form::kKeys); }
int Flash3PHKeys(const Call& call) { return ThreePhaseFlash(call, Spec::kPH, Form::kKeys); }
int Flash3PVKeys(const Call& call) { return ThreePhaseFlash(call, Spec::kPV, Form::kKeys); }
int Flash3TVKeys(const Call& call) { return ThreePhaseFlash(call, Spec::kTV, Form::kKeys); }
int Flash3TPPolymer(const Call& call) { return ThreePhaseFlash(call, Spec::kTP, Form::kPolymer); }
int Flash3PHPolymer(const Call& call) { return ThreePhaseFlash(call, Spec::kPH, Form::kPolymer); }
int Flash3PVPolymer(const Call& call) { return ThreePhaseFlash(call, Spec::kPV, Form::kPolymer); }
int Flash3TVPolymer(const Call& call) { return ThreePhaseFlash(call, Spec::kTV, Form::kPolymer); }

}  // namespace qzr::routines
