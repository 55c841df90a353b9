// The value types as the host sees them: their defaults, where each default
// comes from, and the invariants that hold over all 284 rows of the tables.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "common/host_balance.h"
#include "type_rows.h"
#include "zebexp/alloc.h"

namespace value_types_test {
namespace {

using qztest::DefaultOf;
using qztest::FindRow;
using qztest::Op;
using qztest::Render;
using qztest::Rows;
using qztest::TypeRow;

// Objects made by a row; deleting one runs its type's deleting destructor.
using Object = std::unique_ptr<QZ_VarParam>;

Object Make(const char* name, bool init = true) {
  const TypeRow* row = FindRow(name);
  return Object(row ? row->make(init) : nullptr);
}

// What a default operation answers, as the tables write it.
std::string Answer(const QZ_VarParam& object, Op op) {
  switch (op) {
    case qztest::kRow:
      return std::to_string(object.QZ_PQRow());
    case qztest::kCol:
      return std::to_string(object.QZ_PQCol());
    case qztest::kDescription:
      return std::string("\"") + object.QZ_DefaultDESCRIPTION() + "\"";
    default: {
      const QZ_Value* value = DefaultOf(object, op);
      return value ? Render(*value) : "(no such operation)";
    }
  }
}

bool IsValueObject(Op op) {
  return op != qztest::kRow && op != qztest::kCol && op != qztest::kDescription;
}

using ValueTypes = qztest::HostBalancedTest;

// Over every row of the four tables: each default the row marks is the
// type's own object, each it leaves unmarked is its base's very object (or
// equal constant); defaults lie within bounds; options default to one of
// their valid values; every physical quantity has one unit and one place;
// and the counts of types and overrides are those of the tables.
TEST_F(ValueTypes, EveryRowKeepsTheInvariants) {
  const std::size_t blocks = zebexp::LiveBlocks();
  int families[4] = {};
  int ownObjects[qztest::kOps] = {};
  int withoutValidValues = 0;
  std::map<std::string, std::tuple<std::string, int, int>> quantities;
  std::set<std::pair<int, int>> places;
  std::set<std::string> quantitiesAtNoPlace;

  for (const TypeRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    ++families[row.family];
    Object object(row.make(true));
    Object other(row.make(true));
    Object base(row.makeBase());
    EXPECT_EQ(object->SystemAttributeInitialisations(), 1);
    EXPECT_EQ(base->SystemAttributeInitialisations(), 0);

    for (int i = 0; i < qztest::kOps; ++i) {
      const Op op = static_cast<Op>(i);
      SCOPED_TRACE(qztest::kOpNames[op]);
      if (IsValueObject(op)) {
        const QZ_Value* own = DefaultOf(*object, op);
        if (own == nullptr) {
          EXPECT_FALSE(row.overrides[op]);  // the kind has no such operation
          continue;
        }
        EXPECT_EQ(own, DefaultOf(*object, op));  // the same object at every call ...
        EXPECT_EQ(own, DefaultOf(*other, op));   // ... and for every instance
        EXPECT_EQ(own != DefaultOf(*base, op), row.overrides[op]);
        ownObjects[op] += own != DefaultOf(*base, op) ? 1 : 0;
      } else if (!row.overrides[op]) {
        EXPECT_EQ(Answer(*object, op), Answer(*base, op));
      } else {
        ++ownObjects[op];
      }
    }

    // The host initialised the object from the most derived type's answers.
    EXPECT_EQ(Render(object->CurrentValue()), Answer(*object, qztest::kValue));
    EXPECT_EQ(object->CurrentRow(), object->QZ_PQRow());
    EXPECT_EQ(object->CurrentColumn(), object->QZ_PQCol());
    EXPECT_STREQ(object->CurrentDescription(), object->QZ_DefaultDESCRIPTION());

    const QZ_Value& value = *object->QZ_DefaultVALUE();
    switch (row.family) {
      case qztest::kRealVariable:
      case qztest::kRealParameter: {
        const QZ_Value& lower = *DefaultOf(*object, qztest::kLower);
        const QZ_Value& upper = *DefaultOf(*object, qztest::kUpper);
        ASSERT_EQ(value.ValueType(), YWValue::kReal);
        ASSERT_EQ(lower.ValueType(), YWValue::kReal);
        ASSERT_EQ(upper.ValueType(), YWValue::kReal);
        EXPECT_LE(lower.Real(), value.Real());
        EXPECT_LE(value.Real(), upper.Real());
        EXPECT_LT(lower.Real(), upper.Real());
        EXPECT_EQ(Render(object->CurrentLower()), Render(lower));
        EXPECT_EQ(Render(object->CurrentUpper()), Render(upper));

        const std::string quantity = DefaultOf(*object, qztest::kQuantity)->String();
        const std::string unit = DefaultOf(*object, qztest::kUnit)->String();
        EXPECT_EQ(object->CurrentQuantity().String(), quantity);
        EXPECT_EQ(object->CurrentUnit().String(), unit);
        if (quantity.empty()) {
          EXPECT_TRUE(unit.empty());
          EXPECT_EQ(object->QZ_PQRow(), 0);
          break;
        }
        const auto place = std::make_tuple(unit, object->QZ_PQRow(), object->QZ_PQCol());
        const auto known = quantities.emplace(quantity, place);
        EXPECT_EQ(known.first->second, place) << quantity << ": one unit and one place";
        places.emplace(object->QZ_PQRow(), object->QZ_PQCol());
        if (object->QZ_PQRow() == 0 && object->QZ_PQCol() == 0)
          quantitiesAtNoPlace.insert(quantity);
        break;
      }
      case qztest::kOption: {
        const QZ_Value& valid = *DefaultOf(*object, qztest::kValid);
        ASSERT_TRUE(valid.IsSet());
        EXPECT_EQ(Render(object->CurrentValidSet()), Render(valid));
        if (valid.SetSize() == 0) {  // the holder gives the valid set and the value
          ++withoutValidValues;
          EXPECT_FALSE(row.overrides[qztest::kValue]);
          break;
        }
        ASSERT_EQ(value.ValueType(), YWValue::kText);
        bool member = false;
        for (int i = 0; i < valid.SetSize(); ++i)
          member = member || std::strcmp(valid.String(i), value.String()) == 0;  // same case
        EXPECT_TRUE(member) << Render(value) << " in " << Render(valid);
        break;
      }
      case qztest::kIntegerParameter:
        EXPECT_EQ(value.ValueType(), YWValue::kInteger);
        break;
    }
  }

  EXPECT_EQ(families[qztest::kRealVariable], 189);
  EXPECT_EQ(families[qztest::kOption], 91);
  EXPECT_EQ(families[qztest::kRealParameter], 3);
  EXPECT_EQ(families[qztest::kIntegerParameter], 1);
  EXPECT_EQ(withoutValidValues, 5);

  const int expected[qztest::kOps] = {246, 165, 165, 96, 93, 96, 96, 1, 1, 91};
  for (int i = 0; i < qztest::kOps; ++i)
    EXPECT_EQ(ownObjects[i], expected[i]) << qztest::kOpNames[i];

  EXPECT_EQ(quantities.size(), 73u);
  EXPECT_EQ(places.size(), 59u);
  EXPECT_EQ(quantitiesAtNoPlace.size(), 12u);
  EXPECT_EQ(zebexp::LiveBlocks(), blocks);
}

// A default a type inherits is its base's very object, however far up the
// chain; a default it restates is an object of its own with the same value.
TEST_F(ValueTypes, InheritedDefaultsAreTheBasesObjectsRestatedOnesAreOwn) {
  struct Case {
    const char* type;
    const char* from;
    Op op;
    bool same;
  } cases[] = {
      {"MOLEFRACTION", "FRACTION", qztest::kLower, true},
      {"MOLEFRACTION_WIDE", "FRACTION", qztest::kValue, true},  // two levels up
      {"MOLEFRACTION_WIDE", "MOLEFRACTION", qztest::kQuantity, true},
      {"VAPFRACTION_WIDE", "FRACTION", qztest::kValue, false},  // restates 0.5
      {"FLOW_MOL_LIQ", "FLOW_MOL", qztest::kValue, false},      // restates 10.0
      {"FLOW_MOL_LIQ_REV", "FLOW_MOL_REV", qztest::kLower, false},
      {"FLOW_MOL_LIQ_REV", "FLOW_MOL", qztest::kUnit, true},
      {"ANGLE_RAD", "ANGLE", qztest::kValue, true},
      {"ANGLE_RAD", "ANGLE", qztest::kUpper, true},
      {"DENS_MASS_LIQ", "DENS_MASS", qztest::kQuantity, true},
      {"GIBBS_MOL_SOL", "GIBBS_MOL", qztest::kQuantity, false},  // restates "MolarEnthalpy"
      {"MOLE_PERCENT", "PERCENT", qztest::kUnit, true},
      {"PERCENTU", "PERCENT", qztest::kQuantity, true},
      {"RXNPHASEDEF", "PHASETYPE_VEXRXNRATE", qztest::kValid, false},  // twins, not shared
      {"COMPBASISVAL_MATERIALSTREAM", "COMPBASISVAL_POLYMERSTREAM", qztest::kValue, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + qztest::kOpNames[c.op] + " from " + c.from);
    Object type = Make(c.type, false);
    Object from = Make(c.from, false);
    ASSERT_TRUE(type && from);
    EXPECT_EQ(DefaultOf(*type, c.op) == DefaultOf(*from, c.op), c.same);
    EXPECT_EQ(Answer(*type, c.op), Answer(*from, c.op));
  }
}

// Rows whose data look odd and are meant that way, and the defaults the
// host supplies where a type overrides nothing.
TEST_F(ValueTypes, OddRowsKeepTheirData) {
  struct Case {
    const char* type;
    Op op;
    const char* answer;
  } cases[] = {
      {"FLOW_MOL", qztest::kValue, "10.0"},  // a real, though whole
      {"HOLDUP_HEAT_LIQ", qztest::kValue, "-1.0"},
      {"HOLDUP_HEAT_VAP", qztest::kValue, "1.0"},
      {"GIBBS_MOL_VAP", qztest::kQuantity, "\"MolarEnthalpy\""},
      {"GIBBS_MOL_SOL", qztest::kCol, "11"},
      {"GIBB_MOL_SOL", qztest::kQuantity, "\"MolarGibbs\""},
      {"GIBB_MOL_SOL", qztest::kCol, "10"},
      {"MOLE_PERCENT", qztest::kUnit, "\"%\""},
      {"MOLE_PERCENT", qztest::kRow, "0"},
      {"REFTEMP", qztest::kLower, "27.0"},
      {"NEGATIVE", qztest::kUpper, "-1e-09"},
      {"COMPONENTATTRIBUTE", qztest::kValue, "1e+35"},
      {"PACKINGFACTORTPSR", qztest::kUpper, "2e+35"},
      {"POLATTRATES", qztest::kScale, "1000.0"},
      {"DIFFUS_LIQ", qztest::kValue, "1.5e-05"},
      {"TIMESCALERPARAMETER", qztest::kDescription, "\"Seconds per model time unit\""},
      {"TIMESCALERPARAMETER", qztest::kValue, "3600.0"},
      {"INTEGERPARAMETER0_VEXRXNBASECFG", qztest::kValue, "int 0"},
      {"FEEDSPECTYPE_MATERIALSTREAM", qztest::kValue, "\" \""},
      {"FEEDSPECTYPE_POLYMERSTREAM", qztest::kValid,
       "{\" \", \"PV\", \"PVm\", \"TP\", \"TV\", \"TVm\"}"},
      {"POLKINETICSTYPE", qztest::kValid, "{\"\", \"Free-Radical\", \"Zeigler Natta\"}"},
      {"KLLSPECTYPE_PROPS_LLE", qztest::kValid,
       "{\"KLL correlation\", \"Property method\", \"Property method, rigorous\"}"},
      {"LOGICGATYPE_LOGICGATE", qztest::kValid,
       "{\"AND\", \"Latch\", \"NAND\", \"NOR\", \"NOT\", \"OffDelay\", \"OnDelay\", \"OR\", "
       "\"XNOR\", "
       "\"XOR\"}"},
      {"FRICTIONTYPE", qztest::kValid,
       "{\"Angel-Welchon-Ros\", \"Beggs-Brill\", \"Darcy\", \"Dukler\", \"Ergun\", "
       "\"Hagedorn-Brown\", "
       "\"Marlock\", \"Lockhart-Martinelli\", \"Orkiszewski\", \"Slack\"}"},
      {"HOLDUPTYPE", qztest::kValid,
       "{\"Angel-Welchon-Ros\", \"Beggs-Brill\", \"Darcy\", \"Eaton\", \"Flanigan\", "
       "\"Hagedorn-Brown\", \"Hoogendorn\", \"Marlock\", \"Hughmark\", \"Lockhart-Martinelli\", "
       "\"Orkiszewski\", \"Rouhani\", \"Slack\"}"},
      {"THERMALEFFICTYPE", qztest::kValue, "\"None\""},
      {"CUSTOMVARCOMPPARAM_CUSTOMVARSTRUCT", qztest::kValid, "{}"},
      // What the host answers where no type of the chain overrides.
      {"CUSTOMVARCOMPPARAM_CUSTOMVARSTRUCT", qztest::kValue, "\"\""},
      {"COMPONENTATTRIBUTE", qztest::kLower, "-1e+37"},
      {"COMPONENTATTRIBUTE", qztest::kUpper, "1e+37"},
      {"FRACTION", qztest::kScale, "1.0"},
      {"K_VALUE", qztest::kQuantity, "\"\""},
      {"FLASHSMOOTHTOL", qztest::kDescription, "\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + qztest::kOpNames[c.op]);
    Object type = Make(c.type);
    ASSERT_TRUE(type);
    EXPECT_EQ(Answer(*type, c.op), c.answer);
  }

  // The description is one constant text, the same pointer at every call.
  Object scaler = Make("TIMESCALERPARAMETER");
  EXPECT_EQ(scaler->QZ_DefaultDESCRIPTION(), scaler->QZ_DefaultDESCRIPTION());
}

}  // namespace
}  // namespace value_types_test
