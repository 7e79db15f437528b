// Feeding hostile input to the geometry module: element texts of values and
// settings, attribute counts and relation cycles. Shared by the libFuzzer
// target and by the test that runs a fixed set of cases in the suite. A
// value text that reads must be a fixed point of saving and reading: the
// text the value writes reads back as the very value and is written again.
#ifndef OVX_TESTS_HOSTILEELEMENTS_H
#define OVX_TESTS_HOSTILEELEMENTS_H

#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEGraphicDevice.h>
#include <ovxinterface/DEPicking.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Geometry3Classes.h"
#include "Kernel.h"

namespace g3fuzz {

// UTF-8 bytes as UTF-16, invalid sequences becoming U+FFFD; NUL ends it.
inline std::u16string widen(const uint8_t* data, size_t size) {
    std::u16string out;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = data[i];
        if (c == 0) break;
        if (c < 0x80) {
            out.push_back(c);
        } else if ((c >> 5) == 6 && i + 1 < size) {
            out.push_back(static_cast<char16_t>(((c & 0x1F) << 6) | (data[++i] & 0x3F)));
        } else if ((c >> 4) == 14 && i + 2 < size) {
            out.push_back(static_cast<char16_t>(((c & 0x0F) << 12) | ((data[i + 1] & 0x3F) << 6) |
                                                (data[i + 2] & 0x3F)));
            i += 2;
        } else {
            out.push_back(0xFFFD);
        }
    }
    return out;
}

// The elements a document may carry for the module's classes. A label's
// target names the kind it labels (0: none), given the value text `labelled`
// (null: left undefined).
struct Target {
    int classId;
    int element;
    int labelledClass = 0;
    const char16_t* labelled = nullptr;
};
constexpr Target kTargets[] = {
    {DE_ID_POINT3, DE_ID_VALUE},
    {DE_ID_LINE3, DE_ID_VALUE},
    {DE_ID_PLANE3, DE_ID_VALUE},
    {DE_ID_SUBLINE3, DE_ID_VALUE},
    {DE_ID_SUBLINE3, DE_ID_ALLOWED_SUBTYPES},
    {DE_ID_FREE_POINT_IN_SPACE3, DE_ID_POSITION},
    {DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3, DE_ID_TOOL_DISABLED_UNLESS_CTRL},
    {DE_ID_LINE_PERPENDICULAR_TO_PLANE_BY_POINT3, DE_ID_TOOL_DISABLED_IF_CTRL},
    {DE_ID_TRANSFO3, DE_ID_VALUE},
    {DE_ID_LENS, DE_ID_SCALE},
    {DE_ID_PARALLEL_LENS, DE_ID_VANISHING_ANGLE},
    {DE_ID_PARALLEL_LENS, DE_ID_VANISHING_SCALE},
    {DE_ID_PHOTO_LENS, DE_ID_PCOEF},
    {DE_ID_FREE_LENS, DE_ID_SCALE},
    {DE_ID_FREE_CRYSTAL_BALL3, DE_ID_PANNING},
    {DE_ID_VECTOR3, DE_ID_VALUE},
    {DE_ID_VECTOR3, DE_ID_ORIGIN},
    {DE_ID_CONIC3, DE_ID_ALLOWED_SUBTYPES},
    {DE_ID_SUBCONIC3, DE_ID_VALUE},
    {DE_ID_SUBCONIC3, DE_ID_ALLOWED_SUBTYPES},
    {DE_ID_LABEL_OF_LINE3, DE_ID_LABEL_ANCHOR},
    {DE_ID_LABEL_OF_SUBLINE3, DE_ID_LABEL_ANCHOR, DE_ID_SUBLINE3, u"(0,0,0,1)(1,0,0,1)"},
    {DE_ID_LABEL_OF_SUBLINE3, DE_ID_LABEL_ANCHOR, DE_ID_SUBLINE3, u"(0,0,0,1)(0,0,0,1)"},
    {DE_ID_LABEL_OF_CONIC3, DE_ID_LABEL_ANCHOR, DE_ID_CONIC3},
    {DE_ID_LABEL_OF_SUBCONIC3, DE_ID_LABEL_ARC_ANCHOR, DE_ID_SUBCONIC3, u"(1,0,0,1)(0,1,0,1)(-1,0,0,1)"},
    {DE_ID_LABEL_OF_SUBCONIC3, DE_ID_LABEL_ANCHOR, DE_ID_SUBCONIC3, u"(1,0,0,1)(0,1,0,1)(-1,0,0,1)"},
    {DE_ID_LABEL_OF_POINT3, DE_ID_LABEL_ANCHOR, DE_ID_POINT3, u"(1,2,3,0)"},
    {DE_ID_LABEL_OF_VECTOR3, DE_ID_LABEL_ANCHOR, DE_ID_VECTOR3, u"(1,2,3)"},
    {DE_ID_LABEL_OF_ANGLE_MARK3, DE_ID_LABEL_ANCHOR, DE_ID_ANGLE_MARK3},
    {DE_ID_LABEL_OF_DISTANCE_MARK3, DE_ID_LABEL_ANCHOR, DE_ID_DISTANCE_MARK3},
    {DE_ID_SUBPLANE3, DE_ID_ALLOWED_SUBTYPES},
    {DE_ID_POLYNET3, DE_ID_VALUE},
    {DE_ID_LABEL_OF_PLANE3, DE_ID_LABEL_ANCHOR, DE_ID_PLANE3, u"(0,0,1,0)"},
    {DE_ID_LABEL_OF_SUBPLANE3, DE_ID_LABEL_POLY_ANCHOR, DE_ID_SUBPLANE3},
    {DE_ID_LABEL_OF_QUADRIC3, DE_ID_LABEL_ANCHOR, DE_ID_QUADRIC3},
    {DE_ID_LABEL_OF_POLYNET3, DE_ID_POSITION, DE_ID_POLYNET3, u"(F(T(3,4,5),X(0,0,0),Q(1,0,0,0),D1))"},
    {DE_ID_LABEL_OF_POLYNET3, DE_ID_LABEL_ANCHOR, DE_ID_POLYNET3, u"(F(T(3,4,5),X(0,0,0),Q(1,0,0,0),D1))"},
    {DE_ID_FACE_OF_POLYNET3, DE_ID_POSITION},
    {DE_ID_EDGE_OF_POLYNET3, DE_ID_POSITION},
    {DE_ID_EDGE_OF_SUBPLANE3, DE_ID_POSITION},
    {DE_ID_VERTEX_OF_POLYNET3, DE_ID_POSITION},
    {DE_ID_VERTEX_OF_SUBCONIC3, DE_ID_POSITION},
    {DE_ID_VERTEX_OF_SUBLINE3, DE_ID_POSITION},
    {DE_ID_VERTEX_OF_SUBPLANE3, DE_ID_POSITION},
    {DE_ID_VERTEX_OF_VECTOR3, DE_ID_POSITION},
    {DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3, DE_ID_TOOL_DISABLED_IF_CTRL},
    {DE_ID_FREE_POINT_ON_LINE3, DE_ID_POSITION},
    {DE_ID_FREE_POINT_ON_PLANE3, DE_ID_POSITION},
    {DE_ID_FREE_POINT_ON_PLANE3, DE_ID_POLY_POSITION},
    {DE_ID_POINT_BY_REAL_AND_LINE3, DE_ID_INVERT},
    {DE_ID_REFERENCE_POLYNET_ON_PLANE_BY_FACE_CENTER_AND_POINT3, DE_ID_SYMBOL},
    {DE_ID_REFERENCE_POLYNET_ON_PLANE_BY_FACE_CENTER_AND_POINT3, DE_ID_VERTEX_POSITION},
    {DE_ID_REFERENCE_POLYNET_ON_PLANE_BY_FACE_CENTER_AND_POINT3, DE_ID_INVERT},
    {DE_ID_REFERENCE_POLYNET_ON_REGULAR_POLYGON3, DE_ID_SYMBOL},
    {DE_ID_REFERENCE_POLYNET_ON_REGULAR_POLYGON3, DE_ID_FACE},
    {DE_ID_OBJECT_IMAGE_BY_AXIS_AND_ANGLE_ROTATION3, DE_ID_ORIENTATION},
    {DE_ID_POLYNET_COPY_BY_THREE_POINTS3, DE_ID_INVERT},
    {DE_ID_POLYNET_INTERSECTION_WITH_VISIBLE_HALF_SPACE3, DE_ID_ORIENTATION},
    {DE_ID_AREA_OF_OBJECT3, DE_ID_COMPUTATION_METHOD},
    {DE_ID_VOLUME_OF_OBJECT3, DE_ID_COMPUTATION_METHOD},
    {DE_ID_TRACE3, DE_ID_VALUE},
    {DE_ID_TRACE3, DE_ID_SIZE},
    {DE_ID_TRACE3, DE_ID_CLASS_NAME},
    {DE_ID_TRACE_OF_OBJECT3, DE_ID_THRESHOLD},
    {DE_ID_REGULAR_POLYGON_ON_PLANE_BY_CENTER_AND_POINT3, DE_ID_SYMBOL},
    {DE_ID_REGULAR_POLYGON_ON_PLANE_BY_CENTER_AND_POINT3, DE_ID_VERTEX_POSITION},
    {DE_ID_REGULAR_POLYGON_BY_AXIS_AND_POINT3, DE_ID_SYMBOL},
};
constexpr int kTargetCount = static_cast<int>(sizeof kTargets / sizeof kTargets[0]);

// Starts the engine once for the process.
inline bool startOnce() {
    static const bool started = DEInitialize(u"h64", nullptr) == 1 &&
                                DELoadModule(u"base", nullptr, nullptr) == 1 &&
                                de::registerGeometry3Strings() && de::registerGeometry3Classes();
    return started;
}

// The doubles of an object's value, as far as they can be asked for.
inline std::vector<double> valueBits(sDEObject* object) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    std::vector<double> bits;
    const auto put = [&bits](const double* values, int count) { bits.insert(bits.end(), values, values + count); };
    double v[17] = {};
    void* handle = nullptr;
    const int classId = DEGetClass(object);
    if (classId == DE_ID_POINT3 || classId == DE_ID_LINE3 || classId == DE_ID_PLANE3) {
        DEProcessMessage(object, DE_ID_GET_MK_HANDLE, &handle);
        if (classId == DE_ID_POINT3 && MK(mk, MKGetPointDoubleCoordinates3)(static_cast<sMKPoint3*>(handle), v) >= 0)
            put(v, 4);
        if (classId == DE_ID_LINE3 && MK(mk, MKGetLineDoubleCoordinates3)(static_cast<sMKLine3*>(handle), v) >= 0)
            put(v, 6);
        if (classId == DE_ID_PLANE3 && MK(mk, MKGetPlaneDoubleCoordinates3)(static_cast<sMKPlane3*>(handle), v) >= 0)
            put(v, 4);
    } else if (classId == DE_ID_SUBLINE3) {
        DESubline3Info info{};
        if (DEProcessMessage(object, DE_ID_GET_SUBLINE3_INFO, &info) == 1) {
            if (MK(mk, MKGetLineDoubleCoordinates3)(info.line, v) >= 0) put(v, 6);
            for (int i = 0; i < info.vertexCount; ++i)
                if (MK(mk, MKGetPointDoubleCoordinates3)(info.vertices[i], v) >= 0) put(v, 4);
        }
    } else if (classId == DE_ID_VECTOR3) {
        DEVector3Info info{};
        if (DEProcessMessage(object, DE_ID_GET_VECTOR3_INFO, &info) == 1) {
            if (MK(mk, MKGetVectorDoubleCoordinates3)(info.vec, v) >= 0) put(v, 3);
            if (MK(mk, MKGetPointDoubleCoordinates3)(info.pt, v) >= 0) put(v, 4);
        }
    } else if (classId == DE_ID_SUBCONIC3) {
        DESubconic3Info info{};
        if (DEProcessMessage(object, DE_ID_GET_SUBCONIC3_INFO, &info) == 1)
            for (int i = 0; i < info.vertexCount; ++i)
                if (MK(mk, MKGetPointDoubleCoordinates3)(info.vertices[i], v) >= 0) put(v, 4);
    } else if (classId == DE_ID_TRANSFO3) {
        if (DEProcessMessage(object, DE_ID_GET_TRANSFO3_DOUBLE_VALUE, v) == 0) put(v, 16);
    } else if (DEIsA(object, DE_ID_LENS) == 1) {
        if (DEProcessMessage(object, DE_ID_GET_LENS_SCALE, v) == 0) put(v, 1);
        if (DEProcessMessage(object, DE_ID_GET_LENS_MATRIX, v + 1) == 0) put(v + 1, 16);
    }
    return bits;
}

// The text of the element `id` the object writes; false when it writes none.
inline bool savedElement(sDEObject* object, int id, std::u16string& text) {
    sDETreeRep* saved = DECreateTreeRep(DE_ID_OBJECT, nullptr);
    DEProcessMessage(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, saved);
    bool found = false;
    for (sDETreeRep* c = saved->child; c != nullptr && !found; c = c->next) {
        if (c->elementId != id || c->text == nullptr) continue;
        text = c->text;
        found = true;
    }
    DEDestroyTreeRep(saved);
    return found;
}

// A fresh object of the object's class (labelling `labelled`, if any) that
// read the text of its element `id`; null when it does not read.
inline sDEObject* readBack(sDEObject* object, int id, const std::u16string& text, sDEObject* labelled) {
    sDEObject* copy = DECreateObject(DEGetClass(object), nullptr, nullptr);
    if (copy == nullptr) return nullptr;
    // A label writes its anchor only beside its object (an arc's anchor only
    // on an arc): the copy labels the same one.
    if (labelled != nullptr) DESetAttribute(copy, DE_ID_IN_OBJECT, 1, &labelled);
    sDETreeRep* node = DECreateTreeRep(id, text.c_str());
    const bool read = node != nullptr && DEProcessMessage(copy, DE_ID_PARSE_VALUE_ELEMENT, node) >= 0;
    DEDestroyTreeRep(node);
    if (!read) DEDestroyObject(copy);
    return read ? copy : nullptr;
}

inline bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// The object's value written, read into a fresh object and written again:
// false when the second text differs from the first, or the value read from
// the second from the value read from the first. Kernel values also come
// back as the object holds them; lenses keep the decimals they write.
inline bool settlesAtItsFirstSave(sDEObject* object, int element, sDEObject* labelled = nullptr) {
    std::u16string first, second;
    if (!savedElement(object, element, first)) return true;  // nothing written: nothing to read back
    sDEObject* copy = readBack(object, element, first, labelled);
    sDEObject* again = copy != nullptr && savedElement(copy, element, second)
                           ? readBack(copy, element, second, labelled)
                           : nullptr;
    const bool exact = DEIsA(object, DE_ID_LENS) != 1;
    const bool same = again != nullptr && second == first && sameBits(valueBits(copy), valueBits(again)) &&
                      (!exact || sameBits(valueBits(object), valueBits(copy)));
    for (sDEObject* o : {copy, again})
        if (o != nullptr) DEDestroyObject(o);
    return same;
}

// A trace read from its elements in the order a document holds them: the
// kind and subtype that `count` picks, then the hostile element. Its copies
// must read back as they were written; then it is saved, drawn, pushed into,
// resized, cleared and destroyed. False when the copies did not settle.
inline bool traceCase(sDEObject* trace, int element, const std::u16string& text, int count) {
    static const char16_t* const kKinds[] = {u"point3", u"subline3", u"vector3", u"conic3", u"line3", u"plane3"};
    static const char16_t* const kSubtypes[] = {u"segment", u"ray", u"circle"};
    const auto parse = [](sDEObject* object, int id, const std::u16string& value) {
        sDETreeRep* node = DECreateTreeRep(id, value.c_str());
        const int answer = DEProcessMessage(object, DE_ID_PARSE_VALUE_ELEMENT, node);
        DEDestroyTreeRep(node);
        return answer;
    };
    const auto read = [&](sDEObject* object, const std::u16string& value, int id) {
        if (id != DE_ID_CLASS_NAME) parse(object, DE_ID_CLASS_NAME, kKinds[count]);
        parse(object, DE_ID_SUBTYPE_NAME, kSubtypes[count % 3]);
        parse(object, DE_ID_SIZE, id == DE_ID_SIZE ? value : u"7");
        return parse(object, id, value);
    };
    if (read(trace, text, element) < 0) return false;
    bool settled = true;
    std::u16string first, second;
    if (element == DE_ID_VALUE && savedElement(trace, DE_ID_VALUE, first)) {
        sDEObject* copy = DECreateObject(DE_ID_TRACE3, nullptr, nullptr);
        read(copy, first, DE_ID_VALUE);
        settled = savedElement(copy, DE_ID_VALUE, second) && second == first;
        DEDestroyObject(copy);
    }
    DEGraphicDevice device{};
    sMKTransfo3* clip = MK(DEGetMathKernelInstance(), MKCreateTransfo3)();
    device.clippingTransfo = clip;
    device.surfaceClippingTransfo = clip;
    device.mkDevice.acceptedKinds = MK_GRAPHIC_ACCEPT_POINTS | MK_GRAPHIC_ACCEPT_LINES;
    device.mkDevice.callback = [](void*, const MKGraphicCommand*) -> unsigned char { return 1; };
    DEProcessMessage(trace, DE_ID_RENDER_GRAPHIC3, &device);
    sDEObject* point = DECreateObject(DE_ID_POINT3, nullptr, nullptr);
    sDETreeRep* place = DECreateTreeRep(DE_ID_VALUE, u"(1,2,3,1)");
    DEProcessMessage(point, DE_ID_PARSE_VALUE_ELEMENT, place);
    DEDestroyTreeRep(place);
    for (int i = 0; i < 9; ++i) DEProcessMessage(trace, DE_ID_PUSH_OBJECT_IN_TRACE3, point);
    int size = 1 + count * 3;
    DEProcessMessage(trace, DE_ID_SET_SIZE_TRACE3, &size);
    DEProcessMessage(trace, DE_ID_RENDER_GRAPHIC3, &device);
    DEProcessMessage(trace, DE_ID_CLEAR_TRACE3, nullptr);
    DEProcessMessage(point, DE_ID_RENDER_GRAPHIC3, &device);
    DEDestroyObject(point);
    MK(DEGetMathKernelInstance(), MKDestroyTransfo3)(clip);
    return settled;
}

// One case: the first byte picks the element, the second an attribute count
// and a cycle, the rest is the text. Every answer must be an answer; the
// objects must survive saving, drawing-free queries and destruction. False
// when a text that read did not settle (settlesAtItsFirstSave).
inline bool runCase(const uint8_t* data, size_t size) {
    if (size < 2) return true;
    const Target target = kTargets[data[0] % kTargetCount];
    const int count = data[1] % 6;
    const std::u16string text = widen(data + 2, size - 2);

    sDEObject* object = DECreateObject(target.classId, nullptr, nullptr);
    if (object == nullptr) return true;
    // A label on its object (or on none).
    sDEObject* labelled =
        target.labelledClass != 0 ? DECreateObject(target.labelledClass, nullptr, nullptr) : nullptr;
    if (labelled != nullptr) {
        if (target.labelled != nullptr) {
            sDETreeRep* value = DECreateTreeRep(DE_ID_VALUE, target.labelled);
            DEProcessMessage(labelled, DE_ID_PARSE_VALUE_ELEMENT, value);
            DEDestroyTreeRep(value);
        }
        DESetAttribute(object, DE_ID_IN_OBJECT, 1, &labelled);
    }
    bool settled = true;
    if (target.classId == DE_ID_TRACE3) {
        settled = traceCase(object, target.element, text, count);
    } else {
        sDETreeRep* element = DECreateTreeRep(target.element, text.c_str());
        const int answer = DEProcessMessage(object, DE_ID_PARSE_VALUE_ELEMENT, element);
        DEDestroyTreeRep(element);
        settled = answer != 1 || settlesAtItsFirstSave(object, target.element, labelled);
    }
    sDETreeRep* saved = DECreateTreeRep(DE_ID_OBJECT, nullptr);
    DEProcessMessage(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, saved);
    DEDestroyTreeRep(saved);
    DEProcessMessage(object, DE_ID_OPERATE, nullptr);
    if (target.labelledClass != 0) {
        // Dragged along a ray the count turns, then asked where it is.
        DEPickList picks{};
        picks.hasRay = true;
        picks.rayOrigin[2] = 5.0;
        picks.rayDirection[count % 3] = count % 2 == 0 ? -1.0 : 1.0;
        DEProcessMessage(object, DE_ID_MOVE_LABEL_ANCHOR, &picks);
        DEProcessMessage(object, DE_ID_OPERATE, nullptr);
        DELabelAnchorInfo anchor{};
        DEProcessMessage(object, DE_ID_GET_LABEL_ANCHOR, &anchor);
        saved = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        DEProcessMessage(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, saved);
        DEDestroyTreeRep(saved);
    }

    // A line through `count` points, and a midpoint fed its own output.
    sDEObject* points[6];
    for (int i = 0; i < 6; ++i) points[i] = DECreateObject(DE_ID_POINT3, nullptr, nullptr);
    sDEObject* line = DECreateObject(DE_ID_LINE_BY_TWO_POINTS3, nullptr, nullptr);
    DESetAttribute(line, DE_ID_IN_POINTS, count, points);
    DESetAttribute(line, DE_ID_OUT_LINE, 1, &object);
    DEProcessMessage(line, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(line, DE_ID_OPERATE, nullptr);
    // A polygon and a plane through `count` points (at the same place).
    sDEObject* surfaces[2] = {DECreateObject(DE_ID_POLYGON_BY_N_COPLANAR_POINTS3, nullptr, nullptr),
                              DECreateObject(DE_ID_PLANE_BY_THREE_POINTS3, nullptr, nullptr)};
    sDEObject* surfaceOutputs[2] = {DECreateObject(DE_ID_SUBPLANE3, nullptr, nullptr),
                                    DECreateObject(DE_ID_PLANE3, nullptr, nullptr)};
    const int outputAttributes[2] = {DE_ID_OUT_SUBPLANE, DE_ID_OUT_PLANE};
    for (int i = 0; i < 2; ++i) {
        DESetAttribute(surfaces[i], DE_ID_IN_POINTS, count, points);
        DESetAttribute(surfaces[i], outputAttributes[i], 1, &surfaceOutputs[i]);
        DEProcessMessage(surfaces[i], DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(surfaces[i], DE_ID_OPERATE, nullptr);
    }
    // An angle of `count` points with its mark, and a half turn of a point
    // that is its own image.
    sDEObject* angle = DECreateObject(DE_ID_ANGLE_BY_THREE_POINTS3, nullptr, nullptr);
    sDEObject* angleOutputs[2] = {DECreateObject(DE_ID_REAL, nullptr, nullptr),
                                  DECreateObject(DE_ID_ANGLE_MARK3, nullptr, nullptr)};
    DESetAttribute(angle, DE_ID_IN_POINTS, count, points);
    DESetAttribute(angle, DE_ID_OUT_REAL, 1, &angleOutputs[0]);
    DESetAttribute(angle, DE_ID_OUT_ANGLE_MARK, 1, &angleOutputs[1]);
    sDEObject* halfTurn = DECreateObject(DE_ID_OBJECT_IMAGE_BY_POINT_REFLECTION3, nullptr, nullptr);
    DESetAttribute(halfTurn, DE_ID_IN_CENTER, 1, &points[(count + 2) % 6]);
    DESetAttribute(halfTurn, DE_ID_IN_OBJECT, 1, &points[count % 2]);
    DESetAttribute(halfTurn, DE_ID_OUT_OBJECT, 1, &points[count % 2]);
    for (sDEObject* relation : {angle, halfTurn}) {
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    }
    sDEObject* middle = DECreateObject(DE_ID_POINT_MIDDLE_OF_TWO_POINTS3, nullptr, nullptr);
    sDEObject* cycle[2] = {points[0], points[1]};
    DESetAttribute(middle, DE_ID_IN_POINTS, 2, cycle);
    DESetAttribute(middle, DE_ID_OUT_POINT, 1, &points[count % 2]);
    DESetObjectStateBits(middle, DE_STATE_ACTIVE, DE_STATE_ACTIVE);
    DEProcessMessage(middle, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(middle, DE_ID_OPERATE, nullptr);
    DEProcessTasks(0.0);

    DEDestroyObject(middle);
    DEDestroyObject(halfTurn);
    DEDestroyObject(angle);
    for (sDEObject* output : angleOutputs) DEDestroyObject(output);
    for (int i = 0; i < 2; ++i) {
        DEDestroyObject(surfaces[i]);
        DEDestroyObject(surfaceOutputs[i]);
    }
    DEDestroyObject(line);
    for (sDEObject* p : points) DEDestroyObject(p);
    DEDestroyObject(object);
    if (labelled != nullptr) DEDestroyObject(labelled);
    DEProcessTasks(0.0);
    return settled;
}

}  // namespace g3fuzz

#endif
