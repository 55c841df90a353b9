/*
 * Turns a host's call, passed as 14 or 16 raw pointers, into a typed Call, runs the matching
 * compute function on it and writes the result code back through the host's failure flag. Serve14
 * and Serve16 differ in argument order and in how the derivative block is described; both go
 * through Record, ReadCall and Run. Argument and DerivativeSink then let the compute function read
 * and write the host's buffers in place. The last call and its explanation live in two file-wide
 * variables that every new call overwrites, so they must be read before the next one.
 */
#include "call.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "zebexp/routines.h"

namespace qzr {

namespace {

// The library's record of its last call (the host reads it through
// QZR_LastCall).
QZR_CallRecord gRecord{};
// Why the last call failed, beyond its flag (Explain); empty for none.
char gReason[512] = "";

int ValueAt(const int* p, int otherwise) { return p == nullptr ? otherwise : *p; }

// Reads one side (inputs or outputs) of the list against the shape.
int ReadSide(const RowShape& shape, int first, int n, unsigned char* buffer, const int* offsets,
             const int* dims, Argument* args, long* firsts, long& elements) {
  elements = 0;
  if (n == 0) return kOk;
  if (buffer == nullptr || offsets == nullptr) return kBadArguments;
  // The sizes of all arguments lie end to end in dims, so the cursor runs on across arguments and
  // a scalar takes none. With ranks 1, 0 and 2, the first argument reads dims[0] and the third
  // reads dims[1] and dims[2].
  int cursor = 0;
  for (int i = 0; i < n; ++i) {
    Argument& a = args[i];
    a.type = shape.iTypes[first + i];
    a.rank = shape.nDims[first + i];
    // Offsets count 8-byte slots from the shape's index base. With base 1, offset 3 becomes slot
    // 2, which is byte 16 of the buffer.
    const long offset = static_cast<long>(offsets[i]) - IndexBase(shape);
    if (offset < 0) return kBadArguments;
    a.count = 1;
    for (int d = 0; d < a.rank; ++d) {
      if (dims == nullptr) return kBadArguments;
      const int size = dims[cursor++];
      // A size of zero is accepted and gives an argument without elements. Checking both limits at
      // every dimension keeps the running product bounded before the next multiplication.
      if (size < 0 || size > kMaxDimensionSize) return kBadArguments;
      a.dim[d] = size;
      a.count *= size;
      if (a.count > kMaxElements) return kBadArguments;
    }
    a.data = buffer + 8 * offset;
    a.table = nullptr;
    if (a.type == 5 && a.rank > 0 && shape.form == 'C') {
      // A table of pointer-sized text addresses, then the texts.
      a.table = a.data;
      // Three texts put the first field 24 bytes after the start of the table. Text() follows the
      // table's addresses when there is a table, which is why a null address is refused here.
      a.data = a.table + 8 * a.count;
      for (long e = 0; e < a.count; ++e) {
        std::uintptr_t address = 0;
        std::memcpy(&address, a.table + sizeof address * e, sizeof address);
        if (address == 0) return kBadArguments;
      }
    }
    // Elements are numbered through the whole side, and those numbers index the derivative rows
    // and columns. Counts of 3, 1 and 4 give firsts 0, 3 and 4 and a total of 8.
    firsts[i] = elements;
    elements += a.count;
  }
  return kOk;
}

void Record(const char* entry, int argc, void* const* args, const int* callType, const int* failure,
            const int* hostInteger) {
  // Runs before any checking, so refused calls are recorded too. Clearing the reason here stops an
  // earlier call's text from being reported for this one.
  ++gRecord.calls;
  gReason[0] = '\0';
  gRecord.entry = entry;
  gRecord.argumentCount = argc;
  for (int i = 0; i < 16; ++i) gRecord.arguments[i] = i < argc ? args[i] : nullptr;
  gRecord.callType = ValueAt(callType, -1);
  gRecord.failureOnEntry = ValueAt(failure, -1);
  gRecord.failureOnExit = gRecord.failureOnEntry;
  gRecord.hostInteger = ValueAt(hostInteger, 0);
}

// Everything but the derivative block.
int ReadCall(const RowShape& shape, double* inBuffer, const int* inDims, double* outBuffer,
             const int* outDims, const int* inOffsets, const int* outOffsets, const int* callType,
             const int* hostInteger, Call& call) {
  call.shape = &shape;
  if (callType == nullptr) return kBadArguments;
  call.callType = *callType;
  if (call.callType != 0 && call.callType != 1 && call.callType != 2 && call.callType != 4) {
    return kBadArguments;
  }
  call.listId = ValueAt(hostInteger, 0);
  int result = ReadSide(shape, 0, shape.nIn, reinterpret_cast<unsigned char*>(inBuffer), inOffsets,
                        inDims, call.in, call.inFirst, call.inElements);
  if (result != kOk) return result;
  // The shape lists outputs directly after inputs, so output types and ranks start at index nIn.
  return ReadSide(shape, shape.nIn, shape.nOut, reinterpret_cast<unsigned char*>(outBuffer),
                  outOffsets, outDims, call.out, call.outFirst, call.outElements);
}

int Run(const Call& call, Compute compute, bool derivatives) {
  if (compute == nullptr) return kNotComputed;
  if (call.WantsDerivatives() && !derivatives) return kNoDerivatives;
  return compute(call);
}

}  // namespace

double Argument::Real(long e) const {
  double value;
  std::memcpy(&value, data + 8 * e, sizeof value);
  return value;
}

int Argument::Integer(long e) const {
  // Integers are packed 4 bytes apart, although the argument itself starts on an 8-byte slot.
  int value;
  std::memcpy(&value, data + 4 * e, sizeof value);
  return value;
}

// Fields are 40 characters wide and need not be terminated; trailing blanks are dropped, so an
// all-blank field gives an empty string. The out buffer must hold 41 characters.
void Argument::Text(long e, char* out) const {
  const char* field = reinterpret_cast<const char*>(data + 40 * e);
  if (table != nullptr) {
    std::uintptr_t address = 0;
    std::memcpy(&address, table + sizeof address * e, sizeof address);
    field = reinterpret_cast<const char*>(address);
  }
  int length = 0;
  while (length < 40 && field[length] != '\0') ++length;
  while (length > 0 && field[length - 1] == ' ') --length;
  std::memcpy(out, field, static_cast<std::size_t>(length));
  out[length] = '\0';
}

void Argument::SetReal(long e, double value) const {
  std::memcpy(data + 8 * e, &value, sizeof value);
}

// Set touches only the entries it is given, so clearing first is what makes the others zero.
void DerivativeSink::Clear() const {
  for (long i = 0; i < count; ++i) block[i] = 0.0;
}

// Takes zero-based element numbers. Without index lists the block is dense: with 3 input elements,
// output 1 and input 2 land at index 5. With lists, whose numbers start at 1, every matching entry
// is set, and a pair that is not listed is dropped silently.
void DerivativeSink::Set(int outElement, int inElement, double value) const {
  if (rows == nullptr) {
    const long index = static_cast<long>(outElement) * inElements + inElement;
    if (index >= 0 && index < count) block[index] = value;
    return;
  }
  for (long i = 0; i < count; ++i) {
    if (rows[i] == outElement + 1 && cols[i] == inElement + 1) block[i] = value;
  }
}

void Serve14(Row row, Compute compute, bool derivatives, const char* entry, double* a1, int* a2,
             double* a3, int* a4, int* a5, int* a6, int* a7, int* a8, double* a9, int* a10,
             double* a11, int* a12, int* a13, int* a14) {
  void* const args[14] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14};
  Record(entry, 14, args, a14, a7, a8);
  if (a7 == nullptr) return;  // nowhere to report anything
  const RowShape& shape = ShapeOf(row);
  Call call;
  int result = ReadCall(shape, a1, a2, a3, a4, a5, a6, a14, a8, call);
  // When the routine has no compute function or no derivatives, the block is left unchecked so
  // that Run can report that more specific code.
  if (result == kOk && call.WantsDerivatives() && compute != nullptr && derivatives) {
    // The block holds one entry per (output element, input element) pair;
    // the two extents must be the ones this list has.
    if (a11 == nullptr || a12 == nullptr || a13 == nullptr || *a12 != call.outElements ||
        *a13 != call.inElements) {
      result = kBadArguments;
    } else {
      call.derivatives.block = a11;
      call.derivatives.count = call.outElements * call.inElements;
      call.derivatives.inElements = static_cast<int>(call.inElements);
    }
  }
  if (result == kOk) result = Run(call, compute, derivatives);
  *a7 = result;
  gRecord.failureOnExit = result;
}

void Serve16(Row row, Compute compute, bool derivatives, const char* entry, int* a1, double* a2,
             int* a3, double* a4, int* a5, int* a6, int* a7, int* a8, double* a9, int* a10,
             int* a11, int* a12, int* a13, int* a14, double* a15, int* a16) {
  void* const args[16] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16};
  Record(entry, 16, args, a1, a16, a8);
  if (a16 == nullptr) return;
  const RowShape& shape = ShapeOf(row);
  Call call;
  int result = ReadCall(shape, a2, a3, a4, a5, a6, a7, a1, a8, call);
  if (result == kOk && call.WantsDerivatives() && compute != nullptr && derivatives) {
    // The block is described entry by entry by the index lists; without
    // lists it is output by output with the input fastest.
    const long count = a11 == nullptr ? -1 : *a11;
    // A missing count becomes -1 and is refused, while zero is valid even without a block. Two
    // output and three input elements without lists need a count of 0 or 6; with lists, which must
    // come as a pair, the count may differ.
    if (count < 0 || (count > 0 && a15 == nullptr) || ((a12 == nullptr) != (a13 == nullptr)) ||
        (a12 == nullptr && count != 0 && count != call.outElements * call.inElements)) {
      result = kBadArguments;
    } else {
      for (long i = 0; a12 != nullptr && i < count; ++i) {
        if (a12[i] < 1 || a12[i] > call.outElements || a13[i] < 1 || a13[i] > call.inElements) {
          result = kBadArguments;
        }
      }
      call.derivatives.block = a15;
      call.derivatives.count = count;
      call.derivatives.inElements = static_cast<int>(call.inElements);
      call.derivatives.rows = a12;
      call.derivatives.cols = a13;
    }
  }
  if (result == kOk) result = Run(call, compute, derivatives);
  *a16 = result;
  gRecord.failureOnExit = result;
}

// Meant to be called while a routine runs, since Record empties the text at the start of each
// call. A later explanation replaces an earlier one, and text beyond 511 characters is cut.
void Explain(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(gReason, sizeof gReason, format, args);
  va_end(args);
}

const char* Explanation() { return gReason; }

}  // namespace qzr

extern "C" {

// Why the library's last call failed, where a routine said more than its
// flag; null otherwise (also after a call that succeeded).
__attribute__((visibility("default"))) const char* QZR_FailureReason() {
  // The flag is tested as well because a routine may explain something and still succeed. The
  // pointer refers to the library's own buffer, whose text changes with the next call.
  return qzr::gRecord.failureOnExit != 0 && qzr::gReason[0] != '\0' ? qzr::gReason : nullptr;
}

__attribute__((visibility("default"))) void QZR_LastCall(QZR_CallRecord* record) {
  if (record != nullptr) *record = qzr::gRecord;
}

__attribute__((visibility("default"))) void QZR_ResetCalls() { qzr::gRecord = QZR_CallRecord{}; }

// Every routine library serves the three argument lists of levels 1, 2 and 4.
__attribute__((visibility("default"))) unsigned QZR_Levels() {
  // Bit n stands for level n, so the mask is 2 + 4 + 16 = 22.
  return (1u << 1) | (1u << 2) | (1u << 4);
}
}
