// The polymer stream's attribute layer, group 82 (statements 179 to 404):
// the documented tokens of every form and constant kind, the settings and the
// statements they register (both views checked alike), the literal keys
// without a membership test, the two molar-weight calls, the order of the
// interleaved loops and the pattern under every allocation failure.
//
// On the equations fixture (material_stream_equations_fixture.h), the
// stream's sets given as the user gives them, so the layer is seen alone and
// each registration starts from the same baseline: the ports take the
// stream's components and, unless the settings give them ("IN_F.ATTS
// ZMOM"), its sets; ALLATTS (POLSCALES's set) is the union of the six
// selections unless given. "matched ARRAY INDEX... ATTRIBUTE" marks an
// element of the inlet's attribute array matched, as a connection that
// supplies it does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/host_view.h"
#include "common/numbering.h"
#include "common/sampling.h"
#include "common/text_list.h"
#include "common/token_listing.h"
#include "frame/equation_walk.h"
#include "material_stream_equations_fixture.h"
#include "streams/polymer_stream_attribute_forms.h"
#include "zebexp/assignment_log.h"
#include "zebexp/consistency.h"
#include "zebexp/equations.h"
#include "zebexp/procedures.h"

namespace polymer_attributes_test {
namespace {

using qztest::Lines;
using stream_test::With;

// Splits on runs of whitespace, so a bare "SITES" gives one word and "SEGMENTS A B" gives three. A
// blank line gives an empty vector, and Attributes reads words[0] without a test, so a settings
// line must hold at least one word.
std::vector<std::string> WordsOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  // The extraction itself is the loop condition: it fails at the end of the text, so trailing
  // blanks add no empty word, and w lives only as long as the loop.
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The sets a port shares with the stream, and the six selections.
const char* const kPortSets[] = {"SEGMENTS",    "SITES",   "ATTS",        "SEGATTS", "SITEATTS",
                                 "SITESEGATTS", "CATATTS", "CATSITEATTS", "RSET"};
// The attribute selections alone: the port sets less SEGMENTS, SITES and RSET, which index the
// arrays and name no attribute. Attributes joins these six into ALLATTS, so a new selection has to
// be added here as well as to kPortSets, or its attributes would get no scale by default.
const char* const kSelections[] = {"ATTS",        "SEGATTS", "SITEATTS",
                                   "SITESEGATTS", "CATATTS", "CATSITEATTS"};

// Every registration starts from the polymer stream's baseline and here:
// the options the layer reads and every set empty (so every port element
// and its matched flag made afresh).
// clang-format off
const Lines kBaseline = {
    "POLYMER_IN_STREAM Yes", "CATALYST_IN_STREAM No", "DERIVEDATTRIBUTES No",
    "SEGMENTS", "SITES", "ATTS", "SEGATTS", "SITEATTS", "SITESEGATTS", "CATATTS", "CATSITEATTS",
    "RSET", "POLYMER", "CATALYST"};
// clang-format on

class PolymerAttributes : public stream_test::PolymerEquationsTest {
 protected:
  // The settings as the equations fixture makes them, after the baselines,
  // with what this suite adds: "components" gives the ports the stream's
  // list, each port set not given follows the stream's, ALLATTS not given
  // is the union of the selections; then the matched flags and both views
  // at group base 0 checked again.
  zebexp::ConsistencyReport Attributes(const Lines& settings) {
    // Order carries meaning from here on. The general baseline comes first, then this suite's own,
    // then the test's settings, so a setting repeated further down replaces the earlier one. That
    // is how With(kOpenSites, {"SITES 1"}) ends with one site although kOpenSites names two.
    Lines lines = With(stream_test::kPolymerBaseline, kBaseline);
    lines.insert(lines.end(), settings.begin(), settings.end());
    std::map<std::string, std::string> sets;  // the words each set takes last
    Lines made;
    // The "matched" lines wait here, because they act on elements of the inlet's arrays and those
    // exist only once the sets that index them have been registered.
    Lines matched;
    for (const std::string& line : lines) {
      const std::vector<std::string> words = WordsOf(line);
      // Cut by the length of the first word, so the rest keeps its leading blank: "SEGMENTS A B"
      // gives " A B", which can be appended to another name as it stands. A line of one word gives
      // an empty rest, which stands for an empty set. The cut counts from the start of the line,
      // so a settings line must not be indented.
      const std::string rest = line.size() > words[0].size() ? line.substr(words[0].size()) : "";
      if (words[0] == "matched") {
        matched.push_back(line);
        continue;
      }
      // Passed on in the order given, including lines that a later one replaces. The lines derived
      // for the ports and for ALLATTS go in after all of these.
      made.push_back(line);
      // The line is kept for the stream and repeated for both ports: "components P C" adds "list
      // IN_F P C" and "list OUT_P P C". Without the port lists, operands such as IN_F.Z(P) in 319
      // would have no component to stand on.
      if (words[0] == "components") {
        made.push_back("list IN_F" + rest);
        made.push_back("list OUT_P" + rest);
      } else if (dynamic_cast<QZ_Set*>(m_stream.FindProperty(words[0].c_str())) != nullptr ||
                 words[0].find('.') != std::string::npos) {
        // Assignment rather than insertion, so the last line for a set wins. A set of the stream
        // is found by its property; a dotted name such as "IN_F.ATTS" is stored under its full
        // name, which is how the loop over the ports learns that the test gave it.
        sets[words[0]] = rest;
      }
    }
    // Runs after every setting has been read, so a port copies the final value of the stream's set
    // and not one that was replaced later. The two ports are decided separately: with "ATTS ZMOM"
    // and "OUT_P.ATTS SMOM", IN_F follows the stream with ZMOM while OUT_P keeps SMOM. A set that
    // no line names is copied as empty, since the map makes an empty entry for it.
    for (const char* port : {"IN_F.", "OUT_P."})
      for (const char* name : kPortSets)
        if (sets.count(std::string(port) + name) == 0)
          made.push_back(std::string(port) + name + sets[name]);
    // A test may give ALLATTS itself to select a scale whose attribute is in no selection.
    // LiteralKeysFollowTheMissingElementRule depends on that: it keeps POLSCALES(SSFLOW) while
    // SITESEGATTS is empty.
    if (sets.count("ALLATTS") == 0) {
      // Built by plain joining, as each stored rest begins with its own blank: ATTS " ZMOM" and
      // SEGATTS " SFLOW" give "ALLATTS ZMOM SFLOW", and an empty selection adds nothing.
      std::string all = "ALLATTS";
      for (const char* name : kSelections) all += sets[name];
      made.push_back(all);
    }
    // This report describes the stream before any element is matched. It is the final answer only
    // when the settings hold no "matched" line.
    zebexp::ConsistencyReport report = Register(made, 0);
    if (matched.empty()) return report;
    // The flags decide which statements apply, for instance whether 206 to 213 give the inlet's
    // attributes a value. The report taken above is therefore out of date once they are set, and
    // the views are compared anew for the one that is returned.
    for (const std::string& line : matched) Match(line);
    return zebexp::CheckConsistency(m_stream, 0);
  }

  // "QZ_Eqn<n>" (with a call's label) of the equations in [first, last],
  // in registration order.
  Lines Names(int first, int last) const {
    // Each instance keeps its own entry, so a test can check how often a loop ran as well as its
    // order. Two sites with two attributes each show up as QZ_Eqn180 four times.
    Lines out;
    for (const qztest::ListedEquation& e : qztest::RegisteredEquations(m_stream, 0, {first, last}))
      out.push_back(e.name);
    return out;
  }

  // The statement numbers in [first, last] that registered, ascending.
  std::set<int> Statements(int first, int last) const {
    // A set, so the instances of one statement fall together. Use it where only the presence of a
    // statement matters, and Names where count and order do.
    std::set<int> out;
    for (const qztest::ListedEquation& e : qztest::RegisteredEquations(m_stream, 0, {first, last}))
      out.insert(std::stoi(e.name.substr(6)));
    // The ordering is that of the integers, so 214 comes after 199 whatever the order in which the
    // statements registered.
    return out;
  }

  // The registered equation n (its first, or its `which`th instance).
  const QZ_EquationType* Registered(const char* name, int which = 0) const {
    // `which` counts down on name matches only, because the && tests the name first. With which =
    // 0 the first match is returned; with which = 1 the first match lowers it to 0 and the second
    // is returned. Too few matches give null, which the caller has to test before use.
    const zebexp::EquationRecord record(m_stream);
    for (int i = 0; i < record.EquationCount(); ++i)
      if (std::strcmp(record.Equation(i)->Name(), name) == 0 && which-- == 0)
        return record.Equation(i);
    return nullptr;
  }

 private:
  // "matched POLSCALAR ZMOM", "matched POLSITE 1 SZMOM", "matched CATSCALAR
  // CPSFLOW", "matched CATSITE 1 P0FLOW".
  void Match(const std::string& line) {
    // Word 0 is "matched" and word 1 the array. A scalar array then takes the attribute; a site
    // array takes the site number and the attribute, as in "matched POLSITE 1 SZMOM". The words
    // are not counted, so a line has to be complete.
    const std::vector<std::string> w = WordsOf(line);
    QZ_Variable* element = nullptr;
    auto& in = m_stream.IN_F;
    // Each of the four tests picks one array by name and at most one can hold. The segment arrays
    // have no branch here: a line naming POLSEG leaves the element null and fails at the assertion
    // below.
    if (w[1] == "POLSCALAR") element = in.POLSCALAR.FindElement(w[2].c_str());
    if (w[1] == "CATSCALAR") element = in.CATSCALAR.FindElement(w[2].c_str());
    // The key order is site, then attribute, the same as in the listed token
    // IN_F.POLSITE(1,SZMOM). The site is an integer key, hence the conversion from text.
    if (w[1] == "POLSITE") element = in.POLSITE.FindElement(std::stoi(w[2]), w[3].c_str());
    if (w[1] == "CATSITE") element = in.CATSITE.FindElement(std::stoi(w[2]), w[3].c_str());
    // Catches both an unknown array and an attribute that the settings did not select, and prints
    // the line at fault. A fatal assertion leaves only the function it stands in, so Attributes
    // goes on with the next line, but the test already counts as failed and the null element is
    // not touched.
    ASSERT_NE(element, nullptr) << line;
    // Only the flag changes; the element gets no value and no partner. That is enough for the
    // layer, which chooses its statements by reading the flag.
    element->ISMATCHED().SetCurrentValue(YWValue(true));
  }
};

// --- configurations -----------------------------------------------------------------------------

const Lines kPolymer = {"POLYMER_IN_STREAM Yes", "CATALYST_IN_STREAM No", "DERIVEDATTRIBUTES No",
                        "SITES", "SEGMENTS A"};
// P has to be named twice: as a member of POLYMER, over which RATE_POL is written in 319, and in
// the component list, which gives the ports their Z(P). POLYMER P1 P2 would write 319 twice.
const Lines kDerived = {"DERIVEDATTRIBUTES Yes", "POLYMER P", "components P"};
// The attributes held per stream and per segment, those of POLSCALAR and POLSEG. Some need others:
// TMOM's statement 223 also reads SMOM, and 216 reads ZMOM, so shortening a list can drop more
// statements than those of the attribute removed.
const Lines kEveryBulk = {"ATTS ZMOM SMOM TMOM LCB SCB FRAGFLOW HTHFLOW LSMOM",
                          "SEGATTS SFLOW CIS-FLOW TRANSFLO TDBFLOW XFLOW LSFLOW LEFLOW"};
// The attributes held per site, with those of the catalyst. Its "components P C" has to come after
// the "components P" of kDerived, as the list given last is the one that counts; the other way
// round, C would have no flow for RATE_CAT in 340.
const Lines kEverySite = {"SITEATTS SZMOM SSMOM STMOM SLCB SSCB SATFLOW LSSMOM ASSMOM DSSMOM",
                          "SITESEGATTS SSFLOW LSSFLOW LSEFLOW ASSFLOW ASEFLOW DSSFLOW DSEFLOW",
                          "CATATTS CPSFLOW CDSFLOW",
                          "CATSITEATTS CVSFLOW CISFLOW P0FLOW PT0FLOW CIONFLOW",
                          "CATALYST C",
                          "components P C"};

// An open inlet without sites, one segment, every attribute, derived.
const Lines kOpenBulk = With(With(kPolymer, kDerived), kEveryBulk);
// The same connected, two segments.
const Lines kConnectedBulk =
    With(With(With(kPolymer, kDerived), kEveryBulk), {"connect IN_F", "SEGMENTS A B"});
// An open inlet with two sites, one segment, every attribute, derived.
const Lines kOpenSites = With(With(With(kPolymer, kDerived), kEverySite), {"SITES 1 2"});
// The same connected, two segments.
const Lines kConnectedSites =
    With(With(With(kPolymer, kDerived), kEverySite), {"SITES 1 2", "SEGMENTS A B", "connect IN_F"});
// Catalyst only: site 1, two catalyst components, derived.
const Lines kCatalyst = {"POLYMER_IN_STREAM No",    "CATALYST_IN_STREAM Yes",
                         "DERIVEDATTRIBUTES Yes",   "SITES 1",
                         "CATATTS CPSFLOW CDSFLOW", "CATSITEATTS CVSFLOW P0FLOW",
                         "CATALYST C1 C2",          "components C1 C2"};
// Every port array with one element: a segment, a site, a point.
const Lines kOneOfEach = {"POLYMER_IN_STREAM Yes",
                          "CATALYST_IN_STREAM No",
                          "DERIVEDATTRIBUTES No",
                          "SEGMENTS A",
                          "SITES 1",
                          "RSET 5",
                          "ATTS ZMOM",
                          "SEGATTS SFLOW",
                          "SITEATTS SZMOM",
                          "SITESEGATTS SSFLOW",
                          "CATATTS CPSFLOW",
                          "CATSITEATTS CVSFLOW",
                          "global DISTRIBUTION On",
                          "connect IN_F"};

// --- the documented tokens ----------------------------------------------------------------------

struct Golden {
  // Shown with a failure through SCOPED_TRACE, and the only sign of which row of the table failed,
  // so it should tell rows with the same settings apart.
  const char* what;
  // A pointer to one of the configurations at namespace scope, so the rows share them without
  // copying. What it points to must outlive the table, which rules out a temporary made by With;
  // the changes that a row needs go into `more`.
  const Lines* settings;
  // Added after the settings and so able to replace them: {"SITES 1"} reduces kOpenSites from two
  // sites to one, which halves the listing of every statement written per site. An empty list
  // takes the configuration unchanged.
  qztest::TextList more;
  // Both ends are included. Two rows may share a range under different settings: 206 to 213 gives
  // 206 to 208 without sites and 209 to 213 with them.
  int first, last;  // the statements listed, every instance of each
  qztest::TextList equations;
};

// One or more statements of every form, constant kind and loop, with the
// tokens the stream registers for each.
// clang-format off
const Golden kGoldens[] = {
  // The catalyst-only branch.
  {"catalyst pass-through", &kCatalyst, {}, 179, 180,
   {"QZ_Eqn179 82 [20] OUT_P.CATSCALAR(CPSFLOW) IN_F.CATSCALAR(CPSFLOW)",
    "QZ_Eqn179 82 [20] OUT_P.CATSCALAR(CDSFLOW) IN_F.CATSCALAR(CDSFLOW)",
    "QZ_Eqn180 82 [20] OUT_P.CATSITE(1,CVSFLOW) IN_F.CATSITE(1,CVSFLOW)",
    "QZ_Eqn180 82 [20] OUT_P.CATSITE(1,P0FLOW) IN_F.CATSITE(1,P0FLOW)"}},
  {"unmatched catalyst attributes of a connected inlet (code 1)", &kCatalyst,
   {"connect IN_F", "matched CATSCALAR CDSFLOW", "matched CATSITE 1 P0FLOW"}, 181, 182,
   {"QZ_Eqn181 82 [1] IN_F.CATSCALAR(CPSFLOW)",
    "QZ_Eqn182 82 [1] IN_F.CATSITE(1,CVSFLOW)"}},
  {"site relations (F1) and the fixed factor 1e9", &kCatalyst, {}, 183, 189,
   {"QZ_Eqn183 82 [20] IN_F.CATSCALAR(CPSFLOW) [22] [21] CPSFRAC MAX_SITES POLSCALES(CPSFLOW)",
    "QZ_Eqn184 82 [20] IN_F.CATSCALAR(CDSFLOW) [22] [21] CDSFRAC MAX_SITES POLSCALES(CDSFLOW)",
    "QZ_Eqn185 82 [20] IN_F.CATSITE(1,CVSFLOW) [22] [21] CVSFRAC(1) MAX_SITES POLSCALES(CVSFLOW)",
    "QZ_Eqn187 82 [20] IN_F.CATSITE(1,P0FLOW) [21] 1e9 P0FLOW(1)"}},
  {"a connected inlet's site relations, the tokens of 183 to 186", &kCatalyst,
   {"connect IN_F"}, 190, 193,
   {"QZ_Eqn190 82 [20] IN_F.CATSCALAR(CPSFLOW) [22] [21] CPSFRAC MAX_SITES POLSCALES(CPSFLOW)",
    "QZ_Eqn191 82 [20] IN_F.CATSCALAR(CDSFLOW) [22] [21] CDSFRAC MAX_SITES POLSCALES(CDSFLOW)",
    "QZ_Eqn192 82 [20] IN_F.CATSITE(1,CVSFLOW) [22] [21] CVSFRAC(1) MAX_SITES POLSCALES(CVSFLOW)"}},
  {"RATE_CAT once per catalyst component; EPS inside the denominator", &kCatalyst, {}, 194, 198,
   {"QZ_Eqn194 82 [20] RATE_CAT [21] [21] IN_F.Z(C1) IN_F.F MWC(C1)",
    "QZ_Eqn194 82 [20] RATE_CAT [21] [21] IN_F.Z(C2) IN_F.F MWC(C2)",
    "QZ_Eqn195 82 [20] [22] [22] CPSFLOW POLSCALES(CPSFLOW) [19] RATE_CAT EPS IN_F.CATSCALAR(CPSFLOW)",
    "QZ_Eqn196 82 [20] [22] [22] CDSFLOW POLSCALES(CDSFLOW) [19] RATE_CAT EPS IN_F.CATSCALAR(CDSFLOW)",
    "QZ_Eqn197 82 [20] [22] [22] CVSFLOW(1) POLSCALES(CVSFLOW) [19] RATE_CAT EPS IN_F.CATSITE(1,CVSFLOW)"}},

  // Pass-through and the zero forms over the inlet's sets.
  {"pass-through of every port array", &kOneOfEach, {}, 199, 205,
   {"QZ_Eqn199 82 [20] OUT_P.POLSCALAR(ZMOM) IN_F.POLSCALAR(ZMOM)",
    "QZ_Eqn200 82 [20] OUT_P.POLSEG(A,SFLOW) IN_F.POLSEG(A,SFLOW)",
    "QZ_Eqn201 82 [20] OUT_P.POLSITE(1,SZMOM) IN_F.POLSITE(1,SZMOM)",
    "QZ_Eqn202 82 [20] OUT_P.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(A,1,SSFLOW)",
    "QZ_Eqn203 82 [20] OUT_P.CATSCALAR(CPSFLOW) IN_F.CATSCALAR(CPSFLOW)",
    "QZ_Eqn204 82 [20] OUT_P.CATSITE(1,CVSFLOW) IN_F.CATSITE(1,CVSFLOW)",
    "QZ_Eqn205 82 [20] OUT_P.W(5) IN_F.W(5)"}},
  {"unsupplied attributes without sites", &kOneOfEach, {"SITES"}, 206, 213,
   {"QZ_Eqn206 82 [1] IN_F.POLSCALAR(ZMOM)",
    "QZ_Eqn207 82 [1] IN_F.POLSEG(A,SFLOW)",
    "QZ_Eqn208 82 [1] IN_F.W(5)"}},
  {"unsupplied attributes with sites", &kOneOfEach, {}, 206, 213,
   {"QZ_Eqn209 82 [1] IN_F.POLSITE(1,SZMOM)",
    "QZ_Eqn210 82 [1] IN_F.POLSITESEG(A,1,SSFLOW)",
    "QZ_Eqn211 82 [1] IN_F.CATSCALAR(CPSFLOW)",
    "QZ_Eqn212 82 [1] IN_F.CATSITE(1,CVSFLOW)",
    "QZ_Eqn213 82 [1] IN_F.W(5)"}},

  // An open inlet without sites.
  {"bulk inlet specification", &kOpenBulk, {}, 214, 234,
   {"QZ_Eqn214[1_1] 82 call YW55IF_gpizsp",
    "QZ_Eqn215 82 [20] MWSEG [44] [21] MWSEGS(A) SFRAC(A) [0]",
    "QZ_Eqn216 82 [20] 1 [21] [21] POLSCALES(ZMOM) DPN [21] MWSEG IN_F.POLSCALAR(ZMOM)",
    "QZ_Eqn217 82 [20] SFRAC(A) [21] [21] POLSCALES(SFLOW) IN_F.POLSEG(A,SFLOW) MWSEG",
    "QZ_Eqn218 82 [20] [22] [21] 0.001 ZMOMC POLSCALES(ZMOM) IN_F.POLSCALAR(ZMOM)",
    "QZ_Eqn219 82 [20] [22] [21] 0.001 SFLOWC(A) POLSCALES(SFLOW) IN_F.POLSEG(A,SFLOW)",
    "QZ_Eqn220 82 [20] [21] 0.001 DPW [21] 0.001 [21] [21] IN_F.POLSCALAR(SMOM) POLSCALES(SMOM) MWSEG",
    "QZ_Eqn221 82 [20] [22] SMOMC POLSCALES(SMOM) IN_F.POLSCALAR(SMOM)",
    "QZ_Eqn223 82 [20] [22] [21] [21] DPZ IN_F.POLSCALAR(SMOM) POLSCALES(SMOM) POLSCALES(TMOM) IN_F.POLSCALAR(TMOM)",
    "QZ_Eqn224 82 [20] [22] FLCB [21] 1000.0 [21] POLSCALES(LCB) [19] MWSEG EPS IN_F.POLSCALAR(LCB)",
    "QZ_Eqn225 82 [20] [22] FSCB [21] 1000.0 [21] POLSCALES(SCB) [19] MWSEG EPS IN_F.POLSCALAR(SCB)",
    "QZ_Eqn226 82 [20] IN_F.POLSCALAR(FRAGFLOW) [22] FRAGFLOW POLSCALES(FRAGFLOW)",
    "QZ_Eqn227 82 [20] IN_F.POLSCALAR(HTHFLOW) [22] [21] 0.001 [21] HTHFRAC [20] [44] SFLOWC(A) [0] ZMOMC POLSCALES(HTHFLOW)",
    "QZ_Eqn228 82 [20] IN_F.POLSEG(A,CIS-FLOW) [22] [21] 0.001 [21] CIS_FRAC(A) SFLOWC(A) POLSCALES(CIS-FLOW)",
    "QZ_Eqn229 82 [20] IN_F.POLSEG(A,TRANSFLO) [22] [21] 0.001 [21] TRANSFRA(A) SFLOWC(A) POLSCALES(TRANSFLO)",
    "QZ_Eqn230 82 [20] IN_F.POLSEG(A,TDBFLOW) [22] [21] 0.001 [21] TDBFRAC(A) [44] SFLOWC(A) [0] POLSCALES(TDBFLOW)",
    "QZ_Eqn231 82 [20] IN_F.POLSEG(A,XFLOW) [22] XDENSITY(A) POLSCALES(XFLOW)",
    "QZ_Eqn232 82 [20] IN_F.POLSEG(A,LSFLOW) [22] [21] [21] LSFRAC(A) LDPN [21] [21] LPFRAC IN_F.POLSCALAR(ZMOM) POLSCALES(ZMOM) POLSCALES(LSFLOW)",
    "QZ_Eqn233 82 [20] IN_F.POLSEG(A,LEFLOW) [22] [21] [21] LEFRAC(A) LPFRAC [21] IN_F.POLSCALAR(ZMOM) POLSCALES(ZMOM) POLSCALES(LEFLOW)",
    "QZ_Eqn234 82 [20] IN_F.POLSCALAR(LSMOM) [22] [21] [21] LDPN LPFRAC [21] [21] IN_F.POLSCALAR(ZMOM) POLSCALES(ZMOM) LDPW POLSCALES(LSMOM)"}},
  {"SMOMC = 0 without SMOM", &kOpenBulk, {"ATTS ZMOM"}, 220, 222,
   {"QZ_Eqn222 82 [1] SMOMC"}},

  {"empty SEGMENTS: an empty sum in 215", &kOpenBulk, {"SEGMENTS", "ATTS ZMOM", "SEGATTS SFLOW"},
   215, 215,
   {"QZ_Eqn215 82 [20] MWSEG [44] [0]"}},

  // An open inlet with sites.
  {"site inlet specification", &kOpenSites, {}, 235, 255,
   {"QZ_Eqn235 82 [20] SPFRAC(1) [21] [21] SDPN(1) SMWSEG(1) [21] IN_F.POLSITE(1,SZMOM) POLSCALES(SZMOM)",
    "QZ_Eqn235 82 [20] SPFRAC(2) [21] [21] SDPN(2) SMWSEG(2) [21] IN_F.POLSITE(2,SZMOM) POLSCALES(SZMOM)",
    "QZ_Eqn236 82 [20] ZMOMC [21] 1000.0 [21] [44] IN_F.POLSITE(1,SZMOM) IN_F.POLSITE(2,SZMOM) [0] POLSCALES(SZMOM)",
    "QZ_Eqn237 82 [20] SFLOWC(A) [21] 1000.0 [21] [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(A,2,SSFLOW) [0] POLSCALES(SSFLOW)",
    "QZ_Eqn238 82 [20] [21] SSFRAC(A,1) SPFRAC(1) [21] [21] IN_F.POLSITESEG(A,1,SSFLOW) POLSCALES(SSFLOW) SMWSEG(1)",
    "QZ_Eqn239 82 [20] SMWSEG(1) [44] [21] MWSEGS(A) SSFRAC(A,1) [0]",
    "QZ_Eqn238 82 [20] [21] SSFRAC(A,2) SPFRAC(2) [21] [21] IN_F.POLSITESEG(A,2,SSFLOW) POLSCALES(SSFLOW) SMWSEG(2)",
    "QZ_Eqn239 82 [20] SMWSEG(2) [44] [21] MWSEGS(A) SSFRAC(A,2) [0]",
    "QZ_Eqn240 82 [20] SMOMC [21] [44] IN_F.POLSITE(1,SSMOM) IN_F.POLSITE(2,SSMOM) [0] POLSCALES(SSMOM)",
    "QZ_Eqn241 82 [20] [21] 0.001 [21] SDPW(1) SPFRAC(1) [21] 0.001 [21] [21] IN_F.POLSITE(1,SSMOM) POLSCALES(SSMOM) SMWSEG(1)",
    "QZ_Eqn241 82 [20] [21] 0.001 [21] SDPW(2) SPFRAC(2) [21] 0.001 [21] [21] IN_F.POLSITE(2,SSMOM) POLSCALES(SSMOM) SMWSEG(2)",
    "QZ_Eqn243 82 [20] [22] [21] [21] SDPZ(1) IN_F.POLSITE(1,SSMOM) POLSCALES(SSMOM) POLSCALES(STMOM) IN_F.POLSITE(1,STMOM)",
    "QZ_Eqn243 82 [20] [22] [21] [21] SDPZ(2) IN_F.POLSITE(2,SSMOM) POLSCALES(SSMOM) POLSCALES(STMOM) IN_F.POLSITE(2,STMOM)",
    "QZ_Eqn244 82 [20] [22] [21] SFLCB(1) SPFRAC(1) [21] 1000.0 [21] POLSCALES(SLCB) [19] SMWSEG(1) EPS IN_F.POLSITE(1,SLCB)",
    "QZ_Eqn244 82 [20] [22] [21] SFLCB(2) SPFRAC(2) [21] 1000.0 [21] POLSCALES(SLCB) [19] SMWSEG(2) EPS IN_F.POLSITE(2,SLCB)",
    "QZ_Eqn245 82 [20] [22] [21] SFSCB(1) SPFRAC(1) [21] 1000.0 [21] POLSCALES(SSCB) [19] SMWSEG(1) EPS IN_F.POLSITE(1,SSCB)",
    "QZ_Eqn245 82 [20] [22] [21] SFSCB(2) SPFRAC(2) [21] 1000.0 [21] POLSCALES(SSCB) [19] SMWSEG(2) EPS IN_F.POLSITE(2,SSCB)",
    "QZ_Eqn246 82 [20] [22] [21] SATFRAC(1) SPFRAC(1) [21] POLSCALES(SATFLOW) [19] SMWSEG(1) EPS IN_F.POLSITE(1,SATFLOW)",
    "QZ_Eqn246 82 [20] [22] [21] SATFRAC(2) SPFRAC(2) [21] POLSCALES(SATFLOW) [19] SMWSEG(2) EPS IN_F.POLSITE(2,SATFLOW)",
    "QZ_Eqn247 82 [20] IN_F.POLSITESEG(A,1,LSSFLOW) [22] [21] [21] LSSFRAC(A,1) LSDPN(1) [21] [21] LSPFRAC(1) IN_F.POLSITE(1,SZMOM) POLSCALES(SZMOM) POLSCALES(LSSFLOW)",
    "QZ_Eqn248 82 [20] IN_F.POLSITESEG(A,1,LSEFLOW) [22] [21] [21] LSEFRAC(A,1) LSPFRAC(1) [21] IN_F.POLSITE(1,SZMOM) POLSCALES(SZMOM) POLSCALES(LSEFLOW)",
    "QZ_Eqn247 82 [20] IN_F.POLSITESEG(A,2,LSSFLOW) [22] [21] [21] LSSFRAC(A,2) LSDPN(2) [21] [21] LSPFRAC(2) IN_F.POLSITE(2,SZMOM) POLSCALES(SZMOM) POLSCALES(LSSFLOW)",
    "QZ_Eqn248 82 [20] IN_F.POLSITESEG(A,2,LSEFLOW) [22] [21] [21] LSEFRAC(A,2) LSPFRAC(2) [21] IN_F.POLSITE(2,SZMOM) POLSCALES(SZMOM) POLSCALES(LSEFLOW)",
    "QZ_Eqn249 82 [20] IN_F.POLSITE(1,LSSMOM) [22] [21] [21] LSDPN(1) LSPFRAC(1) [21] [21] IN_F.POLSITE(1,SZMOM) POLSCALES(SZMOM) LSDPW(1) POLSCALES(LSSMOM)",
    "QZ_Eqn249 82 [20] IN_F.POLSITE(2,LSSMOM) [22] [21] [21] LSDPN(2) LSPFRAC(2) [21] [21] IN_F.POLSITE(2,SZMOM) POLSCALES(SZMOM) LSDPW(2) POLSCALES(LSSMOM)",
    "QZ_Eqn250 82 [20] IN_F.POLSITESEG(A,1,ASSFLOW) [21] 1000.0 [21] [21] ASSFRAC(A,1) ASDPN(1) [21] ASPFRAC(1) IN_F.POLSITE(1,SZMOM)",
    "QZ_Eqn251 82 [20] IN_F.POLSITESEG(A,1,ASEFLOW) [21] 1000000.0 [21] [21] ASEFRAC(A,1) ASPFRAC(1) IN_F.POLSITE(1,SZMOM)",
    "QZ_Eqn250 82 [20] IN_F.POLSITESEG(A,2,ASSFLOW) [21] 1000.0 [21] [21] ASSFRAC(A,2) ASDPN(2) [21] ASPFRAC(2) IN_F.POLSITE(2,SZMOM)",
    "QZ_Eqn251 82 [20] IN_F.POLSITESEG(A,2,ASEFLOW) [21] 1000000.0 [21] [21] ASEFRAC(A,2) ASPFRAC(2) IN_F.POLSITE(2,SZMOM)",
    "QZ_Eqn252 82 [20] IN_F.POLSITE(1,ASSMOM) [21] [21] ASDPN(1) ASPFRAC(1) [21] IN_F.POLSITE(1,SZMOM) ASDPW(1)",
    "QZ_Eqn252 82 [20] IN_F.POLSITE(2,ASSMOM) [21] [21] ASDPN(2) ASPFRAC(2) [21] IN_F.POLSITE(2,SZMOM) ASDPW(2)",
    "QZ_Eqn253 82 [20] IN_F.POLSITESEG(A,1,DSSFLOW) [21] 1000.0 [21] [21] DSSFRAC(A,1) DSDPN(1) [21] DSPFRAC(1) IN_F.POLSITE(1,SZMOM)",
    "QZ_Eqn254 82 [20] IN_F.POLSITESEG(A,1,DSEFLOW) [21] 1000000.0 [21] [21] DSEFRAC(A,1) DSPFRAC(1) IN_F.POLSITE(1,SZMOM)",
    "QZ_Eqn253 82 [20] IN_F.POLSITESEG(A,2,DSSFLOW) [21] 1000.0 [21] [21] DSSFRAC(A,2) DSDPN(2) [21] DSPFRAC(2) IN_F.POLSITE(2,SZMOM)",
    "QZ_Eqn254 82 [20] IN_F.POLSITESEG(A,2,DSEFLOW) [21] 1000000.0 [21] [21] DSEFRAC(A,2) DSPFRAC(2) IN_F.POLSITE(2,SZMOM)",
    "QZ_Eqn255 82 [20] IN_F.POLSITE(1,DSSMOM) [21] [21] DSDPN(1) DSPFRAC(1) [21] IN_F.POLSITE(1,SZMOM) DSDPW(1)",
    "QZ_Eqn255 82 [20] IN_F.POLSITE(2,DSSMOM) [21] [21] DSDPN(2) DSPFRAC(2) [21] IN_F.POLSITE(2,SZMOM) DSDPW(2)"}},
  {"the catalyst rows again, 256 to 262", &kOpenSites, {"SITES 1"}, 256, 262,
   {"QZ_Eqn256 82 [20] IN_F.CATSCALAR(CPSFLOW) [22] [21] CPSFRAC MAX_SITES POLSCALES(CPSFLOW)",
    "QZ_Eqn257 82 [20] IN_F.CATSCALAR(CDSFLOW) [22] [21] CDSFRAC MAX_SITES POLSCALES(CDSFLOW)",
    "QZ_Eqn258 82 [20] IN_F.CATSITE(1,CVSFLOW) [22] [21] CVSFRAC(1) MAX_SITES POLSCALES(CVSFLOW)",
    "QZ_Eqn259 82 [20] IN_F.CATSITE(1,CISFLOW) [22] [21] CISFRAC(1) MAX_SITES POLSCALES(CISFLOW)",
    "QZ_Eqn260 82 [20] IN_F.CATSITE(1,P0FLOW) [21] 1e9 P0FLOW(1)",
    "QZ_Eqn261 82 [20] IN_F.CATSITE(1,PT0FLOW) [21] 1e9 PT0FLOW(1)",
    "QZ_Eqn262 82 [20] IN_F.CATSITE(1,CIONFLOW) [21] 1e9 CIONFLOW(1)"}},

  // A connected inlet without sites, forms A to G.
  {"derived attributes of the inlet", &kConnectedBulk, {}, 263, 282,
   {"QZ_Eqn263[1_1] 82 call YW55IF_gpizsp",
    "QZ_Eqn263[1_2] 82 call YW55IF_gpizsp",
    "QZ_Eqn264 82 [20] SFRAC(A) [22] IN_F.POLSEG(A,SFLOW) [44] IN_F.POLSEG(A,SFLOW) IN_F.POLSEG(B,SFLOW) [0]",
    "QZ_Eqn264 82 [20] SFRAC(B) [22] IN_F.POLSEG(B,SFLOW) [44] IN_F.POLSEG(A,SFLOW) IN_F.POLSEG(B,SFLOW) [0]",
    "QZ_Eqn265 82 [20] MWSEG [44] [21] MWSEGS(A) SFRAC(A) [21] MWSEGS(B) SFRAC(B) [0]",
    "QZ_Eqn266 82 [20] [21] 0.001 DPN [22] [21] [22] [21] 0.001 [44] IN_F.POLSEG(A,SFLOW) IN_F.POLSEG(B,SFLOW) [0] [19] EPS IN_F.POLSCALAR(ZMOM) POLSCALES(SFLOW) POLSCALES(ZMOM)",
    "QZ_Eqn267 82 [20] [21] 0.001 DPW [22] [21] [22] [21] 0.001 IN_F.POLSCALAR(SMOM) [19] EPS [44] IN_F.POLSEG(A,SFLOW) IN_F.POLSEG(B,SFLOW) [0] POLSCALES(SMOM) POLSCALES(SFLOW)",
    "QZ_Eqn268 82 [20] [21] 0.001 DPZ [22] [21] [22] [21] 0.001 IN_F.POLSCALAR(TMOM) [19] EPS IN_F.POLSCALAR(SMOM) POLSCALES(TMOM) POLSCALES(SMOM)",
    "QZ_Eqn269 82 [20] FLCB [22] [21] [22] [21] 1000.0 IN_F.POLSCALAR(LCB) [19] EPS [44] IN_F.POLSEG(A,SFLOW) IN_F.POLSEG(B,SFLOW) [0] POLSCALES(LCB) POLSCALES(SFLOW)",
    "QZ_Eqn270 82 [20] FSCB [22] [21] [22] [21] 1000.0 IN_F.POLSCALAR(SCB) [19] EPS [44] IN_F.POLSEG(A,SFLOW) IN_F.POLSEG(B,SFLOW) [0] POLSCALES(SCB) POLSCALES(SFLOW)",
    "QZ_Eqn271 82 [20] [21] 0.001 LDPN [22] [21] [22] [21] 0.001 [44] IN_F.POLSEG(A,LSFLOW) IN_F.POLSEG(B,LSFLOW) [0] [19] EPS [44] IN_F.POLSEG(A,LEFLOW) IN_F.POLSEG(B,LEFLOW) [0] POLSCALES(LSFLOW) POLSCALES(LEFLOW)",
    "QZ_Eqn272 82 [20] LPFRAC [22] [21] [22] [44] IN_F.POLSEG(A,LEFLOW) IN_F.POLSEG(B,LEFLOW) [0] [19] EPS IN_F.POLSCALAR(ZMOM) POLSCALES(LEFLOW) POLSCALES(ZMOM)",
    "QZ_Eqn273 82 [20] LSFRAC(A) [22] IN_F.POLSEG(A,LSFLOW) [19] EPS [44] IN_F.POLSEG(A,LSFLOW) IN_F.POLSEG(B,LSFLOW) [0]",
    "QZ_Eqn273 82 [20] LSFRAC(B) [22] IN_F.POLSEG(B,LSFLOW) [19] EPS [44] IN_F.POLSEG(A,LSFLOW) IN_F.POLSEG(B,LSFLOW) [0]",
    "QZ_Eqn274 82 [20] LEFRAC(A) [22] IN_F.POLSEG(A,LEFLOW) [19] EPS [44] IN_F.POLSEG(A,LEFLOW) IN_F.POLSEG(B,LEFLOW) [0]",
    "QZ_Eqn274 82 [20] LEFRAC(B) [22] IN_F.POLSEG(B,LEFLOW) [19] EPS [44] IN_F.POLSEG(A,LEFLOW) IN_F.POLSEG(B,LEFLOW) [0]",
    "QZ_Eqn275 82 [20] [21] 0.001 LDPW [22] [21] [22] [21] 0.001 IN_F.POLSCALAR(LSMOM) [19] EPS [44] IN_F.POLSEG(A,LSFLOW) IN_F.POLSEG(B,LSFLOW) [0] POLSCALES(LSMOM) POLSCALES(LSFLOW)",
    "QZ_Eqn276 82 [20] IN_F.POLSCALAR(FRAGFLOW) [22] FRAGFLOW POLSCALES(FRAGFLOW)",
    "QZ_Eqn277 82 [20] IN_F.POLSCALAR(HTHFLOW) [22] [21] HTHFRAC [20] [21] [44] IN_F.POLSEG(A,SFLOW) IN_F.POLSEG(B,SFLOW) [0] POLSCALES(SFLOW) [21] IN_F.POLSCALAR(ZMOM) POLSCALES(ZMOM) POLSCALES(HTHFLOW)",
    "QZ_Eqn278 82 [20] IN_F.POLSEG(A,CIS-FLOW) [22] [21] [21] CIS_FRAC(A) IN_F.POLSEG(A,SFLOW) POLSCALES(SFLOW) POLSCALES(CIS-FLOW)",
    "QZ_Eqn278 82 [20] IN_F.POLSEG(B,CIS-FLOW) [22] [21] [21] CIS_FRAC(B) IN_F.POLSEG(B,SFLOW) POLSCALES(SFLOW) POLSCALES(CIS-FLOW)",
    "QZ_Eqn279 82 [20] IN_F.POLSEG(A,TRANSFLO) [22] [21] [21] TRANSFRA(A) IN_F.POLSEG(A,SFLOW) POLSCALES(SFLOW) POLSCALES(TRANSFLO)",
    "QZ_Eqn279 82 [20] IN_F.POLSEG(B,TRANSFLO) [22] [21] [21] TRANSFRA(B) IN_F.POLSEG(B,SFLOW) POLSCALES(SFLOW) POLSCALES(TRANSFLO)",
    "QZ_Eqn280 82 [20] IN_F.POLSEG(A,TDBFLOW) [22] [21] [21] TDBFRAC(A) [44] IN_F.POLSEG(A,SFLOW) IN_F.POLSEG(B,SFLOW) [0] POLSCALES(SFLOW) POLSCALES(TDBFLOW)",
    "QZ_Eqn280 82 [20] IN_F.POLSEG(B,TDBFLOW) [22] [21] [21] TDBFRAC(B) [44] IN_F.POLSEG(A,SFLOW) IN_F.POLSEG(B,SFLOW) [0] POLSCALES(SFLOW) POLSCALES(TDBFLOW)",
    "QZ_Eqn281 82 [19] -1.0 [19] VINYLFRA(A) [19] [19] CIS_FRAC(A) TRANSFRA(A) [22] [22] XDENSITY(A) [19] EPS IN_F.POLSEG(A,SFLOW) POLSCALES(SFLOW)",
    "QZ_Eqn281 82 [19] -1.0 [19] VINYLFRA(B) [19] [19] CIS_FRAC(B) TRANSFRA(B) [22] [22] XDENSITY(B) [19] EPS IN_F.POLSEG(B,SFLOW) POLSCALES(SFLOW)",
    "QZ_Eqn282 82 [20] IN_F.POLSEG(A,XFLOW) [22] XDENSITY(A) POLSCALES(XFLOW)",
    "QZ_Eqn282 82 [20] IN_F.POLSEG(B,XFLOW) [22] XDENSITY(B) POLSCALES(XFLOW)"}},

  // A connected inlet with sites, forms H, J, L and the sums.
  {"the site degree of polymerisation (A) and fractions (D)", &kConnectedSites, {}, 283, 285,
   {"QZ_Eqn283 82 [20] [21] 0.001 SDPN(1) [22] [21] [22] [21] 0.001 [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(B,1,SSFLOW) [0] [19] EPS IN_F.POLSITE(1,SZMOM) POLSCALES(SSFLOW) POLSCALES(SZMOM)",
    "QZ_Eqn284 82 [20] SPFRAC(1) [22] [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(B,1,SSFLOW) [0] [19] EPS [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(A,2,SSFLOW) IN_F.POLSITESEG(B,1,SSFLOW) IN_F.POLSITESEG(B,2,SSFLOW) [0]",
    "QZ_Eqn285 82 [20] SSFRAC(A,1) [22] IN_F.POLSITESEG(A,1,SSFLOW) [19] EPS [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(B,1,SSFLOW) [0]",
    "QZ_Eqn285 82 [20] SSFRAC(B,1) [22] IN_F.POLSITESEG(B,1,SSFLOW) [19] EPS [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(B,1,SSFLOW) [0]",
    "QZ_Eqn283 82 [20] [21] 0.001 SDPN(2) [22] [21] [22] [21] 0.001 [44] IN_F.POLSITESEG(A,2,SSFLOW) IN_F.POLSITESEG(B,2,SSFLOW) [0] [19] EPS IN_F.POLSITE(2,SZMOM) POLSCALES(SSFLOW) POLSCALES(SZMOM)",
    "QZ_Eqn284 82 [20] SPFRAC(2) [22] [44] IN_F.POLSITESEG(A,2,SSFLOW) IN_F.POLSITESEG(B,2,SSFLOW) [0] [19] EPS [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(A,2,SSFLOW) IN_F.POLSITESEG(B,1,SSFLOW) IN_F.POLSITESEG(B,2,SSFLOW) [0]",
    "QZ_Eqn285 82 [20] SSFRAC(A,2) [22] IN_F.POLSITESEG(A,2,SSFLOW) [19] EPS [44] IN_F.POLSITESEG(A,2,SSFLOW) IN_F.POLSITESEG(B,2,SSFLOW) [0]",
    "QZ_Eqn285 82 [20] SSFRAC(B,2) [22] IN_F.POLSITESEG(B,2,SSFLOW) [19] EPS [44] IN_F.POLSITESEG(A,2,SSFLOW) IN_F.POLSITESEG(B,2,SSFLOW) [0]"}},
  {"the site branching frequency (B) and atactic fraction (C)", &kConnectedSites, {"SITES 1"},
   288, 290,
   {"QZ_Eqn288 82 [20] SFLCB(1) [22] [21] [22] [21] 1000.0 IN_F.POLSITE(1,SLCB) [19] EPS [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(B,1,SSFLOW) [0] POLSCALES(SLCB) POLSCALES(SSFLOW)",
    "QZ_Eqn289 82 [20] SFSCB(1) [22] [21] [22] [21] 1000.0 IN_F.POLSITE(1,SSCB) [19] EPS [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(B,1,SSFLOW) [0] POLSCALES(SSCB) POLSCALES(SSFLOW)",
    "QZ_Eqn290 82 [20] SATFRAC(1) [22] [21] [22] IN_F.POLSITE(1,SATFLOW) [19] EPS [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(B,1,SSFLOW) [0] POLSCALES(SATFLOW) POLSCALES(SSFLOW)"}},
  {"live fractions over SEGMENTS met with itself", &kConnectedSites, {"SITES 1"}, 293, 294,
   {"QZ_Eqn293 82 [20] LSSFRAC(A,1) [22] IN_F.POLSITESEG(A,1,LSSFLOW) [19] EPS [44] IN_F.POLSITESEG(A,1,LSSFLOW) IN_F.POLSITESEG(B,1,LSSFLOW) [0]",
    "QZ_Eqn293 82 [20] LSSFRAC(B,1) [22] IN_F.POLSITESEG(B,1,LSSFLOW) [19] EPS [44] IN_F.POLSITESEG(A,1,LSSFLOW) IN_F.POLSITESEG(B,1,LSSFLOW) [0]",
    "QZ_Eqn294 82 [20] LSEFRAC(A,1) [22] IN_F.POLSITESEG(A,1,LSEFLOW) [19] EPS [44] IN_F.POLSITESEG(A,1,LSEFLOW) IN_F.POLSITESEG(B,1,LSEFLOW) [0]",
    "QZ_Eqn294 82 [20] LSEFRAC(B,1) [22] IN_F.POLSITESEG(B,1,LSEFLOW) [19] EPS [44] IN_F.POLSITESEG(A,1,LSEFLOW) IN_F.POLSITESEG(B,1,LSEFLOW) [0]"}},
  {"forms H, J and L: K1, K2, no constant", &kConnectedSites, {"SITES 1"}, 296, 302,
   {"QZ_Eqn296 82 [20] [21] 0.001 ASDPN(1) [22] [21] 0.9999999999999999 [44] IN_F.POLSITESEG(A,1,ASSFLOW) IN_F.POLSITESEG(B,1,ASSFLOW) [0] [19] EPS [44] IN_F.POLSITESEG(A,1,ASEFLOW) IN_F.POLSITESEG(B,1,ASEFLOW) [0]",
    "QZ_Eqn297 82 [20] ASPFRAC(1) [22] [21] 1.0000000000000002e-06 [44] IN_F.POLSITESEG(A,1,ASEFLOW) IN_F.POLSITESEG(B,1,ASEFLOW) [0] [19] EPS IN_F.POLSITE(1,SZMOM)",
    "QZ_Eqn298 82 [20] ASSFRAC(A,1) [22] IN_F.POLSITESEG(A,1,ASSFLOW) [19] EPS [44] IN_F.POLSITESEG(A,1,ASSFLOW) IN_F.POLSITESEG(B,1,ASSFLOW) [0]",
    "QZ_Eqn298 82 [20] ASSFRAC(B,1) [22] IN_F.POLSITESEG(B,1,ASSFLOW) [19] EPS [44] IN_F.POLSITESEG(A,1,ASSFLOW) IN_F.POLSITESEG(B,1,ASSFLOW) [0]",
    "QZ_Eqn299 82 [20] ASEFRAC(A,1) [22] IN_F.POLSITESEG(A,1,ASEFLOW) [19] EPS [44] IN_F.POLSITESEG(A,1,ASEFLOW) IN_F.POLSITESEG(B,1,ASEFLOW) [0]",
    "QZ_Eqn299 82 [20] ASEFRAC(B,1) [22] IN_F.POLSITESEG(B,1,ASEFLOW) [19] EPS [44] IN_F.POLSITESEG(A,1,ASEFLOW) IN_F.POLSITESEG(B,1,ASEFLOW) [0]",
    "QZ_Eqn300 82 [20] [21] 0.001 ASDPW(1) [22] IN_F.POLSITE(1,ASSMOM) [19] EPS [44] IN_F.POLSITESEG(A,1,ASSFLOW) IN_F.POLSITESEG(B,1,ASSFLOW) [0]",
    "QZ_Eqn301 82 [20] [21] 0.001 DSDPN(1) [22] [21] 0.9999999999999999 [44] IN_F.POLSITESEG(A,1,DSSFLOW) IN_F.POLSITESEG(B,1,DSSFLOW) [0] [19] EPS [44] IN_F.POLSITESEG(A,1,DSEFLOW) IN_F.POLSITESEG(B,1,DSEFLOW) [0]",
    "QZ_Eqn302 82 [20] DSPFRAC(1) [22] [21] 1.0000000000000002e-06 [44] IN_F.POLSITESEG(A,1,DSEFLOW) IN_F.POLSITESEG(B,1,DSEFLOW) [0] [19] EPS IN_F.POLSITE(1,SZMOM)"}},
  {"the live sums over the sites, segment by segment", &kConnectedSites, {}, 306, 315,
   {"QZ_Eqn306 82 [20] SMWSEG(1) [44] [21] MWSEGS(A) SSFRAC(A,1) [21] MWSEGS(B) SSFRAC(B,1) [0]",
    "QZ_Eqn306 82 [20] SMWSEG(2) [44] [21] MWSEGS(A) SSFRAC(A,2) [21] MWSEGS(B) SSFRAC(B,2) [0]",
    "QZ_Eqn307 82 [20] LEFLOW(A) [44] LSEFLOW(A,1) LSEFLOW(A,2) [0]",
    "QZ_Eqn308 82 [20] LSFLOW(A) [44] LSSFLOW(A,1) LSSFLOW(A,2) [0]",
    "QZ_Eqn309 82 [20] LSFRAC(A) [22] [44] IN_F.POLSITESEG(A,1,LSSFLOW) IN_F.POLSITESEG(A,2,LSSFLOW) [0] [19] EPS [44] IN_F.POLSITESEG(A,1,LSSFLOW) IN_F.POLSITESEG(A,2,LSSFLOW) IN_F.POLSITESEG(B,1,LSSFLOW) IN_F.POLSITESEG(B,2,LSSFLOW) [0]",
    "QZ_Eqn310 82 [20] LEFRAC(A) [22] [44] IN_F.POLSITESEG(A,1,LSEFLOW) IN_F.POLSITESEG(A,2,LSEFLOW) [0] [19] EPS [44] IN_F.POLSITESEG(A,1,LSEFLOW) IN_F.POLSITESEG(A,2,LSEFLOW) IN_F.POLSITESEG(B,1,LSEFLOW) IN_F.POLSITESEG(B,2,LSEFLOW) [0]",
    "QZ_Eqn307 82 [20] LEFLOW(B) [44] LSEFLOW(B,1) LSEFLOW(B,2) [0]",
    "QZ_Eqn308 82 [20] LSFLOW(B) [44] LSSFLOW(B,1) LSSFLOW(B,2) [0]",
    "QZ_Eqn309 82 [20] LSFRAC(B) [22] [44] IN_F.POLSITESEG(B,1,LSSFLOW) IN_F.POLSITESEG(B,2,LSSFLOW) [0] [19] EPS [44] IN_F.POLSITESEG(A,1,LSSFLOW) IN_F.POLSITESEG(A,2,LSSFLOW) IN_F.POLSITESEG(B,1,LSSFLOW) IN_F.POLSITESEG(B,2,LSSFLOW) [0]",
    "QZ_Eqn310 82 [20] LEFRAC(B) [22] [44] IN_F.POLSITESEG(B,1,LSEFLOW) IN_F.POLSITESEG(B,2,LSEFLOW) [0] [19] EPS [44] IN_F.POLSITESEG(A,1,LSEFLOW) IN_F.POLSITESEG(A,2,LSEFLOW) IN_F.POLSITESEG(B,1,LSEFLOW) IN_F.POLSITESEG(B,2,LSEFLOW) [0]",
    "QZ_Eqn311 82 [20] LZMOM [44] LEFLOW(A) LEFLOW(B) [0]",
    "QZ_Eqn312 82 [20] LFMOM [44] LSFLOW(A) LSFLOW(B) [0]",
    "QZ_Eqn313 82 [20] [21] 0.001 LDPN [22] [21] [22] [21] 0.001 [44] IN_F.POLSITESEG(A,1,LSSFLOW) IN_F.POLSITESEG(A,2,LSSFLOW) IN_F.POLSITESEG(B,1,LSSFLOW) IN_F.POLSITESEG(B,2,LSSFLOW) [0] [19] EPS [44] IN_F.POLSITESEG(A,1,LSEFLOW) IN_F.POLSITESEG(A,2,LSEFLOW) IN_F.POLSITESEG(B,1,LSEFLOW) IN_F.POLSITESEG(B,2,LSEFLOW) [0] POLSCALES(LSSFLOW) POLSCALES(LSEFLOW)",
    "QZ_Eqn314 82 [20] LPFRAC [22] [21] [22] [44] IN_F.POLSITESEG(A,1,LSEFLOW) IN_F.POLSITESEG(A,2,LSEFLOW) IN_F.POLSITESEG(B,1,LSEFLOW) IN_F.POLSITESEG(B,2,LSEFLOW) [0] [19] EPS [44] IN_F.POLSITE(1,SZMOM) IN_F.POLSITE(2,SZMOM) [0] POLSCALES(LSEFLOW) POLSCALES(SZMOM)",
    "QZ_Eqn315 82 [20] IN_F.CATSCALAR(CPSFLOW) [22] [21] CPSFRAC MAX_SITES POLSCALES(CPSFLOW)"}},

  // The stream's attributes without sites, F2 to F7.
  {"bulk outputs", &kOpenBulk, {}, 319, 339,
   {"QZ_Eqn319 82 [20] RATE_POL [21] [21] IN_F.Z(P) IN_F.F MWC(P)",
    "QZ_Eqn320 82 [20] [22] [22] ZMOM [19] RATE_POL EPS POLSCALES(ZMOM) IN_F.POLSCALAR(ZMOM)",
    "QZ_Eqn321 82 [20] [22] [22] SFLOW(A) [19] RATE_POL EPS POLSCALES(SFLOW) IN_F.POLSEG(A,SFLOW)",
    "QZ_Eqn322 82 [20] FMOM [44] SFLOW(A) [0]",
    "QZ_Eqn323 82 [20] [22] [21] 0.001 MWN [19] MWSEG EPS [21] 0.001 DPN",
    "QZ_Eqn324 82 [20] [22] [22] SMOM [19] RATE_POL EPS POLSCALES(SMOM) IN_F.POLSCALAR(SMOM)",
    "QZ_Eqn325 82 [20] [21] 0.001 [21] PDI DPN [21] 0.001 DPW",
    "QZ_Eqn326 82 [20] [22] [21] 0.001 MWW [19] MWSEG EPS [21] 0.001 DPW",
    "QZ_Eqn327 82 [20] [22] [22] TMOM [19] RATE_POL EPS POLSCALES(TMOM) IN_F.POLSCALAR(TMOM)",
    "QZ_Eqn328 82 [20] [22] [21] 0.001 MWZ [19] MWSEG EPS [21] 0.001 DPZ",
    "QZ_Eqn329 82 [20] [22] [22] LCB [19] RATE_POL EPS POLSCALES(LCB) IN_F.POLSCALAR(LCB)",
    "QZ_Eqn330 82 [20] [22] [22] SCB [19] RATE_POL EPS POLSCALES(SCB) IN_F.POLSCALAR(SCB)",
    "QZ_Eqn331 82 [20] [22] [22] LSMOM [19] RATE_POL EPS POLSCALES(LSMOM) IN_F.POLSCALAR(LSMOM)",
    "QZ_Eqn332 82 [20] [22] [21] 0.001 LMWW [19] LMWSEG EPS [21] 0.001 LDPW",
    "QZ_Eqn333 82 [20] [21] 0.001 [21] LPDI LDPN [21] 0.001 LDPW",
    "QZ_Eqn334 82 [20] LMWSEG [44] [21] LSFRAC(A) MWSEGS(A) [0]",
    "QZ_Eqn335 82 [20] [22] [22] LEFLOW(A) [19] RATE_POL EPS POLSCALES(LEFLOW) IN_F.POLSEG(A,LEFLOW)",
    "QZ_Eqn336 82 [20] LZMOM [44] LEFLOW(A) [0]",
    "QZ_Eqn337 82 [20] [22] [22] LSFLOW(A) [19] RATE_POL EPS POLSCALES(LSFLOW) IN_F.POLSEG(A,LSFLOW)",
    "QZ_Eqn338 82 [20] LFMOM [44] LSFLOW(A) [0]",
    "QZ_Eqn339 82 [20] [22] [21] 0.001 LMWN [19] LMWSEG EPS [21] 0.001 LDPN"}},

  // The stream's attributes per site.
  {"site outputs: RATE_CAT, F3 per (s, k), F8, F9", &kConnectedSites, {}, 340, 351,
   {"QZ_Eqn340 82 [20] RATE_CAT [21] [21] IN_F.Z(C) IN_F.F MWC(C)",
    "QZ_Eqn341 82 [20] [22] [22] SZMOM(1) [19] RATE_POL EPS POLSCALES(SZMOM) IN_F.POLSITE(1,SZMOM)",
    "QZ_Eqn341 82 [20] [22] [22] SZMOM(2) [19] RATE_POL EPS POLSCALES(SZMOM) IN_F.POLSITE(2,SZMOM)",
    "QZ_Eqn342 82 [20] ZMOM [44] SZMOM(1) SZMOM(2) [0]",
    "QZ_Eqn343 82 [20] [22] [22] SSFLOW(A,1) [19] RATE_POL EPS POLSCALES(SSFLOW) IN_F.POLSITESEG(A,1,SSFLOW)",
    "QZ_Eqn343 82 [20] [22] [22] SSFLOW(A,2) [19] RATE_POL EPS POLSCALES(SSFLOW) IN_F.POLSITESEG(A,2,SSFLOW)",
    "QZ_Eqn343 82 [20] [22] [22] SSFLOW(B,1) [19] RATE_POL EPS POLSCALES(SSFLOW) IN_F.POLSITESEG(B,1,SSFLOW)",
    "QZ_Eqn343 82 [20] [22] [22] SSFLOW(B,2) [19] RATE_POL EPS POLSCALES(SSFLOW) IN_F.POLSITESEG(B,2,SSFLOW)",
    "QZ_Eqn344 82 [20] SFLOW(A) [44] SSFLOW(A,1) SSFLOW(A,2) [0]",
    "QZ_Eqn344 82 [20] SFLOW(B) [44] SSFLOW(B,1) SSFLOW(B,2) [0]",
    "QZ_Eqn345 82 [20] SFMOM(1) [44] SSFLOW(A,1) SSFLOW(B,1) [0]",
    "QZ_Eqn345 82 [20] SFMOM(2) [44] SSFLOW(A,2) SSFLOW(B,2) [0]",
    "QZ_Eqn346 82 [20] FMOM [44] SFMOM(1) SFMOM(2) [0]",
    "QZ_Eqn347 82 [20] MWSEG [44] [21] MWSEGS(A) SFRAC(A) [21] MWSEGS(B) SFRAC(B) [0]",
    "QZ_Eqn348 82 [20] [21] 0.001 DPN [22] [21] [22] [21] 0.001 [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(A,2,SSFLOW) IN_F.POLSITESEG(B,1,SSFLOW) IN_F.POLSITESEG(B,2,SSFLOW) [0] [19] EPS [44] IN_F.POLSITE(1,SZMOM) IN_F.POLSITE(2,SZMOM) [0] POLSCALES(SSFLOW) POLSCALES(SZMOM)",
    "QZ_Eqn349 82 [20] [22] [21] 0.001 MWN [19] MWSEG EPS [21] 0.001 DPN",
    "QZ_Eqn350 82 [20] SFRAC(A) [22] [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(A,2,SSFLOW) [0] [19] EPS [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(A,2,SSFLOW) IN_F.POLSITESEG(B,1,SSFLOW) IN_F.POLSITESEG(B,2,SSFLOW) [0]",
    "QZ_Eqn350 82 [20] SFRAC(B) [22] [44] IN_F.POLSITESEG(B,1,SSFLOW) IN_F.POLSITESEG(B,2,SSFLOW) [0] [19] EPS [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(A,2,SSFLOW) IN_F.POLSITESEG(B,1,SSFLOW) IN_F.POLSITESEG(B,2,SSFLOW) [0]",
    "QZ_Eqn351 82 [20] [22] [21] 0.001 SMWN(1) [19] SMWSEG(1) EPS [21] 0.001 SDPN(1)",
    "QZ_Eqn351 82 [20] [22] [21] 0.001 SMWN(2) [19] SMWSEG(2) EPS [21] 0.001 SDPN(2)"}},
  {"empty SEGMENTS: 322 and 345 with empty sums", &kOpenSites, {"SEGMENTS"}, 345, 345,
   {"QZ_Eqn345 82 [20] SFMOM(1) [44] [0]",
    "QZ_Eqn345 82 [20] SFMOM(2) [44] [0]"}},
  {"empty SEGMENTS without sites", &kOpenBulk, {"SEGMENTS", "ATTS ZMOM", "SEGATTS SFLOW"},
   322, 322,
   {"QZ_Eqn322 82 [20] FMOM [44] [0]"}},
  {"second and third moments per site, the ratios 356 and 362", &kOpenSites, {"SITES 1"}, 352, 363,
   {"QZ_Eqn352 82 [20] [22] [22] SSMOM(1) [19] RATE_POL EPS POLSCALES(SSMOM) IN_F.POLSITE(1,SSMOM)",
    "QZ_Eqn353 82 [20] [21] 0.001 [21] SPDI(1) SDPN(1) [21] 0.001 SDPW(1)",
    "QZ_Eqn354 82 [20] [22] [21] 0.001 SMWW(1) [19] SMWSEG(1) EPS [21] 0.001 SDPW(1)",
    "QZ_Eqn355 82 [20] SMOM [44] SSMOM(1) [0]",
    "QZ_Eqn356 82 [20] [21] 0.001 DPW [22] [21] [22] [21] 0.001 [44] IN_F.POLSITE(1,SSMOM) [0] [19] EPS [44] IN_F.POLSITESEG(A,1,SSFLOW) [0] POLSCALES(SSMOM) POLSCALES(SSFLOW)",
    "QZ_Eqn357 82 [20] [22] [21] 0.001 MWW [19] MWSEG EPS [21] 0.001 DPW",
    "QZ_Eqn358 82 [20] [21] 0.001 [21] PDI DPN [21] 0.001 DPW",
    "QZ_Eqn359 82 [20] [22] [22] STMOM(1) [19] RATE_POL EPS POLSCALES(STMOM) IN_F.POLSITE(1,STMOM)",
    "QZ_Eqn360 82 [20] [22] [21] 0.001 SMWZ(1) [19] SMWSEG(1) EPS [21] 0.001 SDPZ(1)",
    "QZ_Eqn361 82 [20] TMOM [44] STMOM(1) [0]",
    "QZ_Eqn362 82 [20] [21] 0.001 DPZ [22] [21] [22] [21] 0.001 [44] IN_F.POLSITE(1,STMOM) [0] [19] EPS [44] IN_F.POLSITE(1,SSMOM) [0] POLSCALES(STMOM) POLSCALES(SSMOM)",
    "QZ_Eqn363 82 [20] [22] [21] 0.001 MWZ [19] MWSEG EPS [21] 0.001 DPZ"}},
  {"branching and atactic sums, the ratios 366, 369 and 372", &kOpenSites, {}, 364, 372,
   {"QZ_Eqn364 82 [20] [22] [22] SLCB(1) [19] RATE_POL EPS POLSCALES(SLCB) IN_F.POLSITE(1,SLCB)",
    "QZ_Eqn364 82 [20] [22] [22] SLCB(2) [19] RATE_POL EPS POLSCALES(SLCB) IN_F.POLSITE(2,SLCB)",
    "QZ_Eqn365 82 [20] LCB [44] SLCB(1) SLCB(2) [0]",
    "QZ_Eqn366 82 [20] FLCB [22] [21] [22] [21] 1000.0 [44] IN_F.POLSITE(1,SLCB) IN_F.POLSITE(2,SLCB) [0] [19] EPS [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(A,2,SSFLOW) [0] POLSCALES(SLCB) POLSCALES(SSFLOW)",
    "QZ_Eqn367 82 [20] [22] [22] SSCB(1) [19] RATE_POL EPS POLSCALES(SSCB) IN_F.POLSITE(1,SSCB)",
    "QZ_Eqn367 82 [20] [22] [22] SSCB(2) [19] RATE_POL EPS POLSCALES(SSCB) IN_F.POLSITE(2,SSCB)",
    "QZ_Eqn368 82 [20] SCB [44] SSCB(1) SSCB(2) [0]",
    "QZ_Eqn369 82 [20] FSCB [22] [21] [22] [21] 1000.0 [44] IN_F.POLSITE(1,SSCB) IN_F.POLSITE(2,SSCB) [0] [19] EPS [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(A,2,SSFLOW) [0] POLSCALES(SSCB) POLSCALES(SSFLOW)",
    "QZ_Eqn370 82 [20] [22] [22] SATFLOW(1) [19] RATE_POL EPS POLSCALES(SATFLOW) IN_F.POLSITE(1,SATFLOW)",
    "QZ_Eqn370 82 [20] [22] [22] SATFLOW(2) [19] RATE_POL EPS POLSCALES(SATFLOW) IN_F.POLSITE(2,SATFLOW)",
    "QZ_Eqn371 82 [20] ATFLOW [44] SATFLOW(1) SATFLOW(2) [0]",
    "QZ_Eqn372 82 [20] ATFRAC [22] [21] [22] [44] IN_F.POLSITE(1,SATFLOW) IN_F.POLSITE(2,SATFLOW) [0] [19] EPS [44] IN_F.POLSITESEG(A,1,SSFLOW) IN_F.POLSITESEG(A,2,SSFLOW) [0] POLSCALES(SATFLOW) POLSCALES(SSFLOW)"}},
  {"live, aggregate and dissociated outputs of one site", &kOpenSites, {"SITES 1"}, 373, 400,
   {"QZ_Eqn373 82 [20] [22] [22] LSSMOM(1) [19] RATE_POL EPS POLSCALES(LSSMOM) IN_F.POLSITE(1,LSSMOM)",
    "QZ_Eqn374 82 [20] LSMOM [44] LSSMOM(1) [0]",
    "QZ_Eqn375 82 [20] [21] 0.001 [21] LSPDI(1) LSDPN(1) [21] 0.001 LSDPW(1)",
    "QZ_Eqn376 82 [20] [22] [21] 0.001 LSMWW(1) [19] LSMWSEG(1) EPS [21] 0.001 LSDPW(1)",
    "QZ_Eqn377 82 [20] [22] [21] 0.001 LSMWN(1) [19] LSMWSEG(1) EPS [21] 0.001 LSDPN(1)",
    "QZ_Eqn378 82 [20] [22] [22] LSEFLOW(A,1) [19] RATE_POL EPS POLSCALES(LSEFLOW) IN_F.POLSITESEG(A,1,LSEFLOW)",
    "QZ_Eqn379 82 [20] [22] [22] LSSFLOW(A,1) [19] RATE_POL EPS POLSCALES(LSSFLOW) IN_F.POLSITESEG(A,1,LSSFLOW)",
    "QZ_Eqn380 82 [20] LSZMOM(1) [44] LSEFLOW(A,1) [0]",
    "QZ_Eqn381 82 [20] LSFMOM(1) [44] LSSFLOW(A,1) [0]",
    "QZ_Eqn382 82 [20] LSMWSEG(1) [44] [21] LSSFRAC(A,1) MWSEGS(A) [0]",
    "QZ_Eqn383 82 [20] [22] [21] 1000.0 ASSMOM(1) [19] RATE_POL EPS IN_F.POLSITE(1,ASSMOM)",
    "QZ_Eqn384 82 [20] [21] 0.001 [21] ASPDI(1) ASDPN(1) [21] 0.001 ASDPW(1)",
    "QZ_Eqn385 82 [20] [22] [21] 0.001 ASMWW(1) [19] ASMWSEG(1) EPS [21] 0.001 ASDPW(1)",
    "QZ_Eqn386 82 [20] [22] [21] 0.001 ASMWN(1) [19] ASMWSEG(1) EPS [21] 0.001 ASDPN(1)",
    "QZ_Eqn387 82 [20] [22] [21] 1e9 ASEFLOW(A,1) [19] RATE_POL EPS IN_F.POLSITESEG(A,1,ASEFLOW)",
    "QZ_Eqn388 82 [20] [22] [21] 1000000.0 ASSFLOW(A,1) [19] RATE_POL EPS IN_F.POLSITESEG(A,1,ASSFLOW)",
    "QZ_Eqn389 82 [20] ASZMOM(1) [44] ASEFLOW(A,1) [0]",
    "QZ_Eqn390 82 [20] ASFMOM(1) [44] ASSFLOW(A,1) [0]",
    "QZ_Eqn391 82 [20] ASMWSEG(1) [44] [21] ASSFRAC(A,1) MWSEGS(A) [0]",
    "QZ_Eqn392 82 [20] [22] [21] 1000.0 DSSMOM(1) [19] RATE_POL EPS IN_F.POLSITE(1,DSSMOM)",
    "QZ_Eqn393 82 [20] [21] 0.001 [21] DSPDI(1) DSDPN(1) [21] 0.001 DSDPW(1)",
    "QZ_Eqn394 82 [20] [22] [21] 0.001 DSMWW(1) [19] DSMWSEG(1) EPS [21] 0.001 DSDPW(1)",
    "QZ_Eqn395 82 [20] [22] [21] 0.001 DSMWN(1) [19] DSMWSEG(1) EPS [21] 0.001 DSDPN(1)",
    "QZ_Eqn396 82 [20] [22] [21] 1e9 DSEFLOW(A,1) [19] RATE_POL EPS IN_F.POLSITESEG(A,1,DSEFLOW)",
    "QZ_Eqn397 82 [20] [22] [21] 1000000.0 DSSFLOW(A,1) [19] RATE_POL EPS IN_F.POLSITESEG(A,1,DSSFLOW)",
    "QZ_Eqn398 82 [20] DSZMOM(1) [44] DSEFLOW(A,1) [0]",
    "QZ_Eqn399 82 [20] DSFMOM(1) [44] DSSFLOW(A,1) [0]",
    "QZ_Eqn400 82 [20] DSMWSEG(1) [44] [21] DSSFRAC(A,1) MWSEGS(A) [0]"}},
  {"catalyst site outputs (family 1 on RATE_CAT)", &kOpenSites, {"SITES 1"}, 401, 404,
   {"QZ_Eqn401 82 [20] [22] [22] CPSFLOW [19] RATE_CAT EPS POLSCALES(CPSFLOW) IN_F.CATSCALAR(CPSFLOW)",
    "QZ_Eqn402 82 [20] [22] [22] CDSFLOW [19] RATE_CAT EPS POLSCALES(CDSFLOW) IN_F.CATSCALAR(CDSFLOW)",
    "QZ_Eqn403 82 [20] [22] [22] CVSFLOW(1) [19] RATE_CAT EPS POLSCALES(CVSFLOW) IN_F.CATSITE(1,CVSFLOW)",
    "QZ_Eqn404 82 [20] [22] [22] CISFLOW(1) [19] RATE_CAT EPS POLSCALES(CISFLOW) IN_F.CATSITE(1,CISFLOW)"}},
};
// clang-format on

TEST_F(PolymerAttributes, TheFormsRegisterTheirDocumentedTokens) {
  // Each row registers from the baseline again, so the rows do not depend on one another and may
  // be reordered or extended freely. In the expected lines the terms of a sum stand between [44]
  // and [0]; an empty sum is the bare pair, as in 215 with no segment.
  for (const Golden& g : kGoldens) {
    SCOPED_TRACE(g.what);
    // The row's additions go last so that they win over the shared configuration. Texts turns the
    // table's text lists into the lines that With joins.
    const zebexp::ConsistencyReport report = Attributes(With(*g.settings, qztest::Texts(g.more)));
    // Fatal: when the two views disagree, a comparison of tokens would say little, so the test
    // ends with the report's text instead of going on to further rows.
    ASSERT_TRUE(report.ok()) << report.Text();
    // The helper returns a description of the differences, and an empty one means the listing
    // agrees. Not fatal, so a single run shows every row whose tokens have changed.
    EXPECT_EQ(qztest::ListingDiff(qztest::Texts(g.equations), m_stream, 0, {g.first, g.last}), "");
  }
}

// The stored constants of forms H and J, bit for bit.
TEST_F(PolymerAttributes, FormsHAndJRegisterTheStoredConstantsBitForBit) {
  // The literal is the double just below 1, that is 1 - 2^-53. Checked while compiling, so a
  // header that rounded the constant to 1.0 would not build; the loop below then checks that the
  // same value reaches the registered tokens.
  static_assert(qz::streams::polymer::kK1 == 0.9999999999999999, "K1");
  // One site makes each of the four statements register once, so Registered finds the sole
  // instance by name. With two sites it would look at the first site's only.
  const zebexp::ConsistencyReport report = Attributes(With(kConnectedSites, {"SITES 1"}));
  ASSERT_TRUE(report.ok()) << report.Text();
  const struct {
    const char* name;
    // The pattern of the double and not its decimal text. 0x3FEFFFFFFFFFFFFF is one step below
    // 1.0, and 0x3EB0C6F7A0B5ED8E is one step above the double nearest to 1e-6, whose last digit
    // is D. A tolerant comparison would accept the rounder neighbours, and the difference would go
    // unseen.
    std::uint64_t bits;
  } constants[] = {{"QZ_Eqn296", 0x3FEFFFFFFFFFFFFFu},
                   {"QZ_Eqn301", 0x3FEFFFFFFFFFFFFFu},
                   {"QZ_Eqn297", 0x3EB0C6F7A0B5ED8Eu},
                   {"QZ_Eqn302", 0x3EB0C6F7A0B5ED8Eu}};
  // 296 and 301 are form H for the AS and DS attributes and must carry the same constant; 297 and
  // 302 are form J and share the other.
  for (const auto& c : constants) {
    SCOPED_TRACE(c.name);
    const QZ_EquationType* e = Registered(c.name);
    // Fatal, since the loop below reads through the pointer.
    ASSERT_NE(e, nullptr);
    // The reals: 0.001 on the left of H, then K.
    std::vector<std::uint64_t> reals;
    // Walks all tokens and not a fixed position, so the check holds wherever the constant stands.
    // In 296 the reals are 0.001 and then K1, which leaves one entry; 297 has K2 as its only real.
    for (int t = 0; t < e->TokenCount(); ++t) {
      const zebexp::Token token = e->TokenAt(t);
      // The comparison with 0.001 is exact on purpose: the factor comes from the same decimal
      // literal and so is the same double. Anything else, even a value very near to it, is kept
      // and would make the comparison below fail.
      if (token.kind != zebexp::Token::kReal || token.real == 0.001) continue;
      std::uint64_t bits = 0;
      // Copying the bytes is the defined way to see a double's representation; reading it through
      // a pointer to an integer would break the aliasing rules. Both types are eight bytes wide.
      std::memcpy(&bits, &token.real, sizeof bits);
      reals.push_back(bits);
    }
    // Compared as a whole list, so the check also says that there is exactly one such constant: a
    // second real, or none, fails as surely as wrong bits do.
    EXPECT_EQ(reals, std::vector<std::uint64_t>{c.bits});
  }
}

// --- settings and the statements they register --------------------------------------------

struct SettingsCase {
  // Names the case in failure messages. Some texts also hold the reason for the expected list,
  // such as why 362 is absent when STMOM is selected without SSMOM.
  const char* what;
  // Held by value, unlike Golden's pointer, because most cases build their settings on the spot
  // from lists local to the test.
  Lines settings;
  // The limits are inclusive and may be wider than what is expected: 179 to 404 with an empty list
  // of names says that nothing of that whole range registers.
  int first, last;
  // Names without tokens, one for each instance. The tokens are the concern of kGoldens; here a
  // case shows which branches are taken, how often each loop runs and how the loops nest.
  Lines names;  // in order
};

// Repeats the list as a block and not each name in place. Repeat({247, 247, 248, 248}, 3) is the
// order of a loop over three sites with two segments inside; all the 247s followed by all the 248s
// would be a different nesting. Zero times gives an empty list.
Lines Repeat(const Lines& names, int times) {
  Lines out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), names.begin(), names.end());
  return out;
}

// Checks how the options, the sets, the connection and the matched flags select branches. An
// expected list can be counted from the sets: a statement appears once for each member of the sets
// that it loops over, and not at all when a needed operand is absent.
TEST_F(PolymerAttributes, SettingsDecideTheStatementsAndTheirOrder) {
  // CPSFLOW gives 179 and 183 once. Two sites by two attributes give 180 four times, and 185 and
  // 187 follow once per site for CVSFLOW and P0FLOW. The lower-case "no" is deliberate: together
  // with "yes" and "NO" in other cases it shows that the options are compared without regard to
  // case.
  const Lines catalyst = {"POLYMER_IN_STREAM no", "CATALYST_IN_STREAM Yes",
                          "DERIVEDATTRIBUTES No", "SITES 1 2",
                          "CATATTS CPSFLOW",      "CATSITEATTS CVSFLOW P0FLOW",
                          "CATALYST C1",          "components C1"};
  // No sites, so the unsupplied inlet takes the bulk statements: two members of ATTS give 206
  // twice, one segment by SFLOW gives 207 once, and two points of RSET give 208 twice. Matching
  // ZMOM alone removes all five, because that one flag speaks for the whole inlet.
  const Lines connectedBulk = With(kPolymer, {"connect IN_F", "ATTS ZMOM SMOM", "SEGATTS SFLOW",
                                              "RSET 1 2", "global DISTRIBUTION On"});
  // The counterpart with sites: SZMOM and SSFLOW give 209 and 210 once per site, CPSFLOW gives 211
  // once and CVSFLOW gives 212 twice. RSET is still empty from the baseline, so 213 does not
  // appear. The flag that decides here is that of site 1's SZMOM; site 2 stays unmatched in the
  // matched case, and yet nothing registers.
  const Lines connectedSites =
      With(kPolymer, {"connect IN_F", "SITES 1 2", "SITEATTS SZMOM", "SITESEGATTS SSFLOW",
                      "CATATTS CPSFLOW", "CATSITEATTS CVSFLOW"});
  // An open inlet with derived attributes; the cases that need a connected one add "connect IN_F".
  // With SSMOM and SLCB added and two segments, the block 283 to 306 is written completely for
  // site 1 before site 2 begins, with 285 twice in each block.
  const Lines siteStream =
      With(With(kPolymer, kDerived), {"SITES 1 2", "SITEATTS SZMOM", "SITESEGATTS SSFLOW"});
  // clang-format off
  const SettingsCase cases[] = {
    {"catalyst only, SITES {1, 2}, open inlet (\"no\" in lower case)", catalyst, 179, 404,
     {"QZ_Eqn179", "QZ_Eqn180", "QZ_Eqn180", "QZ_Eqn180", "QZ_Eqn180", "QZ_Eqn183",
      "QZ_Eqn185", "QZ_Eqn185", "QZ_Eqn187", "QZ_Eqn187"}},
    {"catalyst only, connected, derived \"yes\"",
     With(catalyst, {"connect IN_F", "DERIVEDATTRIBUTES yes"}), 179, 404,
     {"QZ_Eqn179", "QZ_Eqn180", "QZ_Eqn180", "QZ_Eqn180", "QZ_Eqn180", "QZ_Eqn181",
      "QZ_Eqn182", "QZ_Eqn182", "QZ_Eqn182", "QZ_Eqn182", "QZ_Eqn190", "QZ_Eqn192",
      "QZ_Eqn192", "QZ_Eqn194", "QZ_Eqn195", "QZ_Eqn197", "QZ_Eqn197"}},
    {"neither polymer nor catalyst", With(catalyst, {"CATALYST_IN_STREAM No"}), 179, 404, {}},
    {"catalyst without sites", With(catalyst, {"SITES"}), 179, 404, {}},
    {"ports without a common attribute", With(kPolymer, {"ATTS ZMOM", "IN_F.ATTS ZMOM",
     "OUT_P.ATTS SMOM", "SEGATTS SFLOW"}), 199, 205, {"QZ_Eqn200"}},
    {"connected, ZMOM not matched: the inlet's own sets", connectedBulk, 206, 213,
     {"QZ_Eqn206", "QZ_Eqn206", "QZ_Eqn207", "QZ_Eqn208", "QZ_Eqn208"}},
    {"connected, ZMOM matched", With(connectedBulk, {"matched POLSCALAR ZMOM"}), 206, 213, {}},
    {"connected, no ZMOM at all counts as not matched",
     With(connectedBulk, {"ATTS SMOM"}), 206, 206, {"QZ_Eqn206"}},
    {"connected with sites, site 1's SZMOM not matched", connectedSites, 206, 213,
     {"QZ_Eqn209", "QZ_Eqn209", "QZ_Eqn210", "QZ_Eqn210", "QZ_Eqn211", "QZ_Eqn212",
      "QZ_Eqn212"}},
    {"connected with sites, site 1's SZMOM matched",
     With(connectedSites, {"matched POLSITE 1 SZMOM"}), 206, 213, {}},
    {"three sites with LSSFLOW and LSEFLOW: 247 and 248 site by site",
     With(kPolymer, {"SITES 1 2 3", "SEGMENTS A B", "SITEATTS SZMOM",
                     "SITESEGATTS LSSFLOW LSEFLOW"}), 247, 248,
     Repeat({"QZ_Eqn247", "QZ_Eqn247", "QZ_Eqn248", "QZ_Eqn248"}, 3)},
    {"DERIVEDATTRIBUTES \"NO\"", With(kConnectedBulk, {"DERIVEDATTRIBUTES NO"}), 263, 404, {}},
    {"an open inlet with derived attributes starts at 319",
     With(With(kPolymer, kDerived), {"ATTS ZMOM", "SEGATTS SFLOW"}), 263, 404,
     {"QZ_Eqn319", "QZ_Eqn320", "QZ_Eqn321", "QZ_Eqn322", "QZ_Eqn323"}},
    {"connected, two sites, SITEATTS {SSMOM, SLCB}: site 1, then site 2",
     With(siteStream, {"connect IN_F", "SEGMENTS A B", "SITEATTS SZMOM SSMOM SLCB"}), 283, 318,
     Repeat({"QZ_Eqn283", "QZ_Eqn284", "QZ_Eqn285", "QZ_Eqn285", "QZ_Eqn286", "QZ_Eqn288",
             "QZ_Eqn306"}, 2)},
    {"two sites, three segments, every live attribute",
     With(siteStream, {"SEGMENTS A B C", "SITEATTS SZMOM LSSMOM",
                       "SITESEGATTS SSFLOW LSSFLOW LSEFLOW"}), 373, 382,
     With(With({"QZ_Eqn373", "QZ_Eqn373", "QZ_Eqn374", "QZ_Eqn375", "QZ_Eqn375", "QZ_Eqn376",
                "QZ_Eqn376", "QZ_Eqn377", "QZ_Eqn377"},
               With(Repeat({"QZ_Eqn378"}, 6), Repeat({"QZ_Eqn379"}, 6))),
          Repeat({"QZ_Eqn380", "QZ_Eqn381", "QZ_Eqn382"}, 2))},
    {"STMOM without SSMOM: 362 reads SSMOM's scale, which is not there",
     With(siteStream, {"SITEATTS SZMOM STMOM"}), 352, 363,
     {"QZ_Eqn359", "QZ_Eqn359", "QZ_Eqn360", "QZ_Eqn360", "QZ_Eqn361", "QZ_Eqn363"}},
    {"POLYMER with two components: RATE_POL twice",
     With(With(kPolymer, kDerived), {"POLYMER P1 P2", "components P1 P2"}), 319, 319,
     {"QZ_Eqn319", "QZ_Eqn319"}},
    {"empty SEGMENTS: the call counts nothing", With(With(kPolymer, kDerived),
     {"SEGMENTS", "ATTS ZMOM", "SEGATTS SFLOW"}), 214, 339,
     {"QZ_Eqn215", "QZ_Eqn216", "QZ_Eqn218", "QZ_Eqn222", "QZ_Eqn319", "QZ_Eqn320",
      "QZ_Eqn322", "QZ_Eqn323"}},
    {"empty SEGMENTS with sites: 345 per site", With(siteStream, {"SEGMENTS"}), 345, 345,
     {"QZ_Eqn345", "QZ_Eqn345"}},
  };
  // clang-format on
  for (const SettingsCase& c : cases) {
    // A case may print the same lists as its neighbour, so the text is needed to tell which
    // settings produced a failure.
    SCOPED_TRACE(c.what);
    // Starts from the baseline again, so nothing of the previous case remains: neither its
    // connection nor its matched flags.
    const zebexp::ConsistencyReport report = Attributes(c.settings);
    // An inconsistent case ends the test at once, since the names read afterwards would describe
    // only one of the two views.
    ASSERT_TRUE(report.ok()) << report.Text();
    // Count and order both matter. For two sites and three segments, 378 comes six times and then
    // 379 six times, each in a loop of its own, while 380, 381 and 382 alternate once per site; a
    // merged or split loop would fail here although the same statements register.
    EXPECT_EQ(Names(c.first, c.last), c.names);
  }
}

// Every statement of group 82 registers under some settings, and the
// views agree for each.
TEST_F(PolymerAttributes, EveryStatementOfGroup82Registers) {
  // kCatalyst selects only CVSFLOW and P0FLOW, which leaves the rows for the other catalyst
  // attributes per site, among them 186, 188 and 189, without an instance. The full list brings
  // them in.
  const Lines everyCatalystSite = {"CATSITEATTS CVSFLOW CISFLOW P0FLOW PT0FLOW CIONFLOW"};
  // Chosen so that their union covers the range. The open and connected catalyst streams give 179
  // to 198, kOneOfEach with and without sites gives the pass-through and the zero forms, and the
  // rest give the inlet and output statements. The reduced entries are needed too: 222 registers
  // only when SMOM is not selected, and the SITEATTS entry does the same for 242, which kOpenSites
  // leaves out. Removing an entry shows up as statements lacking in the final comparison.
  const Lines settings[] = {
      With(kCatalyst, everyCatalystSite),
      With(With(kCatalyst, everyCatalystSite), {"connect IN_F"}),
      kOneOfEach,
      With(kOneOfEach, {"SITES"}),
      kOpenBulk,
      With(kOpenBulk, {"ATTS ZMOM"}),
      kConnectedBulk,
      kOpenSites,
      With(kOpenSites, {"SITEATTS SZMOM"}),
      kConnectedSites,
  };
  // Grows over all settings; no single configuration registers the whole range, since several
  // statements exclude one another, such as 221 and 222.
  std::set<int> registered;
  for (const Lines& s : settings) {
    // Also the second half of the test's claim: the views are compared under each configuration,
    // not just under the last.
    const zebexp::ConsistencyReport report = Attributes(s);
    ASSERT_TRUE(report.ok()) << report.Text();
    // Read before the next round, which registers the stream anew and so replaces what is recorded
    // now.
    const std::set<int> these = Statements(179, 404);
    registered.insert(these.begin(), these.end());
  }
  std::set<int> all;
  // 226 numbers, 179 to 404 with both ends and without a gap. A statement added to or taken from
  // the group means changing these limits here and in the call above.
  for (int n = 179; n <= 404; ++n) all.insert(n);
  // Comparing the sets, rather than their sizes, makes the failure message show which numbers are
  // lacking.
  EXPECT_EQ(registered, all);
}

// --- literal keys without a membership test ------------------------------------------------

// A missing operand outside a sum drops the instance; inside a sum the
// term is left out.
TEST_F(PolymerAttributes, LiteralKeysFollowTheMissingElementRule) {
  // TMOM without SMOM: 223 reads SMOM's element and scale.
  ASSERT_TRUE(Attributes(With(kOpenBulk, {"ATTS ZMOM TMOM"})).ok());
  // 220 and 221 belong to SMOM and 224 to 227 to attributes that are not selected. 223 would
  // belong to the selected TMOM, but its operands POLSCALAR(SMOM) and POLSCALES(SMOM) do not
  // exist, so it is dropped. 222 remains, the statement for a stream without SMOM.
  EXPECT_EQ(Statements(220, 227), std::set<int>{222});
  // SEGATTS without SFLOW: 217 and 219 read it outside a sum.
  ASSERT_TRUE(Attributes(With(kOpenBulk, {"ATTS ZMOM", "SEGATTS XFLOW"})).ok());
  // 215 reads only segment weights and fractions, and 216 and 218 read ZMOM, so these three stay.
  // 217 and 219 name SFLOW by its literal key, and neither its element nor its scale exists when
  // SEGATTS holds XFLOW alone.
  EXPECT_EQ(Statements(215, 219), (std::set<int>{215, 216, 218}));
  // SLCB without SSFLOW in SITESEGATTS (its scale selected): 366's
  // denominator sum empty, EPS alone.
  const zebexp::ConsistencyReport report =
      Attributes(With(kOpenSites, {"SITEATTS SZMOM SLCB", "SITESEGATTS", "CATATTS", "CATSITEATTS",
                                   "ALLATTS SZMOM SLCB SSFLOW"}));
  // ALLATTS is given by hand to hold SSFLOW, for the scale stands outside the sum: without it 366
  // would be dropped as a whole, and the rule for terms inside a sum could not be seen.
  ASSERT_TRUE(report.ok()) << report.Text();
  // The numerator still has its two terms, one per site. The denominator keeps EPS and an empty
  // sum, as no element POLSITESEG(A,s,SSFLOW) exists to fill it. The equation therefore registers
  // with a shorter sum instead of vanishing.
  EXPECT_EQ(qztest::ListingDiff({"QZ_Eqn366 82 [20] FLCB [22] [21] [22] [21] 1000.0 [44] "
                                 "IN_F.POLSITE(1,SLCB) IN_F.POLSITE(2,SLCB) [0] [19] EPS [44] [0] "
                                 "POLSCALES(SLCB) POLSCALES(SSFLOW)"},
                                m_stream, 0, {366, 366}),
            "");
}

// --- the segment molar weights -------------------------------------------------------------

// 214 (open inlet) and 263 (connected, derived): MWSEGS over SEGMENTS, one
// equation per segment, the call's key and flag 0, the only calls of group
// 82; none for an empty SEGMENTS, whose call still makes group 82 current.
TEST_F(PolymerAttributes, TheMolarWeightCallsTakeTheirKeysAndOpenTheirGroup) {
  // Two statements by two sizes of SEGMENTS: the cases without a segment separate what belongs to
  // the call from what belongs to its equations.
  const struct {
    const char* what;
    Lines settings;
    const char* name;
    // Fixed for each statement and independent of the segments, so both cases of a statement
    // expect the same number. It is compared as a plain integer; a change in how the keys are
    // formed shows up here first.
    int key;
    // One for each segment, since every MWSEGS element that the call determines is an equation of
    // its own: A and B give two, an empty SEGMENTS gives none.
    int equations;
  } cases[] = {
      {"open, two segments", With(kOpenBulk, {"SEGMENTS A B"}), "QZ_Eqn214", 131268416, 2},
      {"connected, derived, two segments", kConnectedBulk, "QZ_Eqn263", 131277440, 2},
      {"open, no segment", With(kOpenBulk, {"SEGMENTS"}), "QZ_Eqn214", 131268416, 0},
      {"connected, no segment", With(kConnectedBulk, {"SEGMENTS"}), "QZ_Eqn263", 131277440, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const zebexp::ConsistencyReport report = Attributes(c.settings);
    ASSERT_TRUE(report.ok()) << report.Text();
    const zebexp::EquationRecord record(m_stream);
    // Counted apart because they count differently towards the groups opened: every plain equation
    // opens the group once, while the equations of one call share a single opening.
    int calls = 0;
    int plain = 0;
    for (int i = 0; i < record.EquationCount(); ++i) {
      const QZ_EquationType* e = record.Equation(i);
      // The record holds the equations of the whole stream, and other groups may have calls of
      // their own, with other keys.
      if (e->Group() != 82) continue;
      // The type tells a call's equation from a plain one. The name cannot: Name() is "QZ_Eqn214"
      // without the label [1_1] that the listing adds.
      const auto* p = dynamic_cast<const QZ_ProcedureEquationType*>(e);
      if (p == nullptr) {
        ++plain;
        continue;
      }
      ++calls;
      // Every call in the group has to bear this one name, which proves at the same time that 214
      // and 263 do not both register for one stream. With no segment the loop gets no call to look
      // at, so the name, key and flag are checked only in the cases with two.
      EXPECT_STREQ(p->Name(), c.name);
      EXPECT_EQ(p->Key(), c.key);
      EXPECT_EQ(p->Flag(), 0);
    }
    // Guards the checks in the loop, which would pass without a word if no call had registered at
    // all.
    EXPECT_EQ(calls, c.equations);
    // Set-up: every plain equation of group 82 and the call open the group.
    int opened = 0;
    // Counts openings rather than groups: the record has an entry for each time a group is made
    // current, so 82 occurs many times.
    for (int i = 0; i < record.GroupsOpened(); ++i) opened += record.GroupOpened(i) == 82 ? 1 : 0;
    // The 1 is the call, whatever its number of equations. With two segments there are two call
    // equations but one opening; with none the opening remains although no equation follows, so an
    // implementation that skipped the call for an empty set would come out one short.
    EXPECT_EQ(opened, plain + 1);
  }
}

// --- the order of the interleaved loops --------------------------------------------------

// Rows that share a loop lower the statement number within it: per site
// (238/239, 247/248, 250/251, 253/254, 283-306, 380-382, 389-391,
// 398-400) and per segment (307-310). Nothing else does.
TEST_F(PolymerAttributes, SharedLoopsLowerTheNumbersOnlyWithinTheirLoop) {
  // Two sites are needed to see the effect: a loop over one site runs through its numbers once and
  // they never fall. With two the order is 238, 239, 238, 239, and the step from 239 back to 238
  // is what gets reported.
  ASSERT_TRUE(Attributes(kOpenSites).ok());
  // The whole list is compared, for all groups, so any further step backwards in the numbers fails
  // the test. Each loop is reported by its first and last statement: 380 to 382 appears as 380
  // after 382, with 381 unseen in between.
  EXPECT_EQ(qztest::EquationNumbering(m_stream, 0),
            (Lines{"QZ_Eqn238 (group 82) follows QZ_Eqn239 (group 82)",
                   "QZ_Eqn247 (group 82) follows QZ_Eqn248 (group 82)",
                   "QZ_Eqn250 (group 82) follows QZ_Eqn251 (group 82)",
                   "QZ_Eqn253 (group 82) follows QZ_Eqn254 (group 82)",
                   "QZ_Eqn380 (group 82) follows QZ_Eqn382 (group 82)",
                   "QZ_Eqn389 (group 82) follows QZ_Eqn391 (group 82)",
                   "QZ_Eqn398 (group 82) follows QZ_Eqn400 (group 82)"}));
  // A connected inlet takes other branches. The long block per site falls from 306 back to 283,
  // and the loop over segments A and B falls from 310 to 307, whereas the four pairs of the open
  // inlet are gone. The output loops from 380, 389 and 398 run in either case and so stand in both
  // lists.
  ASSERT_TRUE(Attributes(kConnectedSites).ok());
  EXPECT_EQ(qztest::EquationNumbering(m_stream, 0),
            (Lines{"QZ_Eqn283 (group 82) follows QZ_Eqn306 (group 82)",
                   "QZ_Eqn307 (group 82) follows QZ_Eqn310 (group 82)",
                   "QZ_Eqn380 (group 82) follows QZ_Eqn382 (group 82)",
                   "QZ_Eqn389 (group 82) follows QZ_Eqn391 (group 82)",
                   "QZ_Eqn398 (group 82) follows QZ_Eqn400 (group 82)"}));
}

// --- the walk reads through its view -------------------------------------------------------

// A view that lists the statements a walk hands it (each instance, with
// its group and expression) and reads some options, sets, the inlet's
// connection flag and matched flags as values of its own.
class ViewSink : public qz::EquationSink {
 public:
  // The walk reads the model through the sink, so the replacements below reach every choice that
  // it makes. The zero is the group base, the same as elsewhere in this suite. The counter belongs
  // to the caller and has to exist before the sink.
  ViewSink(QZ_ModelType& model, int& counter) : EquationSink(model, 0, counter) {}
  // Written as name, blank, group, for instance "QZ_Eqn215 82". The filter in the test takes this
  // text apart again, so the two have to change together.
  void Equation(const char* name, int group, const qz::expr::Expr& e) override {
    names.push_back(std::string(name) + " " + std::to_string(group));
    expressions.push_back(e);
  }
  // Branch ends and conditions leave no entry, so `names` holds equations and calls alone, in the
  // order of the walk.
  void CloseBranch() override {}
  void Condition(int, const char*, int, const qz::expr::Expr&) override {}
  // A call is listed once, however many equations it stands for, and with the word "call" in place
  // of a group. It is only noted here and not passed on to the base class.
  void ProcedureCall(const qz::ProcedureRequest& request) override {
    names.push_back(std::string(request.Name()) + " call");
  }
  // Looked up by the address of the property, so a replacement applies to that one option of that
  // one stream. Anything without an entry is read by the base class, which lets a test replace a
  // single value and leave the rest as registered.
  const char* Read(const QZ_STRINGPARAMETER& option) const override {
    const auto at = texts.find(&option);
    // The stored pointer is handed out as it is, so the text must last as long as the walk; the
    // tests use string literals.
    return at != texts.end() ? at->second : EquationSink::Read(option);
  }
  // Returns a reference into the map. The elements of a std::map stay in place when others are
  // added, but the entry for this set must not be erased while the walk may still hold the
  // reference.
  const QZ_SetValue& Read(const QZ_Set& set) const override {
    const auto at = sets.find(&set);
    return at != sets.end() ? at->second : EquationSink::Read(set);
  }
  // The replacement can only turn a flag on. One that is already true in the model stays true, so
  // a test that needs an open inlet has to register it open.
  bool Read(const QZ_LOGICALPARAMETER& logical) const override {
    return logical.v() || trueLogical == &logical;
  }
  // The same one-way rule for the matched flags, again by address: one element reads as matched
  // while all the others keep their own state.
  bool Read(const QZ_LogicalVarParamProp& attribute) const override {
    return attribute.v() || trueAttribute == &attribute;
  }

  // Filled by the test before the walk starts. Options and sets can be replaced in any number, the
  // two flags below only one at a time.
  std::map<const QZ_STRINGPARAMETER*, const char*> texts;
  std::map<const QZ_Set*, QZ_SetValue> sets;
  // Null replaces nothing, as no property has that address.
  const QZ_LOGICALPARAMETER* trueLogical = nullptr;
  const QZ_LogicalVarParamProp* trueAttribute = nullptr;
  // Everything the walk hands over, from every group; the test picks out the part that it wants.
  Lines names;
  std::vector<qz::expr::Expr> expressions;
};

// What registers follows what the view reads of the options, the
// selections, the connection and the matched flag, not their values.
TEST_F(PolymerAttributes, TheLayerFollowsWhatTheViewReads) {
  // Needed for the elements as much as for the values: the registration fills the inlet's arrays
  // that both walks read, among them the ZMOM element whose flag is used further down. Nothing is
  // registered again after this, so any difference between the walks comes from the sinks.
  ASSERT_TRUE(Attributes(kOpenBulk).ok());
  // Keeps the equations of group 82 from statement 206 on, without the suffix, which leaves out
  // the pass-through 199 to 205. The test on the last three characters includes the blank, so a
  // group such as 182 does not pass; a call ends in "call" and fails there before its number would
  // be read.
  auto group82 = [](const Lines& names) {
    Lines out;
    for (const std::string& n : names)
      if (n.size() > 3 && n.compare(n.size() - 3, 3, " 82") == 0 && std::stoi(n.substr(6)) >= 206)
        out.push_back(n.substr(0, n.size() - 3));
    return out;
  };
  // Shared by both sinks and declared outside their blocks, as each of them takes it by reference.
  int counter = 0;
  {
    // Open: ATTS read as {ZMOM}, SEGATTS as empty, no derived attributes.
    ViewSink sink(m_stream, counter);
    // Replaces what the walk reads of ATTS while the stream itself still selects all eight
    // attributes. If the layer read the property directly, the statements for SMOM and the others
    // would appear and the comparison would fail.
    QZ_StrSetValue zmom;
    zmom.Add("ZMOM");
    sink.sets[&m_stream.ATTS] = zmom;
    sink.sets[&m_stream.SEGATTS] = QZ_StrSetValue();
    // Together with the open inlet this ends the walk's list at 222; with the registered "Yes" the
    // statements from 319 on would follow.
    sink.texts[&m_stream.DERIVEDATTRIBUTES] = "no";
    qz::EquationWalk walk(sink);
    m_stream.AttributeEquations(walk);
    // 217 and 219 appear although SEGATTS reads as empty: they name SFLOW by its key without
    // asking the set, and its element exists from the registration. 222 appears because SMOM is
    // not in the ATTS that the view reads, although the stream has it.
    EXPECT_EQ(group82(sink.names), (Lines{"QZ_Eqn215", "QZ_Eqn216", "QZ_Eqn217", "QZ_Eqn218",
                                          "QZ_Eqn219", "QZ_Eqn222"}));
    // Looked for by itself, since the filter drops calls. One segment is registered, and the open
    // inlet's call is expected to be handed to the sink.
    EXPECT_NE(std::find(sink.names.begin(), sink.names.end(), "QZ_Eqn214 call"), sink.names.end());
  }
  {
    // Connected as the view reads it, ZMOM's element matched: no statement
    // after the pass-through, no call.
    ViewSink sink(m_stream, counter);
    // Keeps the derived attributes out, as a connected inlet would otherwise go on with 263 and
    // the statements after it. ATTS and SEGATTS are not replaced this time.
    sink.texts[&m_stream.DERIVEDATTRIBUTES] = "no";
    // The stream was registered open, so the connection exists only in what the sink answers. That
    // is what takes the walk off the branch of 214 to 234.
    sink.trueLogical = &m_stream.IN_F.IsConnected;
    // The element exists because kOpenBulk selects ZMOM; without that the pointer would be null.
    // The address of its flag is the key, so the model itself is left unmatched.
    sink.trueAttribute = &m_stream.IN_F.POLSCALAR.FindElement("ZMOM")->ISMATCHED();
    qz::EquationWalk walk(sink);
    m_stream.AttributeEquations(walk);
    // Each replacement accounts for one part of the silence: the connection for 214 to 234, the
    // matched ZMOM for 206 to 208 and "no" for the derived statements.
    EXPECT_EQ(group82(sink.names), Lines{});
    // Asked separately, because the filtered list would be empty even if the call had been made.
    EXPECT_EQ(std::find(sink.names.begin(), sink.names.end(), "QZ_Eqn214 call"), sink.names.end());
  }
}

// --- allocation failures ---------------------------------------------------------------------

// The pattern of a feed with segments and of a connected stream with
// derived attributes under every allocation failure: each run ends with
// std::bad_alloc, leaves no call without its adapter and leaks nothing. A
// sampled run fails every third allocation from the first
// (common/sampling.h).
TEST_F(PolymerAttributes, ThePatternSurvivesEveryAllocationFailure) {
  // The two take different ways through the layer: the open bulk inlet with its molar-weight call,
  // and the connected inlet with its nested loops over sites and segments and their long sums.
  for (const Lines* settings : {&kOpenBulk, &kConnectedSites}) {
    // An ordinary registration first, so the runs that fail begin from a stream known to be
    // consistent, and a failure in them is due to the allocation alone.
    ASSERT_TRUE(Attributes(*settings).ok());
    // The helper returns how many runs it made. Asking for more than zero keeps the test from
    // passing without having failed a single allocation; the exact number is left open, since it
    // changes with the statements and with the sampling step.
    EXPECT_GT(qztest::PatternRunsUnderEachAllocationFailure(m_stream, qztest::FailureStep()), 0);
  }
}

}  // namespace
}  // namespace polymer_attributes_test
