// The routine-library loader: libraries found by name without regard to
// case, opened once with dlopen, entries found with dlsym.
#include "zebexp/routines.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace zebexp {

class RoutineLibrary {
 public:
  std::string name;  // as first asked for
  std::string path;
  void* handle = nullptr;
  link_map* map = nullptr;
  unsigned levels = 0;
  int (*setComponentList)(int, int, const char* const*) = nullptr;
  int (*setListSegments)(int, int, const char* const*) = nullptr;
  void (*setSolutionMode)(int) = nullptr;
  void (*lastCall)(QZR_CallRecord*) = nullptr;
  void (*resetCalls)() = nullptr;
};

namespace {

struct Loader {
  std::mutex mutex;
  // Keyed by the lower-case name.
  std::map<std::string, std::unique_ptr<RoutineLibrary>> libraries;
  std::map<int, std::vector<std::string>> lists;
  std::map<int, std::vector<std::string>> segments;  // of the lists, by the same ids
  std::string configured;                            // SetRoutineDirectory; empty: not configured
  std::string searched;                              // what RoutineDirectory last returned
  int solutionMode = kSteadyStateMode;
};

Loader& TheLoader() {
  static Loader loader;
  return loader;
}

thread_local std::string tError;

void Fail(std::string message) { tError = std::move(message); }

std::string Lower(const char* text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A library name names a file in the routine directory, nothing else.
bool ValidLibraryName(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  const std::size_t length = std::strlen(name);
  if (length > 200) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return std::strchr(name, '/') == nullptr;
}

std::string DefaultDirectory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LoadRoutineLibrary), &info) == 0 ||
      info.dli_fname == nullptr) {
    return ".";
  }
  std::string path(info.dli_fname);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Called with the mutex held.
std::string SearchPath(Loader& loader) {
  if (!loader.configured.empty()) return loader.configured;
  const char* env = std::getenv("QZ_ROUTINE_PATH");
  if (env != nullptr && env[0] != '\0') return env;
  return DefaultDirectory();
}

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t colon = path.find(':', start);
    const std::size_t end = colon == std::string::npos ? path.size() : colon;
    if (end > start) out.push_back(path.substr(start, end - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return out;
}

// Finds `<name>.so` in one directory. An exact match wins; otherwise exactly
// one match without regard to case. Returns false with a message when the
// directory holds several candidates and none matches exactly. A directory
// that cannot be opened holds no library, unless memory ran out opening
// it: that is no missing library, and out of memory is said as such
// (std::bad_alloc), as every other allocation says it.
bool FindInDirectory(const std::string& directory, const char* name, std::string& found,
                     std::string& problem) {
  errno = 0;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) {
    const int error = errno;
    if (error == ENOMEM) throw std::bad_alloc();
    return true;
  }
  struct Closer {
    DIR* dir;
    ~Closer() { closedir(dir); }
  } closer{dir};
  const std::string wanted = std::string(name) + ".so";
  std::vector<std::string> candidates;
  bool exact = false;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, wanted.c_str()) != 0) continue;
    if (wanted == entry->d_name) {
      exact = true;
      break;
    }
    candidates.emplace_back(entry->d_name);
  }
  if (exact) {
    found = directory + "/" + wanted;
  } else if (candidates.size() == 1) {
    found = directory + "/" + candidates.front();
  } else if (candidates.size() > 1) {
    problem = "routine library '" + std::string(name) + "' is ambiguous in " + directory + ": " +
              candidates[0] + " and " + candidates[1];
    return false;
  }
  return true;
}

// What a list's names are to the libraries: its components or its
// segments, each with its service entry.
struct ListKind {
  int (*RoutineLibrary::*entry)(int, int, const char* const*);
  const char* what;   // "component list 3"
  const char* names;  // "component(s) of list 3"
};
constexpr ListKind kComponentNames{&RoutineLibrary::setComponentList, "component list",
                                   "component(s) of list"};
constexpr ListKind kSegmentNames{&RoutineLibrary::setListSegments, "segments of list",
                                 "segment(s) of list"};

// Called with the mutex held.
void PushList(RoutineLibrary& library, const ListKind& kind, int id,
              const std::vector<std::string>& names, int& unknown, std::string& problem) {
  const auto entry = library.*kind.entry;
  if (entry == nullptr) return;
  std::vector<const char*> pointers;
  pointers.reserve(names.size());
  for (const std::string& n : names) pointers.push_back(n.c_str());
  const int result = entry(id, static_cast<int>(pointers.size()), pointers.data());
  if (result < 0) {
    problem =
        "routine library '" + library.name + "' refused " + kind.what + " " + std::to_string(id);
  } else if (result > unknown) {
    unknown = result;
    problem = "routine library '" + library.name + "' does not know " + std::to_string(result) +
              " " + kind.names + " " + std::to_string(id);
  }
}

// The bytes of address space the library's loadable segments span, from
// its program headers; 0 when the file does not tell (not a library of
// this machine's kind, or unreadable).
std::size_t LoadSpan(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ElfW(Ehdr) header{};
  ElfW(Phdr) segments[64];
  std::size_t low = SIZE_MAX, high = 0;
  if (pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
      header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
      header.e_phentsize == sizeof(ElfW(Phdr)) && header.e_phnum <= 64) {
    const auto bytes = static_cast<ssize_t>(header.e_phnum * sizeof(ElfW(Phdr)));
    if (pread(fd, segments, static_cast<std::size_t>(bytes), static_cast<off_t>(header.e_phoff)) ==
        bytes)
      for (int i = 0; i < header.e_phnum; ++i)
        if (segments[i].p_type == PT_LOAD && segments[i].p_memsz <= SIZE_MAX / 2) {
          low = std::min<std::size_t>(low, segments[i].p_vaddr);
          high = std::max<std::size_t>(high, segments[i].p_vaddr + segments[i].p_memsz);
        }
  }
  close(fd);
  return high > low ? high - low : 0;
}

// Whether a library dlopen refused was refused for want of memory: the
// loader says so (errno, or the system's own words for it in the loader's
// text after the path), or the address space has no room now for the
// span of its segments, which no loader could then map.
bool RefusedForMemory(const std::string& path, int error, const char* why) {
  if (error == ENOMEM) return true;
  if (why != nullptr) {
    const char* after = std::strstr(why, path.c_str());
    const char* words = std::strerror(ENOMEM);
    if (strcasestr(after != nullptr ? after + path.size() : why, words) != nullptr) return true;
  }
  // A span no library of ours comes near (a broken file's headers) is no
  // want of memory.
  constexpr std::size_t kLargestSpan = std::size_t{1} << 30;
  const std::size_t span = LoadSpan(path);
  if (span == 0 || span > kLargestSpan) return false;
  void* room = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) return errno == ENOMEM;
  munmap(room, span);
  return false;
}

template <class T>
T Symbol(void* handle, const char* name) {
  return reinterpret_cast<T>(dlsym(handle, name));
}

}  // namespace

RoutineLibrary* LoadRoutineLibrary(const char* name) {
  if (!ValidLibraryName(name)) {
    Fail("invalid routine library name '" + std::string(name == nullptr ? "(null)" : name) + "'");
    return nullptr;
  }
  Loader& loader = TheLoader();
  std::lock_guard<std::mutex> lock(loader.mutex);
  const std::string key = Lower(name);
  auto known = loader.libraries.find(key);
  if (known != loader.libraries.end()) {
    tError.clear();
    return known->second.get();
  }

  const std::string search = SearchPath(loader);
  std::string path;
  for (const std::string& directory : SplitPath(search)) {
    std::string problem;
    if (!FindInDirectory(directory, name, path, problem)) {
      Fail(problem);
      return nullptr;
    }
    if (!path.empty()) break;
  }
  if (path.empty()) {
    Fail("routine library '" + std::string(name) + "' not found in " + search);
    return nullptr;
  }

  errno = 0;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const int error = errno;
    const char* why = dlerror();
    // Out of memory is said as such, as every other allocation says it;
    // the next request tries again.
    if (RefusedForMemory(path, error, why)) throw std::bad_alloc();
    Fail("cannot load routine library '" + std::string(name) + "' from " + path + ": " +
         (why != nullptr ? why : "unknown reason"));
    return nullptr;
  }
  auto library = std::make_unique<RoutineLibrary>();
  library->name = name;
  library->path = path;
  library->handle = handle;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &library->map) != 0) library->map = nullptr;
  library->setComponentList =
      Symbol<int (*)(int, int, const char* const*)>(handle, kSetComponentListEntry);
  library->setListSegments =
      Symbol<int (*)(int, int, const char* const*)>(handle, kSetListSegmentsEntry);
  library->setSolutionMode = Symbol<void (*)(int)>(handle, kSetSolutionModeEntry);
  library->lastCall = Symbol<void (*)(QZR_CallRecord*)>(handle, kLastCallEntry);
  library->resetCalls = Symbol<void (*)()>(handle, kResetCallsEntry);
  if (auto levels = Symbol<unsigned (*)()>(handle, kLevelsEntry)) library->levels = levels();

  // The library learns every component list the host has defined so far,
  // and their segments.
  int unknown = 0;
  std::string problem;
  for (const auto& [id, names] : loader.lists)
    PushList(*library, kComponentNames, id, names, unknown, problem);
  for (const auto& [id, names] : loader.segments)
    PushList(*library, kSegmentNames, id, names, unknown, problem);
  if (library->setSolutionMode != nullptr) library->setSolutionMode(loader.solutionMode);

  RoutineLibrary* result = library.get();
  loader.libraries.emplace(key, std::move(library));
  tError.clear();
  return result;
}

void* RoutineAddress(RoutineLibrary* library, const char* entry) {
  if (library == nullptr) {
    Fail("no routine library to look up '" + std::string(entry == nullptr ? "(null)" : entry) +
         "' in");
    return nullptr;
  }
  if (entry == nullptr || entry[0] == '\0') {
    Fail("empty entry name for routine library '" + library->name + "'");
    return nullptr;
  }
  dlerror();
  void* address = dlsym(library->handle, entry);
  // dlsym also searches the libraries this one depends on (the C runtime
  // among them); only the library's own definitions are routines.
  if (address != nullptr && library->map != nullptr) {
    Dl_info info{};
    link_map* owner = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 ||
        owner != library->map) {
      address = nullptr;
    }
  }
  if (address == nullptr) {
    Fail("routine library '" + library->name + "' (" + library->path + ") has no entry '" + entry +
         "'");
    return nullptr;
  }
  tError.clear();
  return address;
}

Routine14 FindRoutine14(const char* library, const char* entry) {
  RoutineLibrary* loaded = LoadRoutineLibrary(library);
  if (loaded == nullptr) return nullptr;
  return reinterpret_cast<Routine14>(RoutineAddress(loaded, entry));
}

Routine16 FindRoutine16(const char* library, const char* entry) {
  RoutineLibrary* loaded = LoadRoutineLibrary(library);
  if (loaded == nullptr) return nullptr;
  return reinterpret_cast<Routine16>(RoutineAddress(loaded, entry));
}

const char* RoutineLibraryPath(const RoutineLibrary* library) {
  return library == nullptr ? "" : library->path.c_str();
}

unsigned RoutineLibraryLevels(const RoutineLibrary* library) {
  return library == nullptr ? 0u : library->levels;
}

const char* LastRoutineError() { return tError.c_str(); }

void SetRoutineDirectory(const char* directory) {
  Loader& loader = TheLoader();
  std::lock_guard<std::mutex> lock(loader.mutex);
  loader.configured = directory == nullptr ? "" : directory;
}

const char* RoutineDirectory() {
  Loader& loader = TheLoader();
  std::lock_guard<std::mutex> lock(loader.mutex);
  loader.searched = SearchPath(loader);
  return loader.searched.c_str();
}

bool SetSolutionMode(int mode) {
  if (mode != kSteadyStateMode && mode != kDynamicMode) {
    Fail("solution mode " + std::to_string(mode) + " is neither " +
         std::to_string(kSteadyStateMode) + " (steady state) nor " + std::to_string(kDynamicMode) +
         " (dynamic)");
    return false;
  }
  Loader& loader = TheLoader();
  std::lock_guard<std::mutex> lock(loader.mutex);
  loader.solutionMode = mode;
  for (auto& entry : loader.libraries) {
    if (entry.second->setSolutionMode != nullptr) entry.second->setSolutionMode(mode);
  }
  tError.clear();
  return true;
}

int SolutionMode() {
  Loader& loader = TheLoader();
  std::lock_guard<std::mutex> lock(loader.mutex);
  return loader.solutionMode;
}

namespace {

// DefineRoutineComponentList and DefineRoutineListSegments: the names
// checked, kept under the id and handed to every loaded library.
int DefineListNames(const ListKind& kind, std::map<int, std::vector<std::string>> Loader::*kept,
                    const char* name, int id, const char* const* names, int count) {
  if (id < 1 || count < 0 || count > kMaxListComponents || (count > 0 && names == nullptr)) {
    Fail(std::string("bad ") + kind.what + " " + std::to_string(id) + " of " +
         std::to_string(count) + " " + name + "(s)");
    return -1;
  }
  std::vector<std::string> copy;
  for (int i = 0; i < count; ++i) {
    if (names[i] == nullptr) {
      Fail(std::string(name) + " " + std::to_string(i + 1) + " of list " + std::to_string(id) +
           " has no name");
      return -1;
    }
    copy.emplace_back(names[i]);
  }
  Loader& loader = TheLoader();
  std::lock_guard<std::mutex> lock(loader.mutex);
  int unknown = 0;
  std::string problem;
  for (auto& entry : loader.libraries) PushList(*entry.second, kind, id, copy, unknown, problem);
  (loader.*kept)[id] = std::move(copy);
  if (problem.empty()) {
    tError.clear();
  } else {
    Fail(problem);
  }
  return unknown;
}

}  // namespace

int DefineRoutineComponentList(int id, const char* const* names, int count) {
  return DefineListNames(kComponentNames, &Loader::lists, "component", id, names, count);
}

int DefineRoutineListSegments(int id, const char* const* names, int count) {
  return DefineListNames(kSegmentNames, &Loader::segments, "segment", id, names, count);
}

bool RoutineComponents(const char* library, std::vector<RoutineComponent>& table) {
  table.clear();
  RoutineLibrary* loaded = LoadRoutineLibrary(library);
  if (loaded == nullptr) return false;
  using Entry = int (*)(int, const char**, const char**, double*, double*);
  const auto entry = reinterpret_cast<Entry>(RoutineAddress(loaded, kComponentEntry));
  if (entry == nullptr) return false;
  const int count = entry(-1, nullptr, nullptr, nullptr, nullptr);
  for (int i = 0; i < count; ++i) {
    RoutineComponent c{};
    entry(i, &c.name, c.aliases, &c.molarWeight, &c.boilingPoint);
    table.push_back(c);
  }
  return true;
}

void UnloadRoutineLibraries() {
  Loader& loader = TheLoader();
  std::lock_guard<std::mutex> lock(loader.mutex);
  for (auto& entry : loader.libraries) dlclose(entry.second->handle);
  loader.libraries.clear();
}

bool LastRoutineCall(RoutineLibrary* library, QZR_CallRecord* record) {
  if (library == nullptr || record == nullptr || library->lastCall == nullptr) return false;
  library->lastCall(record);
  return true;
}

void ResetRoutineCalls(RoutineLibrary* library) {
  if (library != nullptr && library->resetCalls != nullptr) library->resetCalls();
}

}  // namespace zebexp
