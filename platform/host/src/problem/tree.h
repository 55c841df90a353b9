// The member trees of a problem's instances: their objects, holders before
// their members, each with the object above it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "class_kinds.h"
#include "zebexp/arrays.h"
#include "zebexp/references.h"
#include "zebexp/types.h"

namespace zebexp {

// The objects of member trees, holders first, each with the object above
// it (null for a tree's top). A member belongs to one container and an
// element to one array; the object attached to a virtual reference belongs
// to the tree only when nothing owns it (a default instance): one that is a
// member elsewhere belongs to its owner's tree, and one that stands above
// the reference is not taken again.
inline bool FollowLink(const QZ_Type* object, const std::vector<const QZ_Type*>& path) {
  return object != nullptr && object->Owner() == nullptr &&
         std::find(path.begin(), path.end(), object) == path.end();
}

struct Tree {
  std::vector<QZ_Type*> objects;
  std::vector<const QZ_Type*> above;

  // How many objects Add(top) takes in before it drops the repeated ones:
  // the lists are sized to them before they are filled, since lists grown
  // by doubling would leave their earlier blocks behind as holes in the
  // heap (a problem's tree has hundreds of thousands of objects).
  static std::size_t Count(QZ_Type* top, ClassKinds& kinds) {
    std::vector<const QZ_Type*> path;
    std::size_t n = 0;
    Walk(top, nullptr, path, kinds, [&n](QZ_Type*, const QZ_Type*) { ++n; });
    return n;
  }
  void Reserve(std::size_t n) {
    objects.reserve(n);
    above.reserve(n);
  }

  // An attached object that is also an array's element stands once.
  void Add(QZ_Type* top, ClassKinds& kinds) {
    std::vector<const QZ_Type*> path;
    if (Walk(top, nullptr, path, kinds, [this](QZ_Type* object, const QZ_Type* parent) {
          objects.push_back(object);
          above.push_back(parent);
        }))
      m_linked = true;
    if (!m_linked) return;
    std::unordered_set<const QZ_Type*> seen;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (seen.insert(objects[i]).second) {
        objects[kept] = objects[i];
        above[kept++] = above[i];
      }
    objects.resize(kept);
    above.resize(kept);
  }

 private:
  // Visits `object` and the objects below it, holders first, each with the
  // object above it; true when it followed a virtual reference's link.
  template <class Visit>
  static bool Walk(QZ_Type* object, const QZ_Type* parent, std::vector<const QZ_Type*>& path,
                   ClassKinds& kinds, const Visit& visit) {
    if (object == nullptr) return false;
    visit(object, parent);
    const std::uint8_t kind = kinds.Of(object);
    if ((kind & (ClassKinds::kContainer | ClassKinds::kArray | ClassKinds::kVirtual)) == 0)
      return false;  // a value: nothing below it
    bool linked = false;
    path.push_back(object);
    if (auto* container = kinds.As<QZ_Container>(object)) {
      for (int i = 0; i < container->PropertyCount(); ++i)
        linked |= Walk(container->Property(i), object, path, kinds, visit);
    } else if (auto* array = kinds.As<QZ_Matrix>(object)) {
      for (int i = 0; i < array->ElementCount(); ++i)
        linked |= Walk(array->Element(i), object, path, kinds, visit);
    } else if (auto* reference = kinds.As<QZ_VirtualBase>(object)) {
      if (FollowLink(reference->VirtualLink(), path)) {
        linked = true;
        Walk(reference->VirtualLink(), object, path, kinds, visit);
      }
    }
    path.pop_back();
    return linked;
  }

  bool m_linked = false;
};

}  // namespace zebexp
