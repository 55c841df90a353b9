// What the host keeps of a model's equations, shared by the equation
// operations (equations.cpp), the renderer, the evaluator and the
// consistency check.
//
// Beside the lists the record reads, the host keeps each view's calls in
// the order they came, so that the two views of one walk can be laid side
// by side:
// - set-up: SetGroupLimits, AddNonZero (variable or loop index),
//   AddNonZeroCount and AddConditional;
// - pattern: AddEquation, AddConditional, AddCondExpress and AddProcCall.
// AddConditional belongs to the view the model is in: set-up from the host's
// part of SetUpEquations (or any set-up call) on, pattern from
// ResetExpressions (or any pattern call) on.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zebexp/equations.h"

namespace zebexp {

// A list in one block of the host's heap, its size and room before its
// elements; no block until its first element: most models' records keep
// most of their lists empty, and a record is kept as long as its problem.
template <class T>
class LazyList {
  static_assert(std::is_nothrow_move_constructible_v<T>, "elements move without failing");

 public:
  LazyList() = default;
  LazyList(LazyList&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
  LazyList& operator=(LazyList&& other) noexcept {
    if (this != &other) {
      clear();
      m_block = other.m_block;
      other.m_block = nullptr;
    }
    return *this;
  }
  LazyList(const LazyList&) = delete;
  LazyList& operator=(const LazyList&) = delete;
  ~LazyList() { clear(); }

  std::size_t size() const { return m_block != nullptr ? m_block->size : 0; }
  bool empty() const { return size() == 0; }
  T& operator[](std::size_t i) { return begin()[i]; }
  const T& operator[](std::size_t i) const { return begin()[i]; }
  T& back() { return end()[-1]; }
  const T& back() const { return end()[-1]; }
  // On failure (no room to be had) nothing changed.
  void push_back(T value) {
    const std::size_t n = size();
    if (m_block == nullptr || n == m_block->capacity) Move(n == 0 ? 1 : 2 * n);
    ::new (static_cast<void*>(begin() + n)) T(std::move(value));
    ++m_block->size;
  }
  void clear() {
    if (m_block == nullptr) return;
    for (T& e : *this) e.~T();
    ::operator delete(static_cast<void*>(m_block));
    m_block = nullptr;
  }
  void shrink_to_fit() {
    if (m_block == nullptr || m_block->size == m_block->capacity) return;
    if (m_block->size == 0)
      clear();
    else
      Move(m_block->size);
  }
  T* begin() { return m_block != nullptr ? Elements(m_block) : nullptr; }
  T* end() { return m_block != nullptr ? Elements(m_block) + m_block->size : nullptr; }
  const T* begin() const { return m_block != nullptr ? Elements(m_block) : nullptr; }
  const T* end() const { return m_block != nullptr ? Elements(m_block) + m_block->size : nullptr; }
  std::reverse_iterator<const T*> rbegin() const { return std::reverse_iterator<const T*>(end()); }
  std::reverse_iterator<const T*> rend() const { return std::reverse_iterator<const T*>(begin()); }

 private:
  struct Header {
    std::uint32_t size;
    std::uint32_t capacity;
  };
  static constexpr std::size_t kOffset =
      (sizeof(Header) + alignof(T) - 1) / alignof(T) * alignof(T);
  static T* Elements(Header* h) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(h) + kOffset);
  }
  static const T* Elements(const Header* h) {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(h) + kOffset);
  }
  // The elements into a block of room for `capacity` (at least the size).
  void Move(std::size_t capacity) {
    if (capacity > UINT32_MAX) throw std::bad_alloc();
    void* raw = ::operator new(kOffset + capacity * sizeof(T));
    const std::uint32_t n = static_cast<std::uint32_t>(size());
    auto* fresh = ::new (raw) Header{n, static_cast<std::uint32_t>(capacity)};
    if (m_block != nullptr) {
      T* from = Elements(m_block);
      T* to = Elements(fresh);
      for (std::uint32_t i = 0; i < n; ++i) {
        ::new (static_cast<void*>(to + i)) T(std::move(from[i]));
        from[i].~T();
      }
      ::operator delete(static_cast<void*>(m_block));
    }
    m_block = fresh;
  }
  Header* m_block = nullptr;
};

// Tokens as the host keeps them: 16 bytes each, read back as Token.
class TokenList {
 public:
  std::size_t size() const { return m_tokens.size(); }
  bool empty() const { return m_tokens.empty(); }
  Token operator[](std::size_t i) const {
    const Stored& s = m_tokens[i];
    Token t;
    t.kind = static_cast<Token::Kind>(s.kind);
    t.code = s.code;
    switch (t.kind) {
      case Token::kReal: t.real = s.real; break;
      case Token::kText:
      case Token::kTextIndex:
      case Token::kSet: t.text = s.text; break;
      case Token::kVariable: t.variable = s.variable; break;
      default: break;
    }
    return t;
  }
  void push_back(const Token& t) {
    Stored s;
    s.kind = static_cast<std::int32_t>(t.kind);
    s.code = t.code;
    switch (t.kind) {
      case Token::kReal: s.real = t.real; break;
      case Token::kText:
      case Token::kTextIndex:
      case Token::kSet: s.text = t.text; break;
      case Token::kVariable: s.variable = t.variable; break;
      default: s.real = 0.0; break;
    }
    m_tokens.push_back(s);
  }
  void clear() { m_tokens.clear(); }
  void shrink_to_fit() { m_tokens.shrink_to_fit(); }
  // The tokens as an array, for the parser.
  std::vector<Token> Expand() const {
    std::vector<Token> out;
    out.reserve(m_tokens.size());
    for (std::size_t i = 0; i < m_tokens.size(); ++i) out.push_back((*this)[i]);
    return out;
  }

  class const_iterator {
   public:
    const_iterator(const TokenList* list, std::size_t i) : m_list(list), m_i(i) {}
    Token operator*() const { return (*m_list)[m_i]; }
    const_iterator& operator++() {
      ++m_i;
      return *this;
    }
    bool operator!=(const const_iterator& o) const { return m_i != o.m_i; }

   private:
    const TokenList* m_list;
    std::size_t m_i;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, m_tokens.size()}; }

 private:
  struct Stored {
    std::int32_t kind;
    std::int32_t code;
    union {
      double real;
      const char* text;
      QZ_VarParam* variable;
    };
  };
  static_assert(sizeof(Stored) == 16, "a token in 16 bytes");
  LazyList<Stored> m_tokens;
};

struct EquationBody {
  const char* name = "";  // interned
  QZ_ModelType* owner = nullptr;
  int group = 0;
  int index = -1;
  int entries = 0;
  int number = 0;
  QZ_ProcedureType* procedure = nullptr;
  TokenList tokens;
};

struct SetUpEvent {
  enum Kind { kGroup, kNonZero, kIndex, kCount, kConditional };
  Kind kind;
  int value = 0;                     // group, loop index element, or count
  QZ_VarParam* variable = nullptr;   // kNonZero
};

// A set-up event in one word: a declared variable's address (whose low bits
// are 0), or the kind in the low three bits and the value above them.
class PackedSetUp {
 public:
  static PackedSetUp Of(const SetUpEvent& e) {
    PackedSetUp p;
    if (e.kind == SetUpEvent::kNonZero)
      p.m_word = reinterpret_cast<std::uintptr_t>(e.variable);
    else
      p.m_word = (static_cast<std::uintptr_t>(static_cast<std::uint32_t>(e.value)) << 3) |
                 static_cast<std::uintptr_t>(e.kind + 1);
    return p;
  }
  SetUpEvent Event() const {
    SetUpEvent e;
    const unsigned tag = static_cast<unsigned>(m_word & 7u);
    if (tag == 0) {
      e.kind = SetUpEvent::kNonZero;
      e.variable = reinterpret_cast<QZ_VarParam*>(m_word);
    } else {
      e.kind = static_cast<SetUpEvent::Kind>(tag - 1);
      e.value = static_cast<int>(static_cast<std::uint32_t>(m_word >> 3));
    }
    return e;
  }

 private:
  std::uintptr_t m_word = 0;
};

struct PatternEvent {
  enum Kind { kEquation, kConditional, kCondition, kCall };
  Kind kind;
  int item = 0;  // position in equations, conditions or calls
};

struct ModelEquations {
  struct NonZero {
    QZ_VarParam* variable;
    int group;
    int indexValue;
  };
  struct Call {
    QZ_ProcedureType* procedure;
    int group;
  };
  struct Condition {
    std::string name;
    int first = 0;
    int depth = 0;
    int last = -1;
    TokenList tokens;
  };
  enum class View : unsigned char { kNone, kSetUp, kPattern };

  // Set-up view: every call in order (the groups opened and the non-zero
  // declarations are read from them).
  int currentGroup = 0;
  int nonZeroCount = 0;
  int localEqnCount = -1;
  LazyList<PackedSetUp> setUpEvents;

  // Pattern view. The equations and calls hold what they hold until
  // ForgetPattern.
  View view = View::kNone;
  bool conditionOpen = false;
  int conditionals = 0;
  int patternEntries = 0;
  int strayCalls = 0;
  LazyList<QZ_EquationType*> equations;
  LazyList<Call> calls;
  LazyList<Condition> conditions;
  LazyList<PatternEvent> patternEvents;
  // The distinct variables of the entries since ResetExpressions, each at
  // its column; looked up through an index once there are many.
  LazyList<const QZ_VarParam*> columns;
  std::unique_ptr<std::unordered_map<const QZ_VarParam*, int>> columnIndex;
  bool columnsTrimmed = false;  // let go by Trim: read again from the equations when needed

  ModelEquations() = default;
  ModelEquations(const ModelEquations&) = delete;
  ModelEquations& operator=(const ModelEquations&) = delete;
  ~ModelEquations() { ForgetPattern(); }

  static EquationBody& Body(const QZ_EquationType& e) { return *e.m_body; }

  // Forgets what the last set-up declared.
  void ForgetSetUp() {
    currentGroup = 0;
    nonZeroCount = 0;
    localEqnCount = -1;
    setUpEvents.clear();
  }
  // The set-up calls in order.
  std::vector<SetUpEvent> SetUpEvents() const {
    std::vector<SetUpEvent> events;
    events.reserve(setUpEvents.size());
    for (const PackedSetUp& p : setUpEvents) events.push_back(p.Event());
    return events;
  }
  // The ith AddNonZero call, with the group current then; false outside.
  bool NonZeroCall(int i, NonZero& call) const;
  // Every list at its size, and the columns let go until the next
  // registration needs them: what a model registered is kept long.
  void Trim();

  // Destroys the equations and releases the calls. The lists are emptied
  // first, so that nothing reads them while their objects go.
  void ForgetPattern();

  QZ_EquationType* WithIndex(int index) const {
    for (auto it = equations.rbegin(); it != equations.rend(); ++it)
      if (Body(**it).index == index) return *it;
    return nullptr;
  }

  int ColumnOf(const QZ_VarParam& v);

  TokenList* Target(const QZ_ModelType& self, int index, EquationBody** equation,
                             const char* op);
  void Stray(const QZ_ModelType& self, const char* op, const std::string& why);
  // `text()` renders the arguments for the call log, only while it records.
  template <class MakeText>
  void AddToken(const QZ_ModelType& self, const Token& token, int index, const char* op,
                MakeText&& text);
  template <class MakeText>
  void AddEntry(const QZ_ModelType& self, const Token& token, int*& rows, int*& cols, int index,
                const char* op, MakeText&& text);
};

// The model's record; null when it registered nothing yet.
const ModelEquations* StateOf(const QZ_ModelType& model);
// Trims the model's record (ModelEquations::Trim), if any.
void TrimRecord(const QZ_ModelType& model);

// --- the run-time conditional blocks of a pattern ---------------------------------------

// The pattern's events laid out as items: equations (with their position
// among the model's equations) and blocks, each block holding the items of
// its THEN and ELSE branches and its condition's position. A branch's items
// are read from the event order: a THEN branch closes with the
// AddConditional that its condition follows, an ELSE branch with the next
// AddConditional of its level; the THEN branch starts after the last item of
// its level registered below the block's first index.
struct PatternItem {
  enum Kind { kEquation, kBlock, kCall };
  Kind kind = kEquation;
  int position = 0;  // equation, condition or call position
  std::vector<PatternItem> then;
  std::vector<PatternItem> otherwise;
};

struct PatternLayout {
  std::vector<PatternItem> items;
  std::vector<std::string> problems;  // events that fit no block
};

PatternLayout LayOut(const ModelEquations& state);

}  // namespace zebexp
