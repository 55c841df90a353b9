// The ports that carry solids: the material stream's port with NC and CI
// substreams and the solid substream port. Registration (internal index
// sets just before their arrays), the globals' defaults, the size
// distribution index sets and the substream defaults, the solid port's
// structure from its component list's options, and the host's named lists
// these ports take their solids from.

#include <string>
#include <vector>

#include "base/arrays.h"
#include "port_fixture.h"
#include "zebexp/alloc.h"
#include "zebexp/assignment_log.h"

namespace solid_ports_test {
namespace {

using port_test::PortTest;
using qztest::Assigned;
using qztest::Lines;
using qztest::Members;
using qztest::SetComponents;

std::vector<std::string> Names(const QZ_Container& c, int from) {
  std::vector<std::string> out;
  for (int i = from; i < c.PropertyCount(); ++i) out.push_back(c.Property(i)->Name());
  return out;
}

// The members of the port's own level: the 21 links first, then class
// order, each internal size-distribution set registered just before the
// array it indexes although it follows that array in the class.
TEST_F(PortTest, SubstreamPortRegistersItsSetsBeforeTheirArrays) {
  QZ_APPORT port;
  ASSERT_EQ(port.PropertyCount(), 30 + 55);
  EXPECT_EQ(
      Names(port, 30),
      (Lines{"CAUSR1COMPS",  "CAUSR2COMPS",   "CAUSR3COMPS",    "CAUSR4COMPS",    "CAUSR5COMPS",
             "CAUSRACOMPS",  "CAUSRATTS",     "CAUSRBCOMPS",    "CAUSRCCOMPS",    "CAUSRDCOMPS",
             "CAUSRECOMPS",  "GENANALATTS",   "GENANALCOMPS",   "NINTERVALSCI",   "NINTERVALSNC",
             "PROXANALATTS", "PROXANALCOMPS", "SULFANALATTS",   "SULFANALCOMPS",  "ULTANALATTS",
             "ULTANALCOMPS", "NCSOLIDS",      "CISOLIDS",       "NCSOLID",        "CISOLID",
             "PSDCI",        "PSDNC",         "T_NC",           "FM_NC",          "ZM_NC",
             "VM_NC",        "HM_NC",         "QZ_PSD_NC_SET2", "PSD_NC",         "PROXANAL",
             "ULTANAL",      "SULFANAL",      "GENANAL",        "T_CI",           "F_CI",
             "Z_CI",         "V_CI",          "H_CI",           "QZ_PSD_CI_SET2", "PSD_CI",
             "CAUSR1",       "CAUSR2",        "CAUSR3",         "CAUSR4",         "CAUSR5",
             "CAUSRA",       "CAUSRB",        "CAUSRC",         "CAUSRD",         "CAUSRE"}));
  const Lines some = Members(port, 30 + 13);
  EXPECT_EQ(some[0], "NINTERVALSCI dir 0 \"Number of intervals for CI substreams\"");
  EXPECT_EQ(some[3], "PROXANALCOMPS dir 0 \"Components with PROXANAL attribute\"");
  EXPECT_EQ(some[19], "QZ_PSD_NC_SET2 dir 0 null");
  EXPECT_EQ(some[20], "PSD_NC dir 0 \"PSD weight fractions\"");
  EXPECT_EQ(some[41], "CAUSRE dir 0 \"CAUSRE attributes\"");
  // In the class the array comes first.
  EXPECT_LT(static_cast<const void*>(&port.PSD_NC), static_cast<const void*>(&port.QZ_PSD_NC_SET2));
  EXPECT_LT(static_cast<const void*>(&port.PSD_CI), static_cast<const void*>(&port.QZ_PSD_CI_SET2));
}

TEST_F(PortTest, SolidPortRegistersItsSetsBeforeTheirArrays) {
  QZ_SOLIDPORT port;
  ASSERT_EQ(port.PropertyCount(), 6 + 47);
  EXPECT_EQ(Names(port, 6), (Lines{"SUBSTREAMTYPE",
                                   "SUBSTREAMNAME",
                                   "FM",
                                   "ZM",
                                   "VM",
                                   "HM",
                                   "PSDNAME",
                                   "NINTERVALS",
                                   "INTERVALS",
                                   "INTERVALS1",
                                   "SIZES",
                                   "PSDZW",
                                   "CAUSRELEMENTS",
                                   "QZ_CAUSR1_SET1",
                                   "CAUSR1",
                                   "QZ_CAUSR2_SET1",
                                   "CAUSR2",
                                   "QZ_CAUSR3_SET1",
                                   "CAUSR3",
                                   "QZ_CAUSR4_SET1",
                                   "CAUSR4",
                                   "QZ_CAUSR5_SET1",
                                   "CAUSR5",
                                   "QZ_CAUSRA_SET1",
                                   "CAUSRA",
                                   "QZ_CAUSRB_SET1",
                                   "CAUSRB",
                                   "QZ_CAUSRC_SET1",
                                   "CAUSRC",
                                   "QZ_CAUSRD_SET1",
                                   "CAUSRD",
                                   "QZ_CAUSRE_SET1",
                                   "CAUSRE",
                                   "QZ_CACLASS0_SET1",
                                   "CACLASS0",
                                   "QZ_PROXANAL_SET1",
                                   "QZ_PROXANAL_SET2",
                                   "PROXANAL",
                                   "QZ_ULTANAL_SET1",
                                   "QZ_ULTANAL_SET2",
                                   "ULTANAL",
                                   "QZ_SULFANAL_SET1",
                                   "QZ_SULFANAL_SET2",
                                   "SULFANAL",
                                   "QZ_GENANAL_SET1",
                                   "QZ_GENANAL_SET2",
                                   "GENANAL"}));
  const Lines some = Members(port, 6);
  EXPECT_EQ(some[2], "FM dir 0 \"Mass flow rate for SubstreamType=NC\"");
  EXPECT_EQ(some[12], "CAUSRELEMENTS dir 0 \"Names of Comp. Attr. Elements\"");
  EXPECT_EQ(some[34], "CACLASS0 dir 0 \"CACLASS0\"");
  EXPECT_LT(static_cast<const void*>(&port.CAUSR1), static_cast<const void*>(&port.QZ_CAUSR1_SET1));
  EXPECT_LT(static_cast<const void*>(&port.QZ_CAUSR1_SET1), static_cast<const void*>(&port.CAUSR2));
}

// An NC substream with two solids and the switch on; no CI substream. The
// port's own run after the chain's ten: the globals' defaults, the
// size-distribution sets in pass 0, the substream defaults, the sets again
// in pass 1.
TEST_F(PortTest, NcSubstreamDefaults) {
  const char* const coal[] = {"COAL", "CHAR"};
  zebexp::DefineComponentList("NC1", coal, 2);
  QZ_APPORT port;
  port.NCSOLIDS.SetCurrentValue("NC1");
  port.NCSOLID.SetCurrentValue(QZ_IntSetValue(1, 1));
  port.PSDNC.SetCurrentValue(1.0);
  EXPECT_EQ(Drive(port), 0);
  const Lines all = Assigned(port);
  ASSERT_EQ(all.size(), 10u + 21 + 2 + 2 + 2 + 10 + 2);
  EXPECT_EQ(all[10], "1 CAUSR1COMPS := set {}");
  EXPECT_EQ(all[16],
            "7 CAUSRATTS := set {\"ELEM1\", \"ELEM10\", \"ELEM2\", \"ELEM3\", \"ELEM4\", "
            "\"ELEM5\", \"ELEM6\", \"ELEM7\", \"ELEM8\", \"ELEM9\"}");
  EXPECT_EQ(all[23], "14 NINTERVALSCI := integer 10");
  EXPECT_EQ(all[29],
            "20 ULTANALATTS := set {\"ASH\", \"CARBON\", \"CHLORINE\", \"HYDROGEN\", "
            "\"NITROGEN\", \"OXYGEN\", \"SULFUR\"}");
  EXPECT_EQ(Lines(all.begin() + 31, all.begin() + 38),
            (Lines{"22 QZ_PSD_NC_SET2 pass 0 := set {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}",
                   "23 QZ_PSD_CI_SET2 pass 0 := set {}", "24 T_NC(1).UPPER := real 9726.85",
                   "25 T_NC(1).LOWER := real -253.15", "26 ZM_NC(1,\"COAL\") := real 0.5",
                   "26 ZM_NC(1,\"CHAR\") := real 0.5", "27 PSD_NC(1,1) := real 0.1"}));
  EXPECT_EQ(all[46], "27 PSD_NC(1,10) := real 0.1");
  EXPECT_EQ(Lines(all.end() - 2, all.end()),
            (Lines{"22 QZ_PSD_NC_SET2 pass 1 := set {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}",
                   "23 QZ_PSD_CI_SET2 pass 1 := set {}"}));
  EXPECT_EQ(port.PSD_NC.ElementCount(), 10);
  EXPECT_EQ(port.PSD_NC(1, 7).v(), 0.1);
  EXPECT_EQ(port.ZM_NC.ElementCount(), 2);
  EXPECT_EQ(port.T_CI.ElementCount() + port.Z_CI.ElementCount() + port.PSD_CI.ElementCount() +
                port.CAUSR1.ElementCount(),
            0);
}

// The size-distribution set is {1, ..., switch x intervals}: empty for a
// switch of 0 or an interval count of 0, and for a product beyond 32 bits
// (never a wrapped count).
TEST_F(PortTest, SizeDistributionSetFollowsSwitchAndIntervals) {
  struct Case {
    double psdSwitch;
    int intervals;
    int elements;
  } cases[] = {{1, 10, 10}, {0, 10, 0}, {2, 3, 6}, {1, 0, 0}, {-1, 5, 0}, {65536, 65536, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.psdSwitch) + " x " + std::to_string(c.intervals));
    QZ_APPORT port;
    port.CISOLID.SetCurrentValue(QZ_IntSetValue(1, 1));
    port.PSDCI.SetCurrentValue(c.psdSwitch);
    ASSERT_EQ(m_simulation.Bind(port), 0);
    Global<QZ_INTEGERPARAMETER>("NINTERVALSCI").SetCurrentValue(static_cast<double>(c.intervals));
    port.SetDims();
    port.ExecuteAssignments(1, 0);
    EXPECT_EQ(port.QZ_PSD_CI_SET2.v().SetSize(), c.elements);
    EXPECT_EQ(port.PSD_CI.ElementCount(), c.elements);
    if (c.elements > 0) {
      EXPECT_EQ(port.PSD_CI(1, c.elements).v(), 1.0 / c.intervals);
    }
  }
}

// An element the host could not create is missing from its array although
// its index is in the bound set: the run skips it and assigns the others.
TEST_F(PortTest, AMissingSizeElementIsSkipped) {
  const std::uint64_t before = zebexp::AllocationRequests();
  // Released as the host releases it (the last reference deletes it through
  // the virtual table): the plug-in does not export deleting destructors, so
  // a `delete` the optimiser binds to this exact type would not link.
  QZ_Type* element = qz::NewArrayElement<QZ_MASSFRACTION>();
  element->AddRef();
  element->Release();
  const std::uint64_t perElement = zebexp::AllocationRequests() - before;
  ASSERT_GT(perElement, 0u);

  QZ_APPORT port;
  port.NCSOLID.SetCurrentValue(QZ_IntSetValue(1, 1));
  port.PSDNC.SetCurrentValue(1.0);
  ASSERT_EQ(m_simulation.Bind(port), 0);
  port.SetDims();
  zebexp::AssignmentLog::Get().Clear();
  zebexp::FailAllocationAt(2 * perElement + 1);  // the third element of pass 0
  EXPECT_EQ(port.ExecuteAssignments(1, 0), 0);
  zebexp::FailAllocationAt(0);
  int sized = 0;
  for (const std::string& line : Assigned(port)) sized += line.rfind("27 PSD_NC(1,", 0) == 0;
  EXPECT_EQ(sized, 9);
  EXPECT_EQ(port.PSD_NC.ElementCount(), 10);  // pass 1 made the missing one
}

// No components, no options: empty attribute sets, no PSD name, no
// intervals, one grid point bounded 0 to 10 without a value.
TEST_F(PortTest, SolidPortWithAnEmptyList) {
  QZ_SOLIDPORT port;
  EXPECT_EQ(Drive(port), 0);
  const Lines all = Assigned(port);
  ASSERT_EQ(all.size(), 19u + 8 + 19);
  EXPECT_EQ(all[0], "1 QZ_CAUSR1_SET1 pass 0 := set {}");
  EXPECT_EQ(all[12], "13 QZ_PROXANAL_SET2 pass 0 := set {\"ASH\", \"FC\", \"MOISTURE\", \"VM\"}");
  EXPECT_EQ(
      Lines(all.begin() + 19, all.begin() + 26),
      (Lines{"20 SUBSTREAMNAME.VALID := set {}", "22 PSDNAME := text \"\"",
             "23 NINTERVALS := integer 0", "25 INTERVALS := set {}", "26 INTERVALS1 := set {1}",
             "27 SIZES(1).LOWER := integer 0", "28 SIZES(1).UPPER := integer 10"}));
  EXPECT_EQ(all[26].substr(0, 34), "30 CAUSRELEMENTS := set {\"ELEM1\", ");
  EXPECT_EQ(all[27], "1 QZ_CAUSR1_SET1 pass 1 := set {}");
  EXPECT_EQ(port.SIZES.ElementCount(), 1);
  EXPECT_EQ(port.SIZES(1).CurrentLower().Real(), 0.0);
  EXPECT_EQ(port.SIZES(1).CurrentUpper().Real(), 10.0);
  EXPECT_EQ(port.PSDZW.ElementCount(), 0);
  EXPECT_EQ(port.CAUSR1.ElementCount(), 0);
  EXPECT_EQ(port.PROXANAL.ElementCount(), 0);  // no components carry it
}

// The substream's structure from the options of its list: the attribute
// sets (the option's components that the list has, in the option's
// order), the substream names, and a named size distribution of 4
// intervals, so 5 grid sizes read from options named at run time.
TEST_F(PortTest, SolidPortTakesANamedDistributionFromTheOptions) {
  QZ_SOLIDPORT port;
  SetComponents(port.ComponentList, {"COAL", "ASH", "WATER"});
  QZ_ComponentListOptionArray& options = port.ComponentList.OptionArray();
  options.SetOption("SUBSTREAM-NAMES", QZ_StrSetValue("NCPSD\"CIPSD\""));
  options.SetOption("NCPSD_PSDNAME", YWValue("PSD1"));
  options.SetOption("psd1_intervals", YWValue("4"));  // option names ignore case
  const char* const sizes[] = {"0.0", "1e-05", "0.0001", "0.001", "0.01"};
  for (int i = 0; i < 5; ++i)
    options.SetOption(("PSD1_SIZEOFINTERVAL_" + std::to_string(i + 1)).c_str(), YWValue(sizes[i]));
  options.SetOption("CAUSR1", QZ_StrSetValue("SAND\"ASH\""));
  options.SetOption("PROXANAL", QZ_StrSetValue("WATER\"COAL\""));
  port.SUBSTREAMNAME.SetCurrentValue("NCPSD");

  EXPECT_EQ(Drive(port), 0);
  const Lines all = Assigned(port);
  ASSERT_EQ(all.size(), 3u + 19 + 25 + 19);  // after the three start fractions of Z
  EXPECT_EQ(all[0], "1 Z(\"COAL\") := real 0.3333333333333333");
  EXPECT_EQ(all[3], "1 QZ_CAUSR1_SET1 pass 0 := set {\"ASH\"}");
  EXPECT_EQ(all[14], "12 QZ_PROXANAL_SET1 pass 0 := set {\"WATER\", \"COAL\"}");
  EXPECT_EQ(Lines(all.begin() + 22, all.begin() + 50),
            (Lines{"20 SUBSTREAMNAME.VALID := set {\"NCPSD\", \"CIPSD\"}",
                   "21 ZM(\"COAL\") := real 0.3333333333333333",
                   "21 ZM(\"ASH\") := real 0.3333333333333333",
                   "21 ZM(\"WATER\") := real 0.3333333333333333",
                   "22 PSDNAME := text \"PSD1\"",
                   "23 NINTERVALS := integer 0",
                   "24 NINTERVALS := integer 4",
                   "25 INTERVALS := set {1, 2, 3, 4}",
                   "26 INTERVALS1 := set {1, 2, 3, 4, 5}",
                   "27 SIZES(1).LOWER := integer 0",
                   "27 SIZES(2).LOWER := integer 0",
                   "27 SIZES(3).LOWER := integer 0",
                   "27 SIZES(4).LOWER := integer 0",
                   "27 SIZES(5).LOWER := integer 0",
                   "28 SIZES(1).UPPER := integer 10",
                   "28 SIZES(2).UPPER := integer 10",
                   "28 SIZES(3).UPPER := integer 10",
                   "28 SIZES(4).UPPER := integer 10",
                   "28 SIZES(5).UPPER := integer 10",
                   "29 SIZES(1) := real 0.0",
                   "29 SIZES(2) := real 1e-05",
                   "29 SIZES(3) := real 0.0001",
                   "29 SIZES(4) := real 0.001",
                   "29 SIZES(5) := real 0.01",
                   "30 CAUSRELEMENTS := set {\"ELEM1\", \"ELEM10\", \"ELEM2\", \"ELEM3\", "
                   "\"ELEM4\", \"ELEM5\", \"ELEM6\", \"ELEM7\", \"ELEM8\", \"ELEM9\"}",
                   "1 QZ_CAUSR1_SET1 pass 1 := set {\"ASH\"}",
                   "2 QZ_CAUSR2_SET1 pass 1 := set {}",
                   "3 QZ_CAUSR3_SET1 pass 1 := set {}"}));
  EXPECT_EQ(port.PSDZW.ElementCount(), 4);
  EXPECT_EQ(port.SIZES.ElementCount(), 5);
  EXPECT_EQ(port.SIZES(5).v(), 0.01);
  EXPECT_EQ(port.CAUSR1.ElementCount(), 1 * 10);   // ASH x the ten element names
  EXPECT_EQ(port.PROXANAL.ElementCount(), 2 * 4);  // WATER, COAL x ASH, FC, MOISTURE, VM
  EXPECT_EQ(port.GENANAL.ElementCount(), 0);
}

// The host's named lists: a component list given a name (by the holder's
// assignment or by the user, whose name wins) takes the named list's
// components and options; a name without a list leaves it empty.
TEST_F(PortTest, NamedListsGiveTheSolidsTheirComponents) {
  const char* const nc[] = {"COAL", "CHAR"};
  const char* const ci[] = {"CSALT"};
  zebexp::DefineComponentList("NC1", nc, 2);
  zebexp::DefineComponentList("CI1", ci, 1);
  zebexp::ComponentListOptions("nc1")->SetOption("PROXANAL", QZ_StrSetValue("COAL\""));
  EXPECT_EQ(zebexp::ComponentListOptions("NC2"), nullptr);

  QZ_APPORT port;
  QZ_Value byHolder("nc1", 0, 1, 239);
  port.NCSOLIDS.Assign(&byHolder);
  EXPECT_STREQ(port.NCSOLIDS.ListName(), "nc1");
  EXPECT_EQ(port.NCSOLIDS.v(), QZ_StrSetValue("COAL\"CHAR\""));
  EXPECT_EQ(port.NCSOLIDS.OptionArray()("PROXANAL").v(), QZ_StrSetValue("COAL\""));

  port.CISOLIDS.SetCurrentValue("CI1");
  QZ_Value other("NC1", 0, 1, 240);
  port.CISOLIDS.Assign(&other);  // the user's name stands
  EXPECT_STREQ(port.CISOLIDS.ListName(), "CI1");
  EXPECT_EQ(port.CISOLIDS.ComponentCount(), 1);

  QZ_Value unknown("NC9", 0, 1, 239);
  port.NCSOLIDS.Assign(&unknown);
  EXPECT_EQ(port.NCSOLIDS.ComponentCount(), 0);
  EXPECT_EQ(port.NCSOLIDS.OptionArray().Count(), 0);
}

using HostValues = qztest::HostBalancedTest;

// What the solid ports read of the host's values.
TEST_F(HostValues, ConcatAndIntegerRanges) {
  const YWValue joined = QZ_Concat("NCPSD", "_PSDNAME");
  EXPECT_EQ(joined.ValueType(), YWValue::kText);
  EXPECT_STREQ(joined.String(), "NCPSD_PSDNAME");
  EXPECT_STREQ(QZ_Concat(nullptr, "_X").String(), "_X");
  struct Case {
    int last;
    int size;
  } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {4, 4}};
  for (const Case& c : cases) {
    const QZ_IntSetValue range(1, c.last);
    EXPECT_EQ(range.SetSize(), c.size) << c.last;
    EXPECT_EQ(range.ValueType(), YWValue::kIntSet);
    if (c.size > 0) {
      EXPECT_EQ(range.Integer(c.size - 1), c.last);
    }
  }
  QZ_StrSetValue option("SAND\"ASH\"COAL\"");
  option *= QZ_StrSetValue("COAL\"ASH\"");
  EXPECT_EQ(option, QZ_StrSetValue("ASH\"COAL\""));  // this set's order kept
}

}  // namespace
}  // namespace solid_ports_test
