// A relation made in a document on its inputs, with a new object of its
// output's class, linked and operated: the output.
#ifndef OVX_TESTS_RELATIONOUTPUT_H
#define OVX_TESTS_RELATIONOUTPUT_H

#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>

#include <utility>
#include <vector>

namespace ovxtest {

// Each input is an attribute and its elements.
using RelationInputs = std::vector<std::pair<int, std::vector<sDEObject*>>>;

inline sDEObject* relationOutput(sDEObject* document, int relationClass, RelationInputs inputs, int outputAttribute,
                                 int outputClass) {
    sDEObject* relation = DECreateObject(relationClass, document, nullptr);
    sDEObject* output = DECreateObject(outputClass, document, nullptr);
    for (auto& [attribute, elements] : inputs)
        DESetAttribute(relation, attribute, static_cast<int>(elements.size()), elements.data());
    DESetAttribute(relation, outputAttribute, 1, &output);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    EXPECT_GE(DEProcessMessage(relation, DE_ID_OPERATE, nullptr), 0) << relationClass;
    return output;
}

}  // namespace ovxtest

#endif
