// A fixture for the tests of the geometry module's internals: the engine
// with the real kernel, the base module loaded from <build>/bin, and the
// geometry module's start-up run from the linked objects. Helpers make
// values, read coordinates and count notifications.
#ifndef OVX_TESTS_GEOMETRY3FIXTURE_H
#define OVX_TESTS_GEOMETRY3FIXTURE_H

#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEGraphicDevice.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "BaseModuleFixture.h"
#include "ClassSupport.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "Kernel.h"
#include "RecordingDevice.h"
#include "WideText.h"

namespace g3test {

// True when the two lists agree within 1e-9 each.
inline ::testing::AssertionResult near(const std::vector<double>& actual,
                                       const std::vector<double>& expected) {
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) same = std::fabs(actual[i] - expected[i]) <= 1e-9;
    if (same) return ::testing::AssertionSuccess();
    std::string text = "got (";
    for (double v : actual) text += std::to_string(v) + " ";
    return ::testing::AssertionFailure() << text << ")";
}

// The XML text of an object element, as a document holds it.
inline std::string xml(sDEObject* object) {
    sDETreeRep* tree = DESerializeObject(object);
    std::u16string text;
    sDEOutStream out{&de::appendTextCallback, &text};
    DESerializeTreeRep(tree, &out);
    DEDestroyTreeRep(tree);
    return ovxtest::u8(text);
}

// A document text read into a new owner whose tasks have run; null when it
// does not read.
inline sDEObject* readBack(const std::string& saved) {
    sDETreeRep* tree = DEParseTreeRepFromString(saved.data(), static_cast<int>(saved.size()));
    if (tree == nullptr) return nullptr;
    sDEObject* copy = DEParseObject(tree, nullptr, nullptr);
    DEDestroyTreeRep(tree);
    DEProcessTasks(0);
    return copy;
}

// The number of primitives of a kind a device received, and the vertices
// of the primitives of that kind.
inline int primitiveCount(const ovxtest::RecordingDevice& device, int kind) {
    int n = 0;
    for (const ovxtest::RecordedCommand& c : device.commands())
        n += c.command == MK_GRAPHIC_BEGIN && c.second == kind;
    return n;
}
inline std::vector<std::vector<double>> pointsOfKind(const ovxtest::RecordingDevice& device, int kind) {
    std::vector<std::vector<double>> out;
    bool in = false;
    for (const ovxtest::RecordedCommand& c : device.commands()) {
        if (c.command == MK_GRAPHIC_BEGIN) in = c.second == kind;
        if (c.command == MK_GRAPHIC_VERTEX && in) out.push_back(c.point);
    }
    return out;
}

// A class whose objects count the value changes of what they observe, and
// a class of figures that accept every member.
constexpr int kObserverClass = 9001;
constexpr int kFigureClass = 9002;

inline int& notifications() {
    static int count = 0;
    return count;
}

inline int observerProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_NOTIFY_SUBJECT_VALUE_CHANGED) ++notifications();
    return object_proc(object, message, argument);
}

inline int figureProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_QUERY_ACCEPT_MEMBER) return 1;
    return object_proc(object, message, argument);
}

class Geometry3Test : public ovxtest::BaseModuleTest {
protected:
    void SetUp() override {
        ovxtest::BaseModuleTest::SetUp();
        ASSERT_TRUE(de::registerGeometry3Strings());
        ASSERT_TRUE(de::registerGeometry3Classes());
        ASSERT_EQ(DERegisterClass(kObserverClass, DE_ID_OBJECT, 0, &observerProc), 1);
        ASSERT_EQ(DERegisterClass(kFigureClass, DE_ID_OBJECT, 0, &figureProc), 1);
        mk = DEGetMathKernelInstance();
        ASSERT_NE(mk, nullptr);
        figure = DECreateObject(kFigureClass, nullptr, nullptr);
        ASSERT_NE(figure, nullptr);
        clip = MK(mk, MKCreateTransfo3)();
        notifications() = 0;
    }
    void TearDown() override {
        if (clip != nullptr) MK(mk, MKDestroyTransfo3)(clip);
        if (figure != nullptr) DEDestroyObject(figure);
        ovxtest::BaseModuleTest::TearDown();
    }

    // An object of a class in the figure.
    sDEObject* make(int classId, void* argument = nullptr) {
        sDEObject* object = DECreateObject(classId, figure, argument);
        EXPECT_NE(object, nullptr) << classId;
        return object;
    }

    // Relations run from the task queue only while active.
    static void activate(sDEObject* relation) {
        DESetObjectStateBits(relation, DE_STATE_ACTIVE, DE_STATE_ACTIVE);
    }

    // A relation made active, linked and operated, as a tool leaves it.
    static void link(sDEObject* relation) {
        activate(relation);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    }
    // A relation's inputs and outputs: per attribute, its objects; the
    // outputs as (attribute, class) pairs, one new object each.
    using Inputs = std::vector<std::pair<int, std::vector<sDEObject*>>>;
    using Outputs = std::vector<std::pair<int, int>>;
    // Gives the relation its inputs and new outputs, not yet linked; its
    // first output.
    sDEObject* fillRelation(sDEObject* relation, const Inputs& inputs, const Outputs& outputs) {
        const int classId = DEGetClass(relation);
        for (const auto& [attribute, objects] : inputs)
            EXPECT_EQ(DESetAttribute(relation, attribute, static_cast<int>(objects.size()), objects.data()), 1)
                << classId << " " << attribute;
        sDEObject* first = nullptr;
        for (const auto& [attribute, outputClass] : outputs) {
            sDEObject* output = make(outputClass);
            DESetAttribute(relation, attribute, 1, &output);
            if (first == nullptr) first = output;
        }
        return first;
    }
    // A relation of the class with one new output (attribute, class), active
    // and linked but not yet operated; the output in *output.
    sDEObject* linkedRelation(int classId, int outputAttribute, int outputClass, sDEObject** output) {
        sDEObject* relation = make(classId);
        *output = make(outputClass);
        EXPECT_EQ(DESetAttribute(relation, outputAttribute, 1, output), 1) << classId;
        activate(relation);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        return relation;
    }
    // A point at (x, y, z) that a free relation (*relation) moves.
    sDEObject* freePoint(double x, double y, double z, sDEObject** relation = nullptr) {
        const double p[4] = {x, y, z, 1};
        sDEObject* r = make(DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(p));
        sDEObject* out = make(DE_ID_POINT3);
        DESetAttribute(r, DE_ID_OUT_POINT, 1, &out);
        link(r);
        if (relation != nullptr) *relation = r;
        return out;
    }
    // The free relation moves its point; the tasks run.
    void moveTo(sDEObject* relation, double x, double y, double z) {
        const double p[3] = {x, y, z};
        ASSERT_EQ(DEProcessMessage(relation, DE_ID_SET_AFFINE_DOUBLE_COORDINATES, const_cast<double*>(p)), 1);
        DEProcessTasks(0);
    }

    sDEObject* observe(sDEObject* subject) {
        sDEObject* observer = make(kObserverClass);
        DERegisterObserverInSubject(observer, subject, DE_EVENT_VALUE_CHANGED, DE_ACTION_NOTIFY);
        return observer;
    }

    // A defined point3 at (x, y, z).
    sDEObject* point(double x, double y, double z) {
        sDEObject* p = make(DE_ID_POINT3);
        setPoint(p, x, y, z);
        return p;
    }
    void setPoint(sDEObject* p, double x, double y, double z) {
        sMKPoint3* h = nullptr;
        ASSERT_EQ(DEProcessMessage(p, DE_ID_GET_MK_HANDLE, &h), 1);
        const double c[4] = {x, y, z, 1.0};
        ASSERT_GE(MK(mk, MKSetPointDoubleCoordinates3)(c, h), 0);
        de::setDefined(p, true);
    }
    // A defined line3 through two places, set in the kernel directly.
    sDEObject* line(std::vector<double> a, std::vector<double> b) {
        sDEObject* l = make(DE_ID_LINE3);
        sMKLine3* h = nullptr;
        EXPECT_EQ(DEProcessMessage(l, DE_ID_GET_MK_HANDLE, &h), 1);
        sMKPoint3* p = MK(mk, MKCreatePoint3)();
        sMKPoint3* q = MK(mk, MKCreatePoint3)();
        const double pa[4] = {a[0], a[1], a[2], 1}, pb[4] = {b[0], b[1], b[2], 1};
        MK(mk, MKSetPointDoubleCoordinates3)(pa, p);
        MK(mk, MKSetPointDoubleCoordinates3)(pb, q);
        EXPECT_GT(MK(mk, MKGetLineByTwoPoints3)(p, q, h), 0);
        MK(mk, MKDestroyPoint3)(p);
        MK(mk, MKDestroyPoint3)(q);
        de::setDefined(l, true);
        return l;
    }
    // A defined plane3 a x + b y + c z + d = 0, parsed from its text.
    sDEObject* plane(double a, double b, double c, double d) {
        sDEObject* pl = make(DE_ID_PLANE3);
        sMKPlane3* h = nullptr;
        EXPECT_EQ(DEProcessMessage(pl, DE_ID_GET_MK_HANDLE, &h), 1);
        // Through three points of the plane.
        std::vector<std::vector<double>> pts;
        const double n2 = a * a + b * b + c * c;
        const double foot[3] = {-d * a / n2, -d * b / n2, -d * c / n2};
        double u[3] = {b, -a, 0};
        if (std::fabs(a) < 1e-12 && std::fabs(b) < 1e-12) u[0] = 1, u[1] = 0;
        const double v[3] = {b * u[2] - c * u[1], c * u[0] - a * u[2], a * u[1] - b * u[0]};
        sMKPoint3* o = MK(mk, MKCreatePoint3)();
        sMKPoint3* q = MK(mk, MKCreatePoint3)();
        sMKLine3* l = MK(mk, MKCreateLine3)();
        const double po[4] = {foot[0], foot[1], foot[2], 1};
        const double pu[4] = {foot[0] + u[0], foot[1] + u[1], foot[2] + u[2], 1};
        const double pv[4] = {foot[0] + v[0], foot[1] + v[1], foot[2] + v[2], 1};
        MK(mk, MKSetPointDoubleCoordinates3)(po, o);
        MK(mk, MKSetPointDoubleCoordinates3)(pu, q);
        EXPECT_GT(MK(mk, MKGetLineByTwoPoints3)(o, q, l), 0);
        MK(mk, MKSetPointDoubleCoordinates3)(pv, q);
        EXPECT_GT(MK(mk, MKGetPlaneByLineAndPoint3)(q, l, h), 0);
        MK(mk, MKDestroyPoint3)(o);
        MK(mk, MKDestroyPoint3)(q);
        MK(mk, MKDestroyLine3)(l);
        de::setDefined(pl, true);
        return pl;
    }
    std::vector<double> affine(sDEObject* p) {
        double xyz[3] = {0, 0, 0};
        if (DEProcessMessage(p, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz) != 1) return {};
        return {xyz[0], xyz[1], xyz[2]};
    }

    // Sends a value element with the text; the parse answer.
    int parseValue(sDEObject* object, const std::u16string& text, int element = DE_ID_VALUE) {
        sDETreeRep* node = DECreateTreeRep(element, text.c_str());
        const int answer = DEProcessMessage(object, DE_ID_PARSE_VALUE_ELEMENT, node);
        DEDestroyTreeRep(node);
        return answer;
    }
    // The text of the object's value element, or "<none>".
    std::string savedValue(sDEObject* object) {
        sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        DEProcessMessage(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
        std::string out = "<none>";
        for (sDETreeRep* c = root->child; c != nullptr; c = c->next)
            if (c->elementId == DE_ID_VALUE && c->text != nullptr) out = ovxtest::u8(c->text);
        DEDestroyTreeRep(root);
        return out;
    }

    // The text of every value element, in order, as "name=text;".
    std::string savedElements(sDEObject* object) {
        sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        DEProcessMessage(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
        std::string out;
        for (sDETreeRep* c = root->child; c != nullptr; c = c->next)
            if (c->text != nullptr) out += ovxtest::u8(DEGetString(c->elementId)) + "=" + ovxtest::u8(c->text) + ";";
        DEDestroyTreeRep(root);
        return out;
    }

    // A drag of a label along a ray from `from` in the direction, then its
    // operate: the drag's answer.
    static int drag(sDEObject* relation, const std::vector<double>& from, const std::vector<double>& direction) {
        DEPickList picks{};
        picks.hasRay = true;
        for (int i = 0; i < 3; ++i) {
            picks.rayOrigin[i] = from[i];
            picks.rayDirection[i] = direction[i];
        }
        const int answer = DEProcessMessage(relation, DE_ID_MOVE_LABEL_ANCHOR, &picks);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        return answer;
    }

    // The request of one pick entry of the kind on the objects, kept in
    // `entry` and `list`, with a ray down the z axis from z = 10.
    DECreateImplicitObjects pickRequest(int kind, sDEObject* a, sDEObject* b = nullptr, sDEObject* c = nullptr) {
        entry = DEPickInfo{};
        entry.kind = kind;
        entry.object = a;
        entry.object2 = b;
        entry.object3 = c;
        list = DEPickList{};
        list.count = 1;
        list.capacity = 1;
        list.items = &entry;
        list.hasRay = true;
        list.rayOrigin[2] = 10;
        list.rayDirection[2] = -1;
        return DECreateImplicitObjects{&list, 0, figure};
    }
    // The receiver's answer to that request.
    int pick(sDEObject* receiver, int kind, sDEObject* a, sDEObject* b = nullptr, sDEObject* c = nullptr) {
        DECreateImplicitObjects cio = pickRequest(kind, a, b, c);
        return DEProcessMessage(receiver, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio);
    }
    // How many objects the figure holds.
    int memberCount() {
        std::vector<sDEObject*> members;
        DEObjectEnumerator all{&de::appendObjectToList, &members};
        DEGetMembersMatchingClass(figure, 0, &all);
        return static_cast<int>(members.size());
    }

    // A graphic device over the recorder, clipping to the box [-1, 1]^3.
    DEGraphicDevice device(ovxtest::RecordingDevice& recorder) {
        DEGraphicDevice d;
        std::memset(&d, 0, sizeof d);
        d.mkDevice = *recorder.device();
        d.clippingTransfo = clip;
        d.surfaceClippingTransfo = clip;
        return d;
    }

    const MKFunctionTable* mk = nullptr;
    sDEObject* figure = nullptr;
    sMKTransfo3* clip = nullptr;
    DEPickInfo entry{};
    DEPickList list{};
};

}  // namespace g3test

#endif
