// A library of scripted test types for script_test.cpp, which loads it,
// asks for scripts and unloads it. Its types are created through their
// factories, as the host creates top-level types.

#include "frame/container_ops.h"
#include "quorlith/generic.h"

namespace script_module {

constexpr const char* kFirstLines[] = {"First", "a = 1\n", "\n", nullptr};
constexpr const char* kSecondLines[] = {"Second", "b = 22\n", "\n", nullptr};
constexpr const char* kUnusedLines[] = {"Unused", "c\n", nullptr};
const qz::ScriptTable kFirst{kFirstLines, qz::ScriptCharacters(kFirstLines)};
const qz::ScriptTable kSecond{kSecondLines, qz::ScriptCharacters(kSecondLines)};
const qz::ScriptTable kUnused{kUnusedLines, qz::ScriptCharacters(kUnusedLines)};

}  // namespace script_module

#define QZ_BODY_KITMODFIRST(ROW) ROW(SCRIPT, script_module::kFirst)
#define QZ_BODY_KITMODSECOND(ROW) ROW(SCRIPT, script_module::kSecond)
#define QZ_BODY_KITMODUNUSED(ROW) ROW(SCRIPT, script_module::kUnused)
#define KIT_TYPE(NAME)                                  \
  QZ_CONTAINER_CLASS(MODEL, NAME, QZ_GENERICMODEL)      \
  QZ_CONTAINER_DEFINE(MODEL, NAME, QZ_GENERICMODEL)     \
  extern "C" QZ_EXPORT QZ_ModelType* NAME##Factory() {  \
    QZ_ModelType* model = new QZ_##NAME(true, nullptr); \
    model->AddRef();                                    \
    return model;                                       \
  }
KIT_TYPE(KITMODFIRST)
KIT_TYPE(KITMODSECOND)
KIT_TYPE(KITMODUNUSED)
