// The material stream's structure: its registration as the host sees it
// (the whole order is a case of tests/data/expected/material_stream.txt),
// construction without a build and inside a container, the binding of its
// 52 arrays, the element types it reaches and its stream sensor bound
// through the externals map.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "common/type_table.h"
#include "material_stream_fixture.h"

namespace material_stream_test {
namespace {

using qztest::Calls;
using qztest::Lines;
using qztest::Members;
using stream_test::Holding;
using stream_test::MaterialStreamTest;
using stream_test::Numbered;

// --- registration -------------------------------------------------------------------

// Each port is given kind 1 right after its registration, each internal
// index set registers just before its array although it follows it in the
// class, and the sensor array gets its externals map right after its
// registration, before STREAMCLASS.
TEST_F(MaterialStreamTest, RegistrationAsTheHostSeesIt) {
  const std::size_t from = qztest::Mark();
  QZ_MATERIALSTREAM stream;
  const Lines calls = Calls(from, {"AddProperty", "HostPortType", "ExternalsMap"}, stream);
  auto at = [&calls](const std::string& start) {
    const auto it = std::find_if(calls.begin(), calls.end(),
                                 [&start](const std::string& c) { return c.rfind(start, 0) == 0; });
    return static_cast<std::size_t>(it - calls.begin());
  };
  const std::size_t in = at("AddProperty IN_F ");
  const std::size_t out = at("AddProperty OUT_P ");
  const std::size_t sensor = at("AddProperty SSENSOR ");
  ASSERT_LT(sensor + 2, calls.size());
  EXPECT_EQ(calls[in], "AddProperty IN_F desc=Input, (Optional) dir=4 flag=0");
  EXPECT_EQ(calls[in + 1], "HostPortType IN_F kind=1");
  EXPECT_EQ(calls[out], "AddProperty OUT_P desc=Output, (Optional) dir=8 flag=0");
  EXPECT_EQ(calls[out + 1], "HostPortType OUT_P kind=1");
  EXPECT_EQ(calls[sensor + 1], "ExternalsMap SSENSOR TSTREAM->T Z->ZN");
  EXPECT_EQ(calls[sensor + 2].rfind("AddProperty STREAMCLASS ", 0), 0u) << calls[sensor + 2];
  auto count = [&calls](const char* op) {
    return std::count_if(calls.begin(), calls.end(),
                         [op](const std::string& c) { return c.rfind(op, 0) == 0; });
  };
  EXPECT_EQ(count("ExternalsMap"), 1);
  EXPECT_EQ(count("HostPortType"), 2);
  EXPECT_LT(at("AddProperty QZ_PSOL_SET1 "), at("AddProperty PSOL "));
  EXPECT_LT(at("AddProperty QZ_PFLASH3_REV_SET1 "), at("AddProperty PFLASH3_REV "));

  // The class order is the other way round at the arrays.
  auto before = [](const void* a, const void* b) { return a < b; };
  EXPECT_TRUE(before(&stream.PSOL, &stream.QZ_PSOL_SET1));
  EXPECT_TRUE(before(&stream.QZ_PSOL_SET1, &stream.PVAP));
  EXPECT_TRUE(before(&stream.SSENSOR, &stream.QZ_SSENSOR_SET1));
  EXPECT_TRUE(before(&stream.QZ_SSENSOR_SET1, &stream.STREAMCLASS));
  EXPECT_TRUE(before(&stream.m_globals, &stream.IN_F));
  EXPECT_STREQ(stream.SSENSOR.MappedExternal("tstream"), "T");
  EXPECT_STREQ(stream.SSENSOR.MappedExternal("Z"), "ZN");
  EXPECT_EQ(stream.SSENSOR.MappedExternal("F"), nullptr);
}

TEST_F(MaterialStreamTest, BuiltWithoutItsBuildOrInAContainer) {
  QZ_MATERIALSTREAM bare(false, nullptr);
  EXPECT_EQ(bare.PropertyCount(), 0);
  EXPECT_EQ(bare.SSENSOR.MappedExternal("TSTREAM"), nullptr);
  EXPECT_EQ(bare.IN_F.PropertyCount(), 30 + 55);  // the ports register their own
  EXPECT_EQ(bare.IN_F.F.Owner(), &bare.IN_F);

  QZ_GENERICMODEL holder;
  QZ_MATERIALSTREAM inside(true, &holder);
  EXPECT_EQ(inside.PropertyCount(), 0);
  ASSERT_EQ(holder.PropertyCount(), 187);
  for (int i = 0; i < holder.PropertyCount(); ++i)
    EXPECT_EQ(holder.Property(i)->Owner(), &holder) << holder.Property(i)->Name();
  EXPECT_EQ(holder.Property(29), &inside.IN_F);
  EXPECT_EQ(holder.Property(186), &inside.RHO_CI);
  EXPECT_EQ(inside.m_container, &holder);
  EXPECT_STREQ(inside.SSENSOR.MappedExternal("TSTREAM"), "T");
  EXPECT_EQ(inside.IN_F.PropertyCount(), 30 + 55);
}

// --- dimensions ---------------------------------------------------------------------

// Every array and the set it is bound to ("" for the stream's component
// list), in class order.
struct Binding {
  const char* array;
  const char* set;
};
// clang-format off
const Binding kBindings[] = {
  {"ZR", "FEEDINDEX"}, {"ZMR", "FEEDINDEX"}, {"ZVLSTDR", "FEEDINDEX"}, {"FCR", "FEEDINDEX"},
  {"FMCR", "FEEDINDEX"}, {"FVLSTDCR", "FEEDINDEX"}, {"Z", ""}, {"ZM", ""},
  {"ZVLSTD", "FEEDINDEX1"}, {"FC", ""}, {"FMC", ""}, {"FVLSTDC", "FEEDINDEX1"}, {"ZN", ""},
  {"ZMN", ""}, {"ZVLSTDN", "FEEDINDEX1"}, {"FCN", ""}, {"FMCN", ""}, {"FVLSTDCN", "FEEDINDEX1"},
  {"C", "FEEDINDEX"}, {"CM", "FEEDINDEX"}, {"Y", "VCOMPS"}, {"X", "LCOMPS"}, {"X1", "L1COMPS"},
  {"X2", "L2COMPS"}, {"MWC", ""}, {"VLSTDC", ""}, {"Z_DIFF", ""}, {"GEN", ""}, {"ZR_N", ""},
  {"PSOL", "QZ_PSOL_SET1"}, {"PVAP", "QZ_PVAP_SET1"}, {"PEVAP", "QZ_PEVAP_SET1"},
  {"PLIQ", "QZ_PLIQ_SET1"}, {"PELIQ", "QZ_PELIQ_SET1"}, {"PLIQW", "QZ_PLIQW_SET1"},
  {"PFLASH2", "QZ_PFLASH2_SET1"}, {"PEFLASH2", "QZ_PEFLASH2_SET1"},
  {"PFLASH2W", "QZ_PFLASH2W_SET1"}, {"PFLASH3", "QZ_PFLASH3_SET1"},
  {"PSOL_REV", "QZ_PSOL_REV_SET1"}, {"PVAP_REV", "QZ_PVAP_REV_SET1"},
  {"PEVAP_REV", "QZ_PEVAP_REV_SET1"}, {"PLIQ_REV", "QZ_PLIQ_REV_SET1"},
  {"PELIQ_REV", "QZ_PELIQ_REV_SET1"}, {"PLIQW_REV", "QZ_PLIQW_REV_SET1"},
  {"PFLASH2_REV", "QZ_PFLASH2_REV_SET1"}, {"PEFLASH2_REV", "QZ_PEFLASH2_REV_SET1"},
  {"PFLASH2W_REV", "QZ_PFLASH2W_REV_SET1"}, {"PFLASH3_REV", "QZ_PFLASH3_REV_SET1"},
  {"ASSAYS", "ASSAYNAMES"}, {"BLENDS", "BLENDNAMES"}, {"SSENSOR", "QZ_SSENSOR_SET1"},
};
// clang-format on

TEST_F(MaterialStreamTest, EveryArrayOverItsSet) {
  Prepare({"components A B C", "FEEDINDEX A", "FEEDINDEX1 B C", "VCOMPS A", "LCOMPS B",
           "L1COMPS A B", "SCOMPS A B C"});
  ASSERT_EQ(std::size(kBindings), 52u);
  int arrays = 0;
  for (int i = 0; i < m_stream.PropertyCount(); ++i)
    arrays += dynamic_cast<const QZ_Matrix*>(m_stream.Property(i)) != nullptr ? 1 : 0;
  EXPECT_EQ(arrays, 52);
  for (const Binding& b : kBindings) {
    SCOPED_TRACE(b.array);
    const auto* array = dynamic_cast<const QZ_Matrix*>(m_stream.FindProperty(b.array));
    ASSERT_NE(array, nullptr);
    const QZ_Set* set = *b.set == '\0' ? &m_stream.ComponentList.Components()
                                       : dynamic_cast<const QZ_Set*>(m_stream.FindProperty(b.set));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(array->Rank(), 1);
    EXPECT_EQ(array->BoundSet(0), set);
  }
  EXPECT_EQ(m_stream.ZR.ElementCount(), 1);
  ASSERT_NE(m_stream.ZR.FindElement("A"), nullptr);
  EXPECT_EQ(m_stream.Z.ElementCount(), 3);
  EXPECT_EQ(m_stream.ZVLSTD.ElementCount(), 2);
  EXPECT_EQ(m_stream.Y.ElementCount(), 1);
  EXPECT_EQ(m_stream.X1.ElementCount(), 2);
  EXPECT_EQ(m_stream.X2.ElementCount(), 0);
  EXPECT_EQ(m_stream.SCOMPS.BoundArrays(), 0);  // SCOMPS indexes nothing

  // The component list is read afresh: arrays over it follow a new list.
  const char* const two[] = {"D", "E"};
  m_stream.ComponentList.SetComponents(two, 2);
  m_stream.SetDims();
  EXPECT_EQ(m_stream.ZN.ElementCount(), 2);
  EXPECT_NE(m_stream.ZN.FindElement("E"), nullptr);
}

// --- the element types the stream reaches -------------------------------------------

// Whether `part` stands in `whole` in its order, others between allowed.
bool InOrder(const Lines& part, const Lines& whole) {
  auto at = whole.begin();
  for (const std::string& line : part) {
    at = std::find(at, whole.end(), line);
    if (at == whole.end()) return false;
    ++at;
  }
  return true;
}

struct ElementCase {
  const char* type;
  bool links;                             // registers links to globals, first
  Lines reached;                          // registered in this order, others between allowed
  std::vector<const char*> compositions;  // bound to the element's own component list
};

// Each type's members as its own member table has them: name, direction
// and description (null for none).
// clang-format off
#define NO(NAME) #NAME " dir 0 null"
const Lines kTwoLiquidFlash = {
  R"(FLASHBASIS dir 0 "Basis for solving flash")", NO(T), NO(P), NO(X1), NO(X2), NO(Y), NO(Z),
  NO(LF1), NO(LF2), NO(VF), NO(VFR), NO(H), NO(RHOL1), NO(RHOL2), NO(RHOV), NO(MWL1), NO(MWL2),
  NO(MWV)};
const ElementCase kElements[] = {
  {"PROPS_FLASH2", true,
   {R"(FLASHBASIS dir 0 "Basis for solving flash")", NO(T), NO(P), NO(X), NO(Y), NO(Z), NO(LF),
    NO(VF), NO(VFR), NO(H), NO(RHOL), NO(RHOV), NO(MWL), NO(MWV)},
   {"X", "Y", "Z"}},
  {"PROPS_FLASH2W", true, kTwoLiquidFlash, {"X1", "X2", "Y", "Z"}},
  {"PROPS_FLASH3", true, kTwoLiquidFlash, {"X1", "X2", "Y", "Z"}},
  {"PROPS_LWE", true,
   {R"(FLASHBASIS dir 0 "Basis for solving flash")", NO(T), NO(P), NO(X1), NO(X2), NO(Z),
    NO(LF1), NO(LF2), NO(H), NO(RHOL1), NO(RHOL2), NO(MWL1), NO(MWL2)},
   {"X1", "X2", "Z"}},
  {"PROPS_EFLASH", true,
   {NO(CHEMISTRYNAME), NO(VALIDPHASES), R"(LSF dir 0 "Liquid+salt fraction")",
    R"(XS dir 0 "Liquid+salt mole fractions")", R"(HLS dir 0 "Liquid+salt enthalpy")",
    R"(RHOLS dir 0 "Liquid+salt density")", R"(MWLS dir 0 "Liquid+salt mole weight")",
    R"(RHOL dir 0 "Liquid density")", R"(VF dir 0 "Vapor fraction")", NO(VFR),
    R"(Y dir 0 "Vapor mole fractions")", R"(HV dir 0 "Vapor enthalpy")",
    R"(RHOV dir 0 "Vapor density")", R"(MWV dir 0 "Vapor mole weight")",
    R"(ZT dir 0 "True mole fractions")", R"(HT dir 0 "True enthalpy")",
    R"(GEN dir 0 "Component generation")", R"(T dir 0 "Temperature")",
    R"(P dir 0 "Pressure")"},
   {"XS", "Y", "ZT", "GEN"}},
  {"PROPS_VAPOR", true, {NO(T), NO(P), NO(Y), NO(H), NO(RHO)}, {"Y"}},
  {"PROPS_LIQUID", true, {NO(T), NO(P), NO(X), NO(H), NO(RHO)}, {"X"}},
  {"PROPS_SOLID", true, {NO(T), NO(P), NO(X), NO(H), NO(RHO)}, {"X"}},
  {"STRMSENSOR", true,
   {NO(F), NO(FV), NO(H), NO(MWC), NO(P), NO(TSTREAM), NO(Z),
    R"(VALIDPHASES dir 0 "Valid phases")", R"(CALCPHASEPROPS dir 0 "Calculate phase properties")",
    R"(VF dir 0 "Molar vapor fraction")"},
   {}},
  {"ASSAY", false, {NO(ZN), NO(ZMN), NO(ZVLSTDN)}, {"ZN", "ZMN", "ZVLSTDN"}},
  {"BLEND", false, {NO(ZN), NO(ZMN), NO(ZVLSTDN)}, {"ZN", "ZMN", "ZVLSTDN"}},
};
#undef NO
// clang-format on

// The value types where the element types differ from the stream's or
// from each other.
static_assert(std::is_same_v<decltype(QZ_PROPS_EFLASH::CHEMISTRYNAME), QZ_STRINGPARAMETER>);
static_assert(std::is_same_v<decltype(QZ_PROPS_EFLASH::VALIDPHASES), QZ_VALIDPHASETYPE>);
static_assert(std::is_same_v<decltype(QZ_STRMSENSOR::VALIDPHASES), QZ_VALIDFWPHASETYPE>);
static_assert(std::is_same_v<decltype(QZ_PROPS_EFLASH::VF), QZ_NOTYPE>);
static_assert(std::is_same_v<decltype(QZ_PROPS_LWE::LF1), QZ_FRACTION>);
static_assert(std::is_same_v<decltype(QZ_PROPS_FLASH2W::LF1), QZ_LIQFRACTION>);
static_assert(std::is_same_v<decltype(QZ_PROPS_SOLID::H), QZ_ENTH_MOL_SOL>);
static_assert(std::is_same_v<decltype(QZ_PROPS_VAPOR::RHO), QZ_DENS_MOL_VAP>);
static_assert(std::is_same_v<decltype(QZ_PROPS_LIQUID::H), QZ_ENTH_MOL_LIQ>);
static_assert(std::is_same_v<decltype(QZ_ASSAY::ZMN), qz::Array_S<QZ_MASSFRACTION>>);

// Each element type registers its links first, then the members the
// stream reaches in its own order, and binds its compositions to its own
// component list.
TEST_F(MaterialStreamTest, ElementTypesHoldWhatTheStreamReaches) {
  for (const ElementCase& c : kElements) {
    SCOPED_TRACE(c.type);
    const qztest::TypeRow* row = qztest::FindType(c.type);
    ASSERT_NE(row, nullptr);
    std::unique_ptr<QZ_ModelType> element(row->make());
    const Lines members = Members(*element);
    EXPECT_TRUE(InOrder(c.reached, members)) << ::testing::PrintToString(members);
    EXPECT_EQ(dynamic_cast<const QZ_GlobalBase*>(element->Property(0)) != nullptr, c.links);

    m_simulation.Bind(*element);
    // The assay and blend read their holder's bases and arrays: linked, as
    // inside a stream, to the stream's members of the same names.
    for (int i = 0; i < element->PropertyCount(); ++i) {
      auto* reference = dynamic_cast<QZ_ExternalBase*>(element->Property(i));
      if (reference != nullptr && reference->ExternalLink() == nullptr)
        reference->Link(m_stream.FindProperty(reference->Name()));
    }
    auto* generic = dynamic_cast<QZ_GENERICMODEL*>(element.get());
    ASSERT_NE(generic, nullptr);
    qztest::SetComponents(generic->ComponentList, {"A", "B"});
    element->SetDims();
    for (const char* name : c.compositions) {
      const auto* array = dynamic_cast<const QZ_Matrix*>(element->FindProperty(name));
      ASSERT_NE(array, nullptr) << name;
      EXPECT_EQ(array->BoundSet(0), &generic->ComponentList.Components()) << name;
      EXPECT_EQ(array->ElementCount(), 2) << name;
    }
  }
}

// --- the stream sensor -----------------------------------------------------------------

// SENSORACTIVE "Yes" gives the stream a sensor, which takes the stream's
// valid phases and, once bound, reads the stream's members: TSTREAM its T
// and Z its ZN through the map, the others by their own names.
TEST_F(MaterialStreamTest, SensorBindsToTheStream) {
  Prepare({"components A B", "SENSORACTIVE Yes", "VALIDPHASES Vapor-Liquid-FreeWater"});
  EXPECT_EQ(Holding(Run(), 1), (std::vector<int>{38, 50}));
  QZ_STRMSENSOR* sensor = m_stream.SSENSOR.FindElement(1);
  ASSERT_NE(sensor, nullptr);
  EXPECT_EQ(Numbered(Run(), 225, 225),
            Lines{R"(225 SSENSOR(1).VALIDPHASES := text "Vapor-Liquid-FreeWater")"});
  EXPECT_STREQ(sensor->VALIDPHASES.v(), "Vapor-Liquid-FreeWater");

  auto& linked = sensor->m_externals;
  EXPECT_EQ(linked.TSTREAM.ExternalLink(), &m_stream.T);
  EXPECT_EQ(linked.Z.ExternalLink(), &m_stream.ZN);
  EXPECT_EQ(linked.F.ExternalLink(), &m_stream.F);
  EXPECT_EQ(linked.FV.ExternalLink(), &m_stream.FV);
  EXPECT_EQ(linked.H.ExternalLink(), &m_stream.H);
  EXPECT_EQ(linked.MWC.ExternalLink(), &m_stream.MWC);
  EXPECT_EQ(linked.P.ExternalLink(), &m_stream.P);
}

}  // namespace
}  // namespace material_stream_test
