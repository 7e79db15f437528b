// Helpers of the tests that read the program's data or compare objects by
// their text: an object written as the program writes it, and the
// program's constants read into an owner.
#ifndef OVX_TESTS_OBJECTTEXT_H
#define OVX_TESTS_OBJECTTEXT_H

#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>

#include <string>

namespace ovxtest {

// The object's XML text; characters beyond ASCII are cut to their low byte
// (the tests compare texts they wrote).
inline std::string objectText(sDEObject* object) {
    sDETreeRep* tree = DESerializeObject(object);
    std::u16string text;
    sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                         static_cast<std::u16string*>(user)->append(chars, chars + count);
                     },
                     &text};
    DESerializeTreeRep(tree, &out);
    DEDestroyTreeRep(tree);
    return std::string(text.begin(), text.end());
}

// Reads a data file of the source tree (its path below it, such as
// "etc/menus.ovx") into owner as the program reads it; false when the file
// cannot be read.
inline bool readProgramFile(const std::string& sourceDir, const char* relative, sDEObject* owner) {
    const std::string path = sourceDir + "/" + relative;
    const std::u16string wide(path.begin(), path.end());
    sDETreeRep* data = DEParseTreeRepFromLocalFile(wide.c_str());
    if (data == nullptr) return false;
    DEParseObjectElements(data, owner, nullptr);
    DEDestroyTreeRep(data);
    return true;
}

// Reads etc/constants.ovx of the source tree into owner, as the program
// does before any document (the layers the shipped views show); false when
// the file cannot be read.
inline bool readProgramConstants(const std::string& sourceDir, sDEObject* owner) {
    return readProgramFile(sourceDir, "etc/constants.ovx", owner);
}

}  // namespace ovxtest

#endif
