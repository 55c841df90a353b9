// A list of the equation record that keeps no block until its first element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

#include "equations/linkage.h"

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

}  // namespace zebexp
