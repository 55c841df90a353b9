// The values a user gives a problem's objects, checked against what each
// object takes.
#pragma once

#include <string>

#include "zebexp/vars.h"

namespace zebexp {

std::string Quoted(const std::string& text);
// The value `target` takes for the user's `given` (see Problem::Set);
// false, with `why`, for a value its kind does not take. `name` names the
// target in messages.
bool Checked(QZ_VarParam& target, const YWValue& given, const std::string& name, YWValue& out,
             std::string& why);
// The value `target` takes for the user's text or value.
bool ValueFor(QZ_VarParam& target, const std::string& text, const std::string& name, YWValue& out,
              std::string& why);
bool ValueFor(QZ_VarParam& target, const YWValue& given, const std::string& name, YWValue& out,
              std::string& why);
// The two values read the same (a NaN reads as itself).
bool Same(const YWValue& a, const YWValue& b);
const YWValue& Reading(const QZ_VarParam& holder, int attribute);

}  // namespace zebexp
