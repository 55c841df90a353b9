// The equilibrium-based rate model: the rate of one reaction of class
// "Equil" from how far its reaction quotient is from the equilibrium
// constant. Rows in class order (frame/container_kit.h); the hooks are in
// rate_equilibrium.cpp.
//
// The model holds one equilibrium-constant sub-model, EQUILCALC, whose
// references (CLSDIST, ICFG, ICLS, IRXN, IRXNCFGMODEL, IRXNCONCTYPE, ISUBCLS,
// KEQ, LNKEQ, T) bind by name to this model's references of those names.
#pragma once

#include <cstddef>
#include <new>

#include "frame/container_kit.h"

class QZ_CALCKEQ;

namespace qz::rates {

// A sub-model held by value in the model that owns it, built with
// construction enabled and no container, registered, assigned and destroyed
// with its owner, in the owner's own block. Its type may be declared after
// the owner's in the family's table: the storage is sized by `Size`, and the
// constructor, destructor and assignment, instantiated where the owner's are
// defined (the type complete), check that the type fits.
template <class T, std::size_t Size>
class Embedded {
 public:
  Embedded() {
    static_assert(sizeof(T) <= Size, "the embedded sub-model outgrew its storage");
    static_assert(alignof(T) <= alignof(std::max_align_t), "the sub-model's alignment");
    new (m_storage) T(true, nullptr);
  }
  ~Embedded() { Object().~T(); }
  Embedded(const Embedded&) = delete;
  Embedded& operator=(const Embedded& other) {
    Object() = other.Object();
    return *this;
  }

  T& operator*() const { return Object(); }
  T* operator->() const { return &Object(); }

  // The registration of the held object under the owner's member name.
  QZ_Type* AddProperty(QZ_Container* owner, const char* name, const char* description,
                       int direction, bool flag) {
    return Object().AddProperty(owner, name, description, direction, flag);
  }

 private:
  T& Object() const { return *std::launder(reinterpret_cast<T*>(m_storage)); }

  alignas(std::max_align_t) mutable unsigned char m_storage[Size];
};

// The equilibrium constant of a rate model (QZ_CALCKEQ, 1368 bytes in the
// 64-bit build).
using EmbeddedKeq = Embedded<QZ_CALCKEQ, 2048>;

}  // namespace qz::rates

// clang-format off
#define QZ_BODY_EQUILRXNRATE(ROW)                                                                   \
  ROW(EXTERNALS, (CLSDIST, qz::Array_I<QZ_VEXCLSDISTUNION>), (DRVFORCE, qz::Array_I<QZ_MF2CONC>),   \
      (ICFG, QZ_INTEGERPARAMETER), (ICLS, QZ_INTEGERPARAMETER), (IRXN, QZ_STRINGPARAMETER),         \
      (IRXNCFGMODEL, qz::Array_I<QZ_VEXRXNCFGMODEL>), (IRXNCONCTYPE, QZ_INTEGERPARAMETER),          \
      (ISUBCLS, QZ_INTEGERPARAMETER), (KEQ, qz::Array_S<QZ_NOTYPE>),                                \
      (LNKEQ, qz::Array_S<QZ_NOTYPE>), (MW, qz::Array_S<QZ_MOLWEIGHT>), (P, QZ_PRESSURE),           \
      (RATE, qz::Array_S<QZ_REACTION>), (T, QZ_TEMPERATURE), (Z, qz::Array_SS<QZ_MOLEFRACTION>))    \
  ROW(MEMBER, IRXNCFG,          QZ_GLOBALSTRUCTUREREFNAME<QZ_VEXRXNCFG>, 0, nullptr)                \
  ROW(MEMBER, P_REF,            QZ_REALPARAMETER,                        0, nullptr)                \
  ROW(MEMBER, EPS,              QZ_REALPARAMETER,                        0, nullptr)                \
  ROW(MEMBER, ZEQ,              qz::Array_S<QZ_MOLEFRACTION>,            0, nullptr)                \
  ROW(MEMBER, FUGA_COEFF_VAP,   qz::Array_S<QZ_FUGA_VAP>,                0, nullptr)                \
  ROW(MEMBER, FUGA_COEFF_LIQ,   qz::Array_S<QZ_FUGA_LIQ>,                0, nullptr)                \
  ROW(MEMBER, A,                qz::Array_S<QZ_NOTYPE>,                  0, nullptr)                \
  ROW(MEMBER, GAMMA,            qz::Array_S<QZ_ACT_COEFF_LIQ>,           0, nullptr)                \
  ROW(MEMBER, ACTIVECOMPS,      QZ_STRINGSET,                            0, nullptr)                \
  ROW(MEMBER, COMPDRVFORCETERM, qz::Array_S<QZ_REALVARIABLE>,            0,                         \
      "Driving force contribution of a component")                                                  \
  ROW(MEMBER, CONCUSER,         qz::Array_S<QZ_REALVARIABLE>,            0,                         \
      "Concentration in user-specified units")                                                      \
  ROW(MEMBER, EQUILCALC,        qz::rates::EmbeddedKeq,                 0, nullptr)                \
  ROW(MEMBER, CONCPROD,         QZ_REALVARIABLE,                         0, nullptr)                \
  ROW(MEMBER, SOLMODE,          QZ_NOTYPE,                               0, nullptr)                \
  ROW(ASSIGNMENTS)                                                                                  \
  ROW(EQUATIONS)                                                                                    \
  ROW(DIMENSIONS)                                                                                   \
  ROW(USABLE)                                                                                       \
  ROW(DECLARE,                                                                                      \
      double Prod106810560(int skip);                                                               \
      double Prod106815520(int skip);                                                               \
      double Prod106826080(int skip);                                                               \
      double Prod106830440(int skip);                                                               \
      double Prod125761672(int skip);                                                               \
      double Prod125764992(int skip);                                                               \
      double Prod125766432(int skip);                                                               \
      double Prod125768592(int skip);                                                               \
      double Prod125769592(int skip);                                                               \
      double Prod125771072(int skip);                                                               \
      double Prod125773952(int skip);                                                               \
      double Prod125775072(int skip);                                                               \
      double Prod125775912(int skip);                                                               \
      double Prod125776672(int skip);                                                               \
      double Prod125935256(int skip);                                                               \
      double Prod125996152(int skip);)
// clang-format on
