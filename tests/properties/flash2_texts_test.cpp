// The two-phase and free-water flashes and their forms against the texts
// written by hand from their tables (tests/data/expected/props_flash2/,
// props_flash2w/): the members each
// registers, the assignments of one run, and the equations and calls of
// four option sets with their groups, keys, flags, declarations and modes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "common/expected_texts.h"
#include "common/type_table.h"
#include "flash_fixture.h"

namespace flash_test {
namespace flash2_texts_test {
namespace {

using qztest::ExpectedCase;

// One fixture serves every data directory below: the model under test comes from the type named in
// each case, not from the instantiation the case belongs to.
class FlashTexts : public FlashTest, public ::testing::WithParamInterface<ExpectedCase> {};

// A template because Driven needs the flash's static type. It returns void, as ASSERT_TRUE
// requires, and a failed assertion leaves only this function.
template <class Flash>
void Check(const ExpectedCase& c) {
  const Given given = ReadGiven(c);
  Driven<Flash> d(given.Components());
  // The options go in before Assign and the comparison, so both run under the case's own option
  // set. An unknown option ends the case here, since texts for a different set would only add
  // misleading differences.
  for (const auto& [name, text] : given.options)
    ASSERT_TRUE(d.Option(name.c_str(), text.c_str())) << c.where << ": no option " << name;
  // Not fatal, so the comparison still runs and shows which texts differ.
  EXPECT_GE(d.Assign(), 0);
  ExpectAsWrittenByHand(d, c);
}

TEST_P(FlashTexts, AsWrittenByHand) {
  const ExpectedCase& c = GetParam();
  // The cases are read while gtest registers the tests, before one can fail, so reading errors
  // travel inside the case and are reported here.
  for (const std::string& error : c.errors) ADD_FAILURE() << error;
// The comma comes before the model, so the expanded list can follow QZ_PROPS_FLASH4 directly,
// which is why no comma stands between the two.
#define QZ_AND_PHASE_MODEL(Model) , Model
  // Turns the case's type name into a C++ type: the lambda uses only the pointer's type, never its
  // value. A new flash must be added to this list before its cases can run.
  const bool known =
      qztest::ForTypeNamed<QZ_PROPS_FLASH2, QZ_PROPS_FLASH2_EXT, QZ_PROPS_FLASH2_ENTR,
                           QZ_PROPS_FLASH2W, QZ_PROPS_FLASH2W_EXT, QZ_PROPS_FLASH2W_ENTR,
                           QZ_PROPS_FLASH3, QZ_PROPS_FLASH3_ENTR, QZ_PROPS_FLASH3_EXT,
                           QZ_PROPS_FLASH4 QZ_PHASE_MODELS(QZ_AND_PHASE_MODEL)>(
          c.type, [&](auto* type) { Check<std::remove_pointer_t<decltype(type)>>(c); });
#undef QZ_AND_PHASE_MODEL
  // Without this a misspelt type would pass with nothing compared.
  if (!known) ADD_FAILURE() << c.where << ": no such flash " << c.type;
}

INSTANTIATE_TEST_SUITE_P(Data, FlashTexts,
                         ::testing::ValuesIn(qztest::ReadExpectedCases(QZ_TEST_DATA_DIR
                                                                       "/expected/props_flash2")),
                         [](const ::testing::TestParamInfo<ExpectedCase>& info) {
                           // gtest accepts only letters, digits and underscores here, and the
                           // names must be unique within one instantiation.
                           return qztest::CaseName(info.param);
                         });
INSTANTIATE_TEST_SUITE_P(FreeWater, FlashTexts,
                         ::testing::ValuesIn(qztest::ReadExpectedCases(QZ_TEST_DATA_DIR
                                                                       "/expected/props_flash2w")),
                         [](const ::testing::TestParamInfo<ExpectedCase>& info) {
                           return qztest::CaseName(info.param);
                         });

// The three-phase flashes (tests/data/expected/props_flash3/).
INSTANTIATE_TEST_SUITE_P(Data3, FlashTexts,
                         ::testing::ValuesIn(qztest::ReadExpectedCases(QZ_TEST_DATA_DIR
                                                                       "/expected/props_flash3")),
                         [](const ::testing::TestParamInfo<ExpectedCase>& info) {
                           return qztest::CaseName(info.param);
                         });

// The external-variable three-phase and the four-phase polymer flashes
// (tests/data/expected/props_flash3_ext/, props_flash4/).
INSTANTIATE_TEST_SUITE_P(
    Data3Ext, FlashTexts,
    ::testing::ValuesIn(qztest::ReadExpectedCases(QZ_TEST_DATA_DIR "/expected/props_flash3_ext")),
    [](const ::testing::TestParamInfo<ExpectedCase>& info) {
      return qztest::CaseName(info.param);
    });
// Each instantiation reads one directory, so a new directory needs its own, under a prefix not yet
// used with FlashTexts.
INSTANTIATE_TEST_SUITE_P(Data4, FlashTexts,
                         ::testing::ValuesIn(qztest::ReadExpectedCases(QZ_TEST_DATA_DIR
                                                                       "/expected/props_flash4")),
                         [](const ::testing::TestParamInfo<ExpectedCase>& info) {
                           return qztest::CaseName(info.param);
                         });

// The single-phase and point models (tests/data/expected/props_phase/).
INSTANTIATE_TEST_SUITE_P(Phase, FlashTexts,
                         ::testing::ValuesIn(qztest::ReadExpectedCases(QZ_TEST_DATA_DIR
                                                                       "/expected/props_phase")),
                         [](const ::testing::TestParamInfo<ExpectedCase>& info) {
                           return qztest::CaseName(info.param);
                         });

}  // namespace
}  // namespace flash2_texts_test
}  // namespace flash_test
