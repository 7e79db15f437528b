// trace3: the copies of the successive values of a moving object, kept in a
// ring of slots and drawn together. The kinds a trace can hold are the rows
// of one table: what a slot owns, how a value is copied into it, written,
// read back, drawn and carried by a transformation.
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEValueText.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "Geometry3Classes.h"
#include "GraphicCommands.h"
#include "Trace.h"
#include "ValueDrawing.h"
#include "ValueElements.h"
#include "ValueKind.h"

namespace de {

namespace {

// One slot. The handles are the kernel objects of the kind's row; a slot
// keeps them once made and a later copy writes into them.
struct TraceEntry {
    void* first;
    void* second;
    int regionType;          // subplane3: the region's type
    int vertexCount;         // subline3: the vertices of the copy; conic3:
    sMKPoint3** vertices;    // the three points of a circle read from a text
    bool circleRead;         // conic3: the vertices are those points
};

struct Trace3Rep {
    int objectClassID;
    int iStack;
    int nStack;
    int sizeStack;
    TraceEntry* stack;
    int subtype;
    bool noHidden;
};

constexpr int kSegment = 2;
constexpr int kRay = 3;
constexpr int kCircular = 1;
constexpr int kCircle = 7;

bool isCircleSubtype(int subtype) {
    return subtype == kCircle || subtype == kCircular;
}

// What writing and reading copies reuse for a whole text: the three points
// a circle is written and read with, made once, and the text of one value.
struct TextScratch {
    sMKPoint3* p[3] = {nullptr, nullptr, nullptr};
    WideString value;
    bool make(const MKFunctionTable* mk) {
        for (sMKPoint3*& point : p)
            if (point == nullptr) point = MK(mk, MKCreatePoint3)();
        return !G3_FAILS(p[0] != 0 && p[1] != 0 && p[2] != 0);
    }
    void release(const MKFunctionTable* mk) {
        for (sMKPoint3*& point : p)
            if (point != nullptr) MK(mk, MKDestroyPoint3)(point);
    }
};

// The temporary subsets of one drawing, one of each kind at most.
struct DrawScratch {
    sMKLineSubset3* line = nullptr;
    sMKConicSubset3* conic = nullptr;
    sMKPlaneSubset3* plane = nullptr;
    sMKQuadricSubset3* quadric = nullptr;
    void release(const MKFunctionTable* mk) {
        if (line != nullptr) MK(mk, MKDestroyLineSubset3)(line);
        if (conic != nullptr) MK(mk, MKDestroyConicSubset3)(conic);
        if (plane != nullptr) MK(mk, MKDestroyPlaneSubset3)(plane);
        if (quadric != nullptr) MK(mk, MKDestroyQuadricSubset3)(quadric);
    }
};

// A handle word of a slot, made on first need and destroyed with the ring.
template <class Handle, int CreateSlot, int DestroySlot>
struct Word {
    static Handle* ensure(const MKFunctionTable* mk, void*& word) {
        if (word == nullptr) word = DEMathKernelFunction<Handle* (*)()>(mk, CreateSlot)();
        return static_cast<Handle*>(word);
    }
    static Handle* of(void* word) { return static_cast<Handle*>(word); }
    static void destroy(const MKFunctionTable* mk, void*& word) {
        if (word != nullptr) DEMathKernelFunction<int (*)(Handle*)>(mk, DestroySlot)(static_cast<Handle*>(word));
        word = nullptr;
    }
};

using PointWord = Word<sMKPoint3, MK_SLOT_MKCreatePoint3, MK_SLOT_MKDestroyPoint3>;
using LineWord = Word<sMKLine3, MK_SLOT_MKCreateLine3, MK_SLOT_MKDestroyLine3>;
using LineSubsetWord = Word<sMKLineSubset3, MK_SLOT_MKCreateLineSubset3, MK_SLOT_MKDestroyLineSubset3>;
using VectorWord = Word<sMKVector3, MK_SLOT_MKCreateVector3, MK_SLOT_MKDestroyVector3>;
using ConicWord = Word<sMKConic3, MK_SLOT_MKCreateConic3, MK_SLOT_MKDestroyConic3>;
using ConicSubsetWord = Word<sMKConicSubset3, MK_SLOT_MKCreateConicSubset3, MK_SLOT_MKDestroyConicSubset3>;
using PlaneWord = Word<sMKPlane3, MK_SLOT_MKCreatePlane3, MK_SLOT_MKDestroyPlane3>;
using PlaneSubsetWord = Word<sMKPlaneSubset3, MK_SLOT_MKCreatePlaneSubset3, MK_SLOT_MKDestroyPlaneSubset3>;
using NetWord = Word<sMKNet3, MK_SLOT_MKCreateNet3, MK_SLOT_MKDestroyNet3>;
using QuadricWord = Word<sMKQuadric3, MK_SLOT_MKCreateQuadric3, MK_SLOT_MKDestroyQuadric3>;

// A word type standing for "no handle".
struct NoWord {
    static void* ensure(const MKFunctionTable*, void*& word) { return &word; }
    static void destroy(const MKFunctionTable*, void*&) {}
};

// The handles of a kind's slot: made (false when one cannot be) and destroyed.
template <class First, class Second>
struct SlotWords {
    static bool ensure(const MKFunctionTable* mk, TraceEntry& e) {
        return !G3_FAILS(First::ensure(mk, e.first) != 0 && Second::ensure(mk, e.second) != 0);
    }
    static void destroy(const MKFunctionTable* mk, TraceEntry& e) {
        First::destroy(mk, e.first);
        Second::destroy(mk, e.second);
        clearVertexArray(mk, e.vertexCount, e.vertices);
        e.regionType = 0;
        e.circleRead = false;
    }
};

// A row of the table of traced kinds.
struct TraceKind {
    int classId;
    const DEWChar* name;
    unsigned mask;
    int dimension;
    int defaultSize;
    int requiredDeviceKinds;  // drawn only by devices accepting these (0: any)
    bool (*ensure)(const MKFunctionTable* mk, TraceEntry& e);
    void (*destroy)(const MKFunctionTable* mk, TraceEntry& e);
    // The object's value into the slot, its handles made first: false when
    // one cannot be made or the value is unreadable.
    bool (*push)(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e);
    // The slot's text appended; null for kinds whose copies are not written.
    bool (*write)(const MKFunctionTable* mk, int subtype, TraceEntry& e, TextScratch& points, WideString& text);
    // One copy read from the text into the slot (handles made): the position
    // after it, or null. Null for kinds whose copies are not read.
    const DEWChar* (*read)(const MKFunctionTable* mk, int subtype, TraceEntry& e, TextScratch& points,
                           const DEWChar* text);
    int (*draw)(const MKFunctionTable* mk, TraceEntry& e, const DEGraphicDevice& dev, DrawScratch& scratch);
    // The image of the source slot into the destination slot (handles made).
    bool (*image)(const MKFunctionTable* mk, sMKTransfo3* transfo, TraceEntry& source, TraceEntry& destination);
    // Whether the object's value equals the copy in the slot (under the
    // kernel's tolerance); null for kinds whose copies are never compared.
    bool (*same)(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e, TextScratch& points);
};

// A kind's push: the slot's handles made, then the value copied into them
// (one call through the table per copy).
template <class Slot, bool (*Copy)(const MKFunctionTable*, sDEObject*, TraceEntry&)>
bool copyInto(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e) {
    return Slot::ensure(mk, e) && Copy(mk, object, e);
}

// One value read by a kernel parser: the position after it, or null. The
// kernel reads a text to its end before it parses, so each value (one
// parenthesised tuple) is handed over alone: reading many copies stays
// linear in the length of the text.
template <class Handle>
const DEWChar* parsed(int (*parse)(Handle*, const DEWChar*, const DEWChar**), Handle* handle,
                      TextScratch& scratch, const DEWChar* text) {
    const DEWChar* close = text;
    while (*close != 0 && *close != u')') ++close;
    if (*close == 0) return nullptr;
    scratch.value.assign(text, close + 1);
    const DEWChar* start = scratch.value.c_str();
    const DEWChar* end = start;
    if (parse(handle, start, &end) < 0 || end == nullptr || end == start) return nullptr;
    return text + (end - start);
}

template <class Handle>
bool appendText(int (*serialize)(Handle*, MKTextSink*), Handle* handle, WideString& text) {
    MKTextSink sink{&appendTextCallback, &text};
    return serialize(handle, &sink) >= 0;
}

// point3. push() has checked that the object is a defined point3: its
// handle is read from it directly.
using PointSlot = SlotWords<PointWord, NoWord>;
bool pushPoint(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e) {
    sMKPoint3* p = pointHandleOf(object);
    return p != nullptr && MK(mk, MKCopyPoint3)(p, PointWord::of(e.first)) >= 0;
}
bool writePoint(const MKFunctionTable* mk, int, TraceEntry& e, TextScratch&, WideString& text) {
    return appendPointValueText(mk, PointWord::of(e.first), text);
}
const DEWChar* readPoint(const MKFunctionTable* mk, int, TraceEntry& e, TextScratch& points, const DEWChar* text) {
    return parsed(MK(mk, MKParsePoint3), PointWord::of(e.first), points, text);
}
int drawPoint(const MKFunctionTable* mk, TraceEntry& e, const DEGraphicDevice& dev, DrawScratch&) {
    double p[4];
    if (MK(mk, MKGetPointDoubleCoordinates3)(PointWord::of(e.first), p) < 0) return -1;
    sendBegin(dev.mkDevice, MK_PRIMITIVE_POINTS);
    sendVertex(dev.mkDevice, p);
    sendEnd(dev.mkDevice);
    return 0;
}
bool imagePoint(const MKFunctionTable* mk, sMKTransfo3* transfo, TraceEntry& s, TraceEntry& d) {
    return MK(mk, MKGetPointImage3)(transfo, PointWord::of(s.first), PointWord::of(d.first)) >= 0;
}
bool samePoint(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e, TextScratch&) {
    sMKPoint3* p = pointHandleOf(object);
    return p != nullptr && MK(mk, MKArePointsEqual3)(p, PointWord::of(e.first)) == 1;
}

// line3 and subline3: the line and its subset (fresh for a line3).
using LineSlot = SlotWords<LineWord, LineSubsetWord>;
bool pushLine(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e) {
    sMKLine3* l = getLineHandle(object);
    return l != nullptr && MK(mk, MKCopyLine3)(l, LineWord::of(e.first)) >= 0;
}
bool writeLine(const MKFunctionTable* mk, int, TraceEntry& e, TextScratch&, WideString& text) {
    return appendText(MK(mk, MKSerializeLine3), LineWord::of(e.first), text);
}
const DEWChar* readLine(const MKFunctionTable* mk, int, TraceEntry& e, TextScratch& points, const DEWChar* text) {
    return parsed(MK(mk, MKParseLine3), LineWord::of(e.first), points, text);
}
int drawLine(const MKFunctionTable* mk, TraceEntry& e, const DEGraphicDevice& dev, DrawScratch& scratch) {
    if (drawClippedLine(mk, LineSubsetWord::of(e.second), LineWord::of(e.first), dev, scratch.line) < 0) return -1;
    return drawVisibleVertices(mk, e.vertexCount, e.vertices, dev);
}
bool imageLine(const MKFunctionTable* mk, sMKTransfo3* transfo, TraceEntry& s, TraceEntry& d) {
    if (G3_FAILS(s.second != 0)) return false;
    if (MK(mk, MKGetLineImage3)(transfo, LineWord::of(s.first), LineWord::of(d.first)) < 0 ||
        MK(mk, MKCopyLineSubset3)(LineSubsetWord::of(s.second), LineSubsetWord::of(d.second)) < 0)
        return false;
    if (s.vertexCount <= 0) return true;
    if (!resizeVertexArray(mk, d.vertexCount, d.vertices, s.vertexCount)) return false;
    for (int i = 0; i < s.vertexCount; ++i)
        if (MK(mk, MKGetPointImage3)(transfo, s.vertices[i], d.vertices[i]) < 0) return false;
    return true;
}

bool sameLine(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e, TextScratch&) {
    sMKLine3* l = getLineHandle(object);
    return l != nullptr && MK(mk, MKAreLinesEqual3)(l, LineWord::of(e.first)) == 1;
}

bool pushSubline(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e) {
    DESubline3Info info{};
    if (!getSubline3Info(&info, object) || info.line == nullptr || info.subset == nullptr) return false;
    return MK(mk, MKCopyLine3)(info.line, LineWord::of(e.first)) >= 0 &&
           MK(mk, MKCopyLineSubset3)(info.subset, LineSubsetWord::of(e.second)) >= 0 &&
           copyVertexArray(mk, e.vertexCount, e.vertices, info.vertexCount, info.vertices);
}
// The same carrier and the same vertices.
bool sameSubline(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e, TextScratch&) {
    DESubline3Info info{};
    if (!getSubline3Info(&info, object) || info.line == nullptr || info.vertexCount != e.vertexCount ||
        MK(mk, MKAreLinesEqual3)(info.line, LineWord::of(e.first)) != 1)
        return false;
    for (int i = 0; i < e.vertexCount; ++i)
        if (MK(mk, MKArePointsEqual3)(info.vertices[i], e.vertices[i]) != 1) return false;
    return true;
}
// The two end points; a ray, which keeps only its origin, writes nothing.
bool writeSubline(const MKFunctionTable* mk, int, TraceEntry& e, TextScratch&, WideString& text) {
    return e.vertexCount >= 2 && appendPointValueText(mk, e.vertices[0], text) &&
           appendPointValueText(mk, e.vertices[1], text);
}
const DEWChar* readSubline(const MKFunctionTable* mk, int subtype, TraceEntry& e, TextScratch& points,
                           const DEWChar* text) {
    if (!points.make(mk)) return nullptr;
    const DEWChar* end = parsed(MK(mk, MKParsePoint3), points.p[0], points, text);
    if (end != nullptr) end = parsed(MK(mk, MKParsePoint3), points.p[1], points, end);
    if (end == nullptr || !copyVertexArray(mk, e.vertexCount, e.vertices, 2, points.p)) return nullptr;
    auto make = subtype == kRay ? MK(mk, MKGetRayByTwoPoints3) : MK(mk, MKGetSegmentByTwoPoints3);
    return make(points.p[0], points.p[1], LineWord::of(e.first), LineSubsetWord::of(e.second)) > 0 ? end : nullptr;
}

// vector3: the origin and the vector.
using VectorSlot = SlotWords<PointWord, VectorWord>;
bool pushVector(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e) {
    DEVector3Info info{};
    if (DEProcessMessage(object, DE_ID_GET_VECTOR3_INFO, &info) != 1 || info.vec == nullptr || info.pt == nullptr)
        return false;
    return MK(mk, MKCopyPoint3)(info.pt, PointWord::of(e.first)) >= 0 &&
           MK(mk, MKCopyVector3)(info.vec, VectorWord::of(e.second)) >= 0;
}
bool writeVector(const MKFunctionTable* mk, int, TraceEntry& e, TextScratch&, WideString& text) {
    return appendPointValueText(mk, PointWord::of(e.first), text) &&
           appendText(MK(mk, MKSerializeVector3), VectorWord::of(e.second), text);
}
const DEWChar* readVector(const MKFunctionTable* mk, int, TraceEntry& e, TextScratch& points, const DEWChar* text) {
    const DEWChar* end = parsed(MK(mk, MKParsePoint3), PointWord::of(e.first), points, text);
    return end != nullptr ? parsed(MK(mk, MKParseVector3), VectorWord::of(e.second), points, end) : nullptr;
}
int drawVector(const MKFunctionTable* mk, TraceEntry& e, const DEGraphicDevice& dev, DrawScratch&) {
    return drawVectorArrow(mk, PointWord::of(e.first), VectorWord::of(e.second), dev);
}
bool sameVector(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e, TextScratch&) {
    DEVector3Info info{};
    double mine[4] = {}, theirs[4] = {};
    return DEProcessMessage(object, DE_ID_GET_VECTOR3_INFO, &info) == 1 && info.vec != nullptr &&
           info.pt != nullptr && MK(mk, MKArePointsEqual3)(info.pt, PointWord::of(e.first)) == 1 &&
           MK(mk, MKGetVectorDoubleCoordinates3)(info.vec, mine) >= 0 &&
           MK(mk, MKGetVectorDoubleCoordinates3)(VectorWord::of(e.second), theirs) >= 0 &&
           std::equal(mine, mine + 4, theirs);
}
bool imageVector(const MKFunctionTable* mk, sMKTransfo3* transfo, TraceEntry& s, TraceEntry& d) {
    if (G3_FAILS(s.second != 0)) return false;
    return MK(mk, MKGetPointImage3)(transfo, PointWord::of(s.first), PointWord::of(d.first)) >= 0 &&
           MK(mk, MKGetVectorImage3)(transfo, VectorWord::of(s.second), VectorWord::of(d.second)) >= 0;
}

// conic3: the conic and a fresh subset. Circles are written as three of
// their points; a circle read keeps the points it was read from and writes
// them again, so that a reloaded trace writes the same text.
using ConicSlot = SlotWords<ConicWord, ConicSubsetWord>;
bool pushConic(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e) {
    DEConic3Info info{};
    if (DEProcessMessage(object, DE_ID_GET_CONIC3_INFO, &info) != 1 || info.conic == nullptr || info.plane == nullptr)
        return false;
    e.circleRead = false;
    return MK(mk, MKCopyConic3)(info.conic, ConicWord::of(e.first)) >= 0;
}
bool writeConic(const MKFunctionTable* mk, int subtype, TraceEntry& e, TextScratch& points, WideString& text) {
    sMKConic3* conic = ConicWord::of(e.first);
    if (!isCircleSubtype(subtype)) return appendText(MK(mk, MKSerializeConic3), conic, text);
    // A circle read from a text is written with the points it was read from.
    if (e.circleRead && e.vertexCount == 3) {
        for (int i = 0; i < 3; ++i)
            if (!appendPointValueText(mk, e.vertices[i], text)) return false;
        return true;
    }
    if (!points.make(mk) || MK(mk, MKGetThreePointsOnCircleConic3)(conic, points.p[0], points.p[1], points.p[2]) <= 0)
        return false;
    for (sMKPoint3* p : points.p)
        if (!appendPointValueText(mk, p, text)) return false;
    return true;
}
const DEWChar* readConic(const MKFunctionTable* mk, int subtype, TraceEntry& e, TextScratch& points,
                         const DEWChar* text) {
    sMKConic3* conic = ConicWord::of(e.first);
    if (!isCircleSubtype(subtype)) return parsed(MK(mk, MKParseConic3), conic, points, text);
    if (!points.make(mk)) return nullptr;
    const DEWChar* end = text;
    for (int i = 0; i < 3 && end != nullptr; ++i) end = parsed(MK(mk, MKParsePoint3), points.p[i], points, end);
    if (end == nullptr || MK(mk, MKGetCircleByThreePoints3)(points.p[0], points.p[1], points.p[2], conic) <= 0 ||
        !copyVertexArray(mk, e.vertexCount, e.vertices, 3, points.p))
        return nullptr;
    e.circleRead = true;
    return end;
}
bool sameThreePoints(const MKFunctionTable* mk, sMKPoint3* const* a, sMKPoint3* const* b) {
    for (int i = 0; i < 3; ++i)
        if (MK(mk, MKArePointsEqual3)(a[i], b[i]) != 1) return false;
    return true;
}
// A circle compares the three points it is written with; another conic
// its text.
bool sameConic(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e, TextScratch& points) {
    DEConic3Info info{};
    if (DEProcessMessage(object, DE_ID_GET_CONIC3_INFO, &info) != 1 || info.conic == nullptr) return false;
    sMKConic3* copy = ConicWord::of(e.first);
    if (!isCircleSubtype(info.type)) {
        WideString mine, theirs;
        return appendText(MK(mk, MKSerializeConic3), info.conic, mine) &&
               appendText(MK(mk, MKSerializeConic3), copy, theirs) && mine == theirs;
    }
    if (!points.make(mk) ||
        MK(mk, MKGetThreePointsOnCircleConic3)(info.conic, points.p[0], points.p[1], points.p[2]) <= 0)
        return false;
    // A circle read from a text keeps the points it was read from; another
    // copy gives its three points.
    if (e.circleRead && e.vertexCount == 3) return sameThreePoints(mk, points.p, e.vertices);
    sMKPoint3* made[3] = {MK(mk, MKCreatePoint3)(), MK(mk, MKCreatePoint3)(), MK(mk, MKCreatePoint3)()};
    const bool same = made[0] != nullptr && made[1] != nullptr && made[2] != nullptr &&
                      MK(mk, MKGetThreePointsOnCircleConic3)(copy, made[0], made[1], made[2]) > 0 &&
                      sameThreePoints(mk, points.p, made);
    for (sMKPoint3* p : made)
        if (p != nullptr) MK(mk, MKDestroyPoint3)(p);
    return same;
}
int drawConic(const MKFunctionTable* mk, TraceEntry& e, const DEGraphicDevice& dev, DrawScratch& scratch) {
    return drawClippedConic(mk, ConicSubsetWord::of(e.second), ConicWord::of(e.first), dev, scratch.conic);
}
bool imageConic(const MKFunctionTable* mk, sMKTransfo3* transfo, TraceEntry& s, TraceEntry& d) {
    if (G3_FAILS(s.second != 0)) return false;
    d.circleRead = false;
    return MK(mk, MKCopyConicSubset3)(ConicSubsetWord::of(s.second), ConicSubsetWord::of(d.second)) >= 0 &&
           MK(mk, MKGetConicImage3)(transfo, ConicWord::of(s.first), ConicWord::of(d.first)) >= 0;
}

// plane3 and subplane3: the plane and its subset (fresh for a plane3).
using PlaneSlot = SlotWords<PlaneWord, PlaneSubsetWord>;
bool pushPlane(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e) {
    sMKPlane3* p = getPlaneHandle(object);
    return p != nullptr && MK(mk, MKCopyPlane3)(p, PlaneWord::of(e.first)) >= 0;
}
bool samePlane(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e, TextScratch&) {
    sMKPlane3* p = getPlaneHandle(object);
    return p != nullptr && MK(mk, MKArePlanesEqual3)(p, PlaneWord::of(e.first)) == 1;
}
bool pushSubplane(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e) {
    DESubplane3Info info{};
    if (!getSubplane3Info(&info, object) || info.plane == nullptr || info.subset == nullptr) return false;
    e.regionType = info.type;
    return MK(mk, MKCopyPlane3)(info.plane, PlaneWord::of(e.first)) >= 0 &&
           MK(mk, MKCopyPlaneSubset3)(info.subset, PlaneSubsetWord::of(e.second)) >= 0;
}
int drawPlane(const MKFunctionTable* mk, TraceEntry& e, const DEGraphicDevice& dev, DrawScratch& scratch) {
    return drawPlaneRegion(mk, PlaneWord::of(e.first), PlaneSubsetWord::of(e.second), e.regionType, dev,
                           scratch.plane);
}
bool imagePlane(const MKFunctionTable* mk, sMKTransfo3* transfo, TraceEntry& s, TraceEntry& d) {
    if (G3_FAILS(s.second != 0)) return false;
    d.regionType = s.regionType;
    return MK(mk, MKCopyPlaneSubset3)(PlaneSubsetWord::of(s.second), PlaneSubsetWord::of(d.second)) >= 0 &&
           MK(mk, MKGetPlaneImage3)(transfo, PlaneWord::of(s.first), PlaneWord::of(d.first)) >= 0;
}

// polynet3: the net.
using NetSlot = SlotWords<NetWord, NoWord>;
bool pushNet(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e) {
    DEPolynet3Info info{};
    return getPolynet3Info(&info, object) && info.net != nullptr &&
           MK(mk, MKCopyNet3)(info.net, NetWord::of(e.first)) >= 0;
}
int drawNet(const MKFunctionTable* mk, TraceEntry& e, const DEGraphicDevice& dev, DrawScratch&) {
    MKGraphicDevice device = dev.mkDevice;
    return MK(mk, MKDiscretizeGraphicNet3)(NetWord::of(e.first), &device) >= 0 ? 0 : -1;
}
bool imageNet(const MKFunctionTable* mk, sMKTransfo3* transfo, TraceEntry& s, TraceEntry& d) {
    return MK(mk, MKGetNetImage3)(transfo, NetWord::of(s.first), NetWord::of(d.first)) >= 0;
}

// quadric3: the quadric, drawn from a fresh subset.
using QuadricSlot = SlotWords<QuadricWord, NoWord>;
bool pushQuadric(const MKFunctionTable* mk, sDEObject* object, TraceEntry& e) {
    DEQuadric3Info info{};
    if (DEProcessMessage(object, DE_ID_GET_QUADRIC3_INFO, &info) != 1 || info.quadric == nullptr) return false;
    return MK(mk, MKCopyQuadric3)(info.quadric, QuadricWord::of(e.first)) >= 0;
}
int drawQuadric(const MKFunctionTable* mk, TraceEntry& e, const DEGraphicDevice& dev, DrawScratch& scratch) {
    if (scratch.quadric == nullptr) scratch.quadric = MK(mk, MKCreateQuadricSubset3)();
    if (G3_FAILS(scratch.quadric != 0)) return -1;
    MKGraphicDevice device = dev.mkDevice;
    return MK(mk, MKDiscretizeGraphicQuadric3)(scratch.quadric, QuadricWord::of(e.first), &device) >= 0 ? 0 : -1;
}
bool imageQuadric(const MKFunctionTable* mk, sMKTransfo3* transfo, TraceEntry& s, TraceEntry& d) {
    return MK(mk, MKGetQuadricImage3)(transfo, QuadricWord::of(s.first), QuadricWord::of(d.first)) >= 0;
}

constexpr int kPointSize = 250;
constexpr int kConicSize = 50;

// The kinds, in the order their names are recognised in a class_name.
const TraceKind kKinds[] = {
    {DE_ID_POINT3, u"point3", 0x9007, 1, kPointSize, MK_GRAPHIC_ACCEPT_POINTS, &PointSlot::ensure,
     &PointSlot::destroy, &copyInto<PointSlot, &pushPoint>, &writePoint, &readPoint, &drawPoint, &imagePoint,
     &samePoint},
    {DE_ID_LINE3, u"line3", 0x19038, 2, kPointSize, MK_GRAPHIC_ACCEPT_LINES, &LineSlot::ensure,
     &LineSlot::destroy, &copyInto<LineSlot, &pushLine>, &writeLine, &readLine, &drawLine, &imageLine, &sameLine},
    {DE_ID_SUBLINE3, u"subline3", 0x1903F, 2, kPointSize, MK_GRAPHIC_ACCEPT_LINES, &LineSlot::ensure,
     &LineSlot::destroy, &copyInto<LineSlot, &pushSubline>, &writeSubline, &readSubline, &drawLine, &imageLine,
     &sameSubline},
    {DE_ID_VECTOR3, u"vector3", 0x1903F, 2, kPointSize, 0, &VectorSlot::ensure, &VectorSlot::destroy,
     &copyInto<VectorSlot, &pushVector>, &writeVector, &readVector, &drawVector, &imageVector, &sameVector},
    {DE_ID_CONIC3, u"conic3", 0x19038, 2, kConicSize, 0, &ConicSlot::ensure, &ConicSlot::destroy,
     &copyInto<ConicSlot, &pushConic>, &writeConic, &readConic, &drawConic, &imageConic, &sameConic},
    {DE_ID_PLANE3, u"plane3", 0x193B8, 3, kPointSize, 0, &PlaneSlot::ensure, &PlaneSlot::destroy,
     &copyInto<PlaneSlot, &pushPlane>, nullptr, nullptr, &drawPlane, &imagePlane, &samePlane},
    {DE_ID_SUBPLANE3, u"subplane3", 0x193BF, 3, kPointSize, 0, &PlaneSlot::ensure, &PlaneSlot::destroy,
     &copyInto<PlaneSlot, &pushSubplane>, nullptr, nullptr, &drawPlane, &imagePlane, nullptr},
    {DE_ID_POLYNET3, u"polynet3", 0x193BF, 3, kPointSize, 0, &NetSlot::ensure, &NetSlot::destroy,
     &copyInto<NetSlot, &pushNet>, nullptr, nullptr, &drawNet, &imageNet, nullptr},
    {DE_ID_QUADRIC3, u"quadric3", 0x9380, 3, kPointSize, 0, &QuadricSlot::ensure, &QuadricSlot::destroy,
     &copyInto<QuadricSlot, &pushQuadric>, nullptr, nullptr, &drawQuadric, &imageQuadric, nullptr},
};

const TraceKind* kindOf(int classId) {
    for (const TraceKind& k : kKinds)
        if (k.classId == classId) return &k;
    return nullptr;
}

DEMessageProc baseProc = nullptr;

int base(sDEObject* object, int message, void* argument) {
    return passOn(baseProc, object, message, argument);
}

// An int member named name of the top owner above 1: that size, else 0.
int memberSize(sDEObject* object, const DEWChar* name) {
    const int id = DEGetStringIndex(name, 0);
    sDEObject* member = id > 0 ? DEGetMemberByID(DEGetTopOwner(object), id) : nullptr;
    int value = 0;
    if (member == nullptr || DEProcessMessage(member, DE_ID_GET_INT_VALUE, &value) != 1) return 0;
    return value > 1 && value <= kMaxTraceSize ? value : 0;
}

// The ring.

bool allocateStack(sDEObject* object, Trace3Rep& rep, int wanted) {
    if (rep.stack != nullptr) return true;
    rep.iStack = 0;
    rep.nStack = 0;
    const bool conic = rep.objectClassID == DE_ID_CONIC3;
    int size = conic ? kConicSize : kPointSize;
    if (wanted > 1) {
        size = std::min(wanted, kMaxTraceSize);
    } else {
        const int member = memberSize(object, conic ? u"trace3_size_default_conic" : u"trace3_size_default");
        if (member > 1) size = member;
    }
    rep.sizeStack = size;
    rep.stack = new (std::nothrow) TraceEntry[static_cast<std::size_t>(size)]();
    if (G3_FAILS(rep.stack != 0)) {
        rep.sizeStack = 0;
        return false;
    }
    return true;
}

// Destroys the handles of count slots and frees them.
void destroySlots(const MKFunctionTable* mk, const TraceKind* kind, TraceEntry* slots, int count) {
    if (slots == nullptr) return;
    // Handles are made only once the kind is known.
    for (int i = 0; i < count && mk != nullptr && kind != nullptr; ++i) kind->destroy(mk, slots[i]);
    delete[] slots;
}

void clearStack(Trace3Rep& rep) {
    destroySlots(DEGetMathKernelInstance(), kindOf(rep.objectClassID), rep.stack, rep.sizeStack);
    rep.stack = nullptr;
    rep.sizeStack = 0;
    rep.nStack = 0;
    rep.iStack = 0;
}

// The write index after a slot was filled.
void advance(Trace3Rep& rep) {
    rep.iStack += 1;
    rep.nStack = std::max(rep.nStack, rep.iStack);
    if (rep.iStack >= rep.sizeStack) rep.iStack = 0;
}

// Sets the kind once. The graphic attributes are made again for the kind's
// mask; the gstate read so far stays.
int setObjectClassID(sDEObject* object, Trace3Rep& rep, int classId) {
    if (classId < 1) return 0;
    if (rep.objectClassID != 0) return 1;
    rep.objectClassID = classId;
    DEGraphicAttributesInfo kept{};
    const bool read = DEProcessMessage(object, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &kept) >= 0;
    const TraceKind* kind = kindOf(classId);
    unsigned mask = kind != nullptr ? kind->mask : 0u;
    base(object, DE_ID_NOTIFY_CREATION, &mask);
    if (read && kept.gstate != 0) {
        DEGraphicAttributesInfo gstate{};
        gstate.gstate = kept.gstate;
        DEProcessMessage(object, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &gstate);
    }
    return 1;
}

// The copies.

// A copy into the slot at the write index. Every copy of a drag passes
// here: once the kind and the ring are set, the checks are a few compares.
int push(sDEObject* object, Trace3Rep& rep, sDEObject* source) {
    if (G3_FAILS(source != 0)) return -1;
    if (!isDefined(source)) return 0;
    const int classId = DEGetClass(source);
    if (G3_FAILS(classId > 0)) return -1;
    if (rep.objectClassID != classId) {
        const int r = setObjectClassID(object, rep, classId);
        if (G3_FAILS((r == 1) && (rep.objectClassID == classId))) return -1;
    }
    const TraceKind* kind = kindOf(classId);
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(kind != 0 && mk != 0)) return -1;
    if (rep.stack == nullptr && G3_FAILS(allocateStack(object, rep, rep.sizeStack) && rep.stack != 0))
        return -1;
    if (G3_FAILS(rep.iStack >= 0 && rep.iStack < rep.sizeStack)) return -1;
    // A value equal to the newest copy adds none: recomputing a figure (after
    // it is read, at undo and redo) leaves its traces as they were.
    const int newest = (rep.iStack > 0 ? rep.iStack : rep.sizeStack) - 1;
    if (kind->same != nullptr && newest < rep.nStack && rep.stack[newest].first != nullptr) {
        TextScratch points;
        const bool same = kind->same(mk, source, rep.stack[newest], points);
        points.release(mk);
        if (same) return 0;
    }
    if (!kind->push(mk, source, rep.stack[rep.iStack])) return -1;
    advance(rep);
    return 1;
}

int initializeClassId(sDEObject* object, Trace3Rep& rep, sDEObject* entry) {
    if (G3_FAILS(entry != 0)) return -1;
    sDEObject* source = DEDereference(entry);
    const int classId = source != nullptr ? DEGetClass(source) : 0;
    if (G3_FAILS(classId > 0)) return -1;
    const int r = setObjectClassID(object, rep, classId);
    if (G3_FAILS((r == 1) && (rep.objectClassID == classId))) return -1;
    rep.subtype = 0;
    if (classId == DE_ID_SUBLINE3) {
        DESubline3Info info{};
        if (DEProcessMessage(source, DE_ID_GET_SUBLINE3_INFO, &info) >= 0) rep.subtype = info.type;
    } else if (classId == DE_ID_CONIC3) {
        DEConic3Info info{};
        if (DEProcessMessage(source, DE_ID_GET_CONIC3_INFO, &info) >= 0) rep.subtype = info.type;
    }
    clearStack(rep);
    allocateStack(object, rep, 0);
    return 1;
}

// Moves the copies into a ring of n slots, oldest first, the newest n kept.
int setSize(sDEObject* object, Trace3Rep& rep, const int* n) {
    if (G3_FAILS(n != 0)) return -1;
    if (*n <= 1 || *n > kMaxTraceSize) return -1;
    if (*n == rep.sizeStack) return 0;
    Trace3Rep old = rep;
    rep.stack = nullptr;
    if (!allocateStack(object, rep, *n)) {
        // The old ring and its copies stay.
        rep = old;
        return -1;
    }
    if (old.stack != nullptr) {
        auto move = [&](int i) {
            std::swap(rep.stack[rep.iStack], old.stack[i]);
            advance(rep);
        };
        for (int i = old.iStack; i < old.nStack; ++i) move(i);
        for (int i = 0; i < old.iStack; ++i) move(i);
    }
    clearStack(old);
    DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
    return 1;
}

// Visits the filled slots oldest first; visit answers false to stop.
template <class Visit>
bool forEachOldestFirst(Trace3Rep& rep, Visit visit) {
    for (int i = rep.iStack; i < rep.nStack; ++i)
        if (!visit(rep.stack[i])) return false;
    for (int i = 0; i < rep.iStack; ++i)
        if (!visit(rep.stack[i])) return false;
    return true;
}

// The text of every copy, oldest first; false when a copy cannot be written.
bool copiesText(const MKFunctionTable* mk, const TraceKind& kind, Trace3Rep& rep, WideString& text) {
    TextScratch points;
    const bool written = forEachOldestFirst(rep, [&](TraceEntry& e) {
        return e.first != nullptr && kind.write(mk, rep.subtype, e, points, text);
    });
    points.release(mk);
    return written;
}

// Reads copies until a text does not read; kinds that keep no copies in
// files leave the ring as it is.
void readCopies(const MKFunctionTable* mk, Trace3Rep& rep, const DEWChar* text) {
    const TraceKind* kind = kindOf(rep.objectClassID);
    if (kind == nullptr || kind->read == nullptr) return;
    rep.iStack = 0;
    rep.nStack = 0;
    TextScratch points;
    const DEWChar* position = text;
    while (rep.stack != nullptr && position != nullptr) {
        TraceEntry& e = rep.stack[rep.iStack];
        if (!kind->ensure(mk, e)) break;
        position = kind->read(mk, rep.subtype, e, points, position);
        if (position != nullptr) advance(rep);
    }
    points.release(mk);
}

WideString decimalText(int value) {
    const std::string digits = std::to_string(value);
    return WideString(digits.begin(), digits.end());
}

bool isWord(const DEWChar* text, const DEWChar* word) {
    return DEParseWord(text, nullptr, word) == 1;
}

int parse(sDEObject* object, Trace3Rep& rep, sDETreeRep* element) {
    if (G3_FAILS(element != 0)) return -1;
    const DEWChar* text = element->text;
    switch (element->elementId) {
        case DE_ID_GSTATE:
            if (text != nullptr && isWord(text, u"no_hidden")) rep.noHidden = true;
            return base(object, DE_ID_PARSE_VALUE_ELEMENT, element);
        case DE_ID_CLASS_NAME: {
            if (text == nullptr) break;
            clearStack(rep);
            allocateStack(object, rep, 0);
            rep.objectClassID = 0;
            bool recognised = false;
            for (const TraceKind& k : kKinds) {
                if (!isWord(text, k.name)) continue;
                setObjectClassID(object, rep, k.classId);
                recognised = true;
                break;
            }
            setDefined(object, recognised || rep.noHidden);
            DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
            return recognised ? 1 : 0;
        }
        case DE_ID_SUBTYPE_NAME:
            if (text == nullptr) break;
            if (isWord(text, u"ray"))
                rep.subtype = kRay;
            else if (isWord(text, u"segment"))
                rep.subtype = kSegment;
            else if (isWord(text, u"circle"))
                rep.subtype = kCircle;
            DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
            return 1;
        case DE_ID_SIZE: {
            if (text == nullptr) break;
            int size = 0;
            if (DEParseInt(text, nullptr, &size) == 1 && size > 1) {
                clearStack(rep);
                allocateStack(object, rep, std::min(size, kMaxTraceSize));
            }
            DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
            return 1;
        }
        case DE_ID_VALUE: {
            if (text == nullptr) break;
            const MKFunctionTable* mk = DEGetMathKernelInstance();
            if (G3_FAILS(mk != 0)) return -1;
            readCopies(mk, rep, text);
            DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
            return 1;
        }
        default:
            break;
    }
    return base(object, DE_ID_PARSE_VALUE_ELEMENT, element);
}

int serialize(sDEObject* object, Trace3Rep& rep, sDETreeRep* element) {
    if (G3_FAILS(element != 0)) return -1;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0)) return -1;
    const TraceKind* kind = kindOf(rep.objectClassID);
    ValueElementList elements;
    WideString text;
    // A ray keeps only its origin: a trace of rays writes no value, not even
    // an empty one while it holds no copy (one read back from a file).
    const bool ray = rep.objectClassID == DE_ID_SUBLINE3 && rep.subtype == kRay;
    if (rep.stack != nullptr && kind != nullptr && kind->write != nullptr && !ray && copiesText(mk, *kind, rep, text) &&
        G3_FAILS(elements.add(DE_ID_VALUE, text)))
        return -1;
    elements.insertInto(element);
    if (!insertTextElement(element, DE_ID_SIZE, decimalText(rep.sizeStack))) return -1;
    const DEWChar* subtype = nullptr;
    if (rep.objectClassID == DE_ID_SUBLINE3 && (rep.subtype == kRay || rep.subtype == kSegment))
        subtype = rep.subtype == kRay ? u"ray" : u"segment";
    else if (rep.objectClassID == DE_ID_CONIC3 && isCircleSubtype(rep.subtype))
        subtype = u"circle";
    if (subtype != nullptr && !insertTextElement(element, DE_ID_SUBTYPE_NAME, subtype)) return -1;
    if (G3_FAILS(insertTextElement(element, DE_ID_CLASS_NAME, kind != nullptr ? kind->name : u"undefined")))
        return -1;
    return base(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

int render(sDEObject* object, Trace3Rep* rep, DEGraphicDevice* dev) {
    if (G3_FAILS(dev != 0)) return -1;
    if (!isDefined(object)) return 0;
    const TraceKind* kind = rep != nullptr ? kindOf(rep->objectClassID) : nullptr;
    if (rep == nullptr || rep->stack == nullptr || kind == nullptr) return -1;
    if (kind->requiredDeviceKinds != 0 && !deviceAccepts(dev->mkDevice, kind->requiredDeviceKinds)) return 0;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0)) return -1;
    DrawScratch scratch;
    int answer = 0;
    for (int i = 0; i < rep->nStack && answer == 0; ++i) {
        TraceEntry& e = rep->stack[i];
        if (e.first == nullptr || kind->draw(mk, e, *dev, scratch) < 0) answer = -1;
    }
    scratch.release(mk);
    return answer;
}

int applyTransfo(sDEObject* object, Trace3Rep* source, DEApplyTransfo3Info* at) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(at != 0) || G3_FAILS(at->transfo != 0) || G3_FAILS(at->destination != 0) || G3_FAILS(mk != 0))
        return -1;
    if (DEIsA(at->destination, DE_ID_TRACE3) != 1) return 0;
    auto* destination = repOf<Trace3Rep>(at->destination, DE_ID_TRACE3);
    const TraceKind* kind = source != nullptr ? kindOf(source->objectClassID) : nullptr;
    if (G3_FAILS(source != 0 && destination != 0) || G3_FAILS(source->stack != 0) ||
        G3_FAILS(source->objectClassID != 0) || kind == nullptr)
        return -1;
    if (destination->stack == nullptr || source->nStack == 0 || destination->sizeStack != source->sizeStack) {
        clearStack(*destination);
        allocateStack(at->destination, *destination, source->sizeStack);
        if (G3_FAILS(destination->stack != 0)) return -1;
    }
    setObjectClassID(at->destination, *destination, source->objectClassID);
    if (G3_FAILS(source->objectClassID == destination->objectClassID)) return -1;
    destination->subtype = source->subtype;
    destination->iStack = 0;
    destination->nStack = 0;
    const int count = std::min(source->sizeStack, destination->sizeStack);
    for (int i = 0; i < count; ++i) {
        TraceEntry& s = source->stack[i];
        if (s.first == nullptr) break;
        TraceEntry& d = destination->stack[i];
        if (!kind->ensure(mk, d) || !kind->image(mk, at->transfo, s, d)) return -1;
        destination->nStack += 1;
    }
    (void)object;
    return 1;
}

int proc(sDEObject* object, int message, void* argument) {
    auto* rep = object != nullptr ? repOf<Trace3Rep>(object, DE_ID_TRACE3) : nullptr;
    if (message == DE_ID_RENDER_GRAPHIC3) return render(object, rep, static_cast<DEGraphicDevice*>(argument));
    if (message != DE_ID_NOTIFY_CREATION && rep == nullptr) return base(object, message, argument);
    switch (message) {
        case DE_ID_NOTIFY_CREATION: {
            if (G3_FAILS(rep != 0)) return -1;
            std::memset(static_cast<void*>(rep), 0, sizeof *rep);
            unsigned mask = 0;
            return base(object, message, &mask);
        }
        case DE_ID_NOTIFY_DESTRUCTION:
            clearStack(*rep);
            rep->objectClassID = 0;
            return base(object, message, argument);
        case DE_ID_COPY_VALUE:
            (void)G3_FAILS(0);
            return -1;
        case DE_ID_PARSE_VALUE_ELEMENT:
            return parse(object, *rep, static_cast<sDETreeRep*>(argument));
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            return serialize(object, *rep, static_cast<sDETreeRep*>(argument));
        case DE_ID_DOES_BELONG_TO: {
            sDEObject* relation = DEGetControllingRelation(object);
            return relation != nullptr ? DEProcessMessage(relation, message, argument) : 0;
        }
        case DE_ID_GET_LABEL_RELATION_CLASS:
            (void)G3_FAILS(0);
            return 0;
        case DE_ID_GET_PRIMITIVE_DIMENSION: {
            const TraceKind* kind = kindOf(rep->objectClassID);
            return kind != nullptr ? kind->dimension : 0;
        }
        case DE_ID_APPLY_TRANSFO3:
            return applyTransfo(object, rep, static_cast<DEApplyTransfo3Info*>(argument));
        case DE_ID_CLEAR_TRACE3: {
            const int size = rep->sizeStack;
            clearStack(*rep);
            allocateStack(object, *rep, size);
            DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
            return 1;
        }
        case DE_ID_GET_SIZE_TRACE3:
            return rep->sizeStack;
        case DE_ID_INITIALIZE_CLASSID_TRACE3:
            return initializeClassId(object, *rep, static_cast<sDEObject*>(argument));
        case DE_ID_PUSH_OBJECT_IN_TRACE3:
            return push(object, *rep, static_cast<sDEObject*>(argument));
        case DE_ID_QUERY_TRANSFO3_TARGET:
            return kindOf(rep->objectClassID) != nullptr ? 1 : 0;
        case DE_ID_SET_SIZE_TRACE3:
            return setSize(object, *rep, static_cast<const int*>(argument));
        default:
            break;
    }
    return base(object, message, argument);
}

}  // namespace

TraceState traceStateOf(sDEObject* trace) {
    auto* rep = trace != nullptr && DEIsA(trace, DE_ID_TRACE3) == 1 ? repOf<Trace3Rep>(trace, DE_ID_TRACE3) : nullptr;
    if (rep == nullptr) return TraceState{};
    return TraceState{rep->objectClassID, rep->iStack, rep->nStack, rep->sizeStack, rep->subtype};
}

int pushIntoTrace(sDEObject* trace, sDEObject* object) {
    auto* rep = DEGetClass(trace) == DE_ID_TRACE3 ? repOf<Trace3Rep>(trace, DE_ID_TRACE3) : nullptr;
    if (rep == nullptr) return DEProcessMessage(trace, DE_ID_PUSH_OBJECT_IN_TRACE3, object);
    return push(trace, *rep, object);
}

bool register_trace3() {
    return registerClassWithBase(DE_ID_TRACE3, DE_ID_GOBJECT, static_cast<int>(sizeof(Trace3Rep)), &proc, &baseProc);
}

}  // namespace de
