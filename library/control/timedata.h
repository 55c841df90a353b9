// The time-data block: a table of NPTS points X, SAMPLE_TIME whole seconds
// apart and indexed by their time in seconds (point n is X(n * SAMPLE_TIME)),
// played as the signal OUTPUT_ over the simulation's time, as a staircase
// (MODE "Step") or as straight lines between the points; after the last
// point the output holds it, or with CYCLE the table repeats. With ACTIVE
// "Off" the output is the first point.
//
// UnionFn120370424 and UnionFn120370184 give the times of all points and of
// all points but the last: each a result shared by every block, rebuilt by
// every call, which the caller copies at once.
//
// Rows in class order (frame/container_kit.h); the hooks are in
// timedata.cpp.
#pragma once

class QZ_SetValue;

#define QZ_BODY_TIMEDATA(ROW)                                                     \
  ROW(LINKS, TIMEDATA)                                                            \
  ROW(MEMBER, SAMPLE_TIME, QZ_INTEGERPARAMETER, 0, "Seconds between data points") \
  ROW(MEMBER, NPTS, QZ_INTEGERPARAMETER, 0, "Number of data points")              \
  ROW(MEMBER, MODE, QZ_COMPONENTS, 0, "Step or ramp between points")              \
  ROW(MEMBER, TIMESET, QZ_INTEGERSET, 0, nullptr)                                 \
  ROW(MEMBER, TIMESET2, QZ_INTEGERSET, 0, nullptr)                                \
  ROW(MEMBER, ACTIVE, QZ_ONOFF, 0, "Output active")                               \
  ROW(MEMBER, CYCLE, QZ_YESNO, 0, "Cycle over data")                              \
  ROW(MEMBER, TIMESCALER, QZ_TIMESCALERPARAMETER, 0, nullptr)                     \
  ROW(MEMBER, X, qz::Array_I<QZ_REALPARAMETER>, 0, "Data point")                  \
  ROW(MEMBER, OUTPUT_, QZ_REALVARIABLE, 0, "Output signal")                       \
  ROW(MEMBER, TIMESEC, QZ_TIMESEC, 0, nullptr)                                    \
  ROW(MEMBER, ENDTIME, QZ_REALPARAMETER, 0, nullptr)                              \
  ROW(MEMBER, FRACTIME, QZ_FRACTION, 0, nullptr)                                  \
  ROW(MEMBER, TIME1, QZ_TIMESEC, 0, nullptr)                                      \
  ROW(MEMBER, TIME2, QZ_TIMESEC, 0, nullptr)                                      \
  ROW(DIMENSIONS)                                                                 \
  ROW(GLOBAL_DEFAULTS)                                                            \
  ROW(ASSIGNMENTS)                                                                \
  ROW(EQUATIONS)                                                                  \
  ROW(DECLARE, QZ_SetValue& UnionFn120370424(); QZ_SetValue & UnionFn120370184();)
