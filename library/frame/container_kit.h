// The shape every model, port and structure type shares, and the rows in
// which a type declares what is its own.
//
// A type is one row of its family's table (streams/stream_types.def and the
// like; catalog/container_types.def lists them all), from which the family
// declares and defines its classes (frame/family_*.inc). What a type holds
// beyond the common operations it declares in its family's header as a
// body macro, one row per entry, in class order:
//
//   #define QZ_BODY_WORKSTREAM(ROW)
//     ROW(PORT_KIND, 2)
//     ROW(MEMBER, IN_WS,  QZ_WORKPORT,    4, "Input, (Optional)")
//     ROW(MEMBER, OUT_WS, QZ_WORKPORT,    8, "Output, (Optional)")
//     ROW(MEMBER, W,      QZ_POWER,       0, "Power")
//     ROW(MEMBER, SPEED,  QZ_VEL_ANGULAR, 0, "Driver speed")
//     ROW(ASSIGNMENTS)
//     ROW(EQUATIONS)
//
// Rows:
//   MEMBER, NAME, TYPE, DIRECTION, DESCRIPTION
//       a registered member: declared in class order, registered in the
//       same order under NAME with DESCRIPTION (or nullptr) and DIRECTION
//       (4 input port, 8 output port, 0 otherwise). A template TYPE is
//       written without commas (qz::Array_S<QZ_MOLEFRACTION> for
//       QZ_ARRAY_S<QZ_MOLEFRACTION, QZ_MOLEFRACTION>).
//   REGISTER, NAME, DIRECTION, DESCRIPTION [, EXTERNALS_MAP]
//       registers, here, a member that a DECLARE row declared: for a member
//       registered later than its place in class order says (an array
//       registered after the internal index sets that follow it in class
//       order). EXTERNALS_MAP, a string literal of name pairs (external
//       name, member name, each ended by "\0") ended by an empty name, is
//       handed to the registered object's ExternalsMap right after its
//       registration; its form is checked at compile time
//   LINKS, HOLDER       the global-parameter links of global_links.def's row
//                       HOLDER, as member m_globals; the first row
//   EXTERNALS, (NAME, TYPE), ...
//                       the external references, as member m_externals
//                       (QZ_EXTERNALS); after LINKS, before the members
//   PORT_KIND, K        the host port kind given to every port member right
//                       after its registration (streams and interface blocks)
//   GLOBAL_DEFAULTS     declares void GlobalDefaults(qz::AssignmentRun&)
//   INDEX_SETS          declares void IndexSets(qz::AssignmentRun&)
//   ASSIGNMENTS         declares void Assignments(qz::AssignmentRun&)
//   EQUATIONS           declares void Equations(qz::EquationWalk&)
//   DIMENSIONS          declares void Dimensions(): binds the arrays
//   COMPLETE            declares bool ReferencesComplete() const: whether
//                       the objects the bound references reach hold all the
//                       type reads (a holder's array that lacks the element
//                       of one of the type's components); when they do not,
//                       the type refuses as with an unbound reference
//   USABLE              declares int Refusal(): 0 when what the type's
//                       equations read beyond its references is there (a
//                       structure its assignments bind, say), else the
//                       negative result with which SetUpEquations and
//                       JacPattern refuse, registering nothing; its
//                       assignments refuse from inside (AssignmentRun::Refuse)
//   SCRIPT, TABLE       the type's script (frame/script.h): declares and
//                       defines StaticScript(name, n) and the Script override
//                       over the line table TABLE (a qz::ScriptTable)
//   DECLARE, ...        declarations of the type's own, as written
// Rows several families write alike stand for these rows (frame/rows_kit.h:
// an array registered right after its index sets).
// The family's .cpp defines the hooks it declared (frame/assignments.h,
// frame/equation_walk.h); the common operations call each hook a type
// declares itself, and do without for the others. A type without a body
// has the common operations alone.
#pragma once

#include "base/arrays.h"
#include "export.h"
#include "frame/rows_kit.h"
#include "references/global_links.h"
#include "references/reference_kit.h"
#include "zebexp/equations.h"
#include "zebexp/types.h"

namespace qz {

class AssignmentRun;
class EquationWalk;

// Arrays of one element type by one name, for member rows.
template <class T>
using Array_I = QZ_ARRAY_I<T, T>;
template <class T>
using Array_S = QZ_ARRAY_S<T, T>;
template <class T>
using Array_II = QZ_ARRAY_II<T, T>;
template <class T>
using Array_IS = QZ_ARRAY_IS<T, T>;
template <class T>
using Array_SI = QZ_ARRAY_SI<T, T>;
template <class T>
using Array_SS = QZ_ARRAY_SS<T, T>;
template <class T>
using Array_ISS = QZ_ARRAY_ISS<T, T>;
template <class T>
using Array_SIS = QZ_ARRAY_SIS<T, T>;

}  // namespace qz

// --- whether a type has a body ---------------------------------------------------------

#define QZ_KIT_CAT(A, B) QZ_KIT_CAT_I(A, B)
#define QZ_KIT_CAT_I(A, B) A##B
#define QZ_KIT_SECOND(...) QZ_KIT_SECOND_I(__VA_ARGS__, ~)
#define QZ_KIT_SECOND_I(A, B, ...) B
#define QZ_KIT_ROW_NOTHING(...)
#define QZ_KIT_PROBE_ ~, 1
#define QZ_KIT_PROBE(X) QZ_KIT_PROBE_I(X)
#define QZ_KIT_PROBE_I(X) QZ_KIT_PROBE_##X
// 1 when the family header defined QZ_BODY_<NAME> (its rows expand to
// nothing here, leaving QZ_KIT_PROBE_ alone), else 0.
#define QZ_HAS_BODY(NAME) QZ_KIT_SECOND(QZ_KIT_PROBE(QZ_BODY_##NAME(QZ_KIT_ROW_NOTHING)), 0)
// The type's rows, each given to ROW; nothing for a type without a body.
#define QZ_TYPE_ROWS(NAME, ROW) QZ_KIT_CAT(QZ_KIT_ROWS_, QZ_HAS_BODY(NAME))(NAME, ROW)
#define QZ_KIT_ROWS_1(NAME, ROW) QZ_BODY_##NAME(ROW)
#define QZ_KIT_ROWS_0(NAME, ROW)

// --- rows as declarations ------------------------------------------------------------

#define QZ_ROW_DECLARE(KIND, ...) QZ_ROW_DECLARE_##KIND(__VA_ARGS__)
#define QZ_ROW_DECLARE_MEMBER(NAME, TYPE, DIRECTION, DESCRIPTION) TYPE NAME;
#define QZ_ROW_DECLARE_LINKS(HOLDER) ::qz::links::HOLDER m_globals;
#define QZ_ROW_DECLARE_EXTERNALS(...) QZ_EXTERNALS(m_externals, __VA_ARGS__);
#define QZ_ROW_DECLARE_PORT_KIND(KIND) static constexpr int kHostPortKind = KIND;
#define QZ_ROW_DECLARE_GLOBAL_DEFAULTS(...) void GlobalDefaults(::qz::AssignmentRun& run);
#define QZ_ROW_DECLARE_INDEX_SETS(...) void IndexSets(::qz::AssignmentRun& run);
#define QZ_ROW_DECLARE_ASSIGNMENTS(...) void Assignments(::qz::AssignmentRun& run);
#define QZ_ROW_DECLARE_EQUATIONS(...) void Equations(::qz::EquationWalk& eq);
#define QZ_ROW_DECLARE_DIMENSIONS(...) void Dimensions();
#define QZ_ROW_DECLARE_COMPLETE(...) bool ReferencesComplete() const;
#define QZ_ROW_DECLARE_USABLE(...) int Refusal();
#define QZ_ROW_DECLARE_SCRIPT(TABLE)                                \
  static const char16_t* StaticScript(const char16_t* name, int n); \
  const char16_t* Script(const char16_t* name, int n) override;
#define QZ_ROW_DECLARE_DECLARE(...) __VA_ARGS__
#define QZ_ROW_DECLARE_REGISTER(...)

// --- rows as a member count ----------------------------------------------------------

// (0 QZ_BODY_<NAME>(QZ_ROW_COUNT)) is the number of members the table
// registers: one for each MEMBER and REGISTER row, one for each external
// reference of an EXTERNALS row and the holder's kCount for LINKS; the
// other rows count nothing.
#define QZ_ROW_COUNT(KIND, ...) QZ_ROW_COUNT_##KIND(__VA_ARGS__)
#define QZ_ROW_COUNT_MEMBER(...) +1
#define QZ_ROW_COUNT_REGISTER(...) +1
#define QZ_ROW_COUNT_EXTERNALS(...) +QZ_REF_COUNT(__VA_ARGS__)
#define QZ_ROW_COUNT_LINKS(HOLDER) +::qz::links::HOLDER::kCount
#define QZ_ROW_COUNT_PORT_KIND(...)
#define QZ_ROW_COUNT_GLOBAL_DEFAULTS(...)
#define QZ_ROW_COUNT_INDEX_SETS(...)
#define QZ_ROW_COUNT_ASSIGNMENTS(...)
#define QZ_ROW_COUNT_EQUATIONS(...)
#define QZ_ROW_COUNT_DIMENSIONS(...)
#define QZ_ROW_COUNT_COMPLETE(...)
#define QZ_ROW_COUNT_USABLE(...)
#define QZ_ROW_COUNT_SCRIPT(...)
#define QZ_ROW_COUNT_DECLARE(...)

// --- the class ---------------------------------------------------------------------

// QZ_<NAME>, derived from BASE: the common operations, the type's rows, and
// the four plain fields of its level (group base, own equation count, own
// pattern entry count, container), all 0 until set.
#define QZ_CONTAINER_CLASS(KIND, NAME, BASE)                                      \
  class QZ_EXPORT QZ_##NAME : public BASE {                                       \
   public:                                                                        \
    explicit QZ_##NAME(bool construct = true, QZ_Container* container = nullptr); \
    ~QZ_##NAME() override;                                                        \
    QZ_##NAME& operator=(const QZ_##NAME& other);                                 \
    QZ_##NAME& operator*() { return *this; }                                      \
    static const char* QZ_ContainerId();                                          \
    const char* QZ_DefaultDESCRIPTION() const override;                           \
    bool ContainerDerivesFrom(const char* id) const override;                     \
    void Construct();                                                             \
    void SetDims() override;                                                      \
    long ExecuteAssignments(int a, int b) override;                               \
    long ExecuteAssignments0(int a, int b, long unused);                          \
    int SetUpEquations() override;                                                \
    int JacPattern(int*& rows, int*& cols, QZ_EquationType** equations) override; \
    int Residuals(double* residuals, int first, int count) override;              \
    int Jacobian(double* values, int first, int count) override;                  \
    QZ_TYPE_ROWS(NAME, QZ_ROW_DECLARE)                                            \
    int m_groupBase = 0;                                                          \
    int m_ownEquationCount = 0;                                                   \
    int m_ownPatternCount = 0;                                                    \
    QZ_Container* m_container = nullptr;                                          \
  };
