// The plug-in as the host loads it, in a process that does not link it: the
// material stream's "Reconcile" pair is built on the first request, once,
// and unloading the plug-in destroys each element of it once, element 1
// first, and leaves nothing of the plug-in mapped.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/host_view.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/types.h"

namespace {

bool PluginMapped() {
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) return false;
  char line[1024];
  bool found = false;
  while (std::fgets(line, sizeof line, maps) != nullptr)
    if (std::strstr(line, "Tarnbrook360_1.so") != nullptr) found = true;
  std::fclose(maps);
  return found;
}

using qztest::ScriptCall;
using qztest::ScriptCalls;

TEST(PluginUnload, TheStreamsScriptPairIsDestroyedOnceElementOneFirst) {
  ASSERT_FALSE(PluginMapped());
  const std::size_t blocks = zebexp::LiveBlocks();
  void* plugin = dlopen(QZ_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(plugin, nullptr) << dlerror();
  using Factory = QZ_ModelType* (*)();
  auto factory = reinterpret_cast<Factory>(dlsym(plugin, "MATERIALSTREAMFactory"));
  ASSERT_NE(factory, nullptr);

  std::size_t from = zebexp::CallLog::Get().Calls().size();
  for (int i = 0; i < 2; ++i) {  // two instances: the second builds nothing
    QZ_ModelType* stream = factory();
    ASSERT_NE(stream, nullptr);
    const char16_t* text = stream->Script(u"RECONCILE", 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text).size(), 763u);
    stream->Release();
  }
  const std::vector<ScriptCall> built = ScriptCalls(from);
  ASSERT_EQ(built.size(), 2u);
  EXPECT_EQ(built[0].call, "QZ_Script Reconcile kind=0 characters=763");
  EXPECT_EQ(built[1].call, "QZ_Script Reconcile kind=-1 characters=0");

  from = zebexp::CallLog::Get().Calls().size();
  ASSERT_EQ(dlclose(plugin), 0);
  EXPECT_FALSE(PluginMapped()) << "the plug-in stays loaded";
  const std::vector<ScriptCall> destroyed = ScriptCalls(from);
  ASSERT_EQ(destroyed.size(), 2u);
  EXPECT_EQ(destroyed[0].call, "~QZ_Script Reconcile kind=-1 characters=0");
  EXPECT_EQ(destroyed[0].self, built[1].self);
  EXPECT_EQ(destroyed[1].call, "~QZ_Script Reconcile kind=0 characters=763");
  EXPECT_EQ(destroyed[1].self, built[0].self);
  EXPECT_EQ(zebexp::LiveBlocks(), blocks) << "host blocks left behind";
}

}  // namespace
