// qzhost: a command-line host for the plug-in. It loads Tarnbrook360_1.so,
// creates types through their factories, shows what they registered with
// the host and releases them.
//
//   qzhost [--plugin PATH]            every top-level type and port: create,
//                                     summarise, release (the default job)
//   qzhost [--plugin PATH] TYPE ...   create each type and print its members
//                                     and the host calls it made

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/container_types.h"
#include "zebexp/alloc.h"
#include "zebexp/log.h"

namespace {

using Factory = QZ_ModelType* (*)();

struct TypeRow {
  const char* name;
  const char* kind;
  // Types without a factory are made from the plug-in's exported class.
  QZ_ModelType* (*make)();
};

#define QZ_MODEL(NAME, BASE) {#NAME, "model", nullptr},
#define QZ_STRUCTURE(NAME, BASE) {#NAME, "structure", nullptr},
#define QZ_PORT(NAME, BASE) {#NAME, "port", []() -> QZ_ModelType* { return new QZ_##NAME(true, nullptr); }},
const TypeRow kTypes[] = {
#include "frame/container_types.def"
};

const TypeRow* FindType(const char* name) {
  for (const TypeRow& row : kTypes)
    if (strcasecmp(row.name, name) == 0) return &row;
  return nullptr;
}

std::string DefaultPluginPath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "Tarnbrook360_1.so";
  std::string path(self, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) +
         "/Tarnbrook360_1.so";
}

// Tabs and other control characters shown as escapes, so one object is one line.
std::string Printable(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\t') out += "\\t";
    else if (static_cast<unsigned char>(*p) < 0x20) out += '?';
    else out += *p;
  }
  return out;
}

class Host {
 public:
  explicit Host(void* plugin) : plugin_(plugin) {}

  // Creates the type; null with a message on stderr when that fails.
  QZ_ModelType* Create(const TypeRow& row) {
    if (row.make != nullptr) {
      QZ_ModelType* object = row.make();
      object->AddRef();
      return object;
    }
    const std::string symbol = std::string(row.name) + "Factory";
    auto factory = reinterpret_cast<Factory>(dlsym(plugin_, symbol.c_str()));
    if (factory == nullptr) {
      std::fprintf(stderr, "qzhost: the plug-in has no %s\n", symbol.c_str());
      return nullptr;
    }
    QZ_ModelType* object = factory();
    if (object == nullptr) std::fprintf(stderr, "qzhost: %s returned null\n", symbol.c_str());
    return object;
  }

 private:
  void* plugin_;
};

// Creates the type; null with a message on stderr when that fails or throws.
QZ_ModelType* TryCreate(Host& host, const TypeRow& row) {
  try {
    return host.Create(row);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qzhost: creating %s failed: %s\n", row.name, e.what());
    return nullptr;
  }
}

bool Summarise(Host& host, const TypeRow& row) {
  QZ_ModelType* object = TryCreate(host, row);
  if (object == nullptr) return false;
  const bool ok = object->RefCount() == 1;
  std::printf("%-4s %-22s %-9s %-36s members %d\n", ok ? "ok" : "FAIL", row.name, row.kind,
              Printable(object->QZ_DefaultDESCRIPTION()).c_str(), object->PropertyCount());
  object->Release();
  return ok;
}

bool Show(Host& host, const TypeRow& row) {
  zebexp::CallLog::Get().Clear();
  QZ_ModelType* object = TryCreate(host, row);
  if (object == nullptr) return false;
  std::printf("%s (%s) %s\n", row.name, row.kind, Printable(object->QZ_DefaultDESCRIPTION()).c_str());
  std::printf("members: %d\n", object->PropertyCount());
  for (int i = 0; i < object->PropertyCount(); ++i) {
    const QZ_Type* m = object->Property(i);
    std::printf("  %-24s dir %d  %s\n", m->Name(), m->Direction(),
                m->Description() ? m->Description() : "");
  }
  std::printf("host calls:\n");
  for (const zebexp::HostCall& c : zebexp::CallLog::Get().Calls())
    std::printf("  %-28s %s\n", c.op.c_str(), Printable(c.text.c_str()).c_str());
  object->Release();
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: qzhost [--plugin PATH] [TYPE ...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pluginPath = DefaultPluginPath();
  std::vector<const char*> names;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--plugin") == 0) {
      if (++i >= argc) return Usage();
      pluginPath = argv[i];
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage();
      return 0;
    } else if (argv[i][0] == '-') {
      return Usage();
    } else {
      names.push_back(argv[i]);
    }
  }

  void* plugin = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    std::fprintf(stderr, "qzhost: cannot load plug-in %s: %s\n", pluginPath.c_str(), dlerror());
    return 2;
  }
  Host host(plugin);

  if (!names.empty()) {
    for (const char* name : names) {
      const TypeRow* row = FindType(name);
      if (row == nullptr) {
        std::fprintf(stderr, "qzhost: unknown type %s\n", name);
        return 2;
      }
      if (!Show(host, *row)) return 1;
    }
    return 0;
  }

  // The default job: every type created and released, nothing left behind.
  zebexp::CallLog::Get().SetEnabled(false);
  const std::size_t liveBefore = zebexp::LiveBlocks();
  int failures = 0;
  for (const TypeRow& row : kTypes) failures += Summarise(host, row) ? 0 : 1;
  const std::size_t liveAfter = zebexp::LiveBlocks();
  std::printf("%zu types, %d failed; live host blocks %zu before, %zu after\n",
              sizeof kTypes / sizeof kTypes[0], failures, liveBefore, liveAfter);
  if (liveAfter != liveBefore) {
    std::fprintf(stderr, "qzhost: %zu host blocks left behind\n", liveAfter - liveBefore);
    return 1;
  }
  return failures == 0 ? 0 : 1;
}
