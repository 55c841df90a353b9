#include "zebexp/render.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "class_kinds.h"
#include "equation_state.h"
#include "expression_tree.h"
#include "open_index.h"
#include "zebexp/arrays.h"
#include "zebexp/procedures.h"
#include "zebexp/references.h"
#include "zebexp/vars.h"

namespace zebexp {

// --- values ---------------------------------------------------------------------------

std::string RealText(double x) {
  char buf[48];
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, x);
    if (std::strtod(buf, nullptr) == x) break;
  }
  const char* e = std::strchr(buf, 'e');
  const int exponent = e ? std::atoi(e + 1) : 0;
  if (x != 0.0 && (exponent < -4 || exponent >= 16)) {
    // 1e-05 as the tables write it: mantissa without trailing zeros.
    std::string mantissa(buf, static_cast<std::size_t>(e - buf));
    if (mantissa.find('.') != std::string::npos) {
      while (mantissa.back() == '0') mantissa.pop_back();
      if (mantissa.back() == '.') mantissa.pop_back();
    }
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return mantissa + exp;
  }
  const std::string mantissa(buf, e ? static_cast<std::size_t>(e - buf) : std::strlen(buf));
  const std::size_t dot = mantissa.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  std::snprintf(buf, sizeof buf, "%.*f", decimals > exponent ? decimals - exponent : 0, x);
  std::string out = buf;
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

namespace {

const char* SpecName(int code) {
  switch (code) {
    case QZ_SPEC_FREE:
      return "Free";
    case QZ_SPEC_INITIAL:
      return "Initial";
    case QZ_SPEC_FIXED:
      return "Fixed";
    case QZ_SPEC_RATEINITIAL:
      return "RateInitial";
  }
  return "?";
}

std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\t')
      out += "\\t";
    else if (*p == '"' || *p == '\\')
      out += std::string("\\") + *p;
    else
      out += *p;
  }
  return out + "\"";
}

std::string SetMembers(const YWValue& set) {
  std::string out = "{";
  const bool integers = set.ValueType() == YWValue::kIntSet;
  for (int i = 0; i < set.SetSize(); ++i) {
    if (i != 0) out += ", ";
    out += integers ? std::to_string(set.Integer(i)) : Quoted(set.String(i));
  }
  return out + "}";
}

}  // namespace

std::string ValueText(const YWValue& value) {
  if (value.IsSet()) return "set " + SetMembers(value);
  switch (value.ValueType()) {
    case YWValue::kReal:
      return "real " + RealText(value.Real());
    case YWValue::kInteger:
      return "integer " + std::to_string(value.Integer());
    case YWValue::kLogical:
      return value.Logical() ? "logical true" : "logical false";
    case YWValue::kSpec:
      return "spec " + std::to_string(static_cast<int>(value.Spec())) + " (" +
             SpecName(value.Spec()) + ")";
    case YWValue::kText:
      return "text " + Quoted(value.String());
    case YWValue::kEmpty:
      return "none";
  }
  return "type " + std::to_string(value.ValueType());
}

// --- names ----------------------------------------------------------------------------

// Each object the walk reaches keeps how its path is made from an earlier
// one's (a member's name, an element's index, or the same path), not the
// text: the text is put together when asked for, reading the names and
// index sets of the tree as the walk found them. The objects are found by
// address in an open-addressed index of their entries.
struct Names::Table {
  static constexpr std::uint32_t kNone = 0xffffffffu;
  enum class Step : std::uint8_t {
    kTop,       // the empty path
    kMember,    // the parent's path, ".", the name (no dot after an empty path)
    kSame,      // the parent's path
    kIndex,     // the parent's path and one index: the set's member `i`
    kIndices,   // the parent's path and the indices of the combination `i`
    kPosition,  // the parent's path and "(#i)"
  };
  struct Entry {
    const void* object;
    std::uint32_t parent;
    Step step;
    bool empty;      // the path is ""
    const void* of;  // kMember: the name; kIndex: the set; kIndices: the array
    int i;
  };
  std::vector<Entry> entries;
  // Entry numbers by their objects' addresses, at most half the slots
  // taken (four bytes a slot).
  using Slot = std::uint32_t;
  struct SlotRules {
    static Slot Free() { return kNone; }
    static bool IsFree(const Slot& slot) { return slot == kNone; }
    static constexpr std::size_t kFirst = 64, kFullTimes = 1, kFullPer = 2;
  };
  using ByObject = OpenIndex<Slot, SlotRules>;
  ByObject index;

  // Room that earlier tables of the thread left (their vectors empty): two,
  // for a table made while another lives.
  struct Room {
    std::vector<Entry> entries;
    ByObject index;
  };
  static Room* Spare() {
    static thread_local Room rooms[2];
    return rooms;
  }

  // What the tree's references link to, with the entries of the
  // references: an object that lies outside the tree is named through
  // them, once the tree is named.
  std::vector<std::pair<const QZ_Type*, std::uint32_t>> links;

  ClassKinds kinds;  // most objects of a tree are values

  static std::size_t Hash(const void* object) {
    auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
  }

  // The entry of `object`, or kNone when the walk did not reach it.
  std::uint32_t Find(const void* object) const {
    const Slot* slot =
        index.Find(Hash(object), [&](Slot e) { return entries[e].object == object; });
    return slot == nullptr ? kNone : *slot;
  }

  // A new entry for `object`, unless the walk reached it before: false then.
  bool Push(const void* object, std::uint32_t parent, Step step, const void* of = nullptr,
            int i = 0) {
    if (Find(object) != kNone) return false;
    bool empty = false;
    if (step == Step::kTop)
      empty = true;
    else if (step == Step::kSame)
      empty = entries[parent].empty;
    else if (step == Step::kMember)
      empty = entries[parent].empty && *static_cast<const char*>(of) == '\0';
    entries.push_back(Entry{object, parent, step, empty, of, i});
    try {
      index.Insert(static_cast<Slot>(entries.size() - 1), Hash(object),
                   [&](Slot e) { return Hash(entries[e].object); });
    } catch (...) {
      entries.pop_back();
      throw;
    }
    return true;
  }

  // The object attached to a virtual reference that nothing owns (a default
  // instance, or one the user placed) belongs to the tree under the
  // reference's path, as its members and elements do.
  void Add(const QZ_Type* object, std::uint32_t parent, Step step, const void* of = nullptr,
           int i = 0) {
    if (object == nullptr || !Push(object, parent, step, of, i)) return;
    const auto at = static_cast<std::uint32_t>(entries.size() - 1);
    if (const auto* external = kinds.As<QZ_ExternalBase>(object))
      links.emplace_back(external->ExternalLink(), at);
    if (const auto* container = kinds.As<QZ_Container>(object)) {
      for (int m = 0, n = container->PropertyCount(); m < n; ++m) {
        const QZ_Type* member = container->Property(m);
        Add(member, at, Step::kMember, member->Name());
      }
    } else if (const auto* array = kinds.As<QZ_Matrix>(object)) {
      AddElements(*array, at);
    } else if (const auto* reference = kinds.As<QZ_VirtualBase>(object)) {
      const QZ_Type* attached = reference->VirtualLink();
      if (attached != nullptr && attached->Owner() == nullptr)
        Add(attached, at, Step::kSame);
      else if (attached != nullptr)
        links.emplace_back(attached, at);
    }
  }

  static std::string Index(const QZ_Set* set, int member) {
    const QZ_SetValue& members = set->Members();
    return set->HoldsTexts() ? Quoted(members.String(member))
                             : std::to_string(members.Integer(member));
  }

  void AddElements(const QZ_Matrix& array, std::uint32_t at) {
    const int rank = array.Rank();
    if (rank == 0) return;
    if (rank == 1) {
      const QZ_Set* set = array.BoundSet(0);
      const QZ_SetValue& members = set->Members();
      const auto* byInteger = dynamic_cast<const QZ_BASE_I*>(&array);
      const auto* byText = byInteger == nullptr ? dynamic_cast<const QZ_BASE_S*>(&array) : nullptr;
      for (int m = 0; m < members.SetSize(); ++m) {
        const QZ_Type* element = nullptr;
        if (byInteger != nullptr)
          element = byInteger->Find(members.Integer(m));
        else if (byText != nullptr)
          element = byText->Find(members.String(m));
        else if (array.MissingElements() == 0)
          element = array.Element(m);
        Add(element, at, Step::kIndex, set, m);
      }
      return;
    }
    // Several indices, first outermost: positions follow the combinations
    // when no element is missing; otherwise by position.
    const Step step = array.MissingElements() != 0 ? Step::kPosition : Step::kIndices;
    for (int i = 0; i < array.ElementCount(); ++i) Add(array.Element(i), at, step, &array, i);
  }

  // The path of entry `e`, appended to `out`.
  void Path(std::uint32_t e, std::string& out) const {
    const Entry& entry = entries[e];
    if (entry.step == Step::kTop) return;
    Path(entry.parent, out);
    switch (entry.step) {
      case Step::kTop:
      case Step::kSame:
        return;
      case Step::kMember:
        if (!entries[entry.parent].empty) out += '.';
        out += static_cast<const char*>(entry.of);
        return;
      case Step::kIndex:
        out += '(';
        out += Index(static_cast<const QZ_Set*>(entry.of), entry.i);
        out += ')';
        return;
      case Step::kPosition:
        out += "(#" + std::to_string(entry.i) + ")";
        return;
      case Step::kIndices: {
        const auto& array = *static_cast<const QZ_Matrix*>(entry.of);
        std::string index;
        int rest = entry.i;
        for (int d = array.Rank() - 1; d >= 0; --d) {
          const int size = array.BoundSet(d)->Members().SetSize();
          const int m = size > 0 ? rest % size : 0;
          if (size > 0) rest /= size;
          index = Index(array.BoundSet(d), m) + (index.empty() ? "" : "," + index);
        }
        out += "(" + index + ")";
        return;
      }
    }
  }

  // The entry of `object` when its path is not empty, else kNone.
  std::uint32_t Named(const void* object) const {
    const std::uint32_t at = Find(object);
    return at == kNone || entries[at].empty ? kNone : at;
  }
};

Names::Names(const QZ_Container* top, Unnamed unnamed)
    : m_table(std::make_unique<Table>()), m_unnamed(unnamed) {
  Table::Room* rooms = Table::Spare();
  Table::Room& room = rooms[rooms[1].index.SlotCount() > rooms[0].index.SlotCount() ? 1 : 0];
  m_table->entries.swap(room.entries);
  std::swap(m_table->index, room.index);
  m_table->Add(top, Table::kNone, Table::Step::kTop);
  // After the whole tree, so that a linked object inside it keeps its own
  // path; links found on the way are taken in turn.
  for (std::size_t i = 0; i < m_table->links.size(); ++i) {
    const auto [linked, at] = m_table->links[i];
    m_table->Add(linked, at, Table::Step::kSame);
  }
}

Names::~Names() {
  // The thread's next table takes the room of this one's: a tree named
  // again after each pass of its assignment step reuses memory it touched
  // before.
  Table::Room* rooms = Table::Spare();
  Table::Room& room = rooms[rooms[1].index.SlotCount() < rooms[0].index.SlotCount() ? 1 : 0];
  if (m_table->entries.capacity() > room.entries.capacity()) {
    m_table->entries.clear();
    room.entries.swap(m_table->entries);
  }
  if (m_table->index.SlotCount() > room.index.SlotCount()) {
    m_table->index.Clear();
    std::swap(room.index, m_table->index);
  }
}

std::string Names::Of(const QZ_Type* object) const {
  if (object == nullptr) return "(null)";
  if (const std::uint32_t at = m_table->Named(object); at != Table::kNone) {
    std::string path;
    m_table->Path(at, path);
    return path;
  }
  if (const auto* variable = dynamic_cast<const QZ_Variable*>(object))
    if (const QZ_Variable* of = variable->DerivativeOf()) return "$" + Of(of);
  const char* name = object->Name();
  if (name != nullptr && *name != '\0') {
    const QZ_Container* owner = object->Owner();
    if (owner != nullptr && (m_table->Named(owner) != Table::kNone || *owner->Name() != '\0'))
      return Of(owner) + "." + name;
    return name;
  }
  // An unnamed value (a constant a model made for an expression) reads as
  // its value.
  if (m_unnamed == Unnamed::ByValue)
    if (const auto* value = dynamic_cast<const QZ_VarParam*>(object))
      return "unnamed(" + ValueText(value->CurrentValue()) + ")";
  char buf[32];
  std::snprintf(buf, sizeof buf, "<%p>", static_cast<const void*>(object));
  return buf;
}

// --- expressions ----------------------------------------------------------------------

namespace {

struct Piece {
  std::string text;
  int precedence;        // how tightly it binds: 10 for operands and calls
  bool signed_ = false;  // starts with a minus or plus sign of its own
};

class Renderer {
 public:
  Renderer(const Token* tokens, const ExpressionTree& tree, const Names& names)
      : m_tokens(tokens), m_tree(tree), m_names(names) {}

  Piece Node(int index) const {
    const ExpressionTree::Node& node = m_tree.nodes[static_cast<std::size_t>(index)];
    const Token& t = m_tokens[node.token];
    switch (t.kind) {
      case Token::kOperator:
        return Operator(t.code, node);
      case Token::kInteger:
        return {std::to_string(t.code), t.code < 0 ? 6 : 10, t.code < 0};
      case Token::kReal: {
        const bool negative = std::signbit(t.real) && !std::isnan(t.real);
        return {RealText(t.real), negative ? 6 : 10, negative};
      }
      case Token::kText:
        return {Quoted(t.text), 10};
      case Token::kSpec:
        return {"spec(" + std::to_string(t.code) + ")", 10};
      case Token::kSet:  // the host kept the members as "a,b,c"
        return {std::string("{") + (t.text ? t.text : "") + "}", 10};
      case Token::kVariable:
        return {m_names.Of(t.variable), 10};
      case Token::kIntegerIndex:
        return {std::to_string(t.code), t.code < 0 ? 6 : 10, t.code < 0};
      case Token::kTextIndex:
        return {Quoted(t.text), 10};
    }
    return {"?", 10};
  }

 private:
  static std::string Paren(const Piece& p, bool wrap) { return wrap ? "(" + p.text + ")" : p.text; }

  Piece Operator(int code, const ExpressionTree::Node& node) const {
    const OperatorInfo* op = FindOperator(code);
    std::vector<Piece> args;
    for (int child : node.children) args.push_back(Node(child));
    switch (op->form) {
      case OperatorInfo::kINFIX: {
        const int p = op->precedence;
        const bool power = code == OpPower;
        const bool comparison = p == 3;
        const Piece& l = args[0];
        const Piece& r = args[1];
        const bool wrapLeft = l.precedence < p || ((power || comparison) && l.precedence <= p);
        const bool wrapRight = r.signed_ || (power ? r.precedence < p : r.precedence <= p);
        return {Paren(l, wrapLeft) + " " + op->spelling + " " + Paren(r, wrapRight), p,
                l.signed_ && !wrapLeft};
      }
      case OperatorInfo::kPREFIX: {
        const Piece& x = args[0];
        return {std::string(op->spelling) + Paren(x, x.precedence <= op->precedence),
                op->precedence, true};
      }
      case OperatorInfo::kCALL: {
        std::string text = std::string(op->spelling) + "(";
        for (std::size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + args[i].text;
        return {text + ")", 10};
      }
      case OperatorInfo::kEND:
        break;
    }
    return {"end", 10};
  }

  const Token* m_tokens;
  const ExpressionTree& m_tree;
  const Names& m_names;
};

std::string Render(const Token* tokens, const ExpressionTree& tree, const Names& names,
                   bool asEquation) {
  if (!tree.ok()) return "<" + tree.error + ">";
  Renderer renderer(tokens, tree, names);
  const ExpressionTree::Node& root = tree.nodes[static_cast<std::size_t>(tree.root)];
  const Token& t = tokens[root.token];
  if (asEquation && t.kind == Token::kOperator) {
    if (t.code == OpSubtract)
      return renderer.Node(root.children[0]).text + " = " + renderer.Node(root.children[1]).text;
    if (t.code == OpUnaryPlus) return renderer.Node(root.children[0]).text + " = 0";
    if (t.code == OpNegate) return "0 = " + renderer.Node(root.children[0]).text;
  }
  return (asEquation ? "residual: " : "") + renderer.Node(tree.root).text;
}

std::vector<Token> TokensOf(const QZ_EquationType& e) {
  std::vector<Token> tokens;
  for (int i = 0, n = e.TokenCount(); i < n; ++i) tokens.push_back(e.TokenAt(i));
  return tokens;
}

}  // namespace

std::string RenderTokens(const Token* tokens, int count, const Names& names) {
  return Render(tokens, Parse(tokens, count), names, false);
}

std::string RenderEquation(const QZ_EquationType& e, const Names& names) {
  std::string head = e.Name();
  if (const auto* procedure = dynamic_cast<const QZ_ProcedureEquationType*>(&e))
    head += procedure->Label();
  head += " (group " + std::to_string(e.Group()) + "): ";
  if (QZ_ProcedureType* procedure = e.ProcedureExpression())
    return head + "call " + procedure->ProcedureName() + ", equation " +
           std::to_string(e.ProcedureEquationNumber());
  const std::vector<Token> tokens = TokensOf(e);
  return head +
         Render(tokens.data(), Parse(tokens.data(), static_cast<int>(tokens.size())), names, true);
}

std::string RenderCondition(const QZ_ModelType& model, int condition, const Names& names) {
  EquationRecord record(model);
  std::vector<Token> tokens;
  for (int t = 0, n = record.ConditionTokenCount(condition); t < n; ++t)
    tokens.push_back(record.ConditionToken(condition, t));
  return std::string(record.ConditionName(condition)) + " (depth " +
         std::to_string(record.ConditionDepth(condition)) +
         "): " + RenderTokens(tokens.data(), static_cast<int>(tokens.size()), names);
}

namespace {

void RenderItems(const QZ_ModelType& model, const ModelEquations& st,
                 const std::vector<PatternItem>& items, const std::string& indent, const char* lead,
                 const Names& names, std::vector<std::string>& lines) {
  for (const PatternItem& item : items) {
    switch (item.kind) {
      case PatternItem::kEquation:
        lines.push_back(indent + lead + RenderEquation(*st.equations[item.position], names));
        break;
      case PatternItem::kCall:
        break;
      case PatternItem::kBlock: {
        lines.push_back(indent + lead + "IF " + RenderCondition(model, item.position, names));
        const std::string inner = indent + (*lead ? "    " : "  ");
        RenderItems(model, st, item.then, inner, "THEN ", names, lines);
        RenderItems(model, st, item.otherwise, inner, "ELSE ", names, lines);
        lines.push_back(indent + (*lead ? "     " : "") + "END " +
                        st.conditions[item.position].name);
        break;
      }
    }
  }
}

}  // namespace

std::vector<std::string> RenderModel(const QZ_ModelType& model) {
  std::vector<std::string> lines;
  const ModelEquations* st = StateOf(model);
  if (st == nullptr) return lines;
  const Names names(&model);
  const PatternLayout layout = LayOut(*st);
  RenderItems(model, *st, layout.items, "", "", names, lines);
  for (const std::string& problem : layout.problems) lines.push_back("! " + problem);
  return lines;
}

}  // namespace zebexp
