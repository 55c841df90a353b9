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
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "epochs.h"
#include "open_index.h"
#include "zebexp/equations.h"

namespace zebexp {

// Operations of the record that run once per token: the host's alone,
// called inside the library, never through its export table; the common
// path inline, the rare one (more room, an earlier equation) a call.
#define ZEBEXP_LOCAL __attribute__((visibility("hidden")))
#define ZEBEXP_INLINE __attribute__((always_inline)) inline
#define ZEBEXP_RARE __attribute__((visibility("hidden"), noinline))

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
  void pop_back() {
    end()[-1].~T();
    --m_block->size;
  }
  // Room for `capacity` elements. On failure nothing changed.
  void reserve(std::size_t capacity) {
    if (capacity > (m_block != nullptr ? m_block->capacity : 0)) Move(capacity);
  }
  const T& back() const { return end()[-1]; }
  // On failure (no room to be had) nothing changed.
  ZEBEXP_INLINE void push_back(T value) {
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
  // Empty, its block kept for what comes next (a model registers again).
  void clear_keeping_room() {
    if (m_block == nullptr) return;
    for (T& e : *this) e.~T();
    m_block->size = 0;
  }
  bool has_block() const { return m_block != nullptr; }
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
  ZEBEXP_RARE void Move(std::size_t capacity) {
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

// A set constant's member count and text, kept once for the process like
// an interned name: a token refers to it with one pointer.
struct SetConstant {
  int count;
  const char* text;  // interned
};
// The kept pair of count and text (interned); the same pair gives the same
// copy.
ZEBEXP_LOCAL const SetConstant* KeepSet(int count, const char* text);

// A real constant kept once for the process, like an interned name: a
// token refers to it with one pointer. The same bits give the same copy
// (0.0 and -0.0 are two constants, as are NaNs of other bits).
ZEBEXP_LOCAL const double* KeepReal(double value);

// A token as the host keeps it: one eight-byte word (a record keeps
// thousands of them), read back as Token. Its kind in the top four bits and
// below them its code (operators, integers, specifications, integer loop
// indices, as 32 bits), or the address of its text, variable, kept set
// constant or kept real (KeepReal); the other kinds have code 0. An address
// is a user-space address of this process, which leaves the top bits clear.
struct StoredToken {
  static constexpr int kKindShift = 60;
  static constexpr std::uint64_t kPayload = (std::uint64_t{1} << kKindShift) - 1;
  std::uint64_t word;

  static StoredToken Of(std::int32_t kind, std::uint64_t payload) {
    if ((payload & ~kPayload) != 0) throw std::bad_alloc();  // no address of this process
    return StoredToken{(static_cast<std::uint64_t>(kind) << kKindShift) | payload};
  }
  static StoredToken Code(std::int32_t kind, std::int32_t code) {
    return Of(kind, static_cast<std::uint32_t>(code));
  }
  static StoredToken Address(std::int32_t kind, const void* p) {
    return Of(kind, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)));
  }
  std::int32_t Kind() const { return static_cast<std::int32_t>(word >> kKindShift); }
  std::int32_t CodeOf() const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word & kPayload));
  }
  template <class T>
  T AddressOf() const {
    return reinterpret_cast<T>(static_cast<std::uintptr_t>(word & kPayload));
  }
};
static_assert(sizeof(StoredToken) == 8, "a token in eight bytes");
static_assert(Token::kTextIndex < 16, "a token's kind in four bits");

// A token in four bytes, the form of a list a record keeps long (Trim): its
// kind in the low four bits; above them its code as a signed 28-bit number,
// or for the kinds that hold an address, which of the process's token
// windows (TokenWindows) the address lies in (three bits) and its distance
// from the window's start in eight-byte steps (25 bits). A token that does
// not fit (a larger code, an address that is not a multiple of eight or
// lies in no window) keeps its list in the eight-byte form.
struct NarrowToken {
  static constexpr int kWindowBits = 3;
  static constexpr int kStepBits = 32 - 4 - kWindowBits;
  static constexpr std::uintptr_t kWindowBytes = std::uintptr_t{8} << kStepBits;  // 256 MiB
  static constexpr int kWindows = 1 << kWindowBits;
  static constexpr std::int32_t kCodeLimit = std::int32_t{1} << 27;

  static bool HoldsAddress(std::int32_t kind) {
    return kind == Token::kReal || kind == Token::kText || kind == Token::kTextIndex ||
           kind == Token::kSet || kind == Token::kVariable;
  }
};

// The windows of the address space that narrow tokens refer into: each
// NarrowToken::kWindowBytes long and aligned to its length, taken in the
// order records first need them, never given back; at most
// NarrowToken::kWindows of them. A window's start is written once, before
// any token refers to it.
class TokenWindows {
 public:
  // The windows taken so far.
  ZEBEXP_LOCAL static TokenWindows Now();
  // Takes the window of `address` if it has none and one is left.
  ZEBEXP_LOCAL static void Take(std::uintptr_t address);
  static std::uintptr_t Start(unsigned window) { return s_start[window]; }

  // The token as a four-byte word of these windows; false when it does not
  // fit.
  bool Encode(StoredToken s, std::uint32_t& word) const {
    const std::int32_t kind = s.Kind();
    if (!NarrowToken::HoldsAddress(kind)) {
      const std::int32_t code = s.CodeOf();
      if (code < -NarrowToken::kCodeLimit || code >= NarrowToken::kCodeLimit) return false;
      word = (static_cast<std::uint32_t>(code) << 4) | static_cast<std::uint32_t>(kind);
      return true;
    }
    const std::uintptr_t address = static_cast<std::uintptr_t>(s.word & StoredToken::kPayload);
    if (address == 0 || (address & 7u) != 0) return false;
    for (int w = 0; w < m_count; ++w)
      if (address >= m_start[w] && address - m_start[w] < NarrowToken::kWindowBytes) {
        const auto steps = static_cast<std::uint32_t>((address - m_start[w]) >> 3);
        word = (steps << (4 + NarrowToken::kWindowBits)) | (static_cast<std::uint32_t>(w) << 4) |
               static_cast<std::uint32_t>(kind);
        return true;
      }
    return false;
  }
  static StoredToken Decode(std::uint32_t word) {
    const auto kind = static_cast<std::int32_t>(word & 15u);
    if (!NarrowToken::HoldsAddress(kind))
      return StoredToken::Code(kind, static_cast<std::int32_t>(word) >> 4);
    const std::uintptr_t address =
        Start((word >> 4) & (NarrowToken::kWindows - 1)) +
        (static_cast<std::uintptr_t>(word >> (4 + NarrowToken::kWindowBits)) << 3);
    return StoredToken{(static_cast<std::uint64_t>(kind) << StoredToken::kKindShift) | address};
  }

 private:
  ZEBEXP_LOCAL static std::uintptr_t s_start[NarrowToken::kWindows];
  std::uintptr_t m_start[NarrowToken::kWindows] = {};
  int m_count = 0;
};

// The room of one record's token lists (its equations' and conditions'):
// blocks of the host's heap, each at least twice the one before, handed out
// from the top of the newest. A list that is the last one handed out grows
// in place; any other moves to the top. Nothing is given back piecemeal:
// the record forgets its pattern all at once (the newest block, the
// largest, is kept for the next pattern) and trims into one block.
class TokenPool {
 public:
  TokenPool() = default;
  TokenPool(const TokenPool&) = delete;
  TokenPool& operator=(const TokenPool&) = delete;
  ~TokenPool() { Release(); }

  // Room for `wanted` tokens (more than `capacity`) for the list at `data`
  // that holds `size` of them in room for `capacity`: the same room grown
  // when it is the last handed out and its block has the room, else new
  // room at the top with the tokens copied. On failure nothing changed.
  ZEBEXP_LOCAL StoredToken* Grow(StoredToken* data, std::uint32_t size, std::uint32_t capacity,
                                 std::uint32_t wanted) {
    if (m_newest != nullptr && data != nullptr && data + capacity == Top() &&
        wanted - capacity <= m_newest->capacity - m_newest->used) {
      m_newest->used += wanted - capacity;
      return data;
    }
    if (m_newest == nullptr || m_newest->capacity - m_newest->used < wanted) AddBlock(wanted);
    StoredToken* to = Top();
    m_newest->used += wanted;
    for (std::uint32_t i = 0; i < size; ++i) to[i] = data[i];
    return to;
  }
  // Every list is gone: the newest block is kept, empty, the others freed.
  void Forget() {
    m_exactBegin = m_exactEnd = nullptr;
    if (m_newest == nullptr) return;
    FreeFrom(m_newest->previous);
    m_newest->previous = nullptr;
    m_newest->used = 0;
  }
  // Every block freed; no list may point into them.
  void Release() {
    FreeFrom(m_newest);
    m_newest = nullptr;
    m_exactBegin = m_exactEnd = nullptr;
  }
  // Room for exactly `count` tokens in a block of their own, which becomes
  // the only one once the lists have moved into it (Adopt).
  StoredToken* Fresh(std::size_t count) {
    void* raw = ::operator new(sizeof(Block) + count * sizeof(StoredToken));
    m_fresh = ::new (raw) Block{nullptr, count, count};
    return Slots(m_fresh);
  }
  void Adopt() {
    Release();
    m_newest = m_fresh;
    m_fresh = nullptr;
    m_exactBegin = Slots(m_newest);
    m_exactEnd = m_exactBegin + m_newest->capacity;
  }
  // Whether the list at `data` lies in the block Adopt made: its room is
  // exactly its tokens. Any other list's room follows from its size
  // (TokenList::RoomFor).
  bool Exact(const void* data) const {
    const auto* at = static_cast<const unsigned char*>(data);
    return at != nullptr && at >= reinterpret_cast<const unsigned char*>(m_exactBegin) &&
           at < reinterpret_cast<const unsigned char*>(m_exactEnd);
  }

 private:
  struct Block {
    Block* previous;
    std::size_t capacity;
    std::size_t used;
  };
  static_assert(sizeof(Block) % alignof(StoredToken) == 0, "tokens follow the block's head");
  static StoredToken* Slots(Block* b) { return reinterpret_cast<StoredToken*>(b + 1); }
  StoredToken* Top() const { return Slots(m_newest) + m_newest->used; }
  void AddBlock(std::size_t wanted) {
    constexpr std::size_t kFirst = 256;
    std::size_t capacity = m_newest != nullptr ? 2 * m_newest->capacity : kFirst;
    if (capacity < wanted) capacity = wanted;
    void* raw = ::operator new(sizeof(Block) + capacity * sizeof(StoredToken));
    m_newest = ::new (raw) Block{m_newest, capacity, 0};
  }
  static void FreeFrom(Block* b) {
    while (b != nullptr) {
      Block* previous = b->previous;
      ::operator delete(static_cast<void*>(b));
      b = previous;
    }
  }
  Block* m_newest = nullptr;
  Block* m_fresh = nullptr;  // Fresh's block until Adopt
  // The tokens of the block Adopt made, while it holds the lists it took.
  const StoredToken* m_exactBegin = nullptr;
  const StoredToken* m_exactEnd = nullptr;
};

// Tokens as the host keeps them, in room of the record's pool: read back as
// Token. A list never frees its room; its pool does. Its room is not kept:
// a list grows to 8 tokens, then to each power of two, so its room follows
// from its size, but for the lists of the pool's exact block (Trim), whose
// room is their size. Twelve bytes, the rest of its last eight for the
// member that follows it (declared [[no_unique_address]]).
class TokenList {
 public:
  TokenList() = default;
  TokenList(TokenList&& other) noexcept : m_data(other.m_data), m_size(other.m_size) {
    other.m_data = nullptr;
    other.m_size = 0;
  }
  TokenList& operator=(TokenList&&) = delete;
  TokenList(const TokenList&) = delete;
  TokenList& operator=(const TokenList&) = delete;

  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  Token operator[](std::size_t i) const {
    const StoredToken s = Stored(i);
    Token t;
    t.kind = static_cast<Token::Kind>(s.Kind());
    switch (t.kind) {
      case Token::kReal: t.real = *s.AddressOf<const double*>(); break;
      case Token::kText:
      case Token::kTextIndex: t.text = s.AddressOf<const char*>(); break;
      case Token::kSet: {
        const auto* set = s.AddressOf<const SetConstant*>();
        t.code = set->count;
        t.text = set->text;
        break;
      }
      case Token::kVariable: t.variable = s.AddressOf<QZ_VarParam*>(); break;
      default: t.code = s.CodeOf(); break;
    }
    return t;
  }
  // On failure (no room to be had) nothing changed.
  ZEBEXP_INLINE void push_back(const Token& t, TokenPool& pool) {
    const auto kind = static_cast<std::int32_t>(t.kind);
    StoredToken s;
    switch (t.kind) {
      case Token::kReal: s = StoredToken::Address(kind, KeepReal(t.real)); break;
      case Token::kText:
      case Token::kTextIndex: s = StoredToken::Address(kind, t.text); break;
      case Token::kSet: s = StoredToken::Address(kind, KeepSet(t.code, t.text)); break;
      case Token::kVariable: s = StoredToken::Address(kind, t.variable); break;
      default: s = StoredToken::Code(kind, t.code); break;
    }
    if (Narrow() || RoomFor(m_size) == m_size || pool.Exact(m_data)) Grow(pool);
    m_data[m_size++] = s;
  }
  // Token i as the eight-byte form holds it.
  StoredToken Stored(std::size_t i) const {
    return Narrow() ? TokenWindows::Decode(Words()[i]) : m_data[i];
  }
  // The room of a list of `size` tokens that grew by push_back: 0, 8, or
  // the power of two at or above the size.
  static std::uint32_t RoomFor(std::uint32_t size) {
    if (size <= 8) return size == 0 ? 0 : 8;
    return std::uint32_t{1} << (32 - __builtin_clz(size - 1));
  }
  // Room for more, the list being full. On failure nothing changed.
  ZEBEXP_RARE void Grow(TokenPool& pool) {
    if (m_size >= UINT32_MAX / 2) throw std::bad_alloc();
    if (!Narrow()) {
      m_data = pool.Grow(m_data, m_size, m_size, RoomFor(m_size + 1));
      return;
    }
    // Back to the eight-byte form, in new room.
    StoredToken* wide = pool.Grow(nullptr, 0, 0, RoomFor(m_size + 1));
    for (std::uint32_t i = 0; i < m_size; ++i) wide[i] = Stored(i);
    m_data = wide;
  }
  // Empty and without room (its pool let the room go).
  void Drop() {
    m_data = nullptr;
    m_size = 0;
  }
  // The tokens copied to `to`, which holds exactly them from now on (the
  // pool's compaction); the position after them.
  StoredToken* MoveTo(StoredToken* to) {
    for (std::uint32_t i = 0; i < m_size; ++i) to[i] = Stored(i);
    m_data = m_size != 0 ? to : nullptr;
    return to + m_size;
  }
  // Whether every token fits the four-byte form of `windows`.
  bool FitsNarrow(const TokenWindows& windows) const {
    std::uint32_t word;
    for (std::uint32_t i = 0; i < m_size; ++i)
      if (!windows.Encode(Stored(i), word)) return false;
    return true;
  }
  // Takes the windows the list's addresses lie in, while windows are left;
  // `windows` follows what was taken.
  void TakeWindows(TokenWindows& windows) const {
    std::uint32_t word;
    for (std::uint32_t i = 0; i < m_size; ++i) {
      const StoredToken s = Stored(i);
      if (!NarrowToken::HoldsAddress(s.Kind()) || windows.Encode(s, word)) continue;
      TokenWindows::Take(static_cast<std::uintptr_t>(s.word & StoredToken::kPayload));
      windows = TokenWindows::Now();
    }
  }
  // The tokens in the four-byte form at `to` (they fit: FitsNarrow), which
  // holds exactly them from now on; the position after them.
  std::uint32_t* MoveNarrowTo(std::uint32_t* to, const TokenWindows& windows) {
    for (std::uint32_t i = 0; i < m_size; ++i) windows.Encode(Stored(i), to[i]);
    m_data = m_size != 0 ? reinterpret_cast<StoredToken*>(reinterpret_cast<std::uintptr_t>(to) | 1u)
                         : nullptr;
    return to + m_size;
  }
  // The tokens as an array, for the parser.
  std::vector<Token> Expand() const {
    std::vector<Token> out;
    out.reserve(m_size);
    for (std::size_t i = 0; i < m_size; ++i) out.push_back((*this)[i]);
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
  const_iterator end() const { return {this, m_size}; }

 private:
  // A list in the four-byte form has the low bit of its address set.
  bool Narrow() const { return (reinterpret_cast<std::uintptr_t>(m_data) & 1u) != 0; }
  const std::uint32_t* Words() const {
    return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<std::uintptr_t>(m_data) &
                                                  ~std::uintptr_t{1});
  }
  StoredToken* m_data = nullptr;  // tagged in the four-byte form
  std::uint32_t m_size = 0;
};

// The current elements of the iterators alive on this thread, oldest first,
// as "(\"A\",1)"; "" outside every loop (values.cpp).
namespace detail {
std::string CurrentElement();
}

// An equation's name and the current elements of the loops it was
// registered in, both interned, kept once for the process like the names:
// an equation refers to the pair with one pointer. Most equations of a
// problem share their pair with equations of other models of their type.
struct EquationLabel {
  const char* name;
  const char* element;
};
// The kept pair of `name` and `element` (both interned or ""); the same
// pair gives the same copy.
ZEBEXP_LOCAL const EquationLabel* KeepLabel(const char* name, const char* element);
// The label of an equation without name and element.
inline constexpr EquationLabel kNoLabel{"", ""};

// What the host keeps of an equation beside its group: 32 bytes inside the
// equation's own block (QZ_EquationType::m_body), one for every equation of
// a problem.
struct EquationBody {
  // Where its procedure expression (AddProcExpression) is kept, in the two
  // low bits of the owner's address (a model is aligned to 8): none; the
  // procedure equation's own call under its own number (what procedure
  // code registers); or a record entry (ModelEquations::expressions) for
  // any other.
  enum Expression : std::uintptr_t { kNoExpression = 0, kOwnCall = 1, kRecorded = 2 };
  static constexpr std::uintptr_t kExpressionBits = 3;

  // Its name, and the loops' elements at its registration.
  const EquationLabel* label = &kNoLabel;
  std::uintptr_t ownerWord = 0;  // the owner's address and the expression's place
  [[no_unique_address]] TokenList tokens;
  int index = -1;

  const char* Name() const { return label->name; }
  const char* Element() const { return label->element; }
  // A new name (interned, or ""), the element kept. On failure nothing
  // changed.
  void SetName(const char* name) {
    if (name != label->name) label = KeepLabel(name, label->element);
  }
  void SetElement(const char* element) {
    if (element != label->element) label = KeepLabel(label->name, element);
  }

  QZ_ModelType* Owner() const {
    return reinterpret_cast<QZ_ModelType*>(ownerWord & ~kExpressionBits);
  }
  Expression ExpressionPlace() const { return static_cast<Expression>(ownerWord & kExpressionBits); }
  // A new owner (or none) and no expression.
  void SetOwner(QZ_ModelType* owner) { ownerWord = reinterpret_cast<std::uintptr_t>(owner); }
  void SetExpressionPlace(Expression place) {
    ownerWord = (ownerWord & ~kExpressionBits) | place;
  }

  // The non-zero entries: its variable and loop-index tokens (only entries
  // write them into an equation).
  int Entries() const {
    int n = 0;
    for (const Token t : tokens)
      n += t.kind == Token::kVariable || t.kind == Token::kIntegerIndex ||
           t.kind == Token::kTextIndex;
    return n;
  }
};
static_assert(sizeof(EquationBody) == 32 && alignof(EquationBody) == alignof(void*),
              "an equation's body in 32 bytes");
static_assert(std::is_trivially_destructible_v<EquationBody>, "a body needs no clean-up");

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
  static PackedSetUp OfWord(std::uintptr_t word) {
    PackedSetUp p;
    p.m_word = word;
    return p;
  }
  std::uintptr_t Word() const { return m_word; }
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

// A model's set-up calls in order, one PackedSetUp each. A record kept
// long (ModelEquations::Trim) holds them in four bytes each when they fit:
// a declared variable (bit 0 clear) as its distance, in eight-byte steps,
// from one of two bases (bit 1: which), the lowest variable of each of the
// two regions of memory the list's variables lie in (the host's heap keeps
// small and large blocks apart); any other call (bit 0 set) as its kind and
// a value from 0 to 2^28 - 1. A call that comes after that takes the list
// back to its eight-byte form.
class SetUpLog {
 public:
  std::size_t size() const { return m_narrow ? m_words.size() : m_wide.size(); }
  PackedSetUp operator[](std::size_t i) const {
    if (!m_narrow) return m_wide[i];
    const std::uint32_t w = m_words[i];
    if ((w & 1u) == 0) return PackedSetUp::OfWord(m_base[(w >> 1) & 1u] + (std::uintptr_t{w >> 2} << 3));
    return PackedSetUp::OfWord((std::uintptr_t{w >> 4} << 3) | ((w >> 1) & 7u));
  }
  // On failure (no room to be had) nothing changed.
  void push_back(PackedSetUp p) {
    if (m_narrow) Widen();
    m_wide.push_back(p);
  }
  void clear_keeping_room() {
    m_words.clear();
    m_narrow = false;
    m_wide.clear_keeping_room();
  }
  // The calls in the narrow form when they fit, else in a block of their
  // size. Left as they are when there is no room for the new block.
  void Trim() noexcept {
    if (m_narrow) return;
    try {
      if (!TryNarrow()) m_wide.shrink_to_fit();
    } catch (...) {
    }
  }

 private:
  static constexpr std::uintptr_t kSteps = std::uintptr_t{1} << 30;  // from one base
  static bool Variable(std::uintptr_t word) { return (word & 7u) == 0; }
  bool TryNarrow() {
    const std::size_t n = m_wide.size();
    if (n == 0) {
      m_wide.clear();
      return true;
    }
    // The lowest variable, and the lowest of those out of its reach.
    std::uintptr_t base[2] = {UINTPTR_MAX, UINTPTR_MAX};
    for (std::size_t i = 0; i < n; ++i) {
      const std::uintptr_t w = m_wide[i].Word();
      if (Variable(w) && w < base[0]) base[0] = w;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const std::uintptr_t w = m_wide[i].Word();
      if (Variable(w) && ((w - base[0]) >> 3) >= kSteps && w < base[1]) base[1] = w;
    }
    LazyList<std::uint32_t> words;
    words.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uintptr_t w = m_wide[i].Word();
      if (Variable(w)) {
        const unsigned which = ((w - base[0]) >> 3) < kSteps ? 0 : 1;
        if (w < base[which]) return false;
        const std::uintptr_t steps = (w - base[which]) >> 3;
        if (steps >= kSteps) return false;
        words.push_back(static_cast<std::uint32_t>((steps << 2) | (which << 1)));
      } else {
        const std::uintptr_t value = w >> 3;
        if (value >= (std::uintptr_t{1} << 28)) return false;
        words.push_back(static_cast<std::uint32_t>((value << 4) | ((w & 7u) << 1) | 1u));
      }
    }
    m_words = std::move(words);
    m_base[0] = base[0];
    m_base[1] = base[1];
    m_narrow = true;
    m_wide.clear();
    return true;
  }
  // Back to eight bytes a call. On failure nothing changed.
  void Widen() {
    LazyList<PackedSetUp> wide;
    wide.reserve(m_words.size() + 1);
    for (std::size_t i = 0; i < m_words.size(); ++i) wide.push_back((*this)[i]);
    m_wide = std::move(wide);
    m_words.clear();
    m_narrow = false;
  }

  LazyList<PackedSetUp> m_wide;
  LazyList<std::uint32_t> m_words;  // the narrow form
  std::uintptr_t m_base[2] = {0, 0};  // the narrow form's bases
  bool m_narrow = false;
};

// A pattern event in four bytes. A position from 2^30 on finds no room, as
// a list of more than 2^32 elements does not.
struct PatternEvent {
  enum Kind : unsigned { kEquation, kConditional, kCondition, kCall };
  PatternEvent(Kind k, int position) : kind(k), item(static_cast<unsigned>(position)) {
    if (position < 0 || position >= (1 << 30)) throw std::bad_alloc();
  }
  Kind kind : 2;
  unsigned item : 30;  // position in equations, conditions or calls; the conditionals before
};
static_assert(sizeof(PatternEvent) == 4, "a pattern event in four bytes");

// The columns of a record's entries by variable (open_index.h, over the
// variables' addresses), in room kept while the record forgets its pattern
// (a model registers again) and freed when it trims.
class ColumnIndex {
 public:
  ColumnIndex() = default;
  ColumnIndex(const ColumnIndex&) = delete;
  ColumnIndex& operator=(const ColumnIndex&) = delete;

  bool empty() const { return m_index.empty(); }
  // The variable's column; -1 when it has none.
  int Find(const QZ_VarParam* v) const {
    const Slot* found = m_index.Find(Home(v), [v](const Slot& slot) { return slot.variable == v; });
    return found != nullptr ? found->column : -1;
  }
  // A variable that has no column yet. On failure nothing changed.
  void Insert(const QZ_VarParam* v, int column) {
    m_index.Insert(Slot{v, column}, Home(v), [](const Slot& slot) { return Home(slot.variable); });
  }
  // Every column forgotten, the room kept.
  void Forget() { m_index.Clear(); }
  void Release() { m_index.Release(); }

 private:
  struct Slot {
    const QZ_VarParam* variable;  // null: free
    std::int32_t column;
  };
  struct Rules {
    static Slot Free() { return Slot{nullptr, 0}; }
    static bool IsFree(const Slot& slot) { return slot.variable == nullptr; }
    static constexpr std::size_t kFirst = 128;
    static constexpr std::size_t kFullTimes = 2, kFullPer = 3;
  };
  static std::size_t Home(const QZ_VarParam* v) {
    return SpreadBits(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(v)));
  }
  OpenIndex<Slot, Rules> m_index;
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
  // A procedure expression that is not a procedure equation's own call.
  struct Expression {
    const QZ_EquationType* equation;
    QZ_ProcedureType* procedure;
    int number;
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
  SetUpLog setUpEvents;

  // Pattern view. The equations and calls hold what they hold until
  // ForgetPattern.
  View view = View::kNone;
  bool conditionOpen = false;
  int conditionals = 0;
  int patternEntries = 0;
  int strayCalls = 0;
  LazyList<QZ_EquationType*> equations;
  LazyList<Call> calls;
  // The procedure expressions of the equations whose body marks them
  // kRecorded; none from procedure code, whose equations hold their own.
  LazyList<Expression> expressions;
  LazyList<Condition> conditions;
  LazyList<PatternEvent> patternEvents;
  // The distinct variables of the entries since ResetExpressions, each at
  // its column; looked up through an index once there are many.
  LazyList<const QZ_VarParam*> columns;
  ColumnIndex columnIndex;
  bool columnsTrimmed = false;  // let go by Trim: read again from the equations when needed
  // The room of the equations' and conditions' tokens.
  TokenPool tokenPool;
  // One of the host's shared records (a model's that registered nothing),
  // never changed.
  bool shared = false;
  // The pattern epoch (epochs.h) of the record's last change: a compiled
  // system holds for the model while it is not newer than the system.
  std::uint64_t changed = ++detail::g_patternEpoch;
  void Changed() { changed = ++detail::g_patternEpoch; }
  // The interned names of the equations the last pattern registered, in
  // order: a model registers the same names again, most of the time.
  LazyList<const char*> lastNames;
  // Equations the host made for names, kept from the last pattern for the
  // next one: a model registers as many again, most of the time.
  LazyList<QZ_EquationType*> spare;

  ModelEquations() = default;
  ModelEquations(const ModelEquations&) = delete;
  ModelEquations& operator=(const ModelEquations&) = delete;
  ~ModelEquations() {
    ForgetPattern();
    DropSpares();
  }
  void DropSpares() noexcept;

  static EquationBody& Body(const QZ_EquationType& e) {
    static_assert(sizeof e.m_body == sizeof(EquationBody), "the body fills its room");
    return *std::launder(reinterpret_cast<EquationBody*>(const_cast<unsigned char*>(e.m_body)));
  }
  static int& Group(QZ_EquationType& e) { return e.m_group; }
  // Makes the procedure call the equation's expression, equation `number`
  // of the call. On failure nothing changed.
  void SetExpression(QZ_EquationType& e, QZ_ProcedureType* procedure, int number);
  // The recorded expression of an equation marked kRecorded; null if none.
  const Expression* RecordedExpression(const QZ_EquationType& e) const {
    for (auto it = expressions.rbegin(); it != expressions.rend(); ++it)
      if (it->equation == &e) return &*it;
    return nullptr;
  }

  // Forgets what the last set-up declared.
  void ForgetSetUp() {
    currentGroup = 0;
    nonZeroCount = 0;
    localEqnCount = -1;
    setUpEvents.clear_keeping_room();
  }
  // The set-up calls in order.
  std::vector<SetUpEvent> SetUpEvents() const {
    std::vector<SetUpEvent> events;
    events.reserve(setUpEvents.size());
    for (std::size_t i = 0; i < setUpEvents.size(); ++i) events.push_back(setUpEvents[i].Event());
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
  // Keeps the equations' names (lastNames) before the pattern is forgotten.
  void RememberNames() noexcept;
  // The interned name the equation registered next had the last time, when
  // it is `name`; else null.
  const char* KnownName(const char* name) const {
    const std::size_t next = equations.size();
    if (name == nullptr || next >= lastNames.size()) return nullptr;
    const char* known = lastNames[next];
    return std::strcmp(known, name) == 0 ? known : nullptr;
  }

  QZ_EquationType* WithIndex(int index) const {
    for (auto it = equations.rbegin(); it != equations.rend(); ++it)
      if (Body(**it).index == index) return *it;
    return nullptr;
  }

  // The variable's column, given to it now if it has none.
  ZEBEXP_INLINE int ColumnOf(const QZ_VarParam& v) {
    if (!columnsTrimmed && columns.size() > kLinearColumns) {
      const int found = columnIndex.Find(&v);
      if (found >= 0) return found;
    }
    return FindOrAddColumn(v);
  }
  ZEBEXP_RARE int FindOrAddColumn(const QZ_VarParam& v);
  // Up to this many columns are looked up without the index.
  static constexpr std::size_t kLinearColumns = 32;

  // Where the tokens of equation `index` go: the open condition, or the
  // equation (the last one registered, as a rule). Null (and the call
  // counted as stray) when there is neither.
  ZEBEXP_INLINE TokenList* Target(const QZ_ModelType& self, int index, EquationBody** equation,
                                  const char* op) {
    *equation = nullptr;
    if (conditionOpen) return &conditions.back().tokens;
    if (!equations.empty()) {
      EquationBody& last = Body(*equations.back());
      if (last.index == index) {
        *equation = &last;
        return &last.tokens;
      }
    }
    return EarlierTarget(self, index, equation, op);
  }
  ZEBEXP_RARE TokenList* EarlierTarget(const QZ_ModelType& self, int index, EquationBody** equation,
                                       const char* op);
  void Stray(const QZ_ModelType& self, const char* op, const std::string& why);
  // `text()` renders the arguments for the call log, only while it records.
  template <class MakeText>
  ZEBEXP_INLINE void AddToken(const QZ_ModelType& self, const Token& token, int index,
                              const char* op, MakeText&& text);
  template <class MakeText>
  ZEBEXP_INLINE void AddEntry(const QZ_ModelType& self, const Token& token, int*& rows, int*& cols,
                              int index, const char* op, MakeText&& text);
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
