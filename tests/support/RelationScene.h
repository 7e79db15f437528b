// A document for relation tests, with helpers to wire and run a relation.
#ifndef OVX_TESTS_RELATIONSCENE_H
#define OVX_TESTS_RELATIONSCENE_H

#include <vector>

#include "BaseModuleFixture.h"
#include "BaseObjects.h"
#include "DrawnDoubles.h"

namespace ovxtest {

// Gives each test a fresh document, in which relation() and undefinedInt() make objects, set()
// wires them as attributes, run() operates the relation and defined() tells whether an object
// holds a result.
class RelationScene : public BaseModuleTest {
protected:
    void SetUp() override {
        BaseModuleTest::SetUp();
        ASSERT_TRUE(FakeDocument::registerClass());
        document = FakeDocument::create();
    }
    void TearDown() override {
        // Null when the registration assertion ended SetUp early; the document goes before the
        // base fixture is torn down.
        if (document != nullptr) DEDestroyObject(document);
        BaseModuleTest::TearDown();
    }
    sDEObject* relation(int classId) { return DECreateObject(classId, document, nullptr); }
    // The list is taken by value so that data() yields a non-const pointer.
    static int set(sDEObject* object, int attribute, std::vector<sDEObject*> elements) {
        return DESetAttribute(object, attribute, static_cast<int>(elements.size()), elements.data());
    }
    // Links are created before operating, so set() calls come first; only the operate message's
    // result is returned.
    static int run(sDEObject* relation) {
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        return DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    }
    static bool defined(sDEObject* object) { return DEGetObjectStateBits(object, DE_STATE_DEFINED) != 0; }
    sDEObject* undefinedInt(int value = 0) {
        sDEObject* object = makeInt(document, value);
        setDefined(object, false);
        return object;
    }

    sDEObject* document = nullptr;
};

}  // namespace ovxtest

#endif
