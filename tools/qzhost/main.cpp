// qzhost: a command-line host for the plug-in. It loads Tarnbrook360_1.so,
// creates types through their factories, shows what they registered with
// the host and releases them.
//
//   qzhost [--plugin PATH]            every top-level type and port: create,
//                                     summarise, release (the default job)
//   qzhost [--plugin PATH] TYPE ...   create each type and print its members
//                                     and the host calls it made
//   qzhost [--plugin PATH] --value-type NAME
//                                     make one variable or parameter type from
//                                     the plug-in's exported class and print the
//                                     attributes the host initialised it with

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/container_types.h"
#include "types/value_types.h"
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

// Value types have no factory: they are made from the plug-in's exported
// classes, one row per row of the type tables.
struct ValueTypeRow {
  const char* name;
  const char* base;
  const char* kind;
  QZ_VarParam* (*make)();
};

#define QZ_VALUE_TYPE_ROW(NAME, BASE, KIND) \
  {#NAME, #BASE, KIND, []() -> QZ_VarParam* { return new QZ_##NAME(true); }},
#define QZ_REAL_VARIABLE(GROUP, NAME, BASE, ...) QZ_VALUE_TYPE_ROW(NAME, BASE, "real variable")
#define QZ_OPTION_TYPE(NAME, ...) QZ_VALUE_TYPE_ROW(NAME, QZ_STRINGPARAMETER, "option")
#define QZ_REAL_PARAMETER(NAME, BASE, ...) QZ_VALUE_TYPE_ROW(NAME, BASE, "real parameter")
#define QZ_INTEGER_PARAMETER(NAME, BASE, ...) QZ_VALUE_TYPE_ROW(NAME, BASE, "integer parameter")
const ValueTypeRow kValueTypes[] = {
#include "types/real_variable_types.def"
#include "types/option_types.def"
#include "types/real_parameter_types.def"
#include "types/integer_parameter_types.def"
};
#undef QZ_VALUE_TYPE_ROW

// By name, without regard to case, with or without the QZ_ prefix.
const ValueTypeRow* FindValueType(const char* name) {
  if (strncasecmp(name, "QZ_", 3) == 0) name += 3;
  for (const ValueTypeRow& row : kValueTypes)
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

// A real as the type tables write it: the shortest decimal that reads back to
// the same double, ".0" on whole numbers, an exponent outside 1e-4 to 1e16.
std::string RealText(double x) {
  char buf[48];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, x);
    if (std::strtod(buf, nullptr) == x) break;
  }
  const char* e = std::strchr(buf, 'e');
  const int exponent = e ? std::atoi(e + 1) : 0;
  if (!std::isfinite(x) || (x != 0.0 && (exponent < -4 || exponent >= 16))) return buf;
  const std::string mantissa(buf, e ? static_cast<std::size_t>(e - buf) : std::strlen(buf));
  const std::size_t dot = mantissa.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  std::snprintf(buf, sizeof buf, "%.*f", decimals > exponent ? decimals - exponent : 0, x);
  std::string out = buf;
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

// A value with its kind: real 10.0, integer 0, text "Yes", set {"No", "Yes"}.
std::string ValueText(const YWValue& value) {
  if (value.IsSet()) {
    std::string out = "set {";
    for (int i = 0; i < value.SetSize(); ++i)
      out += std::string(i ? ", \"" : "\"") + Printable(value.String(i)) + "\"";
    return out + "}";
  }
  switch (value.ValueType()) {
    case YWValue::kReal: return "real " + RealText(value.Real());
    case YWValue::kInteger: return "integer " + std::to_string(value.Integer());
    case YWValue::kText: return "text \"" + Printable(value.String()) + "\"";
    case YWValue::kEmpty: return "none";
    default: return "type " + std::to_string(value.ValueType());
  }
}

// Makes the type as the host does (initialisation enabled) and prints what
// the host read from its defaults. Unknown name: exit code 2.
int ShowValueType(const char* name) {
  const ValueTypeRow* row = FindValueType(name);
  if (row == nullptr) {
    std::fprintf(stderr, "qzhost: unknown value type %s\n", name);
    return 2;
  }
  QZ_VarParam* object = nullptr;
  try {
    object = row->make();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qzhost: creating QZ_%s failed: %s\n", row->name, e.what());
    return 1;
  }
  const bool real = std::strcmp(row->kind, "real variable") == 0 ||
                    std::strcmp(row->kind, "real parameter") == 0;
  const bool option = std::strcmp(row->kind, "option") == 0;
  std::printf("QZ_%s: %s, base %s\n", row->name, row->kind, row->base);
  std::printf("  %-12s %s\n", "value", ValueText(object->CurrentValue()).c_str());
  if (!option) {
    std::printf("  %-12s %s\n", "lower", ValueText(object->CurrentLower()).c_str());
    std::printf("  %-12s %s\n", "upper", ValueText(object->CurrentUpper()).c_str());
  }
  if (real) {
    std::printf("  %-12s %s\n", "quantity", ValueText(object->CurrentQuantity()).c_str());
    std::printf("  %-12s %s\n", "unit", ValueText(object->CurrentUnit()).c_str());
  }
  std::printf("  %-12s %d/%d\n", "row/column", object->CurrentRow(), object->CurrentColumn());
  if (std::strcmp(row->kind, "real variable") == 0)
    std::printf("  %-12s %s\n", "scale", ValueText(object->CurrentScale()).c_str());
  std::printf("  %-12s \"%s\"\n", "description", Printable(object->CurrentDescription()).c_str());
  if (option) std::printf("  %-12s %s\n", "valid", ValueText(object->CurrentValidSet()).c_str());
  delete object;
  return 0;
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
  std::fprintf(stderr, "usage: qzhost [--plugin PATH] [TYPE ...]\n"
                       "       qzhost [--plugin PATH] --value-type NAME\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pluginPath = DefaultPluginPath();
  std::vector<const char*> names;
  std::vector<const char*> valueTypes;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--plugin") == 0) {
      if (++i >= argc) return Usage();
      pluginPath = argv[i];
    } else if (std::strcmp(argv[i], "--value-type") == 0) {
      if (++i >= argc) return Usage();
      valueTypes.push_back(argv[i]);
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

  for (const char* name : valueTypes)
    if (const int status = ShowValueType(name); status != 0) return status;
  if (!valueTypes.empty() && names.empty()) return 0;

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
