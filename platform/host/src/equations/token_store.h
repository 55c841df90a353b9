// The equation record's tokens: kept constants, a token in one word, and
// the lists and pool that hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "equations/linkage.h"
#include "zebexp/equations.h"

namespace zebexp {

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
      case Token::kReal:
        t.real = *s.AddressOf<const double*>();
        break;
      case Token::kText:
      case Token::kTextIndex:
        t.text = s.AddressOf<const char*>();
        break;
      case Token::kSet: {
        const auto* set = s.AddressOf<const SetConstant*>();
        t.code = set->count;
        t.text = set->text;
        break;
      }
      case Token::kVariable:
        t.variable = s.AddressOf<QZ_VarParam*>();
        break;
      default:
        t.code = s.CodeOf();
        break;
    }
    return t;
  }
  // On failure (no room to be had) nothing changed.
  ZEBEXP_INLINE void push_back(const Token& t, TokenPool& pool) {
    const auto kind = static_cast<std::int32_t>(t.kind);
    StoredToken s;
    switch (t.kind) {
      case Token::kReal:
        s = StoredToken::Address(kind, KeepReal(t.real));
        break;
      case Token::kText:
      case Token::kTextIndex:
        s = StoredToken::Address(kind, t.text);
        break;
      case Token::kSet:
        s = StoredToken::Address(kind, KeepSet(t.code, t.text));
        break;
      case Token::kVariable:
        s = StoredToken::Address(kind, t.variable);
        break;
      default:
        s = StoredToken::Code(kind, t.code);
        break;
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

}  // namespace zebexp
