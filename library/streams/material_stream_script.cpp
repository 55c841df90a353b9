// The material stream's "Reconcile" script. The host runs it when the user
// reconciles a feed stream: it copies the current composition, on the basis
// COMPBASIS names, into the matching specified array for every component;
// a connected stream only shows the message. Each line as the host reads
// it, blanks included ("End Sub " keeps its trailing blank).
#include "streams/material_stream_script.h"

namespace qz {
namespace {

constexpr const char* kReconcileLines[] = {
    "Reconcile",
    "RECONCILE\n",
    "\n",
    "Sub RECONCILE\n",
    " If In_F.IsConnected.value then\n",
    "   Application.msg \"Reconcile can only be run on a feed streams\"\n",
    "   Exit Sub\n",
    " End If\n",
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
    "End Sub \n",
    nullptr,
};
static_assert(ScriptLinesWellFormed(kReconcileLines));
static_assert(ScriptLineCount(kReconcileLines) == 24);
static_assert(ScriptCharacters(kReconcileLines) == 763);

}  // namespace

constexpr ScriptTable kReconcileScript{kReconcileLines, ScriptCharacters(kReconcileLines)};

}  // namespace qz
