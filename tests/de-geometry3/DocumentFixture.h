// A figure built of relations on free points, saved as a document and read
// back into a fresh owner: the fixture of the tests that save, reload and
// save again (read back with `readBack`).
#ifndef OVX_TESTS_GEOMETRY3_DOCUMENTFIXTURE_H
#define OVX_TESTS_GEOMETRY3_DOCUMENTFIXTURE_H

#include <gtest/gtest.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>

#include <string>
#include <utility>
#include <vector>

#include "Geometry3Fixture.h"

namespace g3test {

class DocumentTest : public Geometry3Test {
protected:
    void SetUp() override {
        Geometry3Test::SetUp();
        ASSERT_GT(DESetStringIndex(u"test_figure", kFigureClass), 0);
    }

    // A free point in space; its relation is linked when the figure runs.
    sDEObject* freePoint(double x, double y, double z) {
        const double at[4] = {x, y, z, 1};
        sDEObject* relation = make(DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(at));
        sDEObject* out = make(DE_ID_POINT3);
        DESetAttribute(relation, DE_ID_OUT_POINT, 1, &out);
        return out;
    }
    // A relation with its inputs and new outputs (attribute, class), linked
    // and active; its first output.
    sDEObject* relation(int classId, const Inputs& inputs, const std::vector<std::pair<int, int>>& outputs,
                        sDEObject** relationOut = nullptr) {
        sDEObject* r = make(classId);
        sDEObject* first = fillRelation(r, inputs, outputs);
        activate(r);
        DEProcessMessage(r, DE_ID_CREATE_LINKS, nullptr);
        if (relationOut != nullptr) *relationOut = r;
        relations.push_back(r);
        return first;
    }
    sDEObject* relation(int classId, const Inputs& inputs, int outputAttribute, int outputClass,
                        sDEObject** relationOut = nullptr) {
        return relation(classId, inputs, {{outputAttribute, outputClass}}, relationOut);
    }
    // How many members of the class the owner holds are defined.
    static int definedMembers(sDEObject* owner, int classId) {
        std::vector<sDEObject*> found;
        DEObjectEnumerator list{&de::appendObjectToList, &found};
        DEGetMembersMatchingClass(owner, classId, &list);
        int defined = 0;
        for (sDEObject* object : found) defined += de::isDefined(object);
        return defined;
    }

    std::vector<sDEObject*> relations;  // every relation made, in order
};

}  // namespace g3test

#endif
