// Registration of the base module's classes with the core, one function per
// class, each kept in the source file of its class.
#ifndef OVXBASE_SRC_BASECLASSES_H
#define OVXBASE_SRC_BASECLASSES_H

#include <ovxbase/BaseIds.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>

namespace de {

// Fetches the procedure of the base class into *baseProc (kept for chaining)
// and registers the class. 1 registered; 0 when the base class is unknown
// (reported with conditionText) or the core refuses the class.
inline int registerBaseClass(int classId, int baseClassId, int dataSize, DEMessageProc procedure,
                             DEMessageProc* baseProc, const DEWChar* conditionText = u"baseProc != 0") {
    *baseProc = DEGetClassMessageProc(baseClassId);
    if (DEFailsHere(*baseProc != nullptr, u"base-Main.cpp", __LINE__, conditionText)) return 0;
    return DERegisterClass(classId, baseClassId, dataSize, procedure) > 0 ? 1 : 0;
}

// Each registers its class: 1 registered, 0 not.
int registerAnimationDataClass();
int registerBitmapClass();
int registerBoolClass();
int registerColorClass();
int registerExpressionInstanceClass();
int registerExpressionClass();
int registerGobjectClass();
int registerIfClass();
int registerIntLtClass();
int registerIntProductClass();
int registerIntSumClass();
int registerIntClass();
int registerLabelRelationClass();
int registerMacroInstanceClass();
int registerMacroClass();
int registerObjectCopyOfObjectClass();
int registerRealFacetOfObjectClass();
int registerRealClass();
int registerRefClass();
int registerSeqElementClass();
int registerSeqClass();
int registerStringClass();
int registerTextClass();
int registerFreeLabelClass();
int registerGlabelClass();
int registerGstyleClass();

// Binds the base module's identifiers (base-RegisterStrings.cpp): 1 all bound,
// 0 stopped at a refused binding.
int registerBaseStrings();

}  // namespace de

#endif
