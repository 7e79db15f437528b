// Reference polyhedra: the named solids the kernel builds from a symbol,
// stood on a plane by a face centre and a vertex position
// (reference_polynet_on_plane_by_face_center_and_point3) or glued onto a
// regular polygon or a face (reference_polynet_on_regular_polygon3). The
// position a solid on a plane keeps of its own, the vector from its centre
// and the picks that place it are shared with its manipulator.
#ifndef OVX_GEOMETRY3_REFERENCEPOLYHEDRA_H
#define OVX_GEOMETRY3_REFERENCEPOLYHEDRA_H

#include <ovxbase/DEHelpers.h>
#include <ovxgeometry3/DEConstructions3.h>

#include "Construction.h"
#include "Kernel.h"
#include "PointPairs.h"

struct DEPickList;
struct DEProcessManipulatorInputInfo;

namespace de {

// The data part of a solid on a plane.
struct ReferenceOnPlaneRep {
    int symbol;                    // the kernel's index of the solid (1 at creation)
    sMKPlaneParameter3* pointPos;  // the face vertex's position in the plane
    sMKVector3* pointVec;          // from the centre to that position
    unsigned char invert;          // the solid rises on the other side
};

// The data part of a solid glued onto a polygon or a face.
struct ReferenceOnPolygonRep {
    unsigned char invert;  // the solid lies on the other side
    int face;              // the support's face; -1 for a polygon or the reference face
    int symbol;            // the kernel's index of the solid (0 until set)
};

// The data part of a solid on a plane; null for another relation.
ReferenceOnPlaneRep* referenceOnPlaneRep(sDEObject* relation);

// out = q/q_w - p/p_w for two homogeneous points, computed as
// (p_w q - q_w p) / (p_w q_w); false, out unwritten, when p_w q_w is zero
// or below 2^-40 in magnitude.
bool homogeneousPointDifference(const double q[4], const double p[4], double out[3]);

// The relation's plane and centre (a solid on a plane); null when missing.
sMKPlane3* referencePlane(sDEObject* relation);
sMKPoint3* referenceCenter(sDEObject* relation);

// vector = the point at the plane parameter on the relation's plane minus
// its centre: 1 when both kernel steps succeed, 0 when one fails or the
// centre or the plane is missing, -1 without the kernel.
int updateReferenceVector(sDEObject* relation, sMKPlaneParameter3* position, sMKVector3* vector);
// position = the plane parameter of centre + vector; the same answers.
int updateReferencePosition(sDEObject* relation, sMKVector3* vector, sMKPlaneParameter3* position);

// The position on the relation's plane under the pick ray: the kernel's
// answer when the list has a ray, the plane exists and the hit lies within
// the pick depth; 0 otherwise; -1 on a kernel failure.
int pickReferencePosition(const DEPickList* picks, sDEObject* relation, sMKPlaneParameter3* position);

// What a drag of a solid on a plane keeps from its start: the dragged
// position in the plane and its vector from the centre, the plane's unit
// normal, the similitude (pointVec = a d + b (normal x d) for a dragged
// vector d), the grabbed vertex and which meeting of the ray with the
// vertex's cone the drag follows.
struct ReferenceDragRecord {
    sMKPlaneParameter3* draggedPos;
    sMKVector3* draggedVec;
    double normal[3];
    double a, b;
    int face, vertex;
    int hitChoice;
};

// A record with its kernel objects, or null; freed with them.
ReferenceDragRecord* initReferenceDragRecord(const MKFunctionTable* mk);
void freeReferenceDragRecord(const MKFunctionTable* mk, ReferenceDragRecord* record);

// Which meeting of the ray with the cone a drag follows: the choice before
// (0 at the start), whether there are two, whether they are close and
// whether the second is nearer the grabbed vertex. Answers the new choice
// (1 or 2 for two apart, 3 or 4 for one or two close; even: the later
// meeting); *second tells whether the second meeting is taken.
int chooseReferenceHit(int before, bool twoHits, bool close, bool secondNearer, bool* second);

// The ray whose hit on the relation's plane is the position the solid takes
// when the vertex (face, vertex) of its net follows the pick ray: the ray
// itself for a vertex on the plane, a ray at the apex's height for a vertex
// on the axis (*invert set when it is below the plane), else a ray through
// the meeting with the vertex's cone that hitChoice selects. 1 made, 0 not,
// -1 on failure.
int computeReferenceDragRay(sDEObject* relation, int face, int vertex, const DEPickList* picks, DEPickList* ray,
                            int* hitChoice, unsigned char* invert);

// process_manipulator_input of a solid on a plane: the grabbed vertex
// follows the pointer, the solid keeping its plane and face centre.
int manipulateReference(sDEObject* relation, ReferenceOnPlaneRep* rep, DEProcessManipulatorInputInfo* pmi);

namespace construction {

// The symbol element: the kernel's symbol text; 1 read, 0 not. The first is
// 0 at creation, the second 1.
extern const ElementCodec referenceSymbol;
extern const ElementCodec referenceSymbolOne;

// The output's name in prompts: the string "out_<symbol>_rnet3_string" of
// the prototype's symbol.
void nameReferenceOutput(sDEObject* prototype, DEProcessConstructorInputInfo* pci);

// The kernel's solid of a symbol, built for one computation.
struct ReferenceSolid {
    ReferenceSolid(const MKFunctionTable* mk, int symbol);

    // The {p, q} symbol of a face (-1: the reference face); false when unknown.
    bool faceSymbol(int face, int out[2]) const;
    // The first face with the symbol, or -1.
    int faceWithSymbol(const int wanted[2]) const;
    // Maps corners 0, 1, 2 of the face onto the target triangle by a
    // similitude and stores the image, the type and the symbol in the output.
    Computed placeFaceOn(int face, sMKPoint3* const target[3], bool invert, sDEObject* output);

    const MKFunctionTable* mk;
    int symbol;
    int type = -1;  // the kernel's answer: 4 convex, 5 star, 0 not built, -1 no symbol
    Temporary<sMKNet3> net;
};

}  // namespace construction

}  // namespace de

#endif
