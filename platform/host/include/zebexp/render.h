// The host's readable text of what a model registered: equations as infix
// text with their names and groups, conditions of run-time blocks, values
// with their kinds. For tests and the command-line host; not for plug-in
// code.
//
// An equation registered as lhs - rhs (root OpSubtract) reads "lhs = rhs",
// one of OpUnaryPlus X reads "X = 0", one of OpNegate X reads "0 = X"; any
// other root reads "residual: ...". Operators keep the structure of the
// tokens: parentheses stand wherever the tokens nest against the usual
// binding of the operators. Operands read as member paths from the model
// (IN_WS.W), array elements with their indices (Z("WATER"), FLOW(2)), time
// derivatives with a leading $ ($DEFAULT), reals with a point or an exponent
// (1.0, 1e-05), integers without, texts quoted, loop indices as the element
// they stood for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zebexp/api.h"
#include "zebexp/equations.h"

namespace zebexp {

// The shortest decimal that reads back to the same double, ".0" on whole
// numbers, an exponent outside 1e-4 to 1e16.
ZEBEXP_API std::string RealText(double x);
// A value with its kind: "real 10.0", "integer 3600", "logical true",
// "spec 4 (Fixed)", "text \"Yes\"", "set {\"A\", \"B\"}", "none".
ZEBEXP_API std::string ValueText(const YWValue& value);

// How objects are named: by their path among the members of `top` (its
// registered members, theirs, array elements); an object outside that tree
// by its registered name and the names of its owners; an unnamed value (a
// constant a model made for an expression) by its value, "unnamed(real 2.0)",
// or, where a reader must tell two such objects apart, by its address.
class ZEBEXP_API Names {
 public:
  enum class Unnamed { ByValue, ByAddress };
  explicit Names(const QZ_Container* top, Unnamed unnamed = Unnamed::ByValue);
  ~Names();
  Names(const Names&) = delete;
  Names& operator=(const Names&) = delete;
  std::string Of(const QZ_Type* object) const;

 private:
  struct Table;
  std::unique_ptr<Table> m_table;
  Unnamed m_unnamed;
};

// One expression; the text of the parser's complaint, in angle brackets,
// for tokens that form none.
ZEBEXP_API std::string RenderTokens(const Token* tokens, int count, const Names& names);
// "QZ_Eqn1 (group 11): W = IN_WS.W"; a procedure equation reads
// "QZ_Eqn5[2] (group 3): call ROUTINE, equation 2".
ZEBEXP_API std::string RenderEquation(const QZ_EquationType& equation, const Names& names);
// "QZ_If2 (depth 1): INPUT1 > INPUT2".
ZEBEXP_API std::string RenderCondition(const QZ_ModelType& model, int condition,
                                       const Names& names);
// Everything the model's last pattern registered, one line per equation, in
// registration order, run-time blocks laid out as
//   IF QZ_If2 (depth 1): INPUT1 > INPUT2
//     THEN QZ_Eqn1 (group 1): residual: -1.0 + OUTPUT_
//     ELSE QZ_Eqn2 (group 1): OUTPUT_ = 0
//   END QZ_If2
// with nested blocks indented further.
ZEBEXP_API std::vector<std::string> RenderModel(const QZ_ModelType& model);

}  // namespace zebexp
