// The equilibrium-based rate model: the rate of one reaction of class
// "Equil" from how far its reaction quotient is from the equilibrium
// constant. Rows in class order (frame/container_kit.h); the hooks are in
// rate_equilibrium.cpp.
//
// The model holds one equilibrium-constant sub-model, EQUILCALC, whose
// references (CLSDIST, ICFG, ICLS, IRXN, IRXNCFGMODEL, IRXNCONCTYPE, ISUBCLS,
// KEQ, LNKEQ, T) bind by name to this model's references of those names.
#pragma once

#include "frame/container_kit.h"

namespace qz::rates {

// A sub-model held by value in the model that owns it, built with
// construction enabled and no container, registered, assigned and destroyed
// with its owner. The object lives in a block of the library's allocator so
// that its type may be declared after the owner's in the family's table:
// the member's constructor, destructor and assignment are instantiated where
// the owner's are defined, when the type is complete. A failed allocation
// throws std::bad_alloc out of the owner's constructor.
template <class T>
class Embedded {
 public:
  Embedded() : m_object(new T(true, nullptr)) {}
  ~Embedded() { delete m_object; }
  Embedded(const Embedded&) = delete;
  Embedded& operator=(const Embedded& other) {
    *m_object = *other.m_object;
    return *this;
  }

  T& operator*() const { return *m_object; }
  T* operator->() const { return m_object; }

  // The registration of the held object under the owner's member name.
  QZ_Type* AddProperty(QZ_Container* owner, const char* name, const char* description,
                       int direction, bool flag) {
    return m_object->AddProperty(owner, name, description, direction, flag);
  }

 private:
  T* m_object;
};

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
  ROW(MEMBER, EQUILCALC,        qz::rates::Embedded<QZ_CALCKEQ>,         0, nullptr)                \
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
