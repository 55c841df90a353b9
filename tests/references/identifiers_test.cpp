// Every external and virtual reference of the library: the identifier of its
// declared type, and the default instance its virtual reference builds; the
// host's own external references; dereferences of every kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "holders.h"

namespace identifiers_test {
namespace {

using reftest::ReferenceTest;

// One row per type of the library: the identifier both references must give
// (the very pointer of the class that declares it), and, for a model, port or
// structure type, its text.
struct Row {
  const char* type;
  const char* (*expected)();
  const char* text;  // null: a host base's identifier, whose text is the host's
  const char* (*externalTypeName)();
  const char* (*virtualBaseType)();
  bool (*defaultIsExactlyT)();
};

template <class T>
const char* ExternalTypeName() {
  QZ_External<T> reference;
  return reference.ExternalTypeName();
}

template <class T>
const char* VirtualBaseType() {
  QZ_Virtual<T> reference;
  return reference.VirtualBaseType();
}

// A new object of exactly T, registered nowhere, with no reference added;
// its deleting destructor gives the block back.
template <class T>
bool DefaultIsExactlyT() {
  QZ_Virtual<T> reference;
  QZ_Type* object = reference.NewDefaultVirtual();
  const bool exact = object != nullptr && typeid(*object) == typeid(T) &&
                     object->Owner() == nullptr && object->RefCount() == 0 &&
                     reference.VirtualLink() == nullptr;
  delete object;
  return exact;
}

#define QZ_ROW(T, EXPECTED, TEXT) \
  Row{#T, &EXPECTED, TEXT, &ExternalTypeName<T>, &VirtualBaseType<T>, &DefaultIsExactlyT<T>},

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
#define QZ_MODEL(NAME, BASE) QZ_ROW(QZ_##NAME, QZ_##NAME::QZ_ContainerId, "Model " #NAME "\tV10")
#define QZ_PORT(NAME, BASE) QZ_ROW(QZ_##NAME, QZ_##NAME::QZ_ContainerId, "Port " #NAME "\tV10")
#define QZ_STRUCTURE(NAME, BASE) \
  QZ_ROW(QZ_##NAME, QZ_##NAME::QZ_ContainerId, "Structure " #NAME "\tV10")
#include "catalog/container_types.def"
#define QZ_PORT(NAME, BASE)                                              \
  QZ_ROW(QZ_QZ_MI##NAME, QZ_MULTIPORT_BaseType::QZ_ContainerId, nullptr) \
  QZ_ROW(QZ_QZ_MO##NAME, QZ_MULTIPORT_BaseType::QZ_ContainerId, nullptr) \
  QZ_ROW(QZ_QZ_MIO##NAME, QZ_MULTIPORT_BaseType::QZ_ContainerId, nullptr)
#include "catalog/container_types.def"
#define QZ_REAL_VARIABLE(GROUP, NAME, ...) \
  QZ_ROW(QZ_##NAME, QZ_REALVARIABLE::QZ_ContainerId, nullptr)
#include "types/real_variable_types.def"
#define QZ_OPTION_TYPE(NAME, ...) QZ_ROW(QZ_##NAME, QZ_STRINGPARAMETER::QZ_ContainerId, nullptr)
#include "types/option_types.def"
#define QZ_REAL_PARAMETER(NAME, ...) QZ_ROW(QZ_##NAME, QZ_REALPARAMETER::QZ_ContainerId, nullptr)
#include "types/real_parameter_types.def"
#define QZ_INTEGER_PARAMETER(NAME, ...) \
  QZ_ROW(QZ_##NAME, QZ_INTEGERPARAMETER::QZ_ContainerId, nullptr)
#include "types/integer_parameter_types.def"
// The arrays over values, then those over the container types.
#define QZ_ARRAY_ROW(KIND, ELEMENT, CATEGORY)                         \
  Row{"QZ_ARRAY_" #KIND "<QZ_" #ELEMENT ">",                          \
      &QZ_Matrix::QZ_ContainerId,                                     \
      nullptr,                                                        \
      &ExternalTypeName<QZ_ARRAY_##KIND<QZ_##ELEMENT, QZ_##ELEMENT>>, \
      &VirtualBaseType<QZ_ARRAY_##KIND<QZ_##ELEMENT, QZ_##ELEMENT>>,  \
      &DefaultIsExactlyT<QZ_ARRAY_##KIND<QZ_##ELEMENT, QZ_##ELEMENT>>},
#define QZ_ARRAY QZ_ARRAY_ROW
#include "base/array_types.def"
#define QZ_ARRAY QZ_ARRAY_ROW
#include "catalog/container_types.def"
#undef QZ_ARRAY_ROW
  };
  return rows;
}

class IdentifierTest : public ReferenceTest {};

TEST_F(IdentifierTest, EveryTypeAnswersTheIdentifierOfItsKindAndBuildsItsDefaultInstance) {
  ASSERT_EQ(Rows().size(), 573u);
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.type);
    const char* expected = row.expected();
    EXPECT_EQ(row.externalTypeName(), expected) << "not passed on unchanged";
    EXPECT_EQ(row.virtualBaseType(), expected) << "not passed on unchanged";
    if (row.text != nullptr) {
      EXPECT_STREQ(expected, row.text);
    }
    EXPECT_TRUE(row.defaultIsExactlyT());
  }
}

// A type derived from another library type answers its own identifier; a
// value type derived from another answers its host root's.
TEST_F(IdentifierTest, DerivedTypes) {
  EXPECT_STREQ(QZ_External<QZ_MOLEFRACTIONPORT>().ExternalTypeName(), "Port MOLEFRACTIONPORT\tV10");
  EXPECT_STREQ(QZ_Virtual<QZ_VEXRXNCFG>().VirtualBaseType(), "Structure VEXRXNCFG\tV10");
  EXPECT_EQ(QZ_External<QZ_MOLEFRACTION>().ExternalTypeName(), QZ_REALVARIABLE::QZ_ContainerId());
  EXPECT_EQ(QZ_Virtual<QZ_FLOW_MOL_LIQ>().VirtualBaseType(),
            QZ_Virtual<QZ_CAT_FRACTION>().VirtualBaseType());
}

// The host's own instantiations: the library holds them like its own.
TEST_F(IdentifierTest, HostExternalsOverHostTypes) {
  EXPECT_EQ(QZ_External<QZ_INTEGERPARAMETER>().ExternalTypeName(),
            QZ_INTEGERPARAMETER::QZ_ContainerId());
  EXPECT_EQ(QZ_External<QZ_STRINGPARAMETER>().ExternalTypeName(),
            QZ_STRINGPARAMETER::QZ_ContainerId());
  EXPECT_EQ(QZ_External<QZ_REALPARAMETER>().ExternalTypeName(), QZ_REALPARAMETER::QZ_ContainerId());
  EXPECT_EQ(QZ_External<QZ_STRINGSET>().ExternalTypeName(), QZ_STRINGSET::QZ_ContainerId());

  QZ_INTEGERPARAMETER icfg;
  QZ_External<QZ_INTEGERPARAMETER> reference;
  EXPECT_EQ(reference.Owner(), nullptr);
  reference.Link(&icfg);
  EXPECT_EQ(&*reference, &icfg);
  QZ_External<QZ_INTEGERPARAMETER> copy(reference);
  EXPECT_EQ(&*copy, &icfg);
}

// The dereference of each kind is the very object the host bound.
TEST_F(IdentifierTest, DereferenceGivesTheBoundObject) {
  QZ_TEMPERATURE t;
  QZ_External<QZ_TEMPERATURE> external;
  EXPECT_EQ(external.ExternalLink(), nullptr);
  external.Link(&t);
  EXPECT_EQ(&*external, &t);
  QZ_External<QZ_TEMPERATURE> assigned;
  assigned = external;
  EXPECT_EQ(&*assigned, &t);

  QZ_ARRAY_I<QZ_VEXRXNBASECFGMODEL, QZ_VEXRXNBASECFGMODEL> models;
  QZ_Virtual<QZ_ARRAY_I<QZ_VEXRXNBASECFGMODEL, QZ_VEXRXNBASECFGMODEL>> virtualArray;
  virtualArray.Attach(&models);
  EXPECT_EQ(&*virtualArray, &models);
  EXPECT_EQ(virtualArray.SystemAttributeInitialisations(), 1);

  zebexp::Simulation simulation;
  QZ_VEXRXNCFG configuration(true, nullptr);
  ASSERT_TRUE(simulation.AddGlobalStructure("RXNCFG1", &configuration));
  reftest::OrderedHolder holder;
  holder.IRXNCFG.SetCurrentValue(YWValue("rxncfg1"));
  simulation.Bind(holder);
  EXPECT_EQ(&*holder.IRXNCFG, &configuration);
  EXPECT_EQ(&static_cast<QZ_VEXRXNCFG&>(holder.IRXNCFG), &configuration);
  EXPECT_EQ(static_cast<QZ_Type*>(&*holder.m_globals.CIS_FLOW_SCALE),
            simulation.Global("CIS_FLOW_SCALE"));
  EXPECT_NE(simulation.Global("CIS_FLOW_SCALE"), simulation.Global("CISFLOW_SCALE"));
}

#ifndef NDEBUG
using IdentifierDeathTest = IdentifierTest;
TEST_F(IdentifierDeathTest, DereferencingAnUnboundReferenceAssertsInDebugBuilds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QZ_External<QZ_TEMPERATURE> external;
  EXPECT_DEATH((void)&*external, "before the host bound it");
  QZ_Virtual<QZ_POWER> placeholder;
  EXPECT_DEATH((void)&*placeholder, "before the host attached");
  QZ_Global<QZ_REALPARAMETER> link;
  EXPECT_DEATH((void)&*link, "before the host bound it");
  QZ_GLOBALSTRUCTUREREFNAME<QZ_CHEMISTRY> structure;
  EXPECT_DEATH((void)&*structure, "before the host bound it");
}
#endif

}  // namespace
}  // namespace identifiers_test
