// The polymer stream's "Reconcile" script. The host runs it when the user
// reconciles a stream: for every component it copies the current
// composition or component flow, on the basis COMPBASIS names, into the
// matching specified array ("Mole-Conc" and "Mass-Conc" copy nothing).
// Unlike the material stream's, it neither tests the inlet's connection nor
// shows a message. Each line as the host reads it, blanks included
// ("End Function " keeps its trailing blank).
#include "streams/polymer_stream_script.h"

namespace qz {
namespace {

constexpr const char* kReconcileLines[] = {
    "Reconcile",
    "RECONCILE\n",
    "\n",
    "Function RECONCILE\n",
    " SET RTCOMPS = ComponentList.components\n",
    "  FOR each comp in rtcomps\n",
    "   IF (CompBasis.value = \"Mole-Frac\") THEN\n",
    "    ZR(comp).value = Zn(comp).value\n",
    "   ELSEIF (CompBasis.value = \"Mass-Frac\") THEN\n",
    "    ZmR(comp).value = Zmn(comp).value\n",
    "   ELSEIF (CompBasis.value = \"StdVol-Frac\") THEN\n",
    "    ZvlstdR(comp).value = Zvlstdn(comp).value\n",
    "   ELSEIF (CompBasis.value = \"Mole-Flow\") THEN\n",
    "    FcR(comp).value = Fcn(comp).value\n",
    "   ELSEIF (CompBasis.value = \"Mass-Flow\") THEN\n",
    "    FmcR(comp).value = Fmcn(comp).value\n",
    "   ELSEIF (CompBasis.value = \"StdVol-Flow\") THEN\n",
    "    FvlstdcR(comp).value = Fvlstdcn(comp).value\n",
    "   END IF\n",
    "  Next\n",
    "End Function \n",
    nullptr,
};
static_assert(ScriptLinesWellFormed(kReconcileLines));
static_assert(ScriptLineCount(kReconcileLines) == 20);
static_assert(ScriptCharacters(kReconcileLines) == 656);

}  // namespace

constexpr ScriptTable kPolymerReconcileScript{kReconcileLines, ScriptCharacters(kReconcileLines)};

}  // namespace qz
