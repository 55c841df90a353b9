// What the kit's tests read of the host: its calls as text, with variables
// named by their path from the model.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "zebexp/assignment_log.h"
#include "zebexp/log.h"
#include "zebexp/render.h"
#include "zebexp/vars.h"

namespace kit_test {

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zebexp::CallLog::Get().Clear();
    zebexp::AssignmentLog::Get().Clear();
    QZ_ModelType::m_stLastGroup = 0;
  }

  static std::size_t Mark() { return zebexp::CallLog::Get().Calls().size(); }

  // "Op text" for every call from `from` on whose operation is in `ops`;
  // variable operands and non-zero entries by their path from `top`.
  static std::vector<std::string> Calls(std::size_t from, const std::set<std::string>& ops,
                                        const QZ_Container& top) {
    const zebexp::Names names(&top);
    std::vector<std::string> out;
    const auto& calls = zebexp::CallLog::Get().Calls();
    for (std::size_t i = from; i < calls.size(); ++i) {
      const zebexp::HostCall& c = calls[i];
      if (ops.count(c.op) == 0) continue;
      std::string text = c.op == "ResetExpressions" ? "" : c.text;
      if (c.op == "AddTerm" && c.text.rfind("variable=", 0) == 0)
        text = names.Of(static_cast<const QZ_VarParam*>(c.other)) + c.text.substr(c.text.find(' '));
      else if (c.op == "AddNonZero" && c.other != nullptr)
        text = names.Of(static_cast<const QZ_VarParam*>(c.other));
      out.push_back(text.empty() ? c.op : c.op + " " + text);
    }
    return out;
  }

  // The assignments the host received: "k target := value".
  static std::vector<std::string> Assigned(const QZ_Container& top) {
    const zebexp::Names names(&top);
    std::vector<std::string> out;
    for (const zebexp::AssignmentRecord& r : zebexp::AssignmentLog::Get().Records()) {
      std::string target = r.holder != nullptr ? names.Of(r.holder) : "(removed)";
      if (!r.attribute.empty()) target += "." + r.attribute;
      if (r.pass >= 0) target += " pass " + std::to_string(r.pass);
      out.push_back(std::to_string(r.k) + " " + target + " := " + zebexp::ValueText(r.value));
    }
    return out;
  }
};

}  // namespace kit_test
