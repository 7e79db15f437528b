// A fixture for constructions picked as a construction tool offers them:
// prototypes per class, the picks of one step with the created and
// feedback objects kept, free points that move through the task queue,
// sublines made in the kernel, and the texts a relation answers.
#ifndef OVX_TESTS_CONSTRUCTIONPICKS_H
#define OVX_TESTS_CONSTRUCTIONPICKS_H

#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>

#include <map>
#include <string>
#include <vector>

#include "Construction.h"
#include "Geometry3Fixture.h"

namespace g3test {

class ConstructionPicksTest : public Geometry3Test {
protected:
    static void collect(void* user, void* object) {
        static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(object));
    }

    // Offers the objects to the class's prototype as the document does (with
    // the event's pick list and the candidate's entry in it, when given); on
    // creation the relation is activated, linked and operated.
    int offer(int classId, std::vector<sDEObject*> inputs, int flags = 0, int type = DE_EVENT_CLICK,
              DEPickList* picks = nullptr, int pickIndex = -1) {
        created.clear();
        feedback.clear();
        DEProcessInputEventInfo event{};
        event.type = type;
        event.flags = flags;
        event.picks = picks;
        DEObjectEnumerator adder{&collect, &created};
        DEObjectEnumerator feedbackAdder{&collect, &feedback};
        pci = DEProcessConstructorInputInfo{};
        pci.nInput = static_cast<int>(inputs.size());
        pci.input = inputs.data();
        pci.event = &event;
        pci.pickIndex = pickIndex;
        pci.owner = figure;
        pci.preview = type == DE_EVENT_MOVE ? 1 : 0;
        pci.adder = &adder;
        pci.feedbackAdder = &feedbackAdder;
        const int answer = DEProcessMessage(prototypeOf(classId), DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci);
        pci.input = nullptr;
        pci.event = nullptr;
        pci.adder = pci.feedbackAdder = nullptr;
        if (answer == 2 && !created.empty()) {
            activate(created[0]);
            DEProcessMessage(created[0], DE_ID_CREATE_LINKS, nullptr);
            DEProcessMessage(created[0], DE_ID_OPERATE, nullptr);
        }
        return answer;
    }
    // The output made by picking the objects; null when nothing was made.
    sDEObject* build(int classId, std::vector<sDEObject*> inputs) {
        return offer(classId, std::move(inputs)) == 2 && created.size() > 1 ? created[1] : nullptr;
    }

    // One drag event of a manipulator with a ray from the origin along the
    // direction: feedback objects join `feedback`; the tasks run after it
    // unless told not to.
    int dragEvent(sDEObject* relation, DEProcessManipulatorInputInfo& pmi, int type, const std::vector<double>& origin,
                  const std::vector<double>& direction, int flags = 0, bool runTasks = true) {
        DEPickList rays{};
        rays.hasRay = true;
        for (int i = 0; i < 3; ++i) {
            rays.rayOrigin[i] = origin[i];
            rays.rayDirection[i] = direction[i];
        }
        DEProcessInputEventInfo event{};
        event.type = type;
        event.flags = flags;
        event.picks = &rays;
        DEObjectEnumerator adder{&collect, &feedback};
        pmi.event = &event;
        pmi.owner = figure;
        pmi.feedbackAdder = &adder;
        const int answer = DEProcessMessage(relation, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi);
        pmi.event = nullptr;
        pmi.feedbackAdder = nullptr;
        if (runTasks) DEProcessTasks(0);
        return answer;
    }

    sDEObject* prototypeOf(int classId) {
        sDEObject*& p = prototypes[classId];
        if (p == nullptr) p = make(classId);
        return p;
    }

    // A free point relation and its output at (x, y, z), both active.
    sDEObject* freePoint(double x, double y, double z, sDEObject** relation = nullptr) {
        const double p[4] = {x, y, z, 1};
        sDEObject* r = make(DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(p));
        sDEObject* out = make(DE_ID_POINT3);
        DESetAttribute(r, DE_ID_OUT_POINT, 1, &out);
        activate(r);
        DEProcessMessage(r, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(r, DE_ID_OPERATE, nullptr);
        if (relation != nullptr) *relation = r;
        return out;
    }
    void moveTo(sDEObject* relation, double x, double y, double z) {
        const double p[3] = {x, y, z};
        ASSERT_EQ(DEProcessMessage(relation, DE_ID_SET_AFFINE_DOUBLE_COORDINATES, const_cast<double*>(p)), 1);
        DEProcessTasks(0);
    }

    int key(const char16_t* name) { return DEGetStringIndex(name, 1); }

    sDEObject* real(double value, int state = 0) {
        sDEObject* r = make(DE_ID_REAL);
        DEProcessMessage(r, DE_ID_SET_REAL_DOUBLE_VALUE, &value);
        DEProcessMessage(r, DE_ID_SET_REAL_STATE_VALUE, &state);
        de::setDefined(r, true);
        return r;
    }

    // A defined subline3 of the kernel's segment (2) or ray (3) from a to b.
    sDEObject* subline(std::vector<double> a, std::vector<double> b, bool isRay = false) {
        sDEObject* s = make(DE_ID_SUBLINE3);
        DESubline3Info info{};
        EXPECT_GE(DEProcessMessage(s, DE_ID_GET_SUBLINE3_INFO, &info), 0);
        sMKPoint3* p = de::getPointHandle(point(a[0], a[1], a[2]));
        sMKPoint3* q = de::getPointHandle(point(b[0], b[1], b[2]));
        const int type = isRay ? MK(mk, MKGetRayByTwoPoints3)(p, q, info.line, info.subset)
                               : MK(mk, MKGetSegmentByTwoPoints3)(p, q, info.line, info.subset);
        EXPECT_GT(type, 0);
        sMKPoint3* ends[2] = {p, q};
        EXPECT_GE(de::construction::storeSublineInfo(s, type, isRay ? 1 : 2, ends), 0);
        de::setDefined(s, true);
        return s;
    }

    int accepts(sDEObject* relation, int attribute, int size) {
        DEQueryAcceptAttributeInfo qaa{size, attribute};
        return DEProcessMessage(relation, DE_ID_QUERY_ACCEPT_ATTRIBUTE, &qaa);
    }

    // The text of a facet, and the answer of get_text_facet in *answer.
    std::string facet(sDEObject* relation, const char16_t* name, int* answer = nullptr,
                      const char16_t* prefix = nullptr) {
        std::u16string text;
        sDEOutStream out{&de::appendTextCallback, &text};
        DEGetTextFacetInfo gtf{};
        gtf.facet = name;
        gtf.prefix = prefix;
        gtf.out = &out;
        const int a = DEProcessMessage(relation, DE_ID_GET_TEXT_FACET, &gtf);
        if (answer != nullptr) *answer = a;
        return ovxtest::u8(text);
    }
    // "${id}" of an object given a local id.
    static std::string ref(sDEObject* object) {
        if (DEGetID(object) == 0) DEAssignID(object);
        return "${" + std::to_string(DEGetID(object)) + "}";
    }
    // A string member of the figure named by the key.
    void addString(const char16_t* name, const char16_t* value) {
        sDEObject* s = make(DE_ID_STRING);
        DEAssignSpecificID(s, key(name));
        DEProcessMessage(s, DE_ID_SET_STRING_VALUE, const_cast<char16_t*>(value));
    }

    std::vector<sDEObject*> objectsOn(sDEObject* relation, int* answer = nullptr) {
        std::vector<sDEObject*> on;
        DEGetObjectsOnInfo os{[](void* user, sDEObject* o) { collect(user, o); }, &on};
        const int a = DEProcessMessage(relation, DE_ID_GET_OBJECTS_ON, &os);
        if (answer != nullptr) *answer = a;
        return on;
    }
    std::vector<sDEObject*> roots(sDEObject* relation, int* answer = nullptr,
                                  std::vector<sDEObject*>* constrainers = nullptr) {
        std::vector<sDEObject*> found, limits;
        DEObjectEnumerator r{&collect, &found}, c{&collect, &limits};
        DEGetFreeTranslateRootsInfo ftr{&r, &c};
        const int a = DEProcessMessage(relation, DE_ID_GET_FREE_TRANSLATE_ROOTS, &ftr);
        if (answer != nullptr) *answer = a;
        if (constrainers != nullptr) *constrainers = limits;
        return found;
    }

    // Whether the place lies on a defined plane or the plane of a region.
    bool onPlane(sDEObject* planeLike, double x, double y, double z) {
        sMKPlane3* plane = de::getPlaneHandle(planeLike);
        sDEObject* p = point(x, y, z);
        const bool on = plane != nullptr && MK(mk, MKIsPointOnPlane3)(de::getPointHandle(p), plane) == 1;
        DEDestroyObject(p);
        return on;
    }

    std::map<int, sDEObject*> prototypes;
    std::vector<sDEObject*> created;
    std::vector<sDEObject*> feedback;
    DEProcessConstructorInputInfo pci{};
};

// The picks fixture with the figure's class named and the keys of every
// construction row known, as the document reader needs them.
class EveryRowPicksTest : public ConstructionPicksTest {
protected:
    void SetUp() override {
        ConstructionPicksTest::SetUp();
        ASSERT_GT(DESetStringIndex(u"test_figure", kFigureClass), 0);
        for (const de::ConstructionRow* row : de::construction::registeredRows())
            for (const DEWChar* k : de::construction::keysOf(*row)) key(k);
    }
};

}  // namespace g3test

#endif
