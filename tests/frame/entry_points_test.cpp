/*
 * Tests the plugin from outside, through the symbols it exports and the data blocks behind them.
 * The rows of the shared type table are split into types with a factory and ports without one. The
 * tests then walk these lists, look up names built from the type name, and call the factories
 * under normal, out-of-memory and throwing conditions. The host's counters are read before a call
 * and compared after it, so the reading must come before the failure is armed. The last tests read
 * the embedded resource text and version data directly.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "catalog/container_types.h"
#include "catalog/resources.h"
#include "common/host_balance.h"
#include "common/type_table.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"
#include "zebexp/testing.h"

namespace entry_points_test {
namespace {

using EntryPoint = qztest::TypeRow;

// The rows of the type table with an entry point, and the names of those
// without (the ports).
const std::vector<EntryPoint> kTopLevel = [] {
  // Built once from the table, so a type added there is covered by the loops below without further
  // change, while the fixed sizes in the first test have to be adapted.
  std::vector<EntryPoint> rows;
  for (const EntryPoint& row : qztest::kTypeRows)
    if (row.factory != nullptr) rows.push_back(row);
  return rows;
}();
const std::vector<const char*> kPorts = [] {
  std::vector<const char*> names;
  for (const EntryPoint& row : qztest::kTypeRows)
    if (row.factory == nullptr) names.push_back(row.name);
  return names;
}();

class Plugin : public qztest::HostBalancedTest {
 protected:
  static void* Handle() {
    // RTLD_NOLOAD does not load anything: it returns a handle if the library is already in the
    // process and null otherwise. The symbols found are therefore those of the very copy that the
    // tests call directly.
    static void* handle = dlopen(QZ_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
    return handle;
  }
  static void* Symbol(const std::string& name) { return dlsym(Handle(), name.c_str()); }
};

TEST_F(Plugin, HasEntryPointsForEveryTopLevelTypeAndNoPort) {
  // Stops the test before any look-up if the plugin is not resident, since the null results
  // expected for ports would otherwise prove nothing.
  ASSERT_NE(Handle(), nullptr);
  ASSERT_EQ(std::size(kTopLevel), 78u);
  for (const EntryPoint& e : kTopLevel) {
    const std::string name = e.name;
    // Equal addresses show that the exported name leads to the same function as the table's
    // pointer, not merely to some function of that name.
    EXPECT_EQ(Symbol(name + "Factory"), reinterpret_cast<void*>(e.factory)) << name;
    EXPECT_NE(Symbol(name + "PropertyInfo"), nullptr) << name;
    EXPECT_NE(Symbol("_Compatibility" + name), nullptr) << name;
  }
  ASSERT_EQ(std::size(kPorts), 15u);
  for (const char* port : kPorts) {
    const std::string name = port;
    EXPECT_EQ(Symbol(name + "Factory"), nullptr) << name;
    EXPECT_EQ(Symbol(name + "PropertyInfo"), nullptr) << name;
    EXPECT_EQ(Symbol("_Compatibility" + name), nullptr) << name;
  }
}

TEST_F(Plugin, FactoriesGiveDistinctInstancesHoldingOneReference) {
  const std::size_t live = zebexp::LiveBlocks();
  for (const EntryPoint& e : kTopLevel) {
    QZ_ModelType* first = e.factory();
    QZ_ModelType* second = e.factory();
    ASSERT_NE(first, nullptr) << e.name;
    ASSERT_NE(second, nullptr) << e.name;
    EXPECT_NE(first, second) << e.name;
    EXPECT_EQ(first->RefCount(), 1u) << e.name;
    EXPECT_EQ(second->RefCount(), 1u) << e.name;
    EXPECT_EQ(first->QZ_DefaultDESCRIPTION(), e.id()) << e.name;
    // Two instances raise the count by exactly two, so a factory call makes one tracked block and
    // its members ask for none of their own.
    EXPECT_EQ(zebexp::LiveBlocks(), live + 2) << e.name;

    // The host's last Release runs the deleting destructor, which hands the
    // very block of the instance back to MyFree.
    first->Release();
    EXPECT_EQ(zebexp::LastFreedBlock(), static_cast<void*>(first)) << e.name;
    second->Release();
    EXPECT_EQ(zebexp::LastFreedBlock(), static_cast<void*>(second)) << e.name;
    EXPECT_EQ(zebexp::LiveBlocks(), live) << e.name;
  }
}

TEST_F(Plugin, FactoryWithoutMemoryReturnsNullAndConstructsNothing) {
  for (const EntryPoint& e : kTopLevel) {
    zebexp::CallLog::Get().Clear();
    const std::size_t live = zebexp::LiveBlocks();
    const std::uint64_t constructed = zebexp::ConstructionCount();
    // Makes the next request fail. The counters must be read before this, and the unchanged
    // construction count proves that not even a member was built.
    zebexp::FailAllocationAt(1);
    EXPECT_EQ(e.factory(), nullptr) << e.name;
    EXPECT_EQ(zebexp::ConstructionCount(), constructed) << e.name;
    EXPECT_EQ(zebexp::CallLog::Get().Count("AddRef"), 0u) << e.name;
    EXPECT_EQ(zebexp::LiveBlocks(), live) << e.name;
  }
}

TEST_F(Plugin, ThrowingConstructionFreesTheBlockOnceAndPassesTheException) {
  for (const EntryPoint& e : kTopLevel) {
    zebexp::CallLog::Get().Clear();
    const std::size_t live = zebexp::LiveBlocks();
    const std::uint64_t requests = zebexp::AllocationRequests();
    const std::uint64_t foreign = zebexp::ForeignFrees();
    const std::uint64_t objects = zebexp::LiveObjects();
    // Lets the allocation succeed and the first construction throw. One more request with no more
    // live blocks means that the block was obtained and given back.
    zebexp::FailConstructionAt(1);
    EXPECT_THROW(e.factory(), zebexp::HostFault) << e.name;
    EXPECT_EQ(zebexp::AllocationRequests(), requests + 1) << e.name;
    EXPECT_EQ(zebexp::LiveBlocks(), live) << e.name;       // freed ...
    EXPECT_EQ(zebexp::ForeignFrees(), foreign) << e.name;  // ... exactly once
    EXPECT_EQ(zebexp::LiveObjects(), objects) << e.name;   // no part left built
    EXPECT_EQ(zebexp::CallLog::Get().Count("AddRef"), 0u) << e.name;
  }
}

TEST_F(Plugin, PropertyInformationBlocksAreDistinctZeroAndStable) {
  std::set<const void*> seen;
  for (const EntryPoint& e : kTopLevel) {
    // dlsym returns an untyped address, so it is cast to the signature of the exported function
    // before the call.
    auto info = reinterpret_cast<void* (*)()>(Symbol(std::string(e.name) + "PropertyInfo"));
    ASSERT_NE(info, nullptr) << e.name;
    void* block = info();
    EXPECT_EQ(info(), block) << e.name;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 4, 0u) << e.name;
    std::uint8_t bytes[4];
    std::memcpy(bytes, block, 4);
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0) << e.name;
    // insert reports false for an address already in the set, which exposes two types that share a
    // block.
    EXPECT_TRUE(seen.insert(block).second) << e.name << " shares its block";
  }
}

TEST_F(Plugin, CompatibilityBlocksReadSixThenZero) {
  for (const EntryPoint& e : kTopLevel) {
    const void* block = Symbol("_Compatibility" + std::string(e.name));
    ASSERT_NE(block, nullptr) << e.name;
    std::int32_t pair[2];
    // The exported symbol is the data itself and not a function. Copying its bytes out avoids
    // reading it through a pointer of another type.
    std::memcpy(pair, block, sizeof pair);
    EXPECT_EQ(pair[0], 6) << e.name;
    EXPECT_EQ(pair[1], 0) << e.name;
  }
}

using Resources = qztest::HostBalancedTest;

TEST_F(Resources, ContentIsThreeCrLfLinesWithAnEmptyRoot) {
  const std::string content(QZ_ContentXML, QZ_ContentXMLSize);
  EXPECT_EQ(content,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<ZEBExpDLLRscContent>\r\n"
            "</ZEBExpDLLRscContent>\r\n");
  // The size leaves out a terminating null, so the last character is the line feed of the third
  // line.
  EXPECT_NE(content.back(), '\0');
}

TEST_F(Resources, VersionDataNamesTheLibrary) {
  EXPECT_EQ(QZ_Version.fileVersion[0], 36);
  EXPECT_EQ(QZ_Version.fileVersion[3], 249);
  EXPECT_EQ(QZ_Version.productVersion[3], 0);
  EXPECT_EQ(QZ_Version.fileFlagsMask, 0x3Fu);
  EXPECT_EQ(QZ_Version.language, 0x0809);
  // The string table's name is made of the language and the code page in hexadecimal: 0809, and
  // 04b0, which is 4 * 256 + 176 = 1200. The three values must be changed together.
  EXPECT_STREQ(QZ_Version.stringTable, "080904b0");
  EXPECT_EQ(QZ_Version.translationCodePage, 1200);
  std::set<std::string> keys;
  for (std::uint32_t i = 0; i < QZ_Version.stringCount; ++i) {
    keys.insert(QZ_Version.strings[i].key);
    if (std::strcmp(QZ_Version.strings[i].key, "OriginalFilename") == 0) {
      EXPECT_STREQ(QZ_Version.strings[i].value, "Tarnbrook360_1.dll");
    }
    if (std::strcmp(QZ_Version.strings[i].key, "FileVersion") == 0) {
      // The text repeats the numbers of the binary version, 36 first and 249 last, so both places
      // have to change with a new version.
      EXPECT_STREQ(QZ_Version.strings[i].value, "36, 0, 0, 249");
    }
  }
  // Keys are gathered in a set, so a repeated key would lower the count below 12.
  EXPECT_EQ(keys.size(), 12u);
  EXPECT_TRUE(keys.count("ProductName"));
}

}  // namespace
}  // namespace entry_points_test
