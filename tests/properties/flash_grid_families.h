// The flash grid's families and mixtures (flash_grid_test.cpp and
// flash_grid_forms_test.cpp): each family's phases, slots, bases, modes
// and options, and the feeds its states are made of.
#pragma once

#include <utility>
#include <vector>

#include "phase_equilibrium_check.h"
#include "zebexp/problem.h"

extern "C" QZ_ModelType* PROPS_FLASH2Factory();
extern "C" QZ_ModelType* PROPS_FLASH2WFactory();
extern "C" QZ_ModelType* PROPS_FLASH3Factory();
extern "C" QZ_ModelType* PROPS_LLEFactory();
extern "C" QZ_ModelType* PROPS_LWEFactory();
extern "C" QZ_ModelType* MATERIALSTREAMFactory();

namespace flash_test {
namespace flash_grid_test {

using phase_check::Kind;
using phase_check::Vector;

// --- the families ----------------------------------------------------------------------

// Where one phase of a family's answer stands: its fraction and its
// composition array, by path within the instance.
struct PhasePaths {
  Kind kind;
  const char* fraction;
  const char* composition;
  const char* enthalpy = nullptr;  // the phase's molar enthalpy, where the family shows it
};

struct Family {
  const char* name;
  QZ_ModelType* (*factory)();  // null: the electrolyte flash, made here
  std::vector<PhasePaths> phases;
  phase_check::Slots slots;
  std::vector<const char*> bases;
  std::vector<const char*> modes;                            // empty: no PROPMODE
  std::vector<std::pair<const char*, const char*>> options;  // the user's settings
  const char* validPhases = nullptr;                         // a material stream's
  const char* feed = "Z";                                    // the fixed composition
  bool ph = false;  // has the PH flash (ProcedurePH): T solved from the H of the others
};

inline const std::vector<const char*> kBases = {"Procedure", "Equation", "SmoothEquation"};
inline const std::vector<const char*> kModes = {"Rigorous", "Local"};

inline const Family kFlash2 = {"PROPS_FLASH2",
                               PROPS_FLASH2Factory,
                               {{Kind::Vapour, "VF", "Y", "HV"}, {Kind::Liquid, "LF", "X", "HL"}},
                               {true, 1, false},
                               kBases,
                               kModes,
                               {},
                               nullptr,
                               "Z",
                               true};
inline const Family kFlash2W = {"PROPS_FLASH2W",
                                PROPS_FLASH2WFactory,
                                {{Kind::Vapour, "VF", "Y", "HV"},
                                 {Kind::Liquid, "LF1", "X1", "HL1"},
                                 {Kind::FreeWater, "LF2", "X2", "HL2"}},
                                {true, 1, true},
                                kBases,
                                kModes,
                                {},
                                nullptr,
                                "Z",
                                true};
inline const Family kFlash3 = {"PROPS_FLASH3",
                               PROPS_FLASH3Factory,
                               {{Kind::Vapour, "VF", "Y", "HV"},
                                {Kind::Liquid, "LF1", "X1", "HL1"},
                                {Kind::Liquid, "LF2", "X2", "HL2"}},
                               {true, 2, false},
                               kBases,
                               kModes,
                               {{"LLSTABILITYCHECK", "On"}},
                               nullptr,
                               "Z",
                               true};
inline const Family kLle = {"PROPS_LLE",
                            PROPS_LLEFactory,
                            {{Kind::Liquid, "LF1", "X1"}, {Kind::Liquid, "LF2", "X2"}},
                            {false, 2, false},
                            kBases,
                            kModes,
                            {{"KLLSPEC", "Property method"}, {"LLSTABILITYCHECK", "On"}}};
inline const Family kLwe = {"PROPS_LWE",
                            PROPS_LWEFactory,
                            {{Kind::Liquid, "LF1", "X1"}, {Kind::FreeWater, "LF2", "X2"}},
                            {false, 1, true},
                            kBases,
                            kModes,
                            {}};
// The electrolyte flash on a chemistry without reactions; it has no
// property mode.
inline const Family kEflash = {"PROPS_EFLASH",
                               nullptr,
                               {{Kind::Vapour, "VF", "Y"}, {Kind::Liquid, "LF", "X"}},
                               {true, 1, false},
                               kBases,
                               {},
                               {{"VALIDPHASES", "Vapor-Liquid"}, {"MATERIALBALANCE", "Yes"}},
                               nullptr,
                               "ZF"};
// The material stream's flash elements, chosen by its valid phases.
inline const Family kStream2 = {"MATERIALSTREAM Vapor-Liquid",
                                MATERIALSTREAMFactory,
                                {{Kind::Vapour, "VF", "Y"}, {Kind::Liquid, "LF", "X"}},
                                {true, 1, false},
                                kBases,
                                kModes,
                                {},
                                "Vapor-Liquid"};
inline const Family kStreamW = {
    "MATERIALSTREAM Vapor-Liquid-FreeWater",
    MATERIALSTREAMFactory,
    {{Kind::Vapour, "VF", "Y"}, {Kind::Liquid, "LF1", "X1"}, {Kind::FreeWater, "LF2", "X2"}},
    {true, 1, true},
    kBases,
    kModes,
    {},
    "Vapor-Liquid-FreeWater"};
inline const Family kStream3 = {
    "MATERIALSTREAM Vapor-Liquid-Liquid",
    MATERIALSTREAMFactory,
    {{Kind::Vapour, "VF", "Y"}, {Kind::Liquid, "LF1", "X1"}, {Kind::Liquid, "LF2", "X2"}},
    {true, 2, false},
    kBases,
    kModes,
    {},
    "Vapor-Liquid-Liquid"};

// --- the mixtures and states ----------------------------------------------------------

struct Mixture {
  const char* name;
  std::vector<const char*> components;
  Vector z;
};

inline const Mixture kHexaneTolueneWater = {
    "n-hexane/toluene/water", {"N-HEXANE", "TOLUENE", "WATER"}, {0.3, 0.2, 0.5}};
inline const Mixture kHexaneWater = {"n-hexane/water 0.6", {"N-HEXANE", "WATER"}, {0.6, 0.4}};
inline const Mixture kHexaneWaterLean = {
    "n-hexane/water 0.97", {"N-HEXANE", "WATER"}, {0.97, 0.03}};
inline const Mixture kBenzeneWater = {"benzene/water 0.5", {"BENZENE", "WATER"}, {0.5, 0.5}};
inline const Mixture kBenzeneWaterDry = {
    "benzene/water 0.997", {"BENZENE", "WATER"}, {0.997, 0.003}};
inline const Mixture kBenzeneWaterDrier = {
    "benzene/water 0.9968", {"BENZENE", "WATER"}, {0.9968, 0.0032}};
inline const Mixture kBenzeneWaterWet = {"benzene/water 0.2", {"BENZENE", "WATER"}, {0.2, 0.8}};
inline const Mixture kBenzeneTolueneWater = {
    "benzene/toluene/water", {"BENZENE", "TOLUENE", "WATER"}, {0.3, 0.3, 0.4}};
inline const Mixture kTolueneMethanolWater = {
    "toluene/methanol/water", {"TOLUENE", "METHANOL", "WATER"}, {0.2, 0.3, 0.5}};
inline const Mixture kBenzeneToluene = {"benzene/toluene", {"BENZENE", "TOLUENE"}, {0.5, 0.5}};
// Ethanol mixes with water in any amount and with the alkane hardly less:
// two liquids when cold, one liquid rich in water beside the vapour when
// warm, the liquids' trial splits all ending in that one liquid.
inline const Mixture kPentaneEthanolWater = {
    "n-pentane/ethanol/water", {"N-PENTANE", "ETHANOL", "WATER"}, {0.3, 0.3, 0.4}};
inline const Mixture kHexaneEthanolWater = {
    "n-hexane/ethanol/water", {"N-HEXANE", "ETHANOL", "WATER"}, {0.4, 0.2, 0.4}};
// Water mixes with acetone and methanol in any amount (activity
// coefficients 1): free water never forms, however much water the feed has.
inline const Mixture kAcetoneWater = {"acetone/water 0.2", {"ACETONE", "WATER"}, {0.2, 0.8}};
inline const Mixture kMethanolWater = {"methanol/water 0.2", {"METHANOL", "WATER"}, {0.2, 0.8}};
// The edges' feeds: lean in water (under 5 %), rich in it (over 80 %), four
// members, and light alkanes without water.
inline const Mixture kFourRich = {"benzene/toluene/n-hexane/water 0.9",
                                  {"BENZENE", "TOLUENE", "N-HEXANE", "WATER"},
                                  {0.04, 0.03, 0.03, 0.9}};
inline const Mixture kFourLean = {"benzene/toluene/n-hexane/water 0.03",
                                  {"BENZENE", "TOLUENE", "N-HEXANE", "WATER"},
                                  {0.35, 0.3, 0.32, 0.03}};
inline const Mixture kBenzeneWaterRich = {"benzene/water 0.9", {"BENZENE", "WATER"}, {0.1, 0.9}};
inline const Mixture kTolueneWaterLean = {"toluene/water 0.03", {"TOLUENE", "WATER"}, {0.97, 0.03}};
inline const Mixture kTolueneWaterRich = {"toluene/water 0.9", {"TOLUENE", "WATER"}, {0.1, 0.9}};
inline const Mixture kHeptaneTolueneWater = {
    "n-heptane/toluene/water 0.9", {"N-HEPTANE", "TOLUENE", "WATER"}, {0.05, 0.05, 0.9}};
inline const Mixture kEthanolWaterRich = {"ethanol/water 0.9", {"ETHANOL", "WATER"}, {0.1, 0.9}};
inline const Mixture kMethanolWaterLean = {
    "methanol/water 0.03", {"METHANOL", "WATER"}, {0.97, 0.03}};
inline const Mixture kLightAlkanes = {
    "propane/n-butane/n-hexane", {"PROPANE", "N-BUTANE", "N-HEXANE"}, {0.3, 0.3, 0.4}};
// The PV form's feeds: mostly water, whose dew point is water's alone, and
// five members whose water forms a second liquid at the bubble point.
inline const Mixture kHexaneWaterWet = {"n-hexane/water 0.7", {"N-HEXANE", "WATER"}, {0.3, 0.7}};
inline const Mixture kFiveBubble = {"propane/n-butane/n-pentane/benzene/water",
                                    {"PROPANE", "N-BUTANE", "N-PENTANE", "BENZENE", "WATER"},
                                    {0.2, 0.2, 0.3, 0.27, 0.03}};

}  // namespace flash_grid_test
}  // namespace flash_test
