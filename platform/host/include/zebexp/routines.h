// The host's loader of routine libraries: the external libraries whose
// entries procedure calls run.
//
// A routine library is a shared object `<name>.so` in the routine directory.
// Library names are matched without regard to case ("tarnbrook" and
// "Tarnbrook" are one library, loaded once and kept for the life of the
// process). The routine directory is, in order of precedence:
//   1. what SetRoutineDirectory was given (the host's own configuration);
//   2. the environment variable QZ_ROUTINE_PATH: one directory or several
//      separated by ':', searched in order;
//   3. the folder that holds the host runtime (libzebexp.so), which is where
//      the build puts the plug-in and the routine libraries.
//
// Nothing here throws or ends the process. A failure gives a null result and
// a message for the host's log, which LastRoutineError returns until the next
// loader call on the same thread.
//
// The argument lists of the entries, the component-list set-up and the call
// record are described in platform/routines/README.md; this header holds the
// types both sides share.
#pragma once

#include <vector>

namespace zebexp {

// The fourteen-argument entry (compatibility levels 1 and 2). Every argument
// is an address: inputs, input dimension sizes, outputs, output dimension
// sizes, input offsets, output offsets, failure flag, host integer, host
// reals, host real count, derivative block, output element count, input
// element count, call type.
using Routine14 = void (*)(double*, int*, double*, int*, int*, int*, int*, int*, double*, int*,
                           double*, int*, int*, int*);
// The sixteen-argument entry (level 4): call type, inputs, input dimension
// sizes, outputs, output dimension sizes, input offsets, output offsets, host
// integer, host reals, host real count, derivative count, derivative rows,
// derivative columns, scratch integer, derivative block, failure flag.
using Routine16 = void (*)(int*, double*, int*, double*, int*, int*, int*, int*, double*, int*,
                           int*, int*, int*, int*, double*, int*);

// Component lists the routine libraries know: ids from 1 up, as many as
// the host defines, each of at most kMaxListComponents names.
inline constexpr int kMaxListComponents = 64;

// Service entries every routine library of the stand-in exports besides its
// routines (C linkage).
//   int QZR_SetComponentList(int id, int count, const char* const* names)
//   int QZR_SetListSegments(int id, int count, const char* const* names)
//   unsigned QZR_Levels(void)
//   int QZR_Component(int index, const char** name, const char** aliases,
//                     double* mw, double* tb)
//   void QZR_SetSolutionMode(int mode)
//   void QZR_LastCall(QZR_CallRecord*), void QZR_ResetCalls(void)
//   const char* QZR_FailureReason(void): why the last call failed, where
//     the routine said more than its flag; null otherwise
inline constexpr const char* kSetComponentListEntry = "QZR_SetComponentList";
inline constexpr const char* kSetListSegmentsEntry = "QZR_SetListSegments";
inline constexpr const char* kSetSolutionModeEntry = "QZR_SetSolutionMode";
inline constexpr const char* kLevelsEntry = "QZR_Levels";
inline constexpr const char* kComponentEntry = "QZR_Component";
inline constexpr const char* kLastCallEntry = "QZR_LastCall";
inline constexpr const char* kResetCallsEntry = "QZR_ResetCalls";
inline constexpr const char* kFailureReasonEntry = "QZR_FailureReason";

class RoutineLibrary;

// Loads the routine library of that name once and returns it; null when it
// is not found, is ambiguous (two files whose names differ only in case and
// neither matches exactly) or cannot be loaded. Throws std::bad_alloc where
// the loader could not map it for want of address space (a later call tries
// again).
RoutineLibrary* LoadRoutineLibrary(const char* name);
// The address of an entry defined by the library itself (an entry of a
// library it depends on does not count); null when there is none.
void* RoutineAddress(RoutineLibrary* library, const char* entry);
// LoadRoutineLibrary and RoutineAddress in one, typed for the two lists.
Routine14 FindRoutine14(const char* library, const char* entry);
Routine16 FindRoutine16(const char* library, const char* entry);

// The file the library was loaded from.
const char* RoutineLibraryPath(const RoutineLibrary* library);
// The compatibility levels the library serves: bit n set for level n. 0 when
// the library does not say.
unsigned RoutineLibraryLevels(const RoutineLibrary* library);

// The message of the last failed loader call on this thread; "" after a
// call that succeeded.
const char* LastRoutineError();

// Configuration of the routine directory; null or "" returns to the default
// (the environment variable, then the host runtime's folder).
void SetRoutineDirectory(const char* directory);
// The directory list searched now, ':'-separated.
const char* RoutineDirectory();

// Tells every routine library, loaded now or later, which components list
// `id` holds. Returns -1 for a bad id, count or name array (nothing is
// stored), else the number of names some loaded library does not know (0:
// all known); a list with unknown names is stored all the same, and routines
// over it fail. Defining an id again replaces the list.
int DefineRoutineComponentList(int id, const char* const* names, int count);
// Tells every routine library, loaded now or later, which polymer segments
// list `id` carries (its "Segments" option): names no component table
// holds, which only the segment routines read. The same rules and answers
// as DefineRoutineComponentList, the libraries' repeat-unit table in place
// of their component table; a count of 0 clears them.
int DefineRoutineListSegments(int id, const char* const* names, int count);

// The host's solution mode, which the routine libraries answer when asked
// (PSOLMODE): 1 steady state (the only solve this host makes, and the mode
// it starts in), 2 dynamic. Every library, loaded now or later, learns it.
inline constexpr int kSteadyStateMode = 1;
inline constexpr int kDynamicMode = 2;
// False (nothing changed) for any other mode.
bool SetSolutionMode(int mode);
int SolutionMode();

// One row of a routine library's component table.
struct RoutineComponent {
  const char* name;
  const char* aliases[3];  // null where there are fewer
  double molarWeight;      // kg/kmol
  double boilingPoint;     // normal boiling point, K; 0 for a species that does not vaporise
};
// The component table of the routine library of that name, as its service
// entry gives it (the names and aliases live as long as the library); false
// with LastRoutineError when the library cannot be loaded or keeps none.
bool RoutineComponents(const char* library, std::vector<RoutineComponent>& table);

// For tests: closes every routine library and forgets it. Addresses taken
// from them are dangling afterwards. Component lists and the configured
// directory are kept.
void UnloadRoutineLibraries();

}  // namespace zebexp

// What a routine library remembers of the last call of any of its entries.
struct QZR_CallRecord {
  unsigned long calls;  // entries called since the library was loaded or reset
  const char* entry;    // entry name of the last call; null before the first
  int argumentCount;    // 14 or 16
  void* arguments[16];  // the addresses the entry received, in order
  int callType;         // the value at the call-type argument (-1 if null)
  int failureOnEntry;   // the failure flag as the entry found it (-1 if null)
  int failureOnExit;    // the failure flag as the entry left it (-1 if null)
  int hostInteger;      // the value at the host-integer argument (0 if null)
};

namespace zebexp {
// The library's record of its last call; false when the library keeps none.
bool LastRoutineCall(RoutineLibrary* library, QZR_CallRecord* record);
// Clears the record (the count goes back to 0).
void ResetRoutineCalls(RoutineLibrary* library);
}  // namespace zebexp
