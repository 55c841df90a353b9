// What the parts of qzhost share: the table of container types, creation
// through the plug-in's factories, and the reading and echoing of what the
// user typed.
#pragma once

#include <string>
#include <vector>

class QZ_ModelType;

namespace qzhost {

// Exit codes of every mode.
constexpr int kOk = 0;
constexpr int kFailed = 1;        // a type, call or solve failed; host blocks left behind
constexpr int kBadArguments = 2;  // bad arguments, statements or files

// --- the container types ---------------------------------------------------------------

struct TypeRow {
  const char* name;
  const char* kind;  // "model", "structure" or "port"
  // Types without a factory are made from the plug-in's exported class.
  QZ_ModelType* (*make)();
};

// By name, without regard to case; null for none.
const TypeRow* FindType(const char* name);

// The plug-in as the host reaches it: its factories by name.
class Host {
 public:
  explicit Host(void* plugin) : plugin_(plugin) {}
  // Creates the type; null with a message on stderr when that fails or throws.
  QZ_ModelType* TryCreate(const TypeRow& row);

 private:
  QZ_ModelType* Create(const TypeRow& row);
  void* plugin_;
};

// --- the user's text -------------------------------------------------------------------

// Text as one printable line: tab as \t, a backslash as \\, other control
// bytes and bytes outside ASCII as \xHH.
std::string Escaped(const std::string& text);
std::string Escaped(const char* text);
// "qzhost: MESSAGE" on stderr, the message escaped; returns `code`.
int Refuse(const std::string& message, int code = kBadArguments);

// A finite decimal number: [+-]digits[.digits][(e|E)[+-]digits], or with
// digits only after the point. No NaN, infinity, hexadecimal, spaces or
// overflow.
bool Decimal(const std::string& text, double& x);
// A whole decimal number within [low, high].
bool WholeNumber(const std::string& text, double low, double high, double& x);

std::vector<std::string> Split(const std::string& text, char separator);

// --- qzhost solve ----------------------------------------------------------------------

// The arguments after "solve"; returns the exit code.
int Solve(Host& host, const std::vector<const char*>& arguments);
// Its usage text.
extern const char kSolveUsage[];

}  // namespace qzhost
