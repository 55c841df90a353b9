// The place statement: an instance of a type derived from the one a virtual
// reference declares, attached to the reference in place of its default
// instance. A reference over a model, port or structure type takes an
// instance of the type named; a reference over an array of such a type
// takes an empty array of the type named, of the same index kind, whose
// elements the assignment step makes.

#include <strings.h>

#include <cstring>
#include <string>

#include "catalog/container_types.h"
#include "qzhost.h"
#include "zebexp/problem.h"
#include "zebexp/references.h"

namespace qzhost {
namespace {

// The arrays over the library's container types, one row per array row of
// the families' tables.
struct ArrayRow {
  const char* element;
  const char* kind;
  const char* (*elementId)();
  QZ_Matrix* (*make)();
  bool (*is)(const QZ_Type* object);
};

#define QZ_ARRAY(KIND, ELEMENT, CATEGORY)                                                        \
  {#ELEMENT, #KIND, &QZ_##ELEMENT::QZ_ContainerId,                                               \
   []() -> QZ_Matrix* { return new QZ_ARRAY_##KIND<QZ_##ELEMENT, QZ_##ELEMENT>(); },             \
   [](const QZ_Type* object) {                                                                   \
     return dynamic_cast<const QZ_ARRAY_##KIND<QZ_##ELEMENT, QZ_##ELEMENT>*>(object) != nullptr; \
   }},
const ArrayRow kArrays[] = {
#include "catalog/container_types.def"
};
#undef QZ_ARRAY

const ArrayRow* ArrayOf(const QZ_Type* array) {
  for (const ArrayRow& row : kArrays)
    if (row.is(array)) return &row;
  return nullptr;
}

const ArrayRow* ArrayOver(const char* element, const char* kind) {
  for (const ArrayRow& row : kArrays)
    if (strcasecmp(row.element, element) == 0 && std::strcmp(row.kind, kind) == 0) return &row;
  return nullptr;
}

// Whether the elements of `array` derive from `id`: one element made and
// destroyed again.
bool ElementsDeriveFrom(QZ_Matrix& array, const char* id) {
  QZ_Type* probe = array.NewElement();
  const bool derives = probe != nullptr && probe->ContainerDerivesFrom(id);
  delete probe;
  return derives;
}

// The object to attach for a reference over an array: an empty array of
// the same kind over `type`, whose elements derive from those of the
// reference's declared array. Null with a message on stderr.
QZ_Type* PlacedArray(QZ_VirtualBase& reference, const Statement& st) {
  const std::string& path = st.words[0];
  const std::string& type = st.words[1];
  QZ_Type* declared = reference.NewDefaultVirtual();
  const bool made = declared != nullptr;
  const ArrayRow* base = made ? ArrayOf(declared) : nullptr;
  delete declared;
  if (base == nullptr) {
    Refuse(st.where + ": " + path +
           (made ? " declares no array over a container type"
                 : ": no default instance of its declared array"));
    return nullptr;
  }
  const ArrayRow* row = ArrayOver(type.c_str(), base->kind);
  QZ_Matrix* array = row != nullptr ? row->make() : nullptr;
  if (array == nullptr || !ElementsDeriveFrom(*array, base->elementId())) {
    delete array;
    Refuse(st.where + ": " + type + " does not derive from " + base->element + ", the element " +
           "type of the array " + path + " declares");
    return nullptr;
  }
  return array;
}

// A container identifier's type name ("Model VEXRXNBASEMODEL\tV10":
// VEXRXNBASEMODEL).
std::string TypeName(const char* id) {
  if (id == nullptr) return "no type";
  std::string name = id;
  const std::size_t blank = name.find(' ');
  if (blank != std::string::npos) name.erase(0, blank + 1);
  const std::size_t tab = name.find('\t');
  if (tab != std::string::npos) name.erase(tab);
  return name;
}

}  // namespace

bool Place(Host& host, zebexp::Problem& problem, const Statement& st) {
  const std::string& path = st.words[0];
  const std::string& type = st.words[1];
  auto* reference = dynamic_cast<QZ_VirtualBase*>(problem.Find(path.c_str()));
  if (reference == nullptr)
    return Refuse(st.where + ": " + path + " is no virtual reference"), false;
  const char* declared = reference->VirtualBaseType();
  QZ_Type* object = nullptr;
  if (declared != nullptr && std::strcmp(declared, QZ_Matrix::QZ_ContainerId()) == 0) {
    object = PlacedArray(*reference, st);
    if (object == nullptr) return false;
  } else {
    const TypeRow* row = FindType(type.c_str());
    if (row == nullptr) return Refuse(st.where + ": no container type " + type), false;
    QZ_ModelType* model = host.TryCreate(*row);
    if (model == nullptr) return false;
    if (declared == nullptr || !model->ContainerDerivesFrom(declared)) {
      model->Release();
      return Refuse(st.where + ": " + type + " does not derive from " + TypeName(declared) +
                    ", the type " + path + " declares"),
             false;
    }
    object = model;
  }
  reference->AttachOwned(object);
  return true;
}

}  // namespace qzhost
