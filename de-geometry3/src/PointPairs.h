// What the intersection point pairs share: two candidate points written
// into the two point3 outputs of out_points, each with a presence flag; the
// subset filters of bounded inputs; the removal of intersections that already
// exist as points on both inputs and the move of a lone second point into
// output 0; the points already on both inputs handed on at creation; and
// whether a point is the same output of an equal relation.
#ifndef OVX_GEOMETRY3_POINTPAIRS_H
#define OVX_GEOMETRY3_POINTPAIRS_H

#include "Construction.h"
#include "Geometry3Utils.h"

namespace de::construction {

// The candidates of one operate: the outputs' kernel points and their flags.
struct PointPair {
    sMKPoint3* points[2] = {};
    bool present[2] = {};
    int count = 0;  // how many points the kernel found

    // Flags for the first n points (n clamped to 0..2).
    void presentFirst(int n);
};

// The outputs' kernel points; false when one cannot be read.
bool readOutputs(const ConstructionInputs& in, PointPair& pair);

// Subset tests of a candidate: 1 inside (or no subset), 0 outside, -1 when
// a parameter cannot be made or a kernel step answers outside its range.
// The line test wants the parameter step above 0; when `strict`, a failing
// step or a membership of 0 only puts the candidate outside. The plane test
// puts a point without parameter outside.
int lineSubsetTest(const MKFunctionTable* mk, sMKPoint3* point, sMKLine3* line, sMKLineSubset3* subset,
                   bool strict);
// What a conic point without parameter (the kernel's 0) means.
enum class NoParameter { Fails, Outside, Tested };
int conicSubsetTest(const MKFunctionTable* mk, sMKPoint3* point, sMKConic3* conic, sMKConicSubset3* subset,
                    NoParameter none);
int planeSubsetTest(const MKFunctionTable* mk, sMKPoint3* point, sMKPlane3* plane, sMKPlaneSubset3* subset);

// Applies a subset test to each present candidate: a failing one clears
// its flag; false when the test answered -1.
template <class Test>
bool filterCandidates(PointPair& pair, Test test) {
    for (int i = 0; i < 2; ++i) {
        if (!pair.present[i]) continue;
        const int inside = test(pair.points[i]);
        if (inside < 0) return false;
        pair.present[i] = inside > 0;
    }
    return true;
}

// The end of an operate: existing points on both inputs (the first two
// fixed inputs) remove the candidate nearest to each; when the first point
// already existed and the second remains, the second moves into output 0
// (unless `placed` is false); the outputs' flags are set. Undefined when
// the exclusion fails, Failed when a temporary point cannot be made.
Computed finishPair(ConstructionInputs& in, PointPair& pair, bool placed = true);
// The flags alone, without exclusion.
Computed definePair(ConstructionInputs& in, const PointPair& pair);

// The place hook of every pair: hands the defined points already on both
// inputs (second input first) to the step's coincidentAdder.
int handOverCoincidentPoints(Placement& placement);

// does_belong_to of a pair: an input, or what an input belongs to (for
// three surfaces any positive answer of an input counts, else only 1).
int pairBelongsTo(sDEObject* relation, sDEObject* other);

// What every pair's row holds: the two outputs of out_points, the two
// prompts, the description, the compute and the shared rules; the class
// adds its inputs.
template <class MessagesHook>
constexpr ConstructionRow pairRow(int classId, const DEWChar* firstPrompt, const DEWChar* secondPrompt,
                                  Computed (*compute)(ConstructionInputs&), MessagesHook messages) {
    ConstructionRow r(classId);
    r.output(DE_ID_OUT_POINTS, DE_ID_POINT3);
    r.output(DE_ID_OUT_POINTS, DE_ID_POINT3);
    r.prompts(firstPrompt, secondPrompt);
    r.descriptionKey = u"pbxx3_description_string";
    r.acceptedEvents = 1921;
    r.compute = compute;
    r.place = &handOverCoincidentPoints;
    r.doesBelongTo = &pairBelongsTo;
    r.messages = messages;
    return r;
}

// How does_output_belong_to compares this relation with another of its class.
enum class OutputMatch {
    SameOrder,    // the same inputs in order: output i matches output i
    EitherOrder,  // the same two inputs in either order: swapped ones match crosswise
    SamePlace,    // the same set of inputs: outputs at the same place match
};
// The messages hook answering does_output_belong_to by the match rule.
template <OutputMatch Match>
int pairMessages(sDEObject* object, int message, void* argument, DEMessageProc base);
int doesOutputBelongTo(sDEObject* relation, OutputMatch match, void* argument);

template <OutputMatch Match>
int pairMessages(sDEObject* object, int message, void* argument, DEMessageProc) {
    if (message != DE_ID_DOES_OUTPUT_BELONG_TO) return kUnhandled;
    return doesOutputBelongTo(object, Match, argument);
}

// Circle-like inputs: the subconic record of a conic whose type is 7 or 1,
// or of a circle arc; false otherwise.
bool circleInfo(sDEObject* object, DESubconic3Info& info);
// The quadric record of a sphere (type 4); false otherwise.
bool sphereInfo(sDEObject* object, DEQuadric3Info& info);
// The prompt of a pair whose one pick so far is a sphere: where two spheres
// meet is a circle, built by the circle tool of two spheres, which this
// prompt names; otherwise the row's prompt for the number of picks.
const DEWChar* sphereFirstPrompt(const PickState& picks);
constexpr const DEWChar* kSphereFirstPrompt = u"pbxx3_sphere_x_string";

// A temporary kernel object destroyed with its scope.
template <class T>
struct Temporary {
    const MKFunctionTable* mk;
    T* handle;
    void (*destroy)(const MKFunctionTable*, T*);
    ~Temporary() {
        if (handle != nullptr) destroy(mk, handle);
    }
};
Temporary<sMKPoint3> temporaryPoint(const MKFunctionTable* mk);
Temporary<sMKPlane3> temporaryPlane(const MKFunctionTable* mk);
Temporary<sMKConic3> temporaryConic(const MKFunctionTable* mk);
Temporary<sMKLine3> temporaryLine(const MKFunctionTable* mk);

}  // namespace de::construction

#endif
