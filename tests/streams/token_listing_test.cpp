// The token listings the equation tests compare against (common/token_listing.h),
// read against the feed interface block, whose six conversions hold
// constants of both kinds and a component loop.

#include "common/token_listing.h"

#include <string>
#include <vector>

#include "port_fixture.h"
#include "zebexp/consistency.h"

namespace token_listing_test {
namespace {

using port_test::PortTest;
using qztest::Lines;

// Each test gets a fresh feed block and must call Register before it compares, since the listings
// are read from the registered equations.
class TokenListingTest : public PortTest {
 protected:
  // The feed block's equations registered with the host's last group at 7.
  void Register() {
    // B is on the export side alone, so the component loop gives one equation, for A: 5 + 1 = 6 in
    // all, the length of kFeed.
    qztest::SetComponents(feed.EXPORT.ComponentList, {"A", "B"});
    qztest::SetComponents(feed.FEED.ComponentList, {"A"});
    ASSERT_EQ(Drive(feed), 0);
    // Later ListingDiff calls have to pass the same 7: listed groups count from it, so group 8 is
    // listed as 1.
    ASSERT_TRUE(zebexp::CheckConsistency(feed, 7).ok());
  }
  QZ_CORVANEFEED feed;
};

// The feed block's conversion table, written as listings ("0.00001" is the
// table's 1e-05).
const Lines kFeed = {
    "QZ_Eqn1 1 [20] [21] 3600.0 EXPORT.F FEED.F",
    "QZ_Eqn2 2 [20] [19] \xE2\x88\x92"
    "273.15 EXPORT.T FEED.T",
    "QZ_Eqn3 3 [20] [21] 0.00001 EXPORT.P FEED.P",
    "QZ_Eqn4 4 [20] [21] 1e-09 EXPORT.H FEED.H",
    "QZ_Eqn5 5 [20] EXPORT.V FEED.V",
    "QZ_Eqn6 6 [20] EXPORT.Z(A) FEED.Z(\"A\")",
};

TEST_F(TokenListingTest, ReadsConstantsByKindAndValueAndPathsWithOrWithoutQuotes) {
  Register();
  EXPECT_EQ(qztest::ListingDiff(kFeed, feed, 7), "");
  // The last argument limits the comparison to equations 3 and 4; without it the four others would
  // show up as unexpected.
  EXPECT_EQ(qztest::ListingDiff({kFeed[2], kFeed[3]}, feed, 7, {3, 4}), "");
  EXPECT_EQ(qztest::ConditionDiff({}, feed), "");
}

// Each slip is named in the diff, on the side it is on.
TEST_F(TokenListingTest, NamesEachDifference) {
  Register();
  struct Case {
    const char* why;
    std::size_t line;
    std::string replacement;
    std::vector<std::string> shown;
  } cases[] = {
      {"an integer for a real",
       0,
       "QZ_Eqn1 1 [20] [21] 3600 EXPORT.F FEED.F",
       {"- QZ_Eqn1 1 [20] [21] 3600 EXPORT.F FEED.F  (expected line 1)",
        "+ QZ_Eqn1 1 [20] [21] 3600.0 EXPORT.F FEED.F  (registered 1)"}},
      {"another value", 2, "QZ_Eqn3 3 [20] [21] 1e-06 EXPORT.P FEED.P", {"+ QZ_Eqn3 3"}},
      {"another operator",
       1,
       "QZ_Eqn2 2 [20] [20] -273.15 EXPORT.T FEED.T",
       {"- QZ_Eqn2 2 [20] [20]"}},
      {"another group", 4, "QZ_Eqn5 12 [20] EXPORT.V FEED.V", {"- QZ_Eqn5 12", "+ QZ_Eqn5 5"}},
      {"another operand",
       5,
       "QZ_Eqn6 6 [20] EXPORT.Z(B) FEED.Z(A)",
       {"- QZ_Eqn6 6 [20] EXPORT.Z(B)"}},
      {"a text for an operand",
       4,
       "QZ_Eqn5 5 [20] \"EXPORT.V\" FEED.V",
       {"- QZ_Eqn5 5 [20] \"EXPORT.V\""}},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps the slips apart, so each diff comes from one wrong line.
    Lines expected = kFeed;
    expected[c.line] = c.replacement;
    const std::string diff = qztest::ListingDiff(expected, feed, 7);
    EXPECT_FALSE(diff.empty()) << c.why;
    for (const std::string& s : c.shown)
      EXPECT_NE(diff.find(s), std::string::npos) << c.why << "\n" << diff;
  }
  // One missing, one too many.
  Lines fewer(kFeed.begin(), kFeed.end() - 1);
  EXPECT_NE(qztest::ListingDiff(fewer, feed, 7).find("+ QZ_Eqn6 6 [20] EXPORT.Z(A) FEED.Z(A)"),
            std::string::npos);
  Lines more = kFeed;
  // The added line has the name and group of the real QZ_Eqn6 and differs in its operands alone,
  // so a match by name would not show it as surplus.
  more.push_back("QZ_Eqn6 6 [20] EXPORT.Z(B) FEED.Z(B)");
  EXPECT_NE(qztest::ListingDiff(more, feed, 7).find("- QZ_Eqn6 6 [20] EXPORT.Z(B) FEED.Z(B)"),
            std::string::npos);
}

TEST_F(PortTest, TokenListingRefusesLinesThatAreNoListing) {
  for (const char* line : {"", "QZ_Eqn1", "QZ_Eqn1 x [20] A B", "QZ_Eqn1 1", "QZ_Eqn1 1 [2x] A",
                           "QZ_Eqn1 1 [-3] A", "QZ_Eqn1 1 [20 A B", "QZ_Eqn1 1 [20] \"A B",
                           "QZ_Eqn1 1 call", "QZ_Eqn1 1 call A B", "QZ_Eqn1 1 99999999999",
                           "QZ_Eqn1 1.5 [20] A B", "QZ_Eqn1 1 [20] 1e- A", "QZ_Eqn1 1 [20] -x A"}) {
    // Declared inside the loop so that an error text left from one line cannot satisfy the check
    // for the next.
    qztest::ListedEquation e;
    std::string error;
    EXPECT_FALSE(qztest::ParseListedEquation(line, e, error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
  qztest::ListedEquation e;
  std::string error;
  // Reading and writing back settles the spelling but keeps the kind: 1E3 becomes 1000.0 and .5
  // becomes 0.5, both reals, while 0 and -2 stay integers.
  ASSERT_TRUE(qztest::ParseListedEquation("QZ_If29 1 [11] F 0 1E3 .5 -2 #A #3 \"GT\"", e, error))
      << error;
  EXPECT_EQ(qztest::ListingText(e), "QZ_If29 1 [11] F 0 1000.0 0.5 -2 #A #3 \"GT\"");
}

TEST_F(TokenListingTest, ReportsAnUnreadableExpectedLineAsSuch) {
  Register();
  Lines expected = kFeed;
  expected[3] = "QZ_Eqn4 4 [20] [21] 1e- EXPORT.H FEED.H";
  const std::string diff = qztest::ListingDiff(expected, feed, 7);
  EXPECT_EQ(diff.rfind("unreadable expected equations:\n  expected line 4: ", 0), 0u) << diff;
}

}  // namespace
}  // namespace token_listing_test
