// points_by_line_and_conic3: where a line meets a conic; a tangent gives
// the point of contact in both outputs.
#include "Geometry3Classes.h"
#include "PointPairs.h"

namespace de {

namespace {

using namespace construction;

// A degenerate line-like input stands for one point: a segment reduced to
// a point, or the origin of a zero vector.
sMKPoint3* pointOfLine(sDEObject* object, const DESubline3Info& line) {
    if (line.type == DE_SUBLINE3_POINT) return line.vertexCount > 0 ? line.vertices[0] : nullptr;
    if (line.type != DE_SUBLINE3_NULL_VECTOR) return nullptr;
    DEVector3Info vector{};
    return DEProcessMessage(object, DE_ID_GET_VECTOR3_INFO, &vector) > 0 ? vector.pt : nullptr;
}

// The search for points already on both curves (finishPair) asks the line's
// controlling relation for its inputs and those for their own relations: in
// a large figure that memory was last read long before. It is asked for in
// stages, each while the work before the next runs: the relation's
// attributes before the operate looks up its own inputs and outputs.
int messages(sDEObject* relation, int message, void* argument, DEMessageProc base) {
    if (message == DE_ID_OPERATE)
        DEPrefetchObjectMemory(DEGetControllingRelation(DEGetAttributeElement(relation, DE_ID_IN_LINE, 0)),
                               DE_PREFETCH_ATTRIBUTES);
    return pairMessages<OutputMatch::SameOrder>(relation, message, argument, base);
}

Computed compute(ConstructionInputs& in) {
    const MKFunctionTable* mk = in.mk;
    sDEObject* lineRelation = DEGetControllingRelation(in.objects[0]);
    PointPair pair;
    DESubline3Info line{};
    DESubconic3Info conic{};
    if (!readOutputs(in, pair) || DEProcessMessage(in.objects[0], DE_ID_GET_SUBLINE3_INFO, &line) <= 0 ||
        DEProcessMessage(in.objects[1], DE_ID_GET_SUBCONIC3_INFO, &conic) <= 0 || conic.conic == nullptr)
        return Computed::Undefined;
    DEPrefetchObjectMemory(lineRelation, DE_PREFETCH_ELEMENT_ARRAYS);
    if (line.type == DE_SUBLINE3_POINT || line.type == DE_SUBLINE3_NULL_VECTOR) {
        sMKPoint3* only = pointOfLine(in.objects[0], line);
        if (only == nullptr) return Computed::Undefined;
        const bool on = MK(mk, MKIsPointOnConic3)(only, conic.conic) > 0 &&
                        MK(mk, MKCopyPoint3)(only, pair.points[0]) >= 0;
        pair.presentFirst(on ? 1 : 0);
    } else {
        const int n =
            MK(mk, MKGetPointsByLineAndConic3)(line.line, conic.conic, pair.points[0], pair.points[1]);
        if (n < 0) return Computed::Undefined;
        pair.presentFirst(n);
    }
    DEPrefetchObjectMemory(lineRelation, DE_PREFETCH_ELEMENTS);
    if (!filterCandidates(
            pair, [&](sMKPoint3* p) { return lineSubsetTest(mk, p, line.line, line.subset, false); }) ||
        !filterCandidates(pair, [&](sMKPoint3* p) {
            return conicSubsetTest(mk, p, conic.conic, conic.subset, NoParameter::Fails);
        }))
        return Computed::Undefined;
    const Computed result = finishPair(in, pair);
    // A tangent: the point of contact in both outputs.
    if (result == Computed::Defined && pair.count == 1 && pair.present[0] &&
        MK(mk, MKCopyPoint3)(pair.points[0], pair.points[1]) >= 0)
        in.defined[1] = true;
    return result;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r = pairRow(DE_ID_POINTS_BY_LINE_AND_CONIC3, u"pblq3_intersection_of_x_string",
                                u"pblq3_with_x_string", &compute, &messages);
    r.input(DE_ID_IN_LINE, 1, InputKind::LineLike);
    r.input(DE_ID_IN_CONIC, 1, InputKind::ConicLike);
    return r;
}();

}  // namespace

bool register_points_by_line_and_conic3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
