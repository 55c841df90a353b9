// The user's settings of a problem: values by path, component lists and
// their options, globals, and the specifications of variables.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "problem/state.h"
#include "program.h"
#include "zebexp/procedures.h"
#include "zebexp/simulation.h"
#include "zebexp/vars.h"

namespace zebexp {

// Applies what the user sets, by path or by name, and refuses through Fail with a reason. The two
// templates serve both text and YWValue input; the public overloads only pick the type. Settings
// of parameters, lists and globals end in Changed(), which drops the build and asks for a new
// step. Fix, Free and SetValue instead write to the variables through OnVariable, across a matched
// group, without calling Changed(). They record in `given` and `before` which variables got a
// value and what they held earlier, which the queries at the end read.
template <class Given>
bool Problem::State::Set(Problem& problem, const char* path, const Given& given, std::string* why) {
  const std::string at = path != nullptr ? path : "";
  QZ_Type* object = Resolve(at);
  auto* target = dynamic_cast<QZ_VarParam*>(object);
  // A null object also casts to null, so this test must come first to tell a path that names
  // nothing from one that names the wrong kind.
  if (object == nullptr) return Fail(why, "no parameter, option, set or variable " + at);
  if (target == nullptr) return Fail(why, at + " is no parameter, option, set or variable");
  YWValue value;
  std::string refusal;
  if (!ValueFor(*target, given, at, value, refusal)) return Fail(why, refusal);
  // A variable goes through SetValue so that its whole matched group takes the value and the
  // earlier one is recorded. This path returns before Changed(), so it does not drop the build
  // here.
  if (dynamic_cast<QZ_Variable*>(target) != nullptr)
    return problem.SetValue(at.c_str(), value.Real(), why);
  target->SetCurrentValue(value);
  Changed();
  return true;
}

// A global that exists is set at once. One that does not is held in `pending` under its name as
// long as the step has not run; after that an unknown name is refused.
template <class Given>
bool Problem::State::SetGlobal(const char* name, const Given& given, std::string* why,
                               std::vector<std::pair<std::string, Given>>& pending) {
  const std::string key = name != nullptr ? name : "";
  if (key.empty()) return Fail(why, "a global parameter needs a name");
  Unrefuse(key);
  if (auto* global = dynamic_cast<QZ_VarParam*>(simulation.Global(key.c_str()))) {
    if (!SetGlobalNow(*global, key, given, why)) return false;
    Changed();
    return true;
  }
  if (stepRan) return Fail(why, "no global parameter " + key + ": no instance links it");
  const auto same =
      std::find_if(pending.begin(), pending.end(), [&](const auto& p) { return p.first == key; });
  // A later setting replaces the pending one of the same name: 3 and then 4 leaves one entry
  // holding 4.
  if (same != pending.end())
    same->second = given;
  else
    pending.emplace_back(key, given);
  Changed();
  return true;
}

bool Problem::Set(const char* path, const char* text, std::string* why) {
  return m_state->Set(*this, path, std::string(text != nullptr ? text : ""), why);
}

bool Problem::Set(const char* path, const YWValue& value, std::string* why) {
  return m_state->Set(*this, path, value, why);
}

bool Problem::SetComponents(const char* path, const std::vector<std::string>& components,
                            std::string* why) {
  State& s = *m_state;
  QZ_COMPONENTLISTNAME* list = nullptr;
  bool contained = false;
  if (!s.ListAt(path != nullptr ? path : "", list, contained, why)) return false;
  std::vector<const char*> names;
  // The pointers borrow from the strings in `components`, which outlive the call below.
  for (const std::string& c : components) names.push_back(c.c_str());
  list->SetComponents(names.data(), static_cast<int>(names.size()));
  // Only a list that ListAt reports as contained gets an entry in ownLists.
  if (contained) s.ownLists[list].components = true;
  s.Changed();
  return true;
}

bool Problem::DefineList(const char* name, const std::vector<std::string>& components,
                         std::string* why) {
  if (name == nullptr || *name == '\0') return Fail(why, "a named list needs a name");
  std::vector<const char*> names;
  for (const std::string& c : components) names.push_back(c.c_str());
  DefineComponentList(name, names.data(), static_cast<int>(names.size()));
  m_state->Changed();
  return true;
}

bool Problem::SetListOption(const char* list, const char* option,
                            const std::vector<std::string>& values, std::string* why) {
  State& s = *m_state;
  const std::string name = list != nullptr ? list : "";
  const std::string key = option != nullptr ? option : "";
  if (key.empty()) return Fail(why, "an option needs a name");
  QZ_StrSetValue set;
  for (const std::string& v : values) set.Add(v.c_str());
  // A named list is tried first; only when none has this name is it read as the path of a list.
  if (QZ_ComponentListOptionArray* named = ComponentListOptions(name.c_str())) {
    named->SetOption(key.c_str(), set);
    s.Changed();
    return true;
  }
  QZ_COMPONENTLISTNAME* own = nullptr;
  bool contained = false;
  // ListAt's reason goes to a local string so that the message can report both failed lookups.
  std::string refusal;
  if (!s.ListAt(name, own, contained, &refusal))
    return Fail(why, "no named list " + name + ", and " + refusal);
  own->OptionArray().SetOption(key.c_str(), set);
  if (contained) {
    auto& options = s.ownLists[own].options;
    // Names are matched with CompareCI, so an option set again under a name it holds equal
    // replaces the entry instead of adding a second.
    const auto same = std::find_if(options.begin(), options.end(), [&](const auto& o) {
      return YWValue::CompareCI(o.first.c_str(), key.c_str()) == 0;
    });
    if (same != options.end())
      same->second = set;
    else
      options.emplace_back(key, set);
  }
  s.Changed();
  return true;
}

bool Problem::SetGlobal(const char* name, const char* text, std::string* why) {
  return m_state->SetGlobal(name, std::string(text != nullptr ? text : ""), why,
                            m_state->pendingText);
}

bool Problem::SetGlobal(const char* name, const YWValue& value, std::string* why) {
  return m_state->SetGlobal(name, value, why, m_state->pendingValue);
}

namespace {

// A bound's number; false when it holds none.
bool BoundOf(const YWValue& bound, double& x) {
  if (bound.ValueType() == YWValue::kInteger) {
    x = bound.Integer();
    return true;
  }
  // NaN counts as no number, so a NaN bound sets no limit and a NaN value is not checked.
  if (bound.ValueType() != YWValue::kReal || std::isnan(bound.Real())) return false;
  x = bound.Real();
  return true;
}

std::string NumberText(double x) {
  char text[32];
  // Ten significant digits: 32767 prints as 32767 and a third as 0.3333333333. With sign, point
  // and exponent that stays well inside the 32 characters.
  std::snprintf(text, sizeof text, "%.10g", x);
  return text;
}

}  // namespace

// A count or a real parameter the user set is checked against the bounds
// only once the step has run: the library's assignments give and move them
// (a gate's input count is at least 1, a table's points at most 32767).
bool Problem::State::UserValuesWithinBounds(std::string& why) {
  // Stops at the first value out of bounds and describes that one in `why`, which is left alone
  // when all pass.
  for (QZ_Type* object : Snapshot()) {
    auto* parameter = kinds.As<QZ_VarParam>(object);
    if (parameter == nullptr || !parameter->HasUserValue()) continue;
    if (dynamic_cast<QZ_INTEGERPARAMETER*>(parameter) == nullptr &&
        dynamic_cast<QZ_REALPARAMETER*>(parameter) == nullptr)
      continue;
    double value = 0, lower = 0, upper = 0;
    if (!BoundOf(parameter->CurrentValue(), value)) continue;
    const bool hasLower = BoundOf(parameter->CurrentAttribute(Attribute::kLower), lower);
    const bool hasUpper = BoundOf(parameter->CurrentAttribute(Attribute::kUpper), upper);
    // Bounds are inclusive, and a missing one does not limit. A value of 0 with lower bound 1 is
    // refused with the advice to set it to 1 or more, while 1 passes.
    if (hasLower && value < lower) {
      const std::string name = PathOf(parameter);
      why = name + " is " + NumberText(value) + ", below its lower bound " + NumberText(lower) +
            ": set it to " + NumberText(lower) + " or more";
      return false;
    }
    if (hasUpper && value > upper) {
      const std::string name = PathOf(parameter);
      why = name + " is " + NumberText(value) + ", above its upper bound " + NumberText(upper) +
            ": set it to " + NumberText(upper) + " or less";
      return false;
    }
  }
  return true;
}

namespace {

template <class Apply>
bool OnVariable(const Problem& problem, const char* path, std::string* why, const Apply& apply) {
  const std::string text = path != nullptr ? path : "";
  QZ_Type* object = problem.Find(text.c_str());
  auto* variable = dynamic_cast<QZ_Variable*>(object);
  if (object == nullptr) return Fail(why, "no variable " + text);
  if (variable == nullptr) return Fail(why, text + " is no variable");
  const Problem::Group group = problem.Matched(variable);
  if (group.empty()) {
    apply(*variable);
  } else {
    // The group includes the variable named, so it gets `apply` once, like the other members.
    for (QZ_Variable* v : group) apply(*v);
  }
  return true;
}

}  // namespace

// The value goes to every member of the group, but only the variable named becomes fixed. Fixing b
// at 5 in a group of a and b leaves both at 5 and a's specification as it was; Groups::Propagate
// then finds b as the source.
bool Problem::Fix(const char* path, double value, std::string* why) {
  std::unordered_set<const QZ_Variable*>& given = m_state->given;
  if (!OnVariable(*this, path, why, [value, &given](QZ_Variable& v) {
        v.SetCurrentValue(value);
        given.insert(&v);
      }))
    return false;
  // The unchecked cast relies on OnVariable having just found a variable at this path.
  static_cast<QZ_Variable*>(Find(path))->SPEC().SetCurrentValue(YWValue(QZ_SPEC_FIXED));
  return true;
}

// Frees the fix the variable named holds: its own, as Fix fixes the one
// named, so that of a group fixed at two members the other's fix stands;
// where it holds none, the fix its connection brings it (every member's).
bool Problem::Free(const char* path, std::string* why) {
  // Only the specification changes; the variable keeps its value and its place in `given`.
  const auto unfix = [](QZ_Variable& v) { v.SPEC().SetCurrentValue(YWValue(QZ_SPEC_FREE)); };
  auto* named = path != nullptr ? dynamic_cast<QZ_Variable*>(Find(path)) : nullptr;
  if (named != nullptr && named->CurrentSpec() == QZ_SPEC_FIXED) {
    unfix(*named);
    return true;
  }
  return OnVariable(*this, path, why, unfix);
}

bool Problem::SetValue(const char* path, double value, std::string* why) {
  std::unordered_set<const QZ_Variable*>& given = m_state->given;
  std::unordered_map<const QZ_Variable*, double>& before = m_state->before;
  return OnVariable(*this, path, why, [value, &given, &before](QZ_Variable& v) {
    // This must run before the value is overwritten. emplace leaves an existing entry alone, so a
    // variable at 1 that is set to 5 and then to 7 still has 1 recorded.
    before.emplace(&v, detail::NumberOf(v.CurrentValue()));
    v.SetCurrentValue(value);
    given.insert(&v);
  });
}

bool Problem::ValueGiven(const QZ_Variable* variable) const {
  return m_state->given.count(variable) != 0;
}

// Fix fills `given` but not `before`, so a fixed value alone does not make this true.
bool Problem::StartsGiven() const { return !m_state->before.empty(); }

// `value` is written only when an entry is found.
bool Problem::ValueBefore(const QZ_Variable* variable, double& value) const {
  const auto found = m_state->before.find(variable);
  if (found == m_state->before.end()) return false;
  value = found->second;
  return true;
}

}  // namespace zebexp
