// Scripts through the kit's SCRIPT row, on small test types and on the
// material and polymer streams' "Reconcile" tables: the text the host answers, the one
// pair per type built on the first request, the character count, the
// failure rules, and the pairs' destruction when the library is unloaded
// (a module of scripted test types, script_module.cpp, loaded and unloaded
// here).

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/host_view.h"
#include "frame/container_ops.h"
#include "kit_fixture.h"
#include "quorlith/generic.h"
#include "streams/material_stream_script.h"
#include "streams/polymer_stream_script.h"
#include "zebexp/log.h"
#include "zebexp/testing.h"

namespace script_test {

// Lines of one and two characters: "a" and its line feed count 2, "bc" and
// its line feed 3, so the script holds 5 characters; the name stands before
// the lines and is not counted, however long it is.
constexpr const char* kShortLines[] = {"S", "a\n", "bc\n", nullptr};
constexpr const char* kLongNameLines[] = {"A script whose name is much longer than its lines",
                                          "a\n", "bc\n", nullptr};
static_assert(qz::ScriptCharacters(kShortLines) == 5);
static_assert(qz::ScriptCharacters(kLongNameLines) == 5);
const qz::ScriptTable kShort{kShortLines, qz::ScriptCharacters(kShortLines)};
const qz::ScriptTable kLongName{kLongNameLines, qz::ScriptCharacters(kLongNameLines)};

constexpr const char* kFaultLines[] = {"Initialize", "x = 1\n", nullptr};
const qz::ScriptTable kFault{kFaultLines, qz::ScriptCharacters(kFaultLines)};

// Line tables the check refuses.
constexpr const char* kNoLineFeed[] = {"N", "a", nullptr};
constexpr const char* kTwoLines[] = {"N", "a\nb\n", nullptr};
constexpr const char* kNameWithLineFeed[] = {"N\n", "a\n", nullptr};
static_assert(!qz::ScriptLinesWellFormed(kNoLineFeed));
static_assert(!qz::ScriptLinesWellFormed(kTwoLines));
static_assert(!qz::ScriptLinesWellFormed(kNameWithLineFeed));
static_assert(qz::ScriptLinesWellFormed(kShortLines));

// Each test requests the scripts of its own types: a pair, once built, stays
// for the life of the process.
// clang-format off
#define QZ_BODY_KITRECONCILE(ROW)                 \
  ROW(MEMBER, X, QZ_NOTYPE, 0, nullptr)           \
  ROW(SCRIPT, qz::kReconcileScript)
#define QZ_BODY_KITPOLYRECONCILE(ROW) ROW(SCRIPT, qz::kPolymerReconcileScript)
#define QZ_BODY_KITOTHERRECONCILE(ROW) ROW(SCRIPT, qz::kReconcileScript)
#define QZ_BODY_KITSHORT(ROW) ROW(SCRIPT, kShort)
#define QZ_BODY_KITLONGNAME(ROW) ROW(SCRIPT, kLongName)
#define QZ_BODY_KITFAULT0(ROW) ROW(SCRIPT, kFault)
#define QZ_BODY_KITFAULT1(ROW) ROW(SCRIPT, kFault)
#define QZ_BODY_KITPLAIN(ROW) ROW(MEMBER, X, QZ_NOTYPE, 0, nullptr)
// clang-format on
#define KIT_TYPE(NAME)                             \
  QZ_CONTAINER_CLASS(MODEL, NAME, QZ_GENERICMODEL) \
  QZ_CONTAINER_DEFINE(MODEL, NAME, QZ_GENERICMODEL)
KIT_TYPE(KITRECONCILE)
KIT_TYPE(KITPOLYRECONCILE)
KIT_TYPE(KITOTHERRECONCILE)
KIT_TYPE(KITSHORT)
KIT_TYPE(KITLONGNAME)
KIT_TYPE(KITFAULT0)
KIT_TYPE(KITFAULT1)
KIT_TYPE(KITPLAIN)
#undef KIT_TYPE

using Script = std::u16string;
using ScriptTest = kit_test::KitTest;
using kit_test::Mark;

using qztest::ScriptCall;
using qztest::ScriptCalls;
std::vector<std::string> Texts(const std::vector<ScriptCall>& calls) {
  std::vector<std::string> texts;
  for (const ScriptCall& c : calls) texts.push_back(c.call);
  return texts;
}

TEST_F(ScriptTest, TheReconcileScriptReachesTheHostWholeAndItsPairIsBuiltOnce) {
  const Script expected =
      u"RECONCILE\n"
      u"\n"
      u"Sub RECONCILE\n"
      u" If In_F.IsConnected.value then\n"
      u"   Application.msg \"Reconcile can only be run on a feed streams\"\n"
      u"   Exit Sub\n"
      u" End If\n"
      u" SET RTCOMPS = ComponentList.components\n"
      u"  FOR each comp in rtcomps\n"
      u"   IF (CompBasis.value = \"Mole-Frac\") THEN\n"
      u"    ZR(comp).value = Zn(comp).value\n"
      u"   ELSEIF (CompBasis.value = \"Mass-Frac\") THEN\n"
      u"    ZmR(comp).value = Zmn(comp).value\n"
      u"   ELSEIF (CompBasis.value = \"StdVol-Frac\") THEN\n"
      u"    ZvlstdR(comp).value = Zvlstdn(comp).value\n"
      u"   ELSEIF (CompBasis.value = \"Mole-Flow\") THEN\n"
      u"    FcR(comp).value = Fcn(comp).value\n"
      u"   ELSEIF (CompBasis.value = \"Mass-Flow\") THEN\n"
      u"    FmcR(comp).value = Fmcn(comp).value\n"
      u"   ELSEIF (CompBasis.value = \"StdVol-Flow\") THEN\n"
      u"    FvlstdcR(comp).value = Fvlstdcn(comp).value\n"
      u"   END IF\n"
      u"  Next\n"
      u"End Sub \n";
  ASSERT_EQ(expected.size(), 763u);
  ASSERT_EQ(std::count(expected.begin(), expected.end(), u'\n'), 24);
  EXPECT_STREQ(qz::kReconcileScript.lines[0], "Reconcile");
  EXPECT_EQ(qz::ScriptLineCount(qz::kReconcileScript.lines), 24);
  EXPECT_EQ(qz::kReconcileScript.characters, 763);

  QZ_KITRECONCILE first;
  std::size_t from = Mark();
  const char16_t* text = first.Script(u"Reconcile", 0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Script(text), expected);
  const auto built = ScriptCalls(from);
  EXPECT_EQ(Texts(built), (std::vector<std::string>{"QZ_Script Reconcile kind=0 characters=763",
                                                    "QZ_Script Reconcile kind=-1 characters=0"}));
  ASSERT_EQ(built.size(), 2u);
  EXPECT_EQ(static_cast<const char*>(built[1].self),
            static_cast<const char*>(built[0].self) + sizeof(QZ_Script))
      << "the two elements of one array";

  // Another instance, the static operation, the name in other letters and
  // another selector: the same text of the same pair, nothing built.
  from = Mark();
  QZ_KITRECONCILE second;
  EXPECT_EQ(second.Script(u"Reconcile", 0), text);
  EXPECT_EQ(QZ_KITRECONCILE::StaticScript(u"RECONCILE", 3), text);
  EXPECT_EQ(static_cast<QZ_ModelType&>(first).Script(u"reconcile", -1), text);
  EXPECT_TRUE(ScriptCalls(from).empty());
  // A name the pair does not hold, and a type without a script: null.
  EXPECT_EQ(second.Script(u"Initialize", 0), nullptr);
  EXPECT_EQ(second.Script(u"Reconcil", 0), nullptr);
  EXPECT_EQ(second.Script(nullptr, 0), nullptr);
  QZ_KITPLAIN plain;
  EXPECT_EQ(plain.Script(u"Reconcile", 0), nullptr);
  EXPECT_EQ(plain.PropertyCount(), 1) << "the SCRIPT row registers nothing";
  EXPECT_EQ(first.PropertyCount(), 1);
}

// The polymer stream's script: a Function, no test of the inlet and no
// message, "End Function " with its blank.
TEST_F(ScriptTest, ThePolymerReconcileScriptReachesTheHostWholeAndItsPairIsBuiltOnce) {
  const Script expected =
      u"RECONCILE\n"
      u"\n"
      u"Function RECONCILE\n"
      u" SET RTCOMPS = ComponentList.components\n"
      u"  FOR each comp in rtcomps\n"
      u"   IF (CompBasis.value = \"Mole-Frac\") THEN\n"
      u"    ZR(comp).value = Zn(comp).value\n"
      u"   ELSEIF (CompBasis.value = \"Mass-Frac\") THEN\n"
      u"    ZmR(comp).value = Zmn(comp).value\n"
      u"   ELSEIF (CompBasis.value = \"StdVol-Frac\") THEN\n"
      u"    ZvlstdR(comp).value = Zvlstdn(comp).value\n"
      u"   ELSEIF (CompBasis.value = \"Mole-Flow\") THEN\n"
      u"    FcR(comp).value = Fcn(comp).value\n"
      u"   ELSEIF (CompBasis.value = \"Mass-Flow\") THEN\n"
      u"    FmcR(comp).value = Fmcn(comp).value\n"
      u"   ELSEIF (CompBasis.value = \"StdVol-Flow\") THEN\n"
      u"    FvlstdcR(comp).value = Fvlstdcn(comp).value\n"
      u"   END IF\n"
      u"  Next\n"
      u"End Function \n";
  // The lengths line by line: 10 1 19 40 27 43 36 47 38 49 46 47 38 47 40
  // 49 48 10 7 14.
  ASSERT_EQ(expected.size(), 656u);
  ASSERT_EQ(std::count(expected.begin(), expected.end(), u'\n'), 20);
  EXPECT_STREQ(qz::kPolymerReconcileScript.lines[0], "Reconcile");
  EXPECT_EQ(qz::ScriptLineCount(qz::kPolymerReconcileScript.lines), 20);
  EXPECT_EQ(qz::kPolymerReconcileScript.characters, 656);

  std::size_t from = Mark();
  QZ_KITPOLYRECONCILE first;
  QZ_KITPOLYRECONCILE second;
  const char16_t* text = first.Script(u"Reconcile", 0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Script(text), expected);
  EXPECT_EQ(second.Script(u"Reconcile", 0), text) << "one pair for every instance";
  EXPECT_EQ(Texts(ScriptCalls(from)),
            (std::vector<std::string>{"QZ_Script Reconcile kind=0 characters=656",
                                      "QZ_Script Reconcile kind=-1 characters=0"}));
  // The material stream's script of the same name is another pair's (a
  // type of this test's own: the first test builds KITRECONCILE's pair).
  QZ_KITOTHERRECONCILE material;
  const char16_t* materialText = material.Script(u"Reconcile", 0);
  ASSERT_NE(materialText, nullptr);
  EXPECT_NE(Script(materialText), expected);
  EXPECT_EQ(second.Script(u"Reconcile", 0), text);
}

TEST_F(ScriptTest, TwoScriptedTypesBuildTwoPairsAndCountOnlyTheLines) {
  const std::size_t from = Mark();
  QZ_KITSHORT a;
  QZ_KITLONGNAME b;
  const char16_t* textA = a.Script(u"s", 0);
  const char16_t* textB = b.Script(u"A SCRIPT WHOSE NAME IS MUCH LONGER THAN ITS LINES", 0);
  ASSERT_NE(textA, nullptr);
  ASSERT_NE(textB, nullptr);
  EXPECT_EQ(Script(textA), u"a\nbc\n");
  EXPECT_EQ(Script(textB), u"a\nbc\n");
  EXPECT_NE(textA, textB) << "each pair keeps its own text";
  EXPECT_EQ(a.Script(u"A script whose name is much longer than its lines", 0), nullptr);
  EXPECT_EQ(b.Script(u"S", 0), nullptr);
  const auto built = ScriptCalls(from);
  EXPECT_EQ(Texts(built),
            (std::vector<std::string>{
                "QZ_Script S kind=0 characters=5", "QZ_Script S kind=-1 characters=0",
                "QZ_Script A script whose name is much longer than its lines kind=0 characters=5",
                "QZ_Script A script whose name is much longer than its lines kind=-1 "
                "characters=0"}));
}

// Element 0 throwing leaves nothing built; element 1 throwing destroys
// element 0 before the exception passes. Either way the next request builds
// the pair and answers.
TEST_F(ScriptTest, AFailingElementLeavesNothingBuiltAndTheNextRequestBuilds) {
  struct Case {
    const char* name;
    int failing;  // the element whose construction throws
    const char16_t* (*request)();
    std::vector<std::string> failed;  // the script objects' calls of the failed request
  } cases[] = {
      {"element 0", 1, [] { return QZ_KITFAULT0::StaticScript(u"Initialize", 0); }, {}},
      {"element 1",
       2,
       [] { return QZ_KITFAULT1::StaticScript(u"Initialize", 0); },
       {"QZ_Script Initialize kind=0 characters=6", "~QZ_Script Initialize kind=0 characters=6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t from = Mark();
    zebexp::FailScriptConstructionAt(static_cast<std::uint64_t>(c.failing));
    EXPECT_THROW(c.request(), zebexp::HostFault);
    const auto failed = ScriptCalls(from);
    EXPECT_EQ(Texts(failed), c.failed);
    if (failed.size() == 2) {
      EXPECT_EQ(failed[0].self, failed[1].self) << "the element built";
    }

    from = Mark();
    const char16_t* text = c.request();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Script(text), u"x = 1\n");
    EXPECT_EQ(Texts(ScriptCalls(from)),
              (std::vector<std::string>{"QZ_Script Initialize kind=0 characters=6",
                                        "QZ_Script Initialize kind=-1 characters=0"}));
    from = Mark();
    EXPECT_EQ(c.request(), text);
    EXPECT_TRUE(ScriptCalls(from).empty());
  }
}

// Unloading the library destroys exactly the pairs that were built, each
// element once, element 1 before element 0; a type whose script was never
// requested built nothing and loses nothing.
TEST_F(ScriptTest, UnloadingDestroysEachBuiltElementOnceElementOneFirst) {
  void* module = dlopen(QZ_SCRIPT_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using Factory = QZ_ModelType* (*)();
  const char* const factories[] = {"KITMODFIRSTFactory", "KITMODSECONDFactory",
                                   "KITMODUNUSEDFactory"};
  const char16_t* const names[] = {u"First", u"Second", nullptr};
  std::size_t from = Mark();
  for (int i = 0; i < 3; ++i) {
    auto factory = reinterpret_cast<Factory>(dlsym(module, factories[i]));
    ASSERT_NE(factory, nullptr) << factories[i];
    QZ_ModelType* model = factory();
    ASSERT_NE(model, nullptr);
    if (names[i] != nullptr) {
      EXPECT_NE(model->Script(names[i], 0), nullptr) << factories[i];
      EXPECT_NE(model->Script(names[i], 0), nullptr) << "asked twice, built once";
    }
    model->Release();
  }
  const auto built = ScriptCalls(from);
  EXPECT_EQ(Texts(built),
            (std::vector<std::string>{
                "QZ_Script First kind=0 characters=7", "QZ_Script First kind=-1 characters=0",
                "QZ_Script Second kind=0 characters=8", "QZ_Script Second kind=-1 characters=0"}));
  ASSERT_EQ(built.size(), 4u);

  from = Mark();
  ASSERT_EQ(dlclose(module), 0);
  const auto destroyed = ScriptCalls(from);
  // Statics go in the reverse order of their construction.
  EXPECT_EQ(Texts(destroyed),
            (std::vector<std::string>{
                "~QZ_Script Second kind=-1 characters=0", "~QZ_Script Second kind=0 characters=8",
                "~QZ_Script First kind=-1 characters=0", "~QZ_Script First kind=0 characters=7"}));
  ASSERT_EQ(destroyed.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(destroyed[i].self, built[3 - i].self) << "the very element built, once";
}

}  // namespace script_test
