// label_of_polynet3: the label of a polyhedron, kept on one edge of one face
// of its net at a parameter along the edge; an edge the net no longer has
// gives edge 0 of face 0.
#include <ovxde/DEValueText.h>

#include <charconv>
#include <cstdio>
#include <string>

#include "Geometry3Classes.h"
#include "LabelKind.h"

namespace de {

namespace {

// An int after optional blanks: true with the value and end behind it; false
// for no digit or a number beyond the range of an int.
bool readInt(const DEWChar* text, const DEWChar** end, int* value) {
    const DEWChar* at = text;
    DESkipSpaces(at, &at);
    std::string digits;
    const DEWChar* p = at;
    if (*p == u'-' || *p == u'+') digits.push_back(static_cast<char>(*p++));
    while (*p >= u'0' && *p <= u'9') digits.push_back(static_cast<char>(*p++));
    if (digits.empty() || digits.back() < '0' || digits.back() > '9') return false;
    const char* first = digits.c_str() + (digits[0] == '+' ? 1 : 0);
    const auto read = std::from_chars(first, digits.c_str() + digits.size(), *value);
    if (read.ec != std::errc()) return false;
    *end = p;
    return true;
}

// A literal character after optional blanks.
bool readChar(const DEWChar* text, const DEWChar** end, DEWChar c) {
    const DEWChar* at = text;
    DESkipSpaces(at, &at);
    if (*at != c) return false;
    *end = at + 1;
    return true;
}

struct PolynetLabel {
    static constexpr std::array<int, 1> kClassIds{DE_ID_LABEL_OF_POLYNET3};
    struct Rep {
        int face;
        int edge;
        sMKLineParameter3* anchorParameter;
        sMKPoint3* anchorPoint;
    };
    static constexpr std::array<int, 2> kElements{DE_ID_POSITION, DE_ID_LABEL_ANCHOR};

    static bool create(const MKFunctionTable* mk, Rep& rep) {
        rep.face = rep.edge = 0;
        return labels::make(MK(mk, MKCreatePoint3), rep.anchorPoint) &&
               labels::make(MK(mk, MKCreateLineParameter3), rep.anchorParameter);
    }
    static void destroy(const MKFunctionTable* mk, Rep& rep) {
        labels::release(MK(mk, MKDestroyPoint3), rep.anchorPoint);
        labels::release(MK(mk, MKDestroyLineParameter3), rep.anchorParameter);
        rep = Rep{};
    }

    // The edge as a segment into line and subset: the kept edge, else edge
    // 0 of face 0, whose numbers face and edge then take; above 0 when made.
    static int edgeOf(const MKFunctionTable* mk, sMKNet3* net, int& face, int& edge, sMKLine3* line,
                      sMKLineSubset3* subset) {
        const int made = MK(mk, MKGetNetEdge3)(net, face, edge, line, subset);
        if (made >= 1) return made;
        face = edge = 0;
        return MK(mk, MKGetNetEdge3)(net, 0, 0, line, subset);
    }

    // The parameter of the edge's middle, for an anchor never placed.
    static bool middleOf(const MKFunctionTable* mk, sMKNet3* net, int face, int edge, sMKLine3* line,
                         sMKLineParameter3* parameter) {
        sMKPoint3* ends[2] = {MK(mk, MKCreatePoint3)(), MK(mk, MKCreatePoint3)()};
        double a[4], b[4];
        bool made = ends[0] != nullptr && ends[1] != nullptr &&
                    MK(mk, MKGetNetEdgeVertices3)(net, face, edge, ends[0], ends[1]) > 0 &&
                    MK(mk, MKGetPointDoubleCoordinates3)(ends[0], a) >= 0 &&
                    MK(mk, MKGetPointDoubleCoordinates3)(ends[1], b) >= 0 && a[3] != 0 && b[3] != 0;
        if (made) {
            const double middle[4] = {(a[0] / a[3] + b[0] / b[3]) / 2, (a[1] / a[3] + b[1] / b[3]) / 2,
                                      (a[2] / a[3] + b[2] / b[3]) / 2, 1.0};
            made = MK(mk, MKSetPointDoubleCoordinates3)(middle, ends[0]) >= 0 &&
                   MK(mk, MKGetParameterFromLinePoint3)(ends[0], line, parameter) > 0;
        }
        for (sMKPoint3* p : ends)
            if (p != nullptr) MK(mk, MKDestroyPoint3)(p);
        return made;
    }

    // The anchor at the parameter, clamped into the edge; at the edge's
    // middle while the parameter was never placed.
    static int operate(sDEObject* label, Rep& rep) {
        if (labels::labelled(label, false) == nullptr) return 1;
        DEPolynet3Info info{};
        sDEObject* polynet = labels::labelled(label, true, DE_ID_POLYNET3);
        if (g3::lookupAttributeElement(label, DE_ID_OUT_LABEL, 0, 1, DE_ID_GLABEL) == nullptr ||
            polynet == nullptr || DEProcessMessage(polynet, DE_ID_GET_POLYNET3_INFO, &info) != 1)
            return 0;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        sMKLine3* line = MK(mk, MKCreateLine3)();
        sMKLineSubset3* subset = MK(mk, MKCreateLineSubset3)();
        int face = rep.face, edge = rep.edge;
        bool placed = line != nullptr && subset != nullptr && edgeOf(mk, info.net, face, edge, line, subset) >= 1;
        if (placed && MK(mk, MKProjectParameterOnLineSubset3)(rep.anchorParameter, subset, line) <= 0)
            placed = middleOf(mk, info.net, face, edge, line, rep.anchorParameter);
        placed = placed && MK(mk, MKGetPointFromLineParameter3)(rep.anchorParameter, line, rep.anchorPoint) > 0;
        if (line != nullptr) MK(mk, MKDestroyLine3)(line);
        if (subset != nullptr) MK(mk, MKDestroyLineSubset3)(subset);
        return placed ? 1 : 0;
    }

    static int anchor(sDEObject*, Rep& rep, DELabelAnchorInfo* out) {
        return labels::anchorAt(DEGetMathKernelInstance(), rep.anchorPoint, out);
    }

    // The edge under the pick ray (on the nearest face under it when there
    // is one) and the place on it.
    static int move(sDEObject* label, Rep& rep, DEPickList* picks) {
        MKPickRay ray{};
        sDEObject* polynet = labels::labelled(label, true, DE_ID_POLYNET3);
        if (!labels::pickRay(picks, ray) || polynet == nullptr) return 0;
        DEPolynet3Info info{};
        const int status = DEProcessMessage(polynet, DE_ID_GET_POLYNET3_INFO, &info);
        if (G3_FAILS(status >= 0)) return -1;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        rep.face = rep.edge = -1;
        int found[2] = {-1, -1};
        const int onFace = MK(mk, MKPickNetElement3)(info.net, 3, &ray, found);
        ray.distance = labels::kPickDistance;
        ray.depth = labels::kPickDepth;
        const int picked = onFace > 0 ? MK(mk, MKPickNetFaceElement3)(info.net, 2, &ray, found)
                                      : MK(mk, MKPickNetElement3)(info.net, 2, &ray, found);
        if (picked <= 0) return 0;
        rep.face = found[0];
        rep.edge = found[1];
        sMKLine3* line = MK(mk, MKCreateLine3)();
        sMKLineSubset3* subset = MK(mk, MKCreateLineSubset3)();
        int moved = 0;
        if (line != nullptr && subset != nullptr &&
            MK(mk, MKGetNetEdge3)(info.net, rep.face, rep.edge, line, subset) > 0) {
            moved = MK(mk, MKPickPointOnLine3)(line, &ray, rep.anchorParameter);
            if (moved > 0) moved = MK(mk, MKProjectParameterOnLineSubset3)(rep.anchorParameter, subset, line);
        }
        if (line != nullptr) MK(mk, MKDestroyLine3)(line);
        if (subset != nullptr) MK(mk, MKDestroyLineSubset3)(subset);
        if (moved <= 0) return 0;
        DEScheduleOperate(label);
        return 1;
    }

    // position "(face,edge)", also for a label without its polyhedron, and
    // the parameter along the edge.
    static int write(sDEObject*, const MKFunctionTable* mk, Rep& rep, int element, WideString& text) {
        if (element == DE_ID_LABEL_ANCHOR)
            return labels::writeText(MK(mk, MKSerializeLineParameter3), rep.anchorParameter, text);
        char buffer[32];
        const int n = std::snprintf(buffer, sizeof buffer, "(%d,%d)", rep.face, rep.edge);
        text.assign(buffer, buffer + n);
        return 1;
    }
    // "(face,edge)" with blanks allowed around each part: 1; -1 for any
    // other text, keeping what was read before the fault.
    static int read(const MKFunctionTable* mk, Rep& rep, int element, const DEWChar* text) {
        if (element == DE_ID_LABEL_ANCHOR)
            return labels::readText(MK(mk, MKParseLineParameter3), rep.anchorParameter, text);
        const DEWChar* at = text;
        if (!readChar(at, &at, u'(') || !readInt(at, &at, &rep.face) || !readChar(at, &at, u',') ||
            !readInt(at, &at, &rep.edge) || !readChar(at, &at, u')'))
            return -1;
        return 1;
    }
};

}  // namespace

bool register_label_of_polynet3() {
    return LabelKindClass<PolynetLabel>::registerClass<0>();
}

}  // namespace de
