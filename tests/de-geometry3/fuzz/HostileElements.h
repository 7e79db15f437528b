// Feeding hostile input to the geometry module: element texts of values and
// settings, attribute counts and relation cycles. Shared by the libFuzzer
// target and by the test that runs a fixed set of cases in the suite.
#ifndef OVX_TESTS_HOSTILEELEMENTS_H
#define OVX_TESTS_HOSTILEELEMENTS_H

#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "Geometry3Classes.h"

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

// The elements a document may carry for the module's classes.
struct Target {
    int classId;
    int element;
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
    {DE_ID_FREE_POINT_ON_LINE3, DE_ID_POSITION},
    {DE_ID_FREE_POINT_ON_PLANE3, DE_ID_POSITION},
    {DE_ID_FREE_POINT_ON_PLANE3, DE_ID_POLY_POSITION},
    {DE_ID_POINT_BY_REAL_AND_LINE3, DE_ID_INVERT},
};

// Starts the engine once for the process.
inline bool startOnce() {
    static const bool started = DEInitialize(u"h64", nullptr) == 1 &&
                                DELoadModule(u"base", nullptr, nullptr) == 1 &&
                                de::registerGeometry3Strings() && de::registerGeometry3Classes();
    return started;
}

// One case: the first byte picks the element, the second an attribute count
// and a cycle, the rest is the text. Every answer must be an answer; the
// objects must survive saving, drawing-free queries and destruction.
inline void runCase(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const Target target = kTargets[data[0] % (sizeof kTargets / sizeof kTargets[0])];
    const int count = data[1] % 6;
    const std::u16string text = widen(data + 2, size - 2);

    sDEObject* object = DECreateObject(target.classId, nullptr, nullptr);
    if (object == nullptr) return;
    sDETreeRep* element = DECreateTreeRep(target.element, text.c_str());
    DEProcessMessage(object, DE_ID_PARSE_VALUE_ELEMENT, element);
    DEDestroyTreeRep(element);
    sDETreeRep* saved = DECreateTreeRep(DE_ID_OBJECT, nullptr);
    DEProcessMessage(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, saved);
    DEDestroyTreeRep(saved);
    DEProcessMessage(object, DE_ID_OPERATE, nullptr);

    // A line through `count` points, and a midpoint fed its own output.
    sDEObject* points[6];
    for (int i = 0; i < 6; ++i) points[i] = DECreateObject(DE_ID_POINT3, nullptr, nullptr);
    sDEObject* line = DECreateObject(DE_ID_LINE_BY_TWO_POINTS3, nullptr, nullptr);
    DESetAttribute(line, DE_ID_IN_POINTS, count, points);
    DESetAttribute(line, DE_ID_OUT_LINE, 1, &object);
    DEProcessMessage(line, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(line, DE_ID_OPERATE, nullptr);
    sDEObject* middle = DECreateObject(DE_ID_POINT_MIDDLE_OF_TWO_POINTS3, nullptr, nullptr);
    sDEObject* cycle[2] = {points[0], points[1]};
    DESetAttribute(middle, DE_ID_IN_POINTS, 2, cycle);
    DESetAttribute(middle, DE_ID_OUT_POINT, 1, &points[count % 2]);
    DESetObjectStateBits(middle, DE_STATE_ACTIVE, DE_STATE_ACTIVE);
    DEProcessMessage(middle, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(middle, DE_ID_OPERATE, nullptr);
    DEProcessTasks(0.0);

    DEDestroyObject(middle);
    DEDestroyObject(line);
    for (sDEObject* p : points) DEDestroyObject(p);
    DEDestroyObject(object);
    DEProcessTasks(0.0);
}

}  // namespace g3fuzz

#endif
