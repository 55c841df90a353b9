// Members found by name as the host compares names (without regard to case,
// the first registered of a name first) while members come, move and go;
// the registration order kept while members leave in any order; two ports
// connected member by member by name; the call log's text made only while
// it records. Each runs on a small container and on a large one, which the
// host searches through an index of its names.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/host_balance.h"
#include "quorlith/generic.h"
#include "zebexp/log.h"
#include "zebexp/problem.h"
#include "zebexp/vars.h"

namespace members_by_name_test {
namespace {

using Names = std::vector<std::string>;
using Variable = std::unique_ptr<QZ_REALVARIABLE>;

Names Registered(const QZ_Container& owner) {
  Names out;
  for (int i = 0; i < owner.PropertyCount(); ++i) out.push_back(owner.Property(i)->Name());
  return out;
}

std::string Nth(const char* prefix, int i) { return prefix + std::to_string(i); }

class MembersByName : public qztest::HostBalancedTest, public ::testing::WithParamInterface<int> {
 protected:
  // GetParam() variables registered with `owner` as M0, M1, ...
  std::vector<Variable> Register(QZ_Container& owner) {
    std::vector<Variable> members;
    for (int i = 0; i < GetParam(); ++i) {
      members.push_back(std::make_unique<QZ_REALVARIABLE>());
      members.back()->AddProperty(&owner, Nth("M", i).c_str(), nullptr, 0, false);
    }
    return members;
  }
};

TEST_P(MembersByName, FindsMembersAsTheyComeMoveAndGo) {
  const int n = GetParam();
  auto owner = std::make_unique<QZ_GENERICMODEL>();
  QZ_GENERICMODEL other;
  std::vector<Variable> m;
  for (int i = 0; i < n; ++i) {
    m.push_back(std::make_unique<QZ_REALVARIABLE>());
    m.back()->AddProperty(owner.get(), Nth("M", i).c_str(), nullptr, 0, false);
    // Searched while it grows: whatever the host builds at a search must
    // follow later registrations.
    ASSERT_EQ(owner->FindProperty(Nth("m", i).c_str()), m[i].get()) << i;
  }
  EXPECT_EQ(owner->FindProperty("M"), nullptr);
  EXPECT_EQ(owner->FindProperty(nullptr), nullptr);
  EXPECT_EQ(owner->FindProperty(Nth("M", n - 1).c_str()), m[n - 1].get());

  // A second member of a name stands behind the first and in for it.
  QZ_REALVARIABLE twin;
  twin.AddProperty(owner.get(), "m3", nullptr, 0, false);
  EXPECT_EQ(owner->FindProperty("M3"), m[3].get());
  m[3].reset();
  EXPECT_EQ(owner->FindProperty("M3"), &twin);

  // Registered with another owner: found there only, under its new name.
  m[1]->AddProperty(&other, "Moved", nullptr, 0, false);
  EXPECT_EQ(owner->FindProperty("M1"), nullptr);
  EXPECT_EQ(other.FindProperty("MOVED"), m[1].get());
  // Registered again with the same owner: moves to the end, found once.
  m[2]->AddProperty(owner.get(), "M2", nullptr, 0, false);
  EXPECT_EQ(owner->FindProperty("m2"), m[2].get());

  Names expected{"M0"};
  for (int i = 4; i < n; ++i) expected.push_back(Nth("M", i));
  expected.insert(expected.end(), {"m3", "M2"});
  EXPECT_EQ(Registered(*owner), expected);

  // The owner goes first: its members are nobody's, and can go after it.
  owner.reset();
  EXPECT_EQ(m[0]->Owner(), nullptr);
  EXPECT_EQ(twin.Owner(), nullptr);
  EXPECT_EQ(m[1]->Owner(), &other);
  m.clear();
  EXPECT_EQ(other.PropertyCount(), 0);
}

TEST_P(MembersByName, KeepsRegistrationOrderWhileMembersLeave) {
  const int n = GetParam();
  QZ_GENERICMODEL owner;
  std::vector<Variable> m = Register(owner);
  Names expected;
  for (int i = 0; i < n; ++i) expected.push_back(Nth("M", i));
  auto leave = [&](int i) {
    const std::string name = Nth("M", i);
    m[i].reset();
    expected.erase(std::find(expected.begin(), expected.end(), name));
    EXPECT_EQ(owner.FindProperty(name.c_str()), nullptr) << name;
  };
  // The middle, the last, the first; read by position; then more, both
  // before and after the places already read.
  for (int i : {n / 2, n - 1, 0}) leave(i);
  EXPECT_EQ(Registered(owner), expected);
  for (int i : {1, n - 2, n / 2 + 1}) leave(i);
  EXPECT_EQ(owner.PropertyCount(), n - 6);
  EXPECT_EQ(Registered(owner), expected);
  for (const std::string& name : expected) {
    QZ_Type* found = owner.FindProperty(name.c_str());
    ASSERT_NE(found, nullptr) << name;
    EXPECT_STREQ(found->Name(), name.c_str());
  }
  EXPECT_EQ(owner.Property(n - 6), nullptr);
  EXPECT_EQ(owner.Property(-1), nullptr);

  // More join after the list closed up, enough of them to be sorted in with
  // the others; then some of each leave and the list closes up again.
  std::vector<Variable> later;
  for (int i = 0; i < 40; ++i) {
    later.push_back(std::make_unique<QZ_REALVARIABLE>());
    later.back()->AddProperty(&owner, Nth("L", i).c_str(), nullptr, 0, false);
    expected.push_back(Nth("L", i));
  }
  for (int i : {2, 3}) leave(i);
  for (int i : {0, 17, 39}) {
    const std::string name = Nth("L", i);
    later[static_cast<std::size_t>(i)].reset();
    expected.erase(std::find(expected.begin(), expected.end(), name));
  }
  EXPECT_EQ(Registered(owner), expected);
  for (const std::string& name : expected) {
    QZ_Type* found = owner.FindProperty(name.c_str());
    ASSERT_NE(found, nullptr) << name;
    EXPECT_STREQ(found->Name(), name.c_str());
  }
  EXPECT_EQ(owner.FindProperty("L17"), nullptr);
  m.clear();
  later.clear();
  EXPECT_EQ(owner.PropertyCount(), 0);
}

// A port of real variables registered in its constructor, X0, X1, ... or
// in reverse order and another case (x39, x38, ...); ports of this class
// connect with each other.
class NamedPort : public QZ_GENERICPORT {
 public:
  NamedPort(int n, bool reversed) {
    for (int i = 0; i < n; ++i) {
      const int k = reversed ? n - 1 - i : i;
      m_members.push_back(std::make_unique<QZ_REALVARIABLE>());
      m_members.back()->AddProperty(this, Nth(reversed ? "x" : "X", k).c_str(), nullptr, 0, false);
    }
  }
  const char* QZ_DefaultDESCRIPTION() const override { return "NAMEDPORT"; }
  bool ContainerDerivesFrom(const char* id) const override {
    return id != nullptr && std::strcmp(id, "NAMEDPORT") == 0;
  }

 private:
  std::vector<Variable> m_members;
};

QZ_VarParam* ConnectionFlag(QZ_PortType& port) {
  auto* generic = dynamic_cast<QZ_GENERICPORT*>(&port);
  return generic != nullptr ? &generic->IsConnected : nullptr;
}

TEST_P(MembersByName, ConnectsPortsMemberByMemberByName) {
  const int n = GetParam();
  zebexp::Problem problem(&ConnectionFlag);
  ASSERT_TRUE(problem.Add("A", new NamedPort(n, false)));
  ASSERT_TRUE(problem.Add("B", new NamedPort(n, true)));
  std::string why;
  ASSERT_TRUE(problem.Connect("A", "B", &why)) << why;
  ASSERT_TRUE(problem.Build(&why)) << why;
  for (int i = 0; i < n; ++i) {
    auto* a = dynamic_cast<QZ_Variable*>(problem.Find(("A." + Nth("X", i)).c_str()));
    ASSERT_NE(a, nullptr) << i;
    EXPECT_EQ(problem.GroupName(a), "A." + Nth("X", i) + " = B." + Nth("x", i));
  }
}

INSTANTIATE_TEST_SUITE_P(SmallAndLarge, MembersByName, ::testing::Values(8, 40));

using CallLogText = qztest::HostBalancedTest;

TEST_F(CallLogText, IsMadeOnlyWhileRecording) {
  zebexp::CallLog& log = zebexp::CallLog::Get();
  int made = 0;
  auto text = [&made] {
    ++made;
    return std::string("made");
  };
  log.SetEnabled(false);
  log.Record("Lazy", nullptr, nullptr, text);
  QZ_GENERICMODEL owner;
  QZ_REALVARIABLE w;
  w.AddProperty(&owner, "W", "Work", 0, false);
  EXPECT_TRUE(log.Calls().empty());
  EXPECT_EQ(made, 0);

  log.SetEnabled(true);
  log.Record("Lazy", &owner, &w, text);
  w.AddProperty(&owner, "W", "Work", 8, true);
  ASSERT_EQ(log.Calls().size(), 2u);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(log.Calls()[0].text, "made");
  EXPECT_EQ(log.Calls()[0].self, &owner);
  EXPECT_EQ(log.Calls()[1].text, "W desc=Work dir=8 flag=1");
}

}  // namespace
}  // namespace members_by_name_test
