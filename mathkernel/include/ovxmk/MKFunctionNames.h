// The functions of the math kernel in the order of the kernel table, slot 1
// first: the one list of names that the core's binding and the kernel's own
// export list are both built from.
//
// OVX_MK_FUNCTIONS(EXPORTED, ABSENT) expands EXPORTED(name) for every function
// that libovxmkh64 exports and ABSENT(name) for every name it leaves out (its
// slot holds a stub: null for "MKCreate..." names, -2 for the others).
// OVX_MK_UNBOUND_EXPORTS(EXPORTED) names the exports that have no slot.
#ifndef OVXMK_MKFUNCTIONNAMES_H
#define OVXMK_MKFUNCTIONNAMES_H

// Slots 1 to 679; slot 0 holds the library itself.
#define OVX_MK_FUNCTION_COUNT 679

// An entry's slot is its position alone: the slot comments are only markers every ten entries, so
// inserting, removing or swapping a line renumbers what follows. MKCreateComplex, for example, is
// absent yet holds slot 5, which keeps MKCreateConic2 at slot 6. To start exporting an absent
// function, change ABSENT to EXPORTED in place; to add a new name, append it and raise
// OVX_MK_FUNCTION_COUNT, a separate literal that must equal the number of entries. No separators
// stand between entries, so the macros passed in must supply their own commas or semicolons.
// Comments inside must use the block form, since a line comment would swallow the continued lines.
#define OVX_MK_FUNCTIONS(EXPORTED, ABSENT) \
    /* slot 1 */ \
    EXPORTED(MKInitLibraryInternal) \
    EXPORTED(MKFreeLibraryInternal) \
    EXPORTED(MKGetLibraryVersion) \
    EXPORTED(MKCreateCircleArcParameter3) \
    ABSENT(MKCreateComplex) \
    EXPORTED(MKCreateConic2) \
    EXPORTED(MKCreateConic3) \
    EXPORTED(MKCreateConicParameter2) \
    EXPORTED(MKCreateConicParameter3) \
    EXPORTED(MKCreateConicSubset2) \
    /* slot 11 */ \
    EXPORTED(MKCreateConicSubset3) \
    EXPORTED(MKCreateExpression) \
    ABSENT(MKCreateLine1) \
    EXPORTED(MKCreateLine2) \
    EXPORTED(MKCreateLine3) \
    ABSENT(MKCreateLineParameter1) \
    EXPORTED(MKCreateLineParameter2) \
    EXPORTED(MKCreateLineParameter3) \
    ABSENT(MKCreateLineSubset1) \
    EXPORTED(MKCreateLineSubset2) \
    /* slot 21 */ \
    EXPORTED(MKCreateLineSubset3) \
    EXPORTED(MKCreateMatrix2) \
    EXPORTED(MKCreateMatrix3) \
    EXPORTED(MKCreateNet3) \
    EXPORTED(MKCreateNetFoldingContext3) \
    ABSENT(MKCreatePlane2) \
    EXPORTED(MKCreatePlane3) \
    ABSENT(MKCreatePlaneParameter2) \
    EXPORTED(MKCreatePlaneParameter3) \
    ABSENT(MKCreatePlaneSubset2) \
    /* slot 31 */ \
    EXPORTED(MKCreatePlaneSubset3) \
    EXPORTED(MKCreatePoint1) \
    EXPORTED(MKCreatePoint2) \
    EXPORTED(MKCreatePoint3) \
    EXPORTED(MKCreatePolygonParameter3) \
    ABSENT(MKCreatePolyhedron3) \
    ABSENT(MKCreatePolyhedronParameter3) \
    ABSENT(MKCreatePolyhedronSubset3) \
    EXPORTED(MKCreateQuadric3) \
    EXPORTED(MKCreateQuadricParameter3) \
    /* slot 41 */ \
    EXPORTED(MKCreateQuadricSubset3) \
    ABSENT(MKCreateQuaternion) \
    EXPORTED(MKCreateReal) \
    ABSENT(MKCreateTransfo1) \
    EXPORTED(MKCreateTransfo2) \
    EXPORTED(MKCreateTransfo3) \
    EXPORTED(MKCreateVector2) \
    EXPORTED(MKCreateVector3) \
    EXPORTED(MKDestroyCircleArcParameter3) \
    ABSENT(MKDestroyComplex) \
    /* slot 51 */ \
    EXPORTED(MKDestroyConic2) \
    EXPORTED(MKDestroyConic3) \
    EXPORTED(MKDestroyConicParameter2) \
    EXPORTED(MKDestroyConicParameter3) \
    EXPORTED(MKDestroyConicSubset2) \
    EXPORTED(MKDestroyConicSubset3) \
    EXPORTED(MKDestroyExpression) \
    ABSENT(MKDestroyLine1) \
    EXPORTED(MKDestroyLine2) \
    EXPORTED(MKDestroyLine3) \
    /* slot 61 */ \
    ABSENT(MKDestroyLineParameter1) \
    EXPORTED(MKDestroyLineParameter2) \
    EXPORTED(MKDestroyLineParameter3) \
    ABSENT(MKDestroyLineSubset1) \
    EXPORTED(MKDestroyLineSubset2) \
    EXPORTED(MKDestroyLineSubset3) \
    EXPORTED(MKDestroyMatrix2) \
    EXPORTED(MKDestroyMatrix3) \
    EXPORTED(MKDestroyNet3) \
    EXPORTED(MKDestroyNetFoldingContext3) \
    /* slot 71 */ \
    ABSENT(MKDestroyPlane2) \
    EXPORTED(MKDestroyPlane3) \
    ABSENT(MKDestroyPlaneParameter2) \
    EXPORTED(MKDestroyPlaneParameter3) \
    ABSENT(MKDestroyPlaneSubset2) \
    EXPORTED(MKDestroyPlaneSubset3) \
    EXPORTED(MKDestroyPoint1) \
    EXPORTED(MKDestroyPoint2) \
    EXPORTED(MKDestroyPoint3) \
    EXPORTED(MKDestroyPolygonParameter3) \
    /* slot 81 */ \
    ABSENT(MKDestroyPolyhedron3) \
    ABSENT(MKDestroyPolyhedronParameter3) \
    ABSENT(MKDestroyPolyhedronSubset3) \
    EXPORTED(MKDestroyQuadric3) \
    EXPORTED(MKDestroyQuadricParameter3) \
    EXPORTED(MKDestroyQuadricSubset3) \
    ABSENT(MKDestroyQuaternion) \
    EXPORTED(MKDestroyReal) \
    ABSENT(MKDestroyTransfo1) \
    EXPORTED(MKDestroyTransfo2) \
    /* slot 91 */ \
    EXPORTED(MKDestroyTransfo3) \
    EXPORTED(MKDestroyVector2) \
    EXPORTED(MKDestroyVector3) \
    EXPORTED(MKCopyCircleArcParameter3) \
    ABSENT(MKCopyComplex) \
    EXPORTED(MKCopyConic2) \
    EXPORTED(MKCopyConic3) \
    EXPORTED(MKCopyConicParameter2) \
    EXPORTED(MKCopyConicParameter3) \
    EXPORTED(MKCopyConicSubset2) \
    /* slot 101 */ \
    EXPORTED(MKCopyConicSubset3) \
    EXPORTED(MKCopyExpression) \
    ABSENT(MKCopyLine1) \
    EXPORTED(MKCopyLine2) \
    EXPORTED(MKCopyLine3) \
    ABSENT(MKCopyLineParameter1) \
    EXPORTED(MKCopyLineParameter2) \
    EXPORTED(MKCopyLineParameter3) \
    ABSENT(MKCopyLineSubset1) \
    EXPORTED(MKCopyLineSubset2) \
    /* slot 111 */ \
    EXPORTED(MKCopyLineSubset3) \
    EXPORTED(MKCopyMatrix2) \
    EXPORTED(MKCopyMatrix3) \
    EXPORTED(MKCopyNet3) \
    EXPORTED(MKCopyNetFoldingContext3) \
    ABSENT(MKCopyPlane2) \
    EXPORTED(MKCopyPlane3) \
    ABSENT(MKCopyPlaneParameter2) \
    EXPORTED(MKCopyPlaneParameter3) \
    ABSENT(MKCopyPlaneSubset2) \
    /* slot 121 */ \
    EXPORTED(MKCopyPlaneSubset3) \
    EXPORTED(MKCopyPoint1) \
    EXPORTED(MKCopyPoint2) \
    EXPORTED(MKCopyPoint3) \
    EXPORTED(MKCopyPolygonParameter3) \
    ABSENT(MKCopyPolyhedron3) \
    ABSENT(MKCopyPolyhedronParameter3) \
    ABSENT(MKCopyPolyhedronSubset3) \
    EXPORTED(MKCopyQuadric3) \
    EXPORTED(MKCopyQuadricParameter3) \
    /* slot 131 */ \
    EXPORTED(MKCopyQuadricSubset3) \
    ABSENT(MKCopyQuaternion) \
    EXPORTED(MKCopyReal) \
    ABSENT(MKCopyTransfo1) \
    EXPORTED(MKCopyTransfo2) \
    EXPORTED(MKCopyTransfo3) \
    EXPORTED(MKCopyVector2) \
    EXPORTED(MKCopyVector3) \
    ABSENT(MKAreCircleArcParametersEqual3) \
    ABSENT(MKAreComplexsEqual) \
    /* slot 141 */ \
    ABSENT(MKAreConicsEqual2) \
    ABSENT(MKAreConicsEqual3) \
    ABSENT(MKAreConicParametersEqual2) \
    ABSENT(MKAreConicParametersEqual3) \
    ABSENT(MKAreConicSubsetsEqual2) \
    ABSENT(MKAreConicSubsetsEqual3) \
    EXPORTED(MKAreExpressionsEqual) \
    ABSENT(MKAreLinesEqual1) \
    EXPORTED(MKAreLinesEqual2) \
    EXPORTED(MKAreLinesEqual3) \
    /* slot 151 */ \
    ABSENT(MKAreLineParametersEqual1) \
    ABSENT(MKAreLineParametersEqual2) \
    ABSENT(MKAreLineParametersEqual3) \
    ABSENT(MKAreLineSubsetsEqual1) \
    ABSENT(MKAreLineSubsetsEqual2) \
    ABSENT(MKAreLineSubsetsEqual3) \
    ABSENT(MKAreMatrixsEqual2) \
    ABSENT(MKAreMatrixsEqual3) \
    ABSENT(MKAreNetsEqual3) \
    ABSENT(MKAreNetFoldingContextsEqual3) \
    /* slot 161 */ \
    ABSENT(MKArePlanesEqual2) \
    EXPORTED(MKArePlanesEqual3) \
    ABSENT(MKArePlaneParametersEqual2) \
    ABSENT(MKArePlaneParametersEqual3) \
    ABSENT(MKArePlaneSubsetsEqual2) \
    ABSENT(MKArePlaneSubsetsEqual3) \
    EXPORTED(MKArePointsEqual1) \
    EXPORTED(MKArePointsEqual2) \
    EXPORTED(MKArePointsEqual3) \
    ABSENT(MKArePolygonParametersEqual3) \
    /* slot 171 */ \
    ABSENT(MKArePolyhedronsEqual3) \
    ABSENT(MKArePolyhedronParametersEqual3) \
    ABSENT(MKArePolyhedronSubsetsEqual3) \
    ABSENT(MKAreQuadricsEqual3) \
    ABSENT(MKAreQuadricParametersEqual3) \
    ABSENT(MKAreQuadricSubsetsEqual3) \
    ABSENT(MKAreQuaternionsEqual) \
    EXPORTED(MKAreRealsEqual) \
    ABSENT(MKAreTransfosEqual1) \
    ABSENT(MKAreTransfosEqual2) \
    /* slot 181 */ \
    ABSENT(MKAreTransfosEqual3) \
    ABSENT(MKAreVectorsEqual2) \
    ABSENT(MKAreVectorsEqual3) \
    EXPORTED(MKGetRealDoubleValue) \
    EXPORTED(MKSetRealDoubleValue) \
    EXPORTED(MKIsRealZero) \
    EXPORTED(MKIsRealInfinity) \
    EXPORTED(MKSerializeCircleArcParameter3) \
    ABSENT(MKSerializeComplex) \
    ABSENT(MKSerializeConic2) \
    /* slot 191 */ \
    EXPORTED(MKSerializeConic3) \
    EXPORTED(MKSerializeConicParameter2) \
    EXPORTED(MKSerializeConicParameter3) \
    ABSENT(MKSerializeConicSubset2) \
    ABSENT(MKSerializeConicSubset3) \
    EXPORTED(MKSerializeExpression) \
    ABSENT(MKSerializeLine1) \
    EXPORTED(MKSerializeLine2) \
    EXPORTED(MKSerializeLine3) \
    ABSENT(MKSerializeLineParameter1) \
    /* slot 201 */ \
    EXPORTED(MKSerializeLineParameter2) \
    EXPORTED(MKSerializeLineParameter3) \
    ABSENT(MKSerializeLineSubset1) \
    ABSENT(MKSerializeLineSubset2) \
    ABSENT(MKSerializeLineSubset3) \
    EXPORTED(MKSerializeMatrix2) \
    EXPORTED(MKSerializeMatrix3) \
    EXPORTED(MKSerializeNet3) \
    EXPORTED(MKSerializeNetFoldingContext3) \
    ABSENT(MKSerializePlane2) \
    /* slot 211 */ \
    EXPORTED(MKSerializePlane3) \
    ABSENT(MKSerializePlaneParameter2) \
    EXPORTED(MKSerializePlaneParameter3) \
    ABSENT(MKSerializePlaneSubset2) \
    ABSENT(MKSerializePlaneSubset3) \
    EXPORTED(MKSerializePoint1) \
    EXPORTED(MKSerializePoint2) \
    EXPORTED(MKSerializePoint3) \
    EXPORTED(MKSerializePolygonParameter3) \
    ABSENT(MKSerializePolyhedron3) \
    /* slot 221 */ \
    ABSENT(MKSerializePolyhedronParameter3) \
    ABSENT(MKSerializePolyhedronSubset3) \
    ABSENT(MKSerializeQuadric3) \
    EXPORTED(MKSerializeQuadricParameter3) \
    ABSENT(MKSerializeQuadricSubset3) \
    ABSENT(MKSerializeQuaternion) \
    EXPORTED(MKSerializeReal) \
    ABSENT(MKSerializeTransfo1) \
    EXPORTED(MKSerializeTransfo2) \
    EXPORTED(MKSerializeTransfo3) \
    /* slot 231 */ \
    EXPORTED(MKSerializeVector2) \
    EXPORTED(MKSerializeVector3) \
    EXPORTED(MKParseCircleArcParameter3) \
    ABSENT(MKParseComplex) \
    ABSENT(MKParseConic2) \
    EXPORTED(MKParseConic3) \
    EXPORTED(MKParseConicParameter2) \
    EXPORTED(MKParseConicParameter3) \
    ABSENT(MKParseConicSubset2) \
    ABSENT(MKParseConicSubset3) \
    /* slot 241 */ \
    EXPORTED(MKParseExpression) \
    ABSENT(MKParseLine1) \
    EXPORTED(MKParseLine2) \
    EXPORTED(MKParseLine3) \
    ABSENT(MKParseLineParameter1) \
    EXPORTED(MKParseLineParameter2) \
    EXPORTED(MKParseLineParameter3) \
    ABSENT(MKParseLineSubset1) \
    ABSENT(MKParseLineSubset2) \
    ABSENT(MKParseLineSubset3) \
    /* slot 251 */ \
    EXPORTED(MKParseMatrix2) \
    EXPORTED(MKParseMatrix3) \
    EXPORTED(MKParseNet3) \
    EXPORTED(MKParseNetFoldingContext3) \
    ABSENT(MKParsePlane2) \
    EXPORTED(MKParsePlane3) \
    ABSENT(MKParsePlaneParameter2) \
    EXPORTED(MKParsePlaneParameter3) \
    ABSENT(MKParsePlaneSubset2) \
    ABSENT(MKParsePlaneSubset3) \
    /* slot 261 */ \
    EXPORTED(MKParsePoint1) \
    EXPORTED(MKParsePoint2) \
    EXPORTED(MKParsePoint3) \
    EXPORTED(MKParsePolygonParameter3) \
    ABSENT(MKParsePolyhedron3) \
    ABSENT(MKParsePolyhedronParameter3) \
    ABSENT(MKParsePolyhedronSubset3) \
    ABSENT(MKParseQuadric3) \
    EXPORTED(MKParseQuadricParameter3) \
    ABSENT(MKParseQuadricSubset3) \
    /* slot 271 */ \
    ABSENT(MKParseQuaternion) \
    EXPORTED(MKParseReal) \
    ABSENT(MKParseTransfo1) \
    EXPORTED(MKParseTransfo2) \
    EXPORTED(MKParseTransfo3) \
    EXPORTED(MKParseVector2) \
    EXPORTED(MKParseVector3) \
    EXPORTED(MKSerializeReferencePolyhedronSymbol) \
    EXPORTED(MKSerializeRegularPolygonSymbol) \
    EXPORTED(MKParseReferencePolyhedronSymbol) \
    /* slot 281 */ \
    EXPORTED(MKParseRegularPolygonSymbol) \
    ABSENT(MKIsPointOnLine1) \
    EXPORTED(MKIsPointOnConic2) \
    EXPORTED(MKIsPointOnLine2) \
    EXPORTED(MKIsPointOnConic3) \
    EXPORTED(MKIsPointOnLine3) \
    ABSENT(MKIsPointOnPlane2) \
    EXPORTED(MKIsPointOnPlane3) \
    ABSENT(MKIsPointOnPolyhedron3) \
    ABSENT(MKIsPointOnQuadric3) \
    /* slot 291 */ \
    EXPORTED(MKIsLineOnPlane3) \
    EXPORTED(MKGetVectorCoordinates2) \
    EXPORTED(MKGetVectorCoordinates3) \
    EXPORTED(MKGetVectorDoubleCoordinates2) \
    EXPORTED(MKGetVectorDoubleCoordinates3) \
    EXPORTED(MKSetVectorCoordinates2) \
    EXPORTED(MKSetVectorCoordinates3) \
    EXPORTED(MKSetVectorDoubleCoordinates2) \
    EXPORTED(MKSetVectorDoubleCoordinates3) \
    EXPORTED(MKGetVectorByTwoPoints2) \
    /* slot 301 */ \
    EXPORTED(MKGetVectorByTwoPoints3) \
    EXPORTED(MKGetVectorSumOfTwoVectors2) \
    EXPORTED(MKGetVectorSumOfTwoVectors3) \
    EXPORTED(MKGetVectorCrossProductOfTwoVectors3) \
    EXPORTED(MKGetPointSumOfPointAndVector2) \
    EXPORTED(MKGetPointSumOfPointAndVector3) \
    EXPORTED(MKGetDotProductOfTwoVectors3) \
    EXPORTED(MKGetPointCoordinates1) \
    EXPORTED(MKGetPointCoordinates2) \
    EXPORTED(MKGetPointCoordinates3) \
    /* slot 311 */ \
    EXPORTED(MKGetLineCoordinates2) \
    EXPORTED(MKGetLineCoordinates3) \
    EXPORTED(MKGetPlaneCoordinates3) \
    EXPORTED(MKGetPointDoubleCoordinates1) \
    EXPORTED(MKGetPointDoubleCoordinates2) \
    EXPORTED(MKGetPointDoubleCoordinates3) \
    EXPORTED(MKGetLineDoubleCoordinates2) \
    EXPORTED(MKGetLineDoubleCoordinates3) \
    EXPORTED(MKGetPlaneDoubleCoordinates3) \
    EXPORTED(MKSetPointCoordinates1) \
    /* slot 321 */ \
    EXPORTED(MKSetPointCoordinates2) \
    EXPORTED(MKSetPointCoordinates3) \
    EXPORTED(MKSetLineCoordinates2) \
    EXPORTED(MKSetLineCoordinates3) \
    EXPORTED(MKSetPlaneCoordinates3) \
    ABSENT(MKSetPointAffineCoordinates1) \
    ABSENT(MKSetPointAffineCoordinates2) \
    EXPORTED(MKSetPointAffineCoordinates3) \
    EXPORTED(MKSetPointDoubleCoordinates1) \
    EXPORTED(MKSetPointDoubleCoordinates2) \
    /* slot 331 */ \
    EXPORTED(MKSetPointDoubleCoordinates3) \
    EXPORTED(MKSetLineDoubleCoordinates2) \
    EXPORTED(MKSetLineDoubleCoordinates3) \
    EXPORTED(MKSetPlaneDoubleCoordinates3) \
    EXPORTED(MKAreLinesCoplanar3) \
    EXPORTED(MKGetPointByTwoLines2) \
    EXPORTED(MKGetLineByTwoPoints2) \
    EXPORTED(MKGetLineByTwoPoints3) \
    EXPORTED(MKGetLineByTwoPlanes3) \
    EXPORTED(MKGetLineByPointAndVector2) \
    /* slot 341 */ \
    EXPORTED(MKGetLineByPointAndVector3) \
    EXPORTED(MKGetPlaneByThreePoints3) \
    EXPORTED(MKGetPointByThreePlanes3) \
    EXPORTED(MKGetPlaneByLineAndPoint3) \
    EXPORTED(MKGetPointByLineAndPlane3) \
    EXPORTED(MKGetPointByTwoCoplanarLines3) \
    EXPORTED(MKGetPlaneByTwoCoplanarLines3) \
    EXPORTED(MKGetPointSystemRank2) \
    EXPORTED(MKGetLineSystemRank2) \
    EXPORTED(MKGetPointSystemRank3) \
    /* slot 351 */ \
    ABSENT(MKGetLineSystemRank3) \
    ABSENT(MKGetPlaneSystemRank3) \
    EXPORTED(MKGetPointByLines2) \
    ABSENT(MKGetPointByLinesAndPlanes3) \
    ABSENT(MKGetLineByPlanes3) \
    EXPORTED(MKGetLineByPoints2) \
    ABSENT(MKGetLineByPoints3) \
    ABSENT(MKGetPlaneByPointsAndLines3) \
    ABSENT(MKGetConjugateOfLineByTwoPoints2) \
    ABSENT(MKGetConjugateOfPointByTwoLines2) \
    /* slot 361 */ \
    ABSENT(MKGetConjugateOfPlaneByTwoPoints3) \
    ABSENT(MKGetConjugateOfPointByTwoPlanes3) \
    EXPORTED(MKGetPointAtInfinity2) \
    EXPORTED(MKGetPointAtInfinity3) \
    EXPORTED(MKGetLineAtInfinity3) \
    EXPORTED(MKGetPolarPointAtInfinity2) \
    EXPORTED(MKGetPolarPointAtInfinity3) \
    EXPORTED(MKGetPlanePerpendicularToLineByPoint3) \
    EXPORTED(MKGetBisectorPlaneByThreePoints3) \
    EXPORTED(MKGetPolarPointAtInfinityOnPlane3) \
    /* slot 371 */ \
    EXPORTED(MKGetMiddleOfTwoPoints2) \
    EXPORTED(MKGetMiddleOfTwoPoints3) \
    ABSENT(MKGetSegmentByTwoPoints2) \
    EXPORTED(MKGetSegmentByTwoPoints3) \
    ABSENT(MKGetRayByTwoPoints2) \
    EXPORTED(MKGetRayByTwoPoints3) \
    ABSENT(MKGetSegmentByPointAndVector2) \
    EXPORTED(MKGetSegmentByPointAndVector3) \
    EXPORTED(MKGetHalfPlaneByLineAndPoint3) \
    EXPORTED(MKGetTriangleByThreePoints3) \
    /* slot 381 */ \
    EXPORTED(MKGetSectorByThreePoints3) \
    EXPORTED(MKGetPolygonByNPoints3) \
    EXPORTED(MKGetRegularPolygonByAxisAndPoint3) \
    EXPORTED(MKGetRegularPolygonOnPlaneByCenterAndPoint3) \
    ABSENT(MKGetIsobarycenterOfSubline2) \
    EXPORTED(MKGetIsobarycenterOfSubline3) \
    EXPORTED(MKGetEndpointsOfSubline2) \
    EXPORTED(MKGetEndpointsOfSubline3) \
    ABSENT(MKGetOriginOfSubline2) \
    EXPORTED(MKGetOriginOfSubline3) \
    /* slot 391 */ \
    EXPORTED(MKGetSubplaneEdge3) \
    EXPORTED(MKGetSubplaneVertex3) \
    EXPORTED(MKGetNearestSubplaneEdge3) \
    EXPORTED(MKGetNearestSubplaneVertex3) \
    EXPORTED(MKGetNumberOfSubplaneVertices3) \
    EXPORTED(MKGetCoordinatesOfSubplaneVertices3) \
    EXPORTED(MKGetSubplaneXYZBoundingBox) \
    ABSENT(MKSetToPlatonicPolyhedron3) \
    ABSENT(MKGetIntersectionWithHalfSpace) \
    EXPORTED(MKSetNetReferenceFace3) \
    /* slot 401 */ \
    EXPORTED(MKGetNetReferenceFace3) \
    EXPORTED(MKGetNetVertex3) \
    EXPORTED(MKGetNearestNetVertex3) \
    EXPORTED(MKGetNearestNetEdge3) \
    EXPORTED(MKGetNetEdge3) \
    EXPORTED(MKGetNetEdgeVertices3) \
    EXPORTED(MKGetNetNFaces) \
    EXPORTED(MKGetNetFace3) \
    EXPORTED(MKGetNetUniqueVertices) \
    EXPORTED(MKGetNetFaceSymbol) \
    /* slot 411 */ \
    EXPORTED(MKGetXYZBoxByTwoPoints3) \
    EXPORTED(MKGetTetrahedronByFourPoints3) \
    EXPORTED(MKIntersectNetWithHalfSpace3) \
    EXPORTED(MKGetConvexHullByNPoints3) \
    EXPORTED(MKGetPrismByPolygonAndVector3) \
    EXPORTED(MKGetPrismByPolygonAndVector3Ex) \
    EXPORTED(MKGetPyramidByPolygonAndPoint3) \
    EXPORTED(MKGetReferencePolyhedron3) \
    EXPORTED(MKOperateNetFoldingContext3) \
    EXPORTED(MKUpdateNetFoldingContextEdge3) \
    /* slot 421 */ \
    EXPORTED(MKUpdateNetFoldingContextGlobal3) \
    EXPORTED(MKSetNetFoldingContextMappingFromFaceMapping3) \
    EXPORTED(MKSetNetFoldingContextMappingToIdentity3) \
    EXPORTED(MKGetNetFoldingContextFromFace3) \
    EXPORTED(MKGetNetFoldingContextFirstFixedFace3) \
    EXPORTED(MKGetNetFoldingContextDoubleTranslation3) \
    EXPORTED(MKSetNetFoldingContextDoubleTranslation3) \
    EXPORTED(MKGetConicByFivePoints2) \
    EXPORTED(MKGetConicByFiveLines2) \
    EXPORTED(MKGetCircleByThreePoints2) \
    /* slot 431 */ \
    EXPORTED(MKGetCircleByCenterAndPoint2) \
    EXPORTED(MKGetPolarLineByPointAndConic2) \
    EXPORTED(MKGetPolarPointByLineAndConic2) \
    EXPORTED(MKGetPolarLineByPointAndConic3) \
    EXPORTED(MKGetPolarPointByLineAndConic3) \
    EXPORTED(MKGetRadiusOfCircle3) \
    ABSENT(MKGetCenterOfConic2) \
    EXPORTED(MKGetCenterOfConic3) \
    EXPORTED(MKGetPlaneOfConic3) \
    EXPORTED(MKGetPointsByLineAndConic2) \
    /* slot 441 */ \
    EXPORTED(MKGetConicByFiveCoplanarPoints3) \
    EXPORTED(MKGetConicByFiveCoplanarLines3) \
    EXPORTED(MKGetConicByFiveCoplanarPointsSP3) \
    EXPORTED(MKGetConicByFiveCoplanarLinesSP3) \
    EXPORTED(MKGetConicByQuadricAndPlane3) \
    EXPORTED(MKGetCircleByTwoSpheres3) \
    EXPORTED(MKGetCircleByThreePoints3) \
    EXPORTED(MKGetCircleByThreePointsSP3) \
    EXPORTED(MKGetCircleArcByThreePoints3) \
    EXPORTED(MKGetCircleOnPlaneByCenterAndPoint3) \
    /* slot 451 */ \
    EXPORTED(MKGetCircleOnPlaneByCenterAndRadius3) \
    EXPORTED(MKGetCircleByAxisAndPoint3) \
    ABSENT(MKGetAffineKindOfConic2) \
    EXPORTED(MKGetAffineKindOfConic3) \
    EXPORTED(MKGetOriginOfConic3) \
    EXPORTED(MKGetThreePointsOnCircleConic3) \
    EXPORTED(MKGetLengthOfConicArc3) \
    EXPORTED(MKGetPointsByLineAndConic3) \
    EXPORTED(MKGetPointsByTwoCoplanarCircles3) \
    EXPORTED(MKGetPointsByPlaneAndConic3) \
    /* slot 461 */ \
    EXPORTED(MKGetConeByConicAndPoint3) \
    EXPORTED(MKGetCylinderByAxisAndPoint3) \
    EXPORTED(MKGetCylinderByRayAndPoint3) \
    EXPORTED(MKGetCylinderBySegmentAndPoint3) \
    EXPORTED(MKGetCylinderProductOfConicByVector3) \
    EXPORTED(MKGetCylinderProductOfConicByLine3) \
    EXPORTED(MKGetSphereByCenterAndPoint3) \
    EXPORTED(MKGetSphereByCenterAndRadius3) \
    EXPORTED(MKGetSphereByFourPoints3) \
    EXPORTED(MKGetPointsByLineAndQuadric3) \
    /* slot 471 */ \
    EXPORTED(MKGetPolarPlaneByPointAndQuadric3) \
    EXPORTED(MKGetPolarPointByPlaneAndQuadric3) \
    EXPORTED(MKGetQuadricBarycenter) \
    EXPORTED(MKGetSphereDoubleCoordinates3) \
    EXPORTED(MKGetPlaneOfDegeneratedQuadric3) \
    ABSENT(MKGetLineImage1) \
    ABSENT(MKGetPointImage1) \
    ABSENT(MKGetConicImage2) \
    EXPORTED(MKGetLineImage2) \
    ABSENT(MKGetPlaneImage2) \
    /* slot 481 */ \
    EXPORTED(MKGetPointImage2) \
    EXPORTED(MKGetConicImage3) \
    EXPORTED(MKGetLineImage3) \
    EXPORTED(MKGetPlaneImage3) \
    EXPORTED(MKGetPointImage3) \
    EXPORTED(MKGetQuadricImage3) \
    EXPORTED(MKGetNetImage3) \
    ABSENT(MKGetPolyhedronImage3) \
    EXPORTED(MKGetVectorImage3) \
    EXPORTED(MKGetPointImageByInversion3) \
    /* slot 491 */ \
    EXPORTED(MKGetLineImageByInversion3) \
    EXPORTED(MKGetCircleImageByInversion3) \
    EXPORTED(MKGetPlaneImageByInversion3) \
    EXPORTED(MKGetSphereImageByInversion3) \
    ABSENT(MKGetTransfoDoubleMatrix1) \
    EXPORTED(MKGetTransfoDoubleMatrix2) \
    EXPORTED(MKGetTransfoDoubleMatrix3) \
    ABSENT(MKSetTransfoDoubleMatrix1) \
    EXPORTED(MKSetTransfoDoubleMatrix2) \
    EXPORTED(MKSetTransfoDoubleMatrix3) \
    /* slot 501 */ \
    ABSENT(MKSetTransfoToIdentity1) \
    EXPORTED(MKSetTransfoToIdentity2) \
    EXPORTED(MKSetTransfoToIdentity3) \
    EXPORTED(MKGetTranslationByVector2) \
    EXPORTED(MKGetTranslationByVector3) \
    EXPORTED(MKGetTranslationByTwoPoints2) \
    EXPORTED(MKGetTranslationByTwoPoints3) \
    EXPORTED(MKGetDilationByCenterAndFactor2) \
    EXPORTED(MKGetDilationByCenterAndFactor3) \
    ABSENT(MKGetRotationByCenterAndAngle2) \
    /* slot 511 */ \
    EXPORTED(MKGetRotationByAxisAndAngle3) \
    EXPORTED(MKGetRotationByAxisAndPoints3) \
    ABSENT(MKGetPointReflectionByCenter2) \
    EXPORTED(MKGetPointReflectionByCenter3) \
    ABSENT(MKGetLineReflectionByAxis2) \
    EXPORTED(MKGetLineReflectionByAxis3) \
    EXPORTED(MKGetPlaneReflectionByPlane3) \
    EXPORTED(MKGetSimilitudeByTwoTriangles3) \
    EXPORTED(MKGetTransfoByFourPoints2) \
    EXPORTED(MKConcatTranslation2) \
    /* slot 521 */ \
    EXPORTED(MKConcatTranslation3) \
    EXPORTED(MKConcatScale2) \
    EXPORTED(MKConcatScale3) \
    EXPORTED(MKConcatRotation2) \
    EXPORTED(MKConcatRotation3) \
    ABSENT(MKIsParameterInConicSubset2) \
    EXPORTED(MKIsParameterInConicSubset3) \
    ABSENT(MKIsParameterInLineSubset1) \
    ABSENT(MKIsParameterInLineSubset2) \
    EXPORTED(MKIsParameterInLineSubset3) \
    /* slot 531 */ \
    ABSENT(MKIsParameterInPlaneSubset2) \
    EXPORTED(MKIsParameterInPlaneSubset3) \
    ABSENT(MKIsParameterInPolyhedronSubset3) \
    ABSENT(MKIsParameterInQuadricSubset3) \
    EXPORTED(MKSetToFullConicSubset2) \
    EXPORTED(MKSetToFullConicSubset3) \
    ABSENT(MKSetToFullLineSubset1) \
    EXPORTED(MKSetToFullLineSubset2) \
    EXPORTED(MKSetToFullLineSubset3) \
    ABSENT(MKSetToFullPlaneSubset2) \
    /* slot 541 */ \
    EXPORTED(MKSetToFullPlaneSubset3) \
    ABSENT(MKSetToFullPolyhedronSubset3) \
    EXPORTED(MKSetToFullQuadricSubset3) \
    ABSENT(MKSetToEmptyConicSubset2) \
    ABSENT(MKSetToEmptyConicSubset3) \
    ABSENT(MKSetToEmptyLineSubset1) \
    ABSENT(MKSetToEmptyLineSubset2) \
    ABSENT(MKSetToEmptyLineSubset3) \
    ABSENT(MKSetToEmptyPlaneSubset2) \
    ABSENT(MKSetToEmptyPlaneSubset3) \
    /* slot 551 */ \
    ABSENT(MKSetToEmptyPolyhedronSubset3) \
    ABSENT(MKSetToEmptyQuadricSubset3) \
    ABSENT(MKInvertConicSubset2) \
    ABSENT(MKInvertConicSubset3) \
    ABSENT(MKInvertLineSubset1) \
    ABSENT(MKInvertLineSubset2) \
    ABSENT(MKInvertLineSubset3) \
    ABSENT(MKInvertPlaneSubset2) \
    ABSENT(MKInvertPlaneSubset3) \
    ABSENT(MKInvertPolyhedronSubset3) \
    /* slot 561 */ \
    ABSENT(MKInvertQuadricSubset3) \
    ABSENT(MKCombineConicSubset2) \
    ABSENT(MKCombineConicSubset3) \
    ABSENT(MKCombineLineSubset1) \
    ABSENT(MKCombineLineSubset2) \
    ABSENT(MKCombineLineSubset3) \
    ABSENT(MKCombinePlaneSubset2) \
    ABSENT(MKCombinePlaneSubset3) \
    ABSENT(MKCombinePolyhedronSubset3) \
    ABSENT(MKCombineQuadricSubset3) \
    /* slot 571 */ \
    ABSENT(MKResetLineParameter1) \
    ABSENT(MKResetConicParameter2) \
    ABSENT(MKResetLineParameter2) \
    ABSENT(MKResetConicParameter3) \
    ABSENT(MKResetLineParameter3) \
    ABSENT(MKResetPlaneParameter2) \
    ABSENT(MKResetPlaneParameter3) \
    ABSENT(MKResetPolyhedronParameter3) \
    ABSENT(MKResetQuadricParameter3) \
    EXPORTED(MKResetPolygonParameter3) \
    /* slot 581 */ \
    ABSENT(MKResetCircleArcParameter3) \
    ABSENT(MKGetPointFromLineParameter1) \
    EXPORTED(MKGetPointFromConicParameter2) \
    EXPORTED(MKGetPointFromLineParameter2) \
    EXPORTED(MKGetPointFromConicParameter3) \
    EXPORTED(MKGetPointFromLineParameter3) \
    ABSENT(MKGetPointFromPlaneParameter2) \
    EXPORTED(MKGetPointFromPlaneParameter3) \
    ABSENT(MKGetPointFromPolyhedronParameter3) \
    EXPORTED(MKGetPointFromQuadricParameter3) \
    /* slot 591 */ \
    ABSENT(MKGetParameterFromLinePoint1) \
    ABSENT(MKGetParameterFromConicPoint2) \
    ABSENT(MKGetParameterFromLinePoint2) \
    EXPORTED(MKGetParameterFromConicPoint3) \
    EXPORTED(MKGetParameterFromLinePoint3) \
    ABSENT(MKGetParameterFromPlanePoint2) \
    EXPORTED(MKGetParameterFromPlanePoint3) \
    ABSENT(MKGetParameterFromPolyhedronPoint3) \
    EXPORTED(MKGetParameterFromQuadricPoint3) \
    ABSENT(MKProjectParameterOnConicSubset2) \
    /* slot 601 */ \
    EXPORTED(MKProjectParameterOnConicSubset3) \
    ABSENT(MKProjectParameterOnLineSubset1) \
    ABSENT(MKProjectParameterOnLineSubset2) \
    EXPORTED(MKProjectParameterOnLineSubset3) \
    ABSENT(MKProjectParameterOnPlaneSubset2) \
    EXPORTED(MKProjectParameterOnPlaneSubset3) \
    ABSENT(MKProjectParameterOnPolyhedronSubset3) \
    ABSENT(MKProjectParameterOnQuadricSubset3) \
    ABSENT(MKGetPointOnLineFromPointAndArcLength1) \
    ABSENT(MKGetPointOnConicFromPointAndArcLength2) \
    /* slot 611 */ \
    ABSENT(MKGetPointOnLineFromPointAndArcLength2) \
    EXPORTED(MKGetPointOnConicFromPointAndArcLength3) \
    EXPORTED(MKGetPointOnLineFromPointAndArcLength3) \
    EXPORTED(MKGetParameterFromPolygonPoint3) \
    EXPORTED(MKGetPointFromPolygonParameter3) \
    EXPORTED(MKGetParameterFromCircleArcPoint3) \
    EXPORTED(MKGetPointFromCircleArcParameter3) \
    EXPORTED(MKClipConicSubset2) \
    EXPORTED(MKClipLineSubset2) \
    EXPORTED(MKClipConicSubset3) \
    /* slot 621 */ \
    EXPORTED(MKClipLineSubset3) \
    ABSENT(MKClipPlaneSubset2) \
    EXPORTED(MKClipPlaneSubset3) \
    ABSENT(MKClipPolyhedronSubset3) \
    EXPORTED(MKClipQuadricSubset3) \
    EXPORTED(MKClipPoint2) \
    EXPORTED(MKClipPoint3) \
    EXPORTED(MKPickPointOnConic2) \
    EXPORTED(MKPickPointOnLine2) \
    EXPORTED(MKPickPointOnConic3) \
    /* slot 631 */ \
    EXPORTED(MKPickPointOnLine3) \
    ABSENT(MKPickPointOnPlane2) \
    EXPORTED(MKPickPointOnPlane3) \
    ABSENT(MKPickPointOnPolyhedron3) \
    EXPORTED(MKPickPointOnQuadric3) \
    EXPORTED(MKGetNearestPointInArray3) \
    EXPORTED(MKPickPointInArray3) \
    EXPORTED(MKPickSubplaneElement3) \
    EXPORTED(MKPickNetElement3) \
    EXPORTED(MKPickNetFoldingEdge3) \
    /* slot 641 */ \
    EXPORTED(MKPickNetFaceElement3) \
    EXPORTED(MKDiscretizeGraphicConic2) \
    EXPORTED(MKDiscretizeGraphicConic3) \
    ABSENT(MKDiscretizeGraphicLine1) \
    EXPORTED(MKDiscretizeGraphicLine2) \
    EXPORTED(MKDiscretizeGraphicLine3) \
    ABSENT(MKDiscretizeGraphicPlane2) \
    EXPORTED(MKDiscretizeGraphicPlane3) \
    ABSENT(MKDiscretizeGraphicPolyhedron3) \
    EXPORTED(MKDiscretizeGraphicQuadric3) \
    /* slot 651 */ \
    EXPORTED(MKDiscretizeGraphicNet3) \
    EXPORTED(MKGetDistanceBetweenTwoPoints2) \
    ABSENT(MKGetDistanceBetweenPointAndLine2) \
    EXPORTED(MKGetDistanceBetweenTwoPoints3) \
    EXPORTED(MKGetDistanceBetweenPointAndLine3) \
    EXPORTED(MKGetDistanceBetweenPointAndPlane3) \
    EXPORTED(MKGetDistanceBetweenTwoLines3) \
    ABSENT(MKGetLengthOfSubline2) \
    EXPORTED(MKGetLengthOfSubline3) \
    EXPORTED(MKGetLengthOfConic3) \
    /* slot 661 */ \
    EXPORTED(MKGetLengthOfSubplane3) \
    EXPORTED(MKGetAreaOfConic3) \
    EXPORTED(MKGetAreaOfSubplane3) \
    EXPORTED(MKGetAreaOfQuadric3) \
    EXPORTED(MKGetAreaOfPolynet3) \
    EXPORTED(MKGetVolumeOfQuadric3) \
    EXPORTED(MKGetVolumeOfPolynet3) \
    EXPORTED(MKGetAngleByThreePoints3) \
    EXPORTED(MKGetAngleByLineAndPlane3) \
    EXPORTED(MKGetAngleByCircleArc3) \
    /* slot 671 */ \
    EXPORTED(MKInitializeExpression) \
    EXPORTED(MKGetExpression) \
    EXPORTED(MKGetNumberOfVariables) \
    EXPORTED(MKGetVariableName) \
    EXPORTED(MKGetVariableIndex) \
    EXPORTED(MKSetVariableValueN) \
    EXPORTED(MKSetVariableValueI) \
    EXPORTED(MKEvaluateExpression) \
    EXPORTED(MKGetRealApproximation)

// Kept apart from the slot list because an entry there would take a number and shift the ones
// after it, or make the list longer than OVX_MK_FUNCTION_COUNT. It takes the same kind of EXPORTED
// macro, so a complete list of exports comes from expanding both lists with one macro, while code
// that numbers slots must expand only OVX_MK_FUNCTIONS. A name belongs in one of the two lists,
// not both, or a combined expansion would produce it twice. Giving this function a slot means
// moving it to the end of the other list, as slot 680, and raising the count to match.
#define OVX_MK_UNBOUND_EXPORTS(EXPORTED) \
    EXPORTED(MKGetPolarLineAtInfinity3)

#endif
