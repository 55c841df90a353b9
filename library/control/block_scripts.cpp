// The blocks' "Initialize" scripts, each line as the host reads it, blanks
// included: the controller's lines 30 and 31 keep their trailing blank.
#include "control/block_scripts.h"

namespace qz {
namespace {

// The first entry is the script's name and the null ends the list. The fallback of 50 is set
// before the read because On Error Resume Next skips a failed statement and leaves MeasVal as it
// was: unconnected, PV is 50 and its range 0 to 100. A reading of -20 gives -40 to 0. The output's
// value and range change only when an output is connected; a valve position gets 0 to 100 instead
// of a range up to twice its value.
constexpr const char* kOnOffControlLines[] = {
    "Initialize",
    "' Initialize controller parameters using steady state values\n",
    "' of measured and manipulated variables\n",
    "\n",
    "On Error Resume Next\n",
    "\n",
    "MeasVal = 50  ' Default value in case not connected and next statement fails\n",
    "MeasVal = PV.InputVariable.Value\n",
    "SPo.value = MeasVal\n",
    "SP.Value = MeasVal\n",
    "PV.Value = MeasVal\n",
    "If MeasVal>0.0 Then\n",
    "  PVmax.Value = 2.0*MeasVal\n",
    "  PVmin.Value = 0.0\n",
    "Else\n",
    "  PVmax.Value = 0.0\n",
    "  PVmin.Value = 2.0*MeasVal\n",
    "End If\n",
    "\n",
    "If OP.OutputVariables.Count > 0 Then  ' Only initialize if output is connected\n",
    "  ManipVal = OP.OutputVariables.item(1).value\n",
    "  OPMan.Value = ManipVal\n",
    "  OP.Value = ManipVal\n",
    "  ' Check if the OP is connected to a valve position\n",
    "  If (OP.OutputVariables.Item(1).Parent.TypeName = \"Valve\") And _\n",
    "     (Right(OP.OutputVariables.Item(1).Name,3) = \"Pos\") Then\n",
    "    ' Set the output range appropriate for a valve position\n",
    "    OPmax.Value = 100.0\n",
    "    OPmin.Value = 0.0\n",
    "  Else\n",
    "    ' Set the output range \n",
    "    If ManipVal>0.0 Then \n",
    "      OPmax.Value = 2.0*ManipVal\n",
    "      OPmin.Value = 0.0\n",
    "    Else\n",
    "      OPmax.Value = 0.0\n",
    "      OPmin.Value = 2.0*ManipVal\n",
    "    End If\n",
    "  End If\n",
    "End If\n",
    "\n",
    "If (Abs(PVmax.value - PVmin.value) < 1E-5) or (Abs(OPmax.value - OPmin.value) < 1E-5) Then\n",
    "  MsgBox \"The range for PV or OP is unusually small.  Please check the values on the Ranges "
    "tab.\"\n",
    "End If\n",
    nullptr,
};
static_assert(ScriptLinesWellFormed(kOnOffControlLines));
// The name and the null are not counted. The two adjacent literals of the MsgBox statement join
// into one line, while the If continued with "_" counts as two.
static_assert(ScriptLineCount(kOnOffControlLines) == 43);
// Changes with each edit of the text, blanks included; the counts in the header's comments have to
// follow.
static_assert(ScriptCharacters(kOnOffControlLines) == 1287);

// In_ is set to 0 on each pass, so an input that cannot be read gets 0 and not the value of the
// input before it. With a connected output, Output_ takes the first input's value; OnDelay then
// overwrites it with 0 and OffDelay with 1, so those tests must follow the copy.
constexpr const char* kLogicGateLines[] = {
    "Initialize",
    "' Initialize controller parameters using steady state values\n",
    "' of measured and manipulated variables\n",
    "\n",
    "On Error Resume Next\n",
    "for i = 1 to NInputs.value\n",
    "  In_ = 0 ' Default value in case not connected and next statement fails\n",
    "  In_ = Input_(i).InputVariable.Value\n",
    "  Input_(i).value = In_\n",
    "next\n",
    "If LogicGa.value=\"Latch\" Then\n",
    "Default.Value = In_\n",
    "End if\n",
    "If Output_.OutputVariables.Count > 0 Then  ' Only initialize if output is connected\n",
    "Output_.value = Input_(1).Value\n",
    "If LogicGa.value=\"OnDelay\" Then\n",
    "Output_.Value = 0\n",
    "End if\n",
    "If LogicGa.value=\"OffDelay\" Then\n",
    "Output_.Value = 1\n",
    "End if\n",
    "End If\n",
    nullptr,
};
static_assert(ScriptLinesWellFormed(kLogicGateLines));
static_assert(ScriptLineCount(kLogicGateLines) == 21);
static_assert(ScriptCharacters(kLogicGateLines) == 585);

// Each side falls back to 50 on its own when its read fails. Output_ is set to 0 only if it is
// connected; the comparison itself is left to the block's equations.
constexpr const char* kLogicCompareLines[] = {
    "Initialize",
    "' Initialize controller parameters using steady state values\n",
    "' of measured and manipulated variables\n",
    "\n",
    "On Error Resume Next\n",
    "In1 = 50  ' Default value in case not connected and next statement fails\n",
    "In1 = Input1.InputVariable.Value\n",
    "In2 = 50  ' Default value in case not connected and next statement fails\n",
    "In2 = Input2.InputVariable.Value\n",
    "Input1.Value = In1\n",
    "Input2.Value = In2\n",
    "\n",
    "If Output_.OutputVariables.Count > 0 Then  ' Only initialize if output is connected\n",
    "  Output_.value = 0\n",
    "End If\n",
    nullptr,
};
static_assert(ScriptLinesWellFormed(kLogicCompareLines));
static_assert(ScriptLineCount(kLogicCompareLines) == 14);
static_assert(ScriptCharacters(kLogicCompareLines) == 485);

// Its selection test is one-sided, unlike the block's equations; the host
// runs it as written.
constexpr const char* kSignalSelectorLines[] = {
    "Initialize",
    "' Initialize controller parameters using steady state values\n",
    "' of measured and manipulated variables\n",
    "\n",
    "On Error Resume Next\n",
    "for i = 1 to NSignal.value\n",
    "  In_ = 50\n",
    "  In_ = Input_(i).InputVariable.Value\n",
    "  Input_(i).value = In_\n",
    "  If (i-Selsig.value<0.4) Then\n",
    "    Out = In_\n",
    "  else\n",
    "    Out = 0\n",
    "  end if\n",
    "next\n",
    "Output_.value = Out\n",
    nullptr,
};
static_assert(ScriptLinesWellFormed(kSignalSelectorLines));
static_assert(ScriptLineCount(kSignalSelectorLines) == 15);
// Each newline is one character and the name is left out: 123 characters up to On Error Resume
// Next, 178 from "for" to "next" and 20 in the last line make 321.
static_assert(ScriptCharacters(kSignalSelectorLines) == 321);

// The input falls back to 50, so with Gain 2 and Offset 1 an unconnected block computes OP = 101,
// and clipping at an OPMax of 100 writes 100. Output_ gets the unclipped value first, so a value
// within the bounds, or equal to one, needs no branch.
constexpr const char* kSignalSensorLines[] = {
    "Initialize",
    "' Initialize controller parameters using steady state values\n",
    "' of measured and manipulated variables\n",
    "\n",
    "On Error Resume Next\n",
    "In1 = 50  ' Default value in case not connected and next statement fails\n",
    "In1 = Input_.InputVariable.Value\n",
    "Input_.Value = In1\n",
    "\n",
    "OP = Gain.value*In1 + Offset.value\n",
    "\n",
    "Output_.value = OP\n",
    "If (Clipping = \"Yes\") Then\n",
    "  If (OP<OPMin.value) Then\n",
    "    Output_.value = OPMin.value\n",
    "  Elseif (OP>OPMax.value) Then\n",
    "      Output_.value = OPMax.value\n",
    "  End if\n",
    "End if\n",
    nullptr,
};
static_assert(ScriptLinesWellFormed(kSignalSensorLines));
static_assert(ScriptLineCount(kSignalSensorLines) == 18);
static_assert(ScriptCharacters(kSignalSensorLines) == 471);

}  // namespace

// On its own, constexpr would give these tables internal linkage; the extern declarations in the
// header, seen first, let the block bodies in other units refer to them.
constexpr ScriptTable kOnOffControlScript{kOnOffControlLines, ScriptCharacters(kOnOffControlLines)};
constexpr ScriptTable kLogicGateScript{kLogicGateLines, ScriptCharacters(kLogicGateLines)};
constexpr ScriptTable kLogicCompareScript{kLogicCompareLines, ScriptCharacters(kLogicCompareLines)};
constexpr ScriptTable kSignalSelectorScript{kSignalSelectorLines,
                                            ScriptCharacters(kSignalSelectorLines)};
constexpr ScriptTable kSignalSensorScript{kSignalSensorLines, ScriptCharacters(kSignalSensorLines)};

}  // namespace qz
