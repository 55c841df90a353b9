// The five blocks' "Initialize" pairs in a process that loads the plug-in
// with dlopen: each pair is built on its type's first request, once for two
// instances, and unloading the plug-in destroys each element once, element
// 1 before element 0.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/host_view.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/types.h"

namespace {

using qztest::ScriptCall;
using qztest::ScriptCalls;

TEST(ControlUnload, FivePairsBuiltOnceAndDestroyedElementOneFirst) {
  // Counted before the plug-in is loaded, so that the comparison after dlclose covers whatever was
  // allocated while loading and using it.
  const std::size_t blocks = zebexp::LiveBlocks();
  // RTLD_NOW resolves the functions at load time, so an undefined one fails here, with its name in
  // dlerror.
  void* plugin = dlopen(QZ_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(plugin, nullptr) << dlerror();
  const std::map<std::string, int> characters = {{"ONOFFCONTROL", 1287},
                                                 {"LOGICGATE", 585},
                                                 {"LOGICCOMPARE", 485},
                                                 {"SIGNALSELECTOR", 321},
                                                 {"SENSOR", 471}};
  std::size_t from = zebexp::CallLog::Get().Calls().size();
  // A std::map runs in key order, not in the order written above: LOGICCOMPARE comes first and
  // SIGNALSELECTOR last. The check of the built calls relies on this order.
  for (const auto& [type, count] : characters) {
    using Factory = QZ_ModelType* (*)();
    auto factory = reinterpret_cast<Factory>(dlsym(plugin, (type + "Factory").c_str()));
    ASSERT_NE(factory, nullptr) << type;
    // The second instance asks for the same script but must add no construction to the log: five
    // types give 10 calls, not 20.
    for (int i = 0; i < 2; ++i) {
      QZ_ModelType* block = factory();
      ASSERT_NE(block, nullptr);
      const char16_t* text = block->Script(u"INITIALIZE", 0);
      ASSERT_NE(text, nullptr) << type;
      EXPECT_EQ(static_cast<int>(std::u16string(text).size()), count) << type;
      block->Release();
    }
  }
  const std::vector<ScriptCall> built = ScriptCalls(from);
  ASSERT_EQ(built.size(), 10u);
  // Maps each element's address to its place in the pair. After dlclose the addresses serve only
  // as keys and for their distance, and are not dereferenced.
  std::map<const void*, std::string> element;
  for (std::size_t i = 0; i < built.size(); i += 2) {
    // Two calls belong to each type, so i / 2 is its place in the map: i = 4 gives place 2,
    // ONOFFCONTROL, with 1287 characters.
    const int count = characters.at(std::next(characters.begin(), static_cast<long>(i / 2))->first);
    EXPECT_EQ(built[i].call, "QZ_Script Initialize kind=0 characters=" + std::to_string(count));
    EXPECT_EQ(built[i + 1].call, "QZ_Script Initialize kind=-1 characters=0");
    element[built[i].self] = "0";
    element[built[i + 1].self] = "1";
  }

  // Moved to the end of the log, so that the next ScriptCalls sees only what unloading adds.
  from = zebexp::CallLog::Get().Calls().size();
  ASSERT_EQ(dlclose(plugin), 0);
  const std::vector<ScriptCall> destroyed = ScriptCalls(from);
  ASSERT_EQ(destroyed.size(), 10u);
  for (std::size_t i = 0; i < destroyed.size(); i += 2) {
    // An address not seen during construction gives an empty string from operator[], which fails
    // the comparison.
    EXPECT_EQ(element[destroyed[i].self], "1") << "element 1 first";
    EXPECT_EQ(element[destroyed[i + 1].self], "0");
    // The two elements of one pair: adjacent in the pair's array.
    EXPECT_EQ(static_cast<const char*>(destroyed[i].self) -
                  static_cast<const char*>(destroyed[i + 1].self),
              static_cast<const char*>(built[1].self) - static_cast<const char*>(built[0].self));
  }
  EXPECT_EQ(zebexp::LiveBlocks(), blocks) << "host blocks left behind";
}

}  // namespace
