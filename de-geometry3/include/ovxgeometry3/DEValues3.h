// Records of the geometry module's value kinds: the info records that
// constructions read and write, and the arguments of the image and measure
// messages.
#ifndef OVXGEOMETRY3_DEVALUES3_H
#define OVXGEOMETRY3_DEVALUES3_H

#include <ovxmk/MKTypes.h>

typedef struct sDEObject sDEObject;

// Subtypes of DESubline3Info::type.
enum DESubline3Type {
    DE_SUBLINE3_FAILED = -1,
    DE_SUBLINE3_UNDEFINED = 0,
    DE_SUBLINE3_POINT = 1,
    DE_SUBLINE3_SEGMENT = 2,
    DE_SUBLINE3_RAY = 3,
    DE_SUBLINE3_GENERAL = 4,
    DE_SUBLINE3_VECTOR = 5,
    DE_SUBLINE3_NULL_VECTOR = 6,
};

// The data part of subline3, and how line3 and vector3 describe themselves
// (get_subline3_info / set_subline3_info). The handles are the object's own.
typedef struct DESubline3Info {
    sMKLine3* line;
    sMKLineSubset3* subset;  // null for a whole line
    int type;
    unsigned allowedSubtypes;
    int vertexCount;
    sMKPoint3** vertices;  // vertexCount points: segment ends, or a ray's origin
} DESubline3Info;

// Subtypes of DESubplane3Info::type.
enum DESubplane3Type {
    DE_SUBPLANE3_UNDEFINED = 0,
    DE_SUBPLANE3_HALF_PLANE = 1,
    DE_SUBPLANE3_SECTOR = 2,
    DE_SUBPLANE3_TRIANGLE = 3,
    DE_SUBPLANE3_CONVEX_POLYGON = 4,
    DE_SUBPLANE3_POLYGON = 5,
    DE_SUBPLANE3_GENERAL = 6,
};

// The data part of subplane3, and how plane3 describes itself.
typedef struct DESubplane3Info {
    sMKPlane3* plane;
    sMKPlaneSubset3* subset;  // null for a whole plane
    int type;
    unsigned allowedSubtypes;
    int regularP;
    int regularQ;
} DESubplane3Info;

// The data part of vector3 (get_vector3_info).
typedef struct DEVector3Info {
    sMKVector3* vec;
    sMKPoint3* pt;  // the origin
    sMKLine3* line;
    sMKLineSubset3* subset;
    int type;  // 5 a proper vector, 6 the zero vector
} DEVector3Info;

// The data part of conic3 (get_conic3_info / set_conic3_info).
typedef struct DEConic3Info {
    sMKConic3* conic;
    sMKPlane3* plane;  // the plane of the conic
    int type;
    unsigned allowedSubtypes;
} DEConic3Info;

// The data part of subconic3, and how conic3 describes itself
// (get_subconic3_info / set_subconic3_info).
typedef struct DESubconic3Info {
    sMKConic3* conic;
    sMKConicSubset3* subset;
    int conicType;  // the carrier's subtype in the numbering of conic3
    int arcType;    // 1 a circle arc, 0 none
    unsigned allowedSubtypes;
    int vertexCount;
    sMKPoint3** vertices;  // start point, point passed through, end point
} DESubconic3Info;

// The data part of quadric3 (get_quadric3_info / set_quadric3_info).
typedef struct DEQuadric3Info {
    sMKQuadric3* quadric;
    int type;
    sMKLine3* axis;
    sMKLineSubset3* subset;
    sMKPoint3* vertex;
    sMKPlane3* plane;
} DEQuadric3Info;

// The data part of polynet3 (get_polynet3_info / set_polynet3_info).
typedef struct DEPolynet3Info {
    int type;
    sMKNet3* net;         // the polyhedron's net, owned by the object
    int referenceSymbol;  // reference polyhedron it was built from, 0 for none
} DEPolynet3Info;

// The data part of angle_mark3 (get_angle_mark3_info / set_angle_mark3_info):
// the mark's end points and its middle point on the bisector of the angle.
typedef struct DEAngleMark3Info {
    bool square;  // drawn as a right-angle square
    double start[3];
    double middle[3];
    double end[3];
} DEAngleMark3Info;

// The data part of distance_mark3 (get_distance_mark3_info /
// set_distance_mark3_info): the two end points and the displacement of the
// mark from them.
typedef struct DEDistanceMark3Info {
    double end0[3];
    double end1[3];
    double offset[3];
} DEDistanceMark3Info;

// Argument of apply_transfo3.
typedef struct DEApplyTransfo3Info {
    sMKTransfo3* transfo;
    sDEObject* destination;
} DEApplyTransfo3Info;

// Argument of apply_inversion3.
typedef struct DEApplyInversion3Info {
    sMKReal* factor;
    sMKPoint3* center;
    sDEObject* destination;
} DEApplyInversion3Info;

// Argument of compute_distance3.
typedef struct DEComputeDistance3Info {
    sDEObject* other;
    sMKPoint3* anchor0;
    sMKPoint3* anchor1;
    sMKReal* distance;
} DEComputeDistance3Info;

// Arguments of compute_length3, compute_area3 and compute_volume3.
typedef struct DEComputeLength3Info {
    sMKReal* length;
} DEComputeLength3Info;
typedef struct DEComputeArea3Info {
    int computationMethod;
    sMKReal* area;
} DEComputeArea3Info;
typedef struct DEComputeVolume3Info {
    int computationMethod;
    sMKReal* volume;
} DEComputeVolume3Info;

// Argument of get_dilation_factor.
typedef struct DEGetDilationFactorInfo {
    sDEObject* center;
    sDEObject* other;
    sMKReal* factor;
} DEGetDilationFactorInfo;

// Argument of check_subtype: the object whose subtype is tested.
typedef struct DECheckSubtypeInfo {
    sDEObject* object;
} DECheckSubtypeInfo;

// Argument of does_output_belong_to.
typedef struct DEDoesOutputBelongToInfo {
    sDEObject* output;
    sDEObject* carrier;
} DEDoesOutputBelongToInfo;

// The point hint's data part and the argument of set_pointhint_info.
typedef struct DEPointhintInfo {
    double x, y, z;
    double radius;
} DEPointhintInfo;

// The arrow hint's data part and the argument of set_arrowhint_info.
typedef struct DEArrowhintInfo {
    double x, y, z;
    double dx, dy, dz;
} DEArrowhintInfo;

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DEAngleMark3Info) == 80, "DEAngleMark3Info layout");
static_assert(sizeof(DEDistanceMark3Info) == 72, "DEDistanceMark3Info layout");
#endif

#endif
