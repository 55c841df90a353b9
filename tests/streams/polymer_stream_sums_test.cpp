// The polymer stream's summation members: each kind of summed set, term and
// argument on one stream whose values are set by hand, against sums worked
// out here; the element that is not there (a quiet NaN) and the empty sets
// (0.0).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "material_stream_fixture.h"

namespace polymer_stream_sums_test {
namespace {

using Stream = QZ_POLYMERSTREAM;

// Components A and B; the inlet's B and C. Feed names A and the assay AS1;
// the blend BL1 is no feed name, so ZR has no element for it. Segments S1
// and S2, sites 1 and 2.
class Sums : public stream_test::PolymerStreamTest {
 protected:
  void SetUp() override {
    Prepare({"components A B", "SEGMENTS S1 S2", "FEEDINDEX A AS1", "ASSAYNAMES AS1",
             "BLENDNAMES BL1"});
    QZ_IntSetValue sites(1, 2);
    m_stream.SITES.SetCurrentValue(sites);
    Texts(m_stream.IN_F.SEGMENTS, {"S1", "S2"});
    m_stream.IN_F.SITES.SetCurrentValue(sites);
    Texts(m_stream.IN_F.SEGATTS, {"SFLOW"});
    Texts(m_stream.IN_F.SITESEGATTS, {"SSFLOW"});
    const char* inlet[] = {"B", "C"};
    m_stream.IN_F.ComponentList.SetComponents(inlet, 2);
    QZ_ASSAY* assay = m_stream.ASSAYS.FindElement("AS1");
    ASSERT_NE(assay, nullptr);
    assay->ComponentList = m_stream.ComponentList;
    m_simulation.Bind(m_stream);  // the assay's references, as the host binds a new element
    assay->SetDims();

    Set(m_stream.FMCN, 2.5, "A");
    Set(m_stream.FMCN, 4.0, "B");
    Set(m_stream.ZN, 0.25, "A");
    Set(m_stream.ZN, 0.75, "B");
    Set(m_stream.VLSTDC, 0.1, "A");
    Set(m_stream.VLSTDC, 0.2, "B");
    Set(m_stream.MWC, 3.0, "A");
    Set(m_stream.MWC, 5.0, "B");
    Set(m_stream.FMCR, 6.0, "A");
    Set(m_stream.FMCR, 7.0, "AS1");
    Set(m_stream.ZR, 0.4, "A");
    Set(m_stream.ZR, 0.6, "AS1");
    Set(assay->ZN, 0.3, "A");
    Set(m_stream.IN_F.Z, 0.2, "B");
    Set(m_stream.IN_F.Z, 0.8, "C");
    Set(m_stream.MWSEGS, 28.054, "S1");
    Set(m_stream.MWSEGS, 42.081, "S2");
    Set(m_stream.SSFRAC, 0.25, "S1", 1);
    Set(m_stream.SSFRAC, 0.75, "S2", 1);
    Set(m_stream.SZMOM, 0.5, 1);
    Set(m_stream.SZMOM, 1.5, 2);
    Set(m_stream.IN_F.POLSEG, 3.0, "S1", "SFLOW");
    Set(m_stream.IN_F.POLSEG, 5.0, "S2", "SFLOW");
    Set(m_stream.IN_F.POLSITESEG, 1.0, "S1", 1, "SSFLOW");
    Set(m_stream.IN_F.POLSITESEG, 2.0, "S1", 2, "SSFLOW");
    Set(m_stream.IN_F.POLSITESEG, 4.0, "S2", 1, "SSFLOW");
    Set(m_stream.IN_F.POLSITESEG, 8.0, "S2", 2, "SSFLOW");
  }

  static void Texts(QZ_Set& set, std::initializer_list<const char*> names) {
    QZ_StrSetValue value;
    for (const char* n : names) value.Add(n);
    set.SetCurrentValue(value);
  }
  template <class A, class... I>
  static void Set(A& array, double value, I... indices) {
    auto* element = array.FindElement(indices...);
    ASSERT_NE(element, nullptr) << value;
    element->SetCurrentValue(value);
  }
};

// The iterators a member is given, standing on their first element: x over
// {A, B} or {S1, S2} as texts, i over {1, 2}.
struct Iterators {
  QZ_StrSetValue texts;
  QZ_IntSetValue sites{1, 2};
  QZ_StringSetIter x{texts};
  QZ_IntegerSetIter i{sites};
  explicit Iterators(std::initializer_list<const char*> names) {
    for (const char* n : names) texts.Add(n);
  }
};

TEST_F(Sums, EachKindOfSetAndTermAgainstItsSumByHand) {
  struct Case {
    const char* member;
    std::function<double(Stream&)> sum;
    double expected;
  } cases[] = {
      // FMCN(A) + FMCN(B): two members with the one sum.
      {"Sigma130394736", [](Stream& s) { return s.Sigma130394736(); }, 2.5 + 4.0},
      {"Sigma130457552", [](Stream& s) { return s.Sigma130457552(); }, 2.5 + 4.0},
      // ZN * VLSTDC over the components: 0.25 * 0.1 + 0.75 * 0.2.
      {"Sigma130836744", [](Stream& s) { return s.Sigma130836744(); }, 0.025 + 0.15},
      // FMCR / MWC over FEEDINDEX * ComponentList = {A}: 6 / 3.
      {"Sigma130840384",
       [](Stream& s) {
         Iterators it({"A"});
         return s.Sigma130840384(it.x);
       },
       2.0},
      // ZR(a) * ASSAYS(a).ZN(x) over {AS1}, x = A: 0.6 * 0.3.
      {"Sigma130841304",
       [](Stream& s) {
         Iterators it({"A"});
         return s.Sigma130841304(it.x);
       },
       0.6 * 0.3},
      // MWC * IN_F.Z over {A, B} * {B, C} = {B}: 5 * 0.2; IN_F.Z over {B, C}.
      {"Sigma130856704", [](Stream& s) { return s.Sigma130856704(); }, 5.0 * 0.2},
      {"Sigma130858104", [](Stream& s) { return s.Sigma130858104(); }, 0.2 + 0.8},
      // MWSEGS(s) * SSFRAC(s, x) over the segments, x = site 1.
      {"Sigma130871504",
       [](Stream& s) {
         Iterators it({"S1"});
         return s.Sigma130871504(it.i);
       },
       28.054 * 0.25 + 42.081 * 0.75},
      // SZMOM over the sites.
      {"Sigma131340144", [](Stream& s) { return s.Sigma131340144(); }, 0.5 + 1.5},
      // IN_F.POLSEG(s, "SFLOW") over the segments.
      {"Sigma131376400", [](Stream& s) { return s.Sigma131376400(); }, 3.0 + 5.0},
      // IN_F.POLSITESEG(s, j, "SSFLOW") over every segment and site.
      {"Sigma131342096", [](Stream& s) { return s.Sigma131342096(); }, 1.0 + 2.0 + 4.0 + 8.0},
      // ... over the segments at site x = 2 (an integer argument), at site
      // x = 1 with a second argument, and over the sites at segment x = S2.
      {"Sigma131385104",
       [](Stream& s) {
         Iterators it({"S1"});
         it.i.Next();
         return s.Sigma131385104(it.i);
       },
       2.0 + 8.0},
      {"Sigma131385680",
       [](Stream& s) {
         Iterators it({"S2"});
         return s.Sigma131385680(it.i, it.x);
       },
       1.0 + 4.0},
      {"Sigma131342480",
       [](Stream& s) {
         Iterators it({"S2"});
         return s.Sigma131342480(it.x);
       },
       4.0 + 8.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_DOUBLE_EQ(c.sum(m_stream), c.expected);
  }
}

// {x} * FEEDINDEX: x's own term when FEEDINDEX holds x, else nothing.
TEST_F(Sums, OneElementSumsHoldTheArgumentOnlyWhenItIsAFeedName) {
  Iterators it({"A", "B"});
  EXPECT_EQ(m_stream.Sigma130840064(it.x), 0.4);  // ZR(A)
  it.x.Next();
  EXPECT_EQ(m_stream.Sigma130840064(it.x), 0.0);  // B is no feed name
}

// A member that does not read its argument gives the same for any
// iterator; one whose set is empty gives 0.0, a double sum as soon as
// SITES is.
TEST_F(Sums, UnreadArgumentsAndEmptySets) {
  Iterators it({"S1"});
  const double both = m_stream.Sigma131386288(it.i);  // every segment and site
  EXPECT_EQ(both, 15.0);
  it.i.Next();
  it.i.Next();  // past its end
  EXPECT_EQ(m_stream.Sigma131386288(it.i), both);

  m_stream.SITES.SetCurrentValue(QZ_IntSetValue());
  EXPECT_EQ(m_stream.Sigma131342096(), 0.0);
  EXPECT_EQ(m_stream.Sigma131340144(), 0.0);
  EXPECT_EQ(m_stream.Sigma131376400(), 8.0) << "the segments alone still sum";
}

// A term whose element is not there makes the sum unknown: a quiet NaN,
// never 0.0 and never a read through null.
TEST_F(Sums, AMissingElementGivesAQuietNaN) {
  Iterators it({"A"});
  // ZR(BL1): the blend is no feed name.
  EXPECT_TRUE(std::isnan(m_stream.Sigma130840544(it.x)));
  // A new assay AS2, a feed name, without components: ASSAYS(AS2).ZN(A)
  // is not there.
  Texts(m_stream.FEEDINDEX, {"A", "AS1", "AS2"});
  Texts(m_stream.ASSAYNAMES, {"AS1", "AS2"});
  ASSERT_NE(m_stream.ZR.FindElement("AS2"), nullptr);
  EXPECT_TRUE(std::isnan(m_stream.Sigma130841304(it.x)));
  // IN_F.POLSEG(s, "LSFLOW"): the inlet's segment attributes lack it.
  EXPECT_TRUE(std::isnan(m_stream.Sigma131380176()));
  // The quotient follows IEEE arithmetic: MWC(A) = 0 gives infinity.
  Set(m_stream.MWC, 0.0, "A");
  EXPECT_EQ(m_stream.Sigma130840384(it.x), INFINITY);
}

}  // namespace
}  // namespace polymer_stream_sums_test
