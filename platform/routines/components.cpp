#include "components.h"

#include <cctype>
#include <cstring>
#include <unordered_map>

#include "local_sets.h"
#include "zebexp/routines.h"

namespace qzr {

static_assert(kListCapacity == zebexp::kMaxListComponents, "the host and the libraries agree");

// name, aliases, MW, Tc, Pc, Tb, dHvap(Tb), liquid density, Antoine A B C, ideal-gas cp a b c d
const Component kComponents[] = {
    {"WATER",
     {"H2O"},
     18.015,
     647.10,
     220.64,
     373.15,
     40.65,
     997.0,
     {8.07131, 1730.63, 233.426},
     {32.24, 1.924e-3, 1.055e-5, -3.596e-9}},
    {"NITROGEN",
     {"N2"},
     28.014,
     126.20,
     33.98,
     77.35,
     5.57,
     806.1,
     {6.49457, 255.68, 266.55},
     {31.15, -1.357e-2, 2.680e-5, -1.168e-8}},
    {"METHANE",
     {"CH4", "C1"},
     16.043,
     190.56,
     45.99,
     111.66,
     8.19,
     422.6,
     {6.61184, 389.93, 266.00},
     {19.25, 5.213e-2, 1.197e-5, -1.132e-8}},
    {"ETHANE",
     {"C2H6", "C2"},
     30.070,
     305.32,
     48.72,
     184.55,
     14.69,
     544.0,
     {6.80266, 656.40, 256.00},
     {5.409, 1.781e-1, -6.938e-5, 8.713e-9}},
    {"PROPANE",
     {"C3H8", "C3"},
     44.097,
     369.83,
     42.48,
     231.04,
     19.04,
     581.0,
     {6.82973, 813.20, 248.00},
     {-4.224, 3.063e-1, -1.586e-4, 3.215e-8}},
    {"N-BUTANE",
     {"BUTANE", "NC4"},
     58.123,
     425.12,
     37.96,
     272.65,
     22.44,
     601.4,
     {6.80896, 935.86, 238.73},
     {9.487, 3.313e-1, -1.108e-4, -2.822e-9}},
    {"N-PENTANE",
     {"PENTANE", "NC5"},
     72.150,
     469.70,
     33.70,
     309.22,
     25.79,
     621.0,
     {6.87632, 1075.78, 233.205},
     {-3.626, 4.873e-1, -2.580e-4, 5.305e-8}},
    {"N-HEXANE",
     {"HEXANE", "NC6"},
     86.177,
     507.60,
     30.25,
     341.88,
     28.85,
     654.8,
     {6.87601, 1171.17, 224.41},
     {-4.413, 5.820e-1, -3.119e-4, 6.494e-8}},
    {"N-HEPTANE",
     {"HEPTANE", "NC7"},
     100.204,
     540.20,
     27.40,
     371.57,
     31.77,
     679.5,
     {6.89677, 1264.90, 216.54},
     {-5.146, 6.762e-1, -3.651e-4, 7.658e-8}},
    {"BENZENE",
     {"C6H6"},
     78.114,
     562.05,
     48.95,
     353.24,
     30.72,
     873.6,
     {6.90565, 1211.033, 220.790},
     {-33.92, 4.739e-1, -3.017e-4, 7.130e-8}},
    {"TOLUENE",
     {"C7H8"},
     92.141,
     591.75,
     41.08,
     383.78,
     33.18,
     862.3,
     {6.95464, 1344.8, 219.482},
     {-24.35, 5.125e-1, -2.765e-4, 4.911e-8}},
    {"METHANOL",
     {"CH3OH", "MEOH"},
     32.042,
     512.60,
     80.97,
     337.69,
     35.21,
     786.5,
     {8.08097, 1582.271, 239.726},
     {21.15, 7.092e-2, 2.587e-5, -2.852e-8}},
    {"ETHANOL",
     {"C2H5OH", "ETOH"},
     46.069,
     513.90,
     61.48,
     351.44,
     38.56,
     785.1,
     {8.20417, 1642.89, 230.300},
     {9.014, 2.141e-1, -8.390e-5, 1.373e-9}},
    {"ACETONE",
     {"C3H6O"},
     58.080,
     508.10,
     47.00,
     329.22,
     29.10,
     784.5,
     {7.02447, 1161.0, 224.0},
     {6.301, 2.606e-1, -1.253e-4, 2.038e-8}},
    // The aqueous species of the electrolyte routines (electrolyte_routines.cpp
    // holds their formation data). They do not vaporise (vapour pressure
    // 1e-20 mmHg at every temperature) and carry no heat of vaporisation (no
    // critical data: 0). Dissolved species take no sensible heat of their
    // own (cp 0) and the density of water by mass; the salt its own solid
    // heat capacity and density.
    {"H+", {"H3O+"}, 1.008, 0, 0, 0, 0, 997.0, {-20, 0, 273.15}, {0, 0, 0, 0}},
    {"OH-", {}, 17.007, 0, 0, 0, 0, 997.0, {-20, 0, 273.15}, {0, 0, 0, 0}},
    {"NA+", {}, 22.990, 0, 0, 0, 0, 997.0, {-20, 0, 273.15}, {0, 0, 0, 0}},
    {"CL-", {}, 35.453, 0, 0, 0, 0, 997.0, {-20, 0, 273.15}, {0, 0, 0, 0}},
    {"NACL(S)", {}, 58.443, 0, 0, 0, 0, 2165.0, {-20, 0, 273.15}, {50.50, 0, 0, 0}},
    {"CO2(AQ)", {}, 44.010, 0, 0, 0, 0, 997.0, {-20, 0, 273.15}, {0, 0, 0, 0}},
    {"HCO3-", {}, 61.017, 0, 0, 0, 0, 997.0, {-20, 0, 273.15}, {0, 0, 0, 0}},
    {"CO3--", {}, 60.009, 0, 0, 0, 0, 997.0, {-20, 0, 273.15}, {0, 0, 0, 0}},
};
const int kComponentCount = sizeof(kComponents) / sizeof(kComponents[0]);

namespace {

bool SameName(const char* a, const char* b) {
  std::size_t n = std::strlen(a);
  while (n > 0 && a[n - 1] == ' ') --n;
  if (std::strlen(b) != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The lists the host defined, by id (from 1; id 0 means "no list"). A list
// stays where it is while others are defined.
std::unordered_map<int, ComponentList>& Lists() {
  static std::unordered_map<int, ComponentList> lists;  // goes with the library
  return lists;
}

}  // namespace

int FindComponent(const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < kComponentCount; ++i) {
    if (SameName(name, kComponents[i].name)) return i;
    for (const char* alias : kComponents[i].aliases) {
      if (alias != nullptr && SameName(name, alias)) return i;
    }
  }
  return -1;
}

const ComponentList* FindList(int id) {
  const auto found = Lists().find(id);
  return found != Lists().end() ? &found->second : nullptr;
}

}  // namespace qzr

// The host tells the library which components list `id` holds. Returns -1
// for a bad id, count or name array, else the number of names the table does
// not hold (the list is stored all the same; routines over it fail).
extern "C" __attribute__((visibility("default"))) int QZR_SetComponentList(
    int id, int count, const char* const* names) {
  using namespace qzr;
  if (id < 1 || count < 0 || count > kListCapacity || (count > 0 && names == nullptr)) {
    return -1;
  }
  ComponentList list;
  list.count = count;
  for (int i = 0; i < count; ++i) {
    const int index = FindComponent(names[i]);
    if (index < 0) {
      ++list.unknown;
      list.members[i] = nullptr;
    } else {
      list.members[i] = &kComponents[index];
    }
  }
  Lists()[id] = list;
  // Local parameter sets fitted over the list's former members go with it.
  local::ForgetList(id);
  return list.unknown;
}

// The component table, for a host that checks names before it builds:
// returns the number of components; for an index below it, the name, up to
// three aliases (null where there are fewer), the molar weight (kg/kmol) and
// the normal boiling point (K, 0 for a species that does not vaporise) of
// that component, each where its pointer is not null.
extern "C" __attribute__((visibility("default"))) int QZR_Component(int index, const char** name,
                                                                    const char** aliases,
                                                                    double* mw, double* tb) {
  using namespace qzr;
  if (index < 0 || index >= kComponentCount) return kComponentCount;
  const Component& c = kComponents[index];
  if (name != nullptr) *name = c.name;
  for (int a = 0; a < 3 && aliases != nullptr; ++a) aliases[a] = c.aliases[a];
  if (mw != nullptr) *mw = c.mw;
  if (tb != nullptr) *tb = c.tb;
  return kComponentCount;
}
