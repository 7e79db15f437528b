// Asking for an object's memory ahead of a look-up: every stage, on objects
// of every shape a figure has, reads nothing but live memory (the sanitized
// build checks it) and changes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "ObjectTesting.h"

namespace objectprefetch_test {

using namespace ovxtest;

namespace {

using ObjectPrefetchTest = ObjectTest;

struct Shape {
    const char* name;
    sDEObject* object;
};

TEST_F(ObjectPrefetchTest, EveryStageOnEveryShapeOfObjectLeavesItAsItWas) {
    sDEObject* bare = make();
    sDEObject* in = make();
    sDEObject* out = make();
    sDEObject* single = relation({in}, {out});
    std::vector<sDEObject*> ins;
    for (int i = 0; i < 3; ++i) ins.push_back(make());
    sDEObject* output = make();
    sDEObject* several = relation(ins, {output});
    // An input destroyed: its element is left without object.
    sDEObject* gone = make();
    sDEObject* bereaved = relation({gone, make()}, {make()});
    DEDestroyObject(gone);
    // An object observed by more relations than a short list holds, and
    // one that is the output of a relation whose inputs are those.
    sDEObject* busy = make();
    for (int i = 0; i < 40; ++i) relation({busy}, {make()});
    const std::vector<Shape> shapes = {
        {"no object", nullptr},        {"no attributes", bare},       {"one element each", single},
        {"several elements", several}, {"an element gone", bereaved}, {"a computed output", output},
        {"many observers", busy},
    };
    std::vector<sDEObject*> controllers;
    std::vector<int> sizes;
    for (const Shape& shape : shapes) {
        controllers.push_back(DEGetControllingRelation(shape.object));
        sizes.push_back(DEGetAttributeSize(shape.object, kIn));
    }
    for (const Shape& shape : shapes)
        for (int stage : {-1, DE_PREFETCH_ATTRIBUTES, DE_PREFETCH_ELEMENT_ARRAYS, DE_PREFETCH_ELEMENTS,
                          DE_PREFETCH_CONTROLLER, 4})
            DEPrefetchObjectMemory(shape.object, stage);
    for (size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(DEGetControllingRelation(shapes[i].object), controllers[i]) << shapes[i].name;
        EXPECT_EQ(DEGetAttributeSize(shapes[i].object, kIn), sizes[i]) << shapes[i].name;
    }
    EXPECT_EQ(DEGetControllingRelation(output), several);
    EXPECT_EQ(DEGetAttributeElement(several, kIn, 2), ins[2]);
}

}  // namespace

}  // namespace objectprefetch_test
