// Handles, records and export macro of the math kernel's C interface.
// Callers only ever see opaque handles; the kernel checks the kind of every
// handle it receives.
#ifndef OVXMK_MKTYPES_H
#define OVXMK_MKTYPES_H

#include <ovx/DEWChar.h>

#ifdef __cplusplus
#define MK_API extern "C" OVX_EXPORT
#else
#define MK_API OVX_EXPORT
#endif

// One opaque handle type per kernel kind.
#define OVX_MK_DECLARE_HANDLE(kind) typedef struct sMK##kind##_ sMK##kind;
OVX_MK_DECLARE_HANDLE(CircleArcParameter3)
OVX_MK_DECLARE_HANDLE(Complex)
OVX_MK_DECLARE_HANDLE(Conic2)
OVX_MK_DECLARE_HANDLE(Conic3)
OVX_MK_DECLARE_HANDLE(ConicParameter2)
OVX_MK_DECLARE_HANDLE(ConicParameter3)
OVX_MK_DECLARE_HANDLE(ConicSubset2)
OVX_MK_DECLARE_HANDLE(ConicSubset3)
OVX_MK_DECLARE_HANDLE(Expression)
OVX_MK_DECLARE_HANDLE(Line1)
OVX_MK_DECLARE_HANDLE(Line2)
OVX_MK_DECLARE_HANDLE(Line3)
OVX_MK_DECLARE_HANDLE(LineParameter1)
OVX_MK_DECLARE_HANDLE(LineParameter2)
OVX_MK_DECLARE_HANDLE(LineParameter3)
OVX_MK_DECLARE_HANDLE(LineSubset1)
OVX_MK_DECLARE_HANDLE(LineSubset2)
OVX_MK_DECLARE_HANDLE(LineSubset3)
OVX_MK_DECLARE_HANDLE(Matrix2)
OVX_MK_DECLARE_HANDLE(Matrix3)
OVX_MK_DECLARE_HANDLE(Net3)
OVX_MK_DECLARE_HANDLE(NetFoldingContext3)
OVX_MK_DECLARE_HANDLE(Plane2)
OVX_MK_DECLARE_HANDLE(Plane3)
OVX_MK_DECLARE_HANDLE(PlaneParameter2)
OVX_MK_DECLARE_HANDLE(PlaneParameter3)
OVX_MK_DECLARE_HANDLE(PlaneSubset2)
OVX_MK_DECLARE_HANDLE(PlaneSubset3)
OVX_MK_DECLARE_HANDLE(Point1)
OVX_MK_DECLARE_HANDLE(Point2)
OVX_MK_DECLARE_HANDLE(Point3)
OVX_MK_DECLARE_HANDLE(PolygonParameter3)
OVX_MK_DECLARE_HANDLE(Polyhedron3)
OVX_MK_DECLARE_HANDLE(PolyhedronParameter3)
OVX_MK_DECLARE_HANDLE(PolyhedronSubset3)
OVX_MK_DECLARE_HANDLE(Quadric3)
OVX_MK_DECLARE_HANDLE(QuadricParameter3)
OVX_MK_DECLARE_HANDLE(QuadricSubset3)
OVX_MK_DECLARE_HANDLE(Quaternion)
OVX_MK_DECLARE_HANDLE(Real)
OVX_MK_DECLARE_HANDLE(Transfo1)
OVX_MK_DECLARE_HANDLE(Transfo2)
OVX_MK_DECLARE_HANDLE(Transfo3)
OVX_MK_DECLARE_HANDLE(Vector2)
OVX_MK_DECLARE_HANDLE(Vector3)
#undef OVX_MK_DECLARE_HANDLE

typedef void (*MKWriteProc)(void* user, const DEWChar* text, int count);

// The stream serializers and text getters write to; same layout as the
// core's sDEOutStream.
struct MKTextSink {
    MKWriteProc write;
    void* user;
};

// The console record handed to MKInitLibraryInternal; same layout as the
// core's DEConsole.
struct MKConsole {
    void (*marker)(void* user, int code);
    MKWriteProc write;
    void* user;
};

#endif
