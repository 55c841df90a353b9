// The stand-in's component table and the component lists the host defines.
#pragma once

namespace qzr {

// Pure-component data; the sources are in platform/routines/README.md.
struct Component {
  const char* name;
  const char* aliases[3];
  double mw;          // molar weight, kg/kmol
  double tc;          // critical temperature, K
  double pc;          // critical pressure, bar
  double tb;          // normal boiling point, K
  double dhvb;        // heat of vaporisation at tb, kJ/mol
  double rhoL;        // liquid density, kg/m3 (at 25 C, or at tb for gases)
  double antoine[3];  // log10(p / mmHg) = A - B / (t + C), t in Celsius
  double cp[4];       // ideal-gas cp / (J/mol/K) = a + b T + c T^2 + d T^3, T in K
};

extern const Component kComponents[];
extern const int kComponentCount;

// The table index of a component name or alias, compared without regard to
// case and trailing blanks; -1 when unknown.
int FindComponent(const char* name);

inline constexpr int kListCapacity = 64;

struct ComponentList {
  int count = 0;
  int unknown = 0;  // names the table does not hold
  const Component* members[kListCapacity] = {};
};

// The list of that id, or null when the host has defined none.
const ComponentList* FindList(int id);

}  // namespace qzr
