// The controller, logic and signal blocks: the on/off controller, the logic
// gate and comparator, the signal selector and the signal sensor. Each is a
// top-level model the host creates through its factory; none is held by
// another type. Their assignments, equations and scripts are in
// signal_blocks.cpp, logic_blocks.cpp and block_scripts.cpp.
//
// Rows in class order (frame/container_kit.h). The gate's and the
// selector's index sets are registered just before their arrays.
#pragma once

#include "control/block_scripts.h"

// clang-format off
#define QZ_BODY_ONOFFCONTROL(ROW)                                                       \
  ROW(LINKS, ONOFFCONTROL)                                                              \
  ROW(MEMBER, ACTION,     QZ_ACTIONTYPE_ONOFFCONTROL, 0, "Controller action")           \
  ROW(MEMBER, PVCLIPPING, QZ_YESNO,                   0, "Clip PV between min and max") \
  ROW(MEMBER, SPCLIPPING, QZ_YESNO,                   0, "Clip SP between min and max") \
  ROW(MEMBER, OPCLIPPING, QZ_YESNO,                   0, "Clip output between min and max") \
  ROW(MEMBER, PVTRACK,    QZ_YESNO,                   0, "SP tracks PV when in manual") \
  ROW(MEMBER, TIMESCALER, QZ_TIMESCALERPARAMETER,     0, nullptr)                       \
  ROW(MEMBER, PV,         QZ_CONTROL_SIGNAL,          0, "Process variable")            \
  ROW(MEMBER, OP,         QZ_CONTROL_SIGNAL,          0, "Controller output")           \
  ROW(MEMBER, SP,         QZ_CONTROL_SIGNAL,          0, "Set point")                   \
  ROW(MEMBER, AUTOMAN,    QZ_FRACTION,                0, "0=Auto, 1=Manual")            \
  ROW(MEMBER, SPO,        QZ_CONTROL_SIGNAL,          0, "Steady state set point")      \
  ROW(MEMBER, DBLOW,      QZ_CONTROL_SIGNAL,          0, "Lower dead band")             \
  ROW(MEMBER, DBHI,       QZ_CONTROL_SIGNAL,          0, "Upper dead band")             \
  ROW(MEMBER, OPMAN,      QZ_CONTROL_SIGNAL,          0, "Manual/initial output")       \
  ROW(MEMBER, OPSS,       QZ_CONTROL_SIGNAL,          0, "Steady state manual output")  \
  ROW(MEMBER, OPMIN,      QZ_CONTROL_SIGNAL,          0, "Output range minimum")        \
  ROW(MEMBER, OPMAX,      QZ_CONTROL_SIGNAL,          0, "Output range maximum")        \
  ROW(MEMBER, PVMIN,      QZ_CONTROL_SIGNAL,          0, "PV range minimum")            \
  ROW(MEMBER, PVMAX,      QZ_CONTROL_SIGNAL,          0, "PV range maximum")            \
  ROW(MEMBER, PVFILTER,   QZ_TIMEMIN,                 0, "PV filter time constant")     \
  ROW(MEMBER, SPFILTER,   QZ_REALPARAMETER,           0, nullptr)                       \
  ROW(MEMBER, OPS,        QZ_PERCENTU,                0, "Scaled output signal")        \
  ROW(MEMBER, PVS,        QZ_PERCENTU,                0, "Scaled input signal")         \
  ROW(MEMBER, PVSF,       QZ_PERCENTU,                0, nullptr)                       \
  ROW(MEMBER, SPS,        QZ_PERCENTU,                0, "Scaled current set point")    \
  ROW(MEMBER, DBHIS,      QZ_PERCENTU,                0, "Scaled Upper dead band")      \
  ROW(MEMBER, DBLOWS,     QZ_PERCENTU,                0, "Scaled lower dead band")      \
  ROW(MEMBER, TOL,        QZ_REALPARAMETER,           0, nullptr)                       \
  ROW(MEMBER, OPMANS,     QZ_PERCENTU,                0, nullptr)                       \
  ROW(MEMBER, SOLMODE,    QZ_NOTYPE,                  0, nullptr)                       \
  ROW(GLOBAL_DEFAULTS)                                                                  \
  ROW(ASSIGNMENTS)                                                                      \
  ROW(EQUATIONS)                                                                        \
  ROW(SCRIPT, qz::kOnOffControlScript)

// ROW is a macro the user passes in, so one list can serve several expansions. The count check in
// signal_blocks.cpp, for one, turns each row into +1 or nothing. There LINKS gives 1, the seven
// MEMBER rows 7 and the array row 2, its index set and the array itself, which makes the 10
// asserted. Adding or dropping a member means changing that number too, and a new kind of row
// needs its own QZ_BLOCK_COUNT_ definition or the check won't compile. Keep // comments out of the
// body: continued lines are joined first, so one would swallow every row after it.
#define QZ_BODY_LOGICGATE(ROW)                                                          \
  ROW(LINKS, LOGICGATE)                                                                 \
  ROW(MEMBER, LOGICGA,     QZ_LOGICGATYPE_LOGICGATE, 0, "Logic gate type")              \
  ROW(MEMBER, TIMESCALER,  QZ_TIMESCALERPARAMETER,   0, nullptr)                        \
  ROW(MEMBER, NINPUTS,     QZ_INTEGERPARAMETER,      0, nullptr)                        \
  QZ_ARRAY_ROWS(ROW, SET1, INPUT_, qz::Array_I<QZ_CONTROL_SIGNAL>, 0, "Binary input")   \
  ROW(MEMBER, OUTPUT_,     QZ_CONTROL_SIGNAL,        0, "Binary output")                \
  ROW(MEMBER, DURATION,    QZ_TIMEMIN,               0, "time interval")                \
  ROW(MEMBER, DEFAULT,     QZ_CONTROL_SIGNAL,        0, "Input tracking signal")        \
  ROW(MEMBER, INPUTFILTER, QZ_TIMEMIN,               0, "Input filter time constant")   \
  ROW(DIMENSIONS)                                                                       \
  ROW(GLOBAL_DEFAULTS)                                                                  \
  ROW(INDEX_SETS)                                                                       \
  ROW(ASSIGNMENTS)                                                                      \
  ROW(EQUATIONS)                                                                        \
  ROW(SCRIPT, qz::kLogicGateScript)

// With no array there are no DIMENSIONS or INDEX_SETS rows, and with no LINKS row there is no
// GLOBAL_DEFAULTS row either, so the four members are the whole count. A TIMESCALER filled from
// m_globals, as the controller and the sensor do it, would need the LINKS and GLOBAL_DEFAULTS rows
// along with its own MEMBER row. The asserted count would then go from 4 to 6, since LINKS counts
// as one while hook rows such as ASSIGNMENTS, EQUATIONS and SCRIPT add nothing.
#define QZ_BODY_LOGICCOMPARE(ROW)                                                       \
  ROW(MEMBER, LOGICCOMP, QZ_LOGICCOMPTYPE_LOGICCOMPARE, 0, "Logic comparison type")     \
  ROW(MEMBER, INPUT1,    QZ_CONTROL_SIGNAL,             0, "Input signal 1")            \
  ROW(MEMBER, INPUT2,    QZ_CONTROL_SIGNAL,             0, "Input signal 2")            \
  ROW(MEMBER, OUTPUT_,   QZ_CONTROL_SIGNAL,             0, "Logic output")              \
  ROW(ASSIGNMENTS)                                                                      \
  ROW(EQUATIONS)                                                                        \
  ROW(SCRIPT, qz::kLogicCompareScript)

// NSIGNAL sizes both arrays, INPUT_ and SIG, through two separate index sets that must stay equal,
// because the equations pair the arrays element by element. It also sets the upper bound of
// SELSIG. SELSIG is a real number, and the 0.4 tolerance is below half the spacing of the indices,
// so at most one input passes. With SELSIG at 2.3, input 2 is 0.3 away and is selected; at 2.5,
// inputs 2 and 3 are both 0.5 away, each SIG is 0 and so is OUTPUT_. Each array row counts twice
// in the asserted 7, the three plain members once.
#define QZ_BODY_SIGNALSELECTOR(ROW)                                                     \
  ROW(MEMBER, NSIGNAL, QZ_INTEGERPARAMETER, 0, "Number of input signals")               \
  ROW(MEMBER, SELSIG,  QZ_POSITIVE,         0, "Signal selected")                       \
  QZ_ARRAY_ROWS(ROW, SET1, INPUT_, qz::Array_I<QZ_CONTROL_SIGNAL>, 0, "Input signals")  \
  ROW(MEMBER, OUTPUT_, QZ_CONTROL_SIGNAL,   0, "Output signal")                         \
  QZ_ARRAY_ROWS(ROW, SET1, SIG, qz::Array_I<QZ_NOTYPE>, 0, nullptr)                     \
  ROW(DIMENSIONS)                                                                       \
  ROW(INDEX_SETS)                                                                       \
  ROW(ASSIGNMENTS)                                                                      \
  ROW(EQUATIONS)                                                                        \
  ROW(SCRIPT, qz::kSignalSelectorScript)

// SIG1 to SIG5 are successive stages between INPUT_ and OUTPUT_: noise, gain and offset, lag,
// sampled delay, clipping. OPFAILED replaces SIG5 after the clipping, so OPMIN and OPMAX don't
// limit it. When sampling, the delay grows with the time since the sample INTERVALSINT points to.
// Take TIMESCALER 3600, INTERVAL 6 and DEADTIME 0: at time 0.25 INTERVALS is 2.5, and with
// INTERVALSINT at 2 the delay is 0.25 - 2 * 6 / 60 = 0.05, so SIG4 is SIG3 as it was at 0.2. An
// INTERVAL of 1e-05 or less selects the branch that doesn't divide by it, leaving only the dead
// time.
#define QZ_BODY_SENSOR(ROW)                                                             \
  ROW(LINKS, SENSOR)                                                                    \
  ROW(MEMBER, TIMESCALER,   QZ_TIMESCALERPARAMETER, 0, nullptr)                         \
  ROW(MEMBER, INPUT_,       QZ_CONTROL_SIGNAL, 0, "Input signal")                       \
  ROW(MEMBER, OUTPUT_,      QZ_CONTROL_SIGNAL, 0, "Output signal")                      \
  ROW(MEMBER, CLIPPING,     QZ_YESNO,          0, "Clip output between Min and Max")    \
  ROW(MEMBER, FAILED,       QZ_FRACTION,       0, "0=Operational, 1=Failed")            \
  ROW(MEMBER, NOISESTDDEV,  QZ_CONTROL_SIGNAL, 0, "Standard deviation of input noise")  \
  ROW(MEMBER, GAIN,         QZ_CONTROL_SIGNAL, 0, "Sensor gain")                        \
  ROW(MEMBER, OFFSET,       QZ_CONTROL_SIGNAL, 0, "Sensor offset")                      \
  ROW(MEMBER, TAU,          QZ_TIMEMIN,        0, "Sensor lag time constant")           \
  ROW(MEMBER, INTERVAL,     QZ_TIMEMIN,        0, "Sample interval")                    \
  ROW(MEMBER, DEADTIME,     QZ_TIMEMIN,        0, "Dead time")                          \
  ROW(MEMBER, OPMIN,        QZ_CONTROL_SIGNAL, 0, "Minimum output")                     \
  ROW(MEMBER, OPMAX,        QZ_CONTROL_SIGNAL, 0, "Maximum output")                     \
  ROW(MEMBER, OPFAILED,     QZ_CONTROL_SIGNAL, 0, "Output when sensor fails")           \
  ROW(MEMBER, NOISE,        QZ_NOTYPE,         0, nullptr)                              \
  ROW(MEMBER, INTERVALS,    QZ_POS_LARGE,      0, nullptr)                              \
  ROW(MEMBER, INTERVALSINT, QZ_POS_LARGE,      0, nullptr)                              \
  ROW(MEMBER, SIG1,         QZ_CONTROL_SIGNAL, 0, nullptr)                              \
  ROW(MEMBER, SIG2,         QZ_CONTROL_SIGNAL, 0, nullptr)                              \
  ROW(MEMBER, SIG3,         QZ_CONTROL_SIGNAL, 0, nullptr)                              \
  ROW(MEMBER, SIG4,         QZ_CONTROL_SIGNAL, 0, nullptr)                              \
  ROW(MEMBER, SIG5,         QZ_CONTROL_SIGNAL, 0, nullptr)                              \
  ROW(GLOBAL_DEFAULTS)                                                                  \
  ROW(ASSIGNMENTS)                                                                      \
  ROW(EQUATIONS)                                                                        \
  ROW(SCRIPT, qz::kSignalSensorScript)
// clang-format on
