// The bubble point of a liquid through a procedure call, in two models the
// solver's tests share (defined in solver_test.cpp).
#pragma once

#include "catalog/container_types.h"
#include "quorlith/generic.h"

// K_i = p_sat,i(T) / P from the K-value routine, which returns derivatives;
// sum K_i x_i = 1.
#define QZ_BODY_BUBBLEK(ROW)                               \
  ROW(MEMBER, T, QZ_TEMPERATURE, 0, nullptr)               \
  ROW(MEMBER, P, QZ_PRESSURE, 0, nullptr)                  \
  ROW(MEMBER, X, qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr) \
  ROW(MEMBER, K, qz::Array_S<QZ_NOTYPE>, 0, nullptr)       \
  ROW(DIMENSIONS)                                          \
  ROW(ASSIGNMENTS)                                         \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, BUBBLEK, QZ_GENERICMODEL)

// PB = sum x_i p_sat,i(T) from the vapour-pressure routine, which returns
// none (finite differences); PB = P.
#define QZ_BODY_BUBBLEP(ROW)                               \
  ROW(MEMBER, T, QZ_TEMPERATURE, 0, nullptr)               \
  ROW(MEMBER, P, QZ_PRESSURE, 0, nullptr)                  \
  ROW(MEMBER, PB, QZ_PRESSURE, 0, nullptr)                 \
  ROW(MEMBER, X, qz::Array_S<QZ_MOLEFRACTION>, 0, nullptr) \
  ROW(DIMENSIONS)                                          \
  ROW(ASSIGNMENTS)                                         \
  ROW(EQUATIONS)
QZ_CONTAINER_CLASS(MODEL, BUBBLEP, QZ_GENERICMODEL)
