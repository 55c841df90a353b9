// Which of the host's classes an object of a member tree is, found by its
// class once: every object of one class passes the same casts, and a walk
// of a tree casts each of its objects several times (a count's elements
// make hundreds of thousands of them, most of them values that hold
// nothing). A cache with two places for each class by its type's address;
// a class that finds both taken by others has its casts made again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "zebexp/arrays.h"
#include "zebexp/references.h"
#include "zebexp/types.h"
#include "zebexp/vars.h"

namespace zebexp {

class ClassKinds {
 public:
  enum : std::uint8_t {
    kContainer = 1,
    kArray = 2,
    kVirtual = 4,  // a virtual reference
    kModel = 8,
    kVarParam = 16,
    kVariable = 32,
    kExternal = 64,
    kReference = 128,  // an external, global or structure reference
  };

  std::uint8_t Of(const QZ_Type* object) {
    const std::type_info* type = &typeid(*object);
    // The address mixed: the type records of the libraries stand at like
    // offsets of their pages.
    const std::uint64_t mixed =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(type)) * 0x9e3779b97f4a7c15ull;
    // Two places for each: the last class met there first.
    const std::size_t at = static_cast<std::size_t>(mixed >> (64 - kBits)) & ~std::size_t{1};
    if (m_known[at].type == type) return m_known[at].kinds;
    if (m_known[at + 1].type == type) return m_known[at + 1].kinds;
    m_known[at + 1] = m_known[at];
    Known& known = m_known[at];
    std::uint8_t kinds = 0;
    if (dynamic_cast<const QZ_Container*>(object) != nullptr) kinds |= kContainer;
    if (dynamic_cast<const QZ_Matrix*>(object) != nullptr) kinds |= kArray;
    if (dynamic_cast<const QZ_VirtualBase*>(object) != nullptr) kinds |= kVirtual;
    if (dynamic_cast<const QZ_ModelType*>(object) != nullptr) kinds |= kModel;
    if (dynamic_cast<const QZ_VarParam*>(object) != nullptr) kinds |= kVarParam;
    if (dynamic_cast<const QZ_Variable*>(object) != nullptr) kinds |= kVariable;
    if (dynamic_cast<const QZ_ExternalBase*>(object) != nullptr) kinds |= kExternal | kReference;
    if (dynamic_cast<const QZ_GlobalBase*>(object) != nullptr ||
        dynamic_cast<const QZ_GlobalStructureRefBase*>(object) != nullptr)
      kinds |= kReference;
    known = Known{type, kinds};
    return kinds;
  }

  // The object as one of the classes (QZ_Container, QZ_Matrix,
  // QZ_VirtualBase, QZ_ModelType, QZ_VarParam, QZ_Variable,
  // QZ_ExternalBase), or null: the cast made only for an object of that
  // class (each derives from QZ_Type alone, without a virtual base).
  template <class Class, class T>
  auto As(T* object) -> std::conditional_t<std::is_const_v<T>, const Class, Class>* {
    using Like = std::conditional_t<std::is_const_v<T>, const Class, Class>;
    return (Of(object) & KindOf<Class>()) != 0 ? static_cast<Like*>(object) : nullptr;
  }

 private:
  template <class Class>
  static constexpr std::uint8_t KindOf() {
    if constexpr (std::is_same_v<Class, QZ_Container>) {
      return kContainer;
    } else if constexpr (std::is_same_v<Class, QZ_Matrix>) {
      return kArray;
    } else if constexpr (std::is_same_v<Class, QZ_VirtualBase>) {
      return kVirtual;
    } else if constexpr (std::is_same_v<Class, QZ_ModelType>) {
      return kModel;
    } else if constexpr (std::is_same_v<Class, QZ_VarParam>) {
      return kVarParam;
    } else if constexpr (std::is_same_v<Class, QZ_Variable>) {
      return kVariable;
    } else {
      static_assert(std::is_same_v<Class, QZ_ExternalBase>, "a class the cache does not know");
      return kExternal;
    }
  }

  struct Known {
    const std::type_info* type = nullptr;
    std::uint8_t kinds = 0;
  };
  static constexpr int kBits = 8;
  Known m_known[std::size_t{1} << kBits];
};

}  // namespace zebexp
