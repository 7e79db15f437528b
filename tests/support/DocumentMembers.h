// The members of a document (or of any owner) of one class, in the order
// the owner keeps them.
#ifndef OVX_TESTS_DOCUMENTMEMBERS_H
#define OVX_TESTS_DOCUMENTMEMBERS_H

#include <ovxde/DEObject.h>

#include <vector>

namespace ovxtest {

inline std::vector<sDEObject*> membersOf(sDEObject* owner, int classId) {
    std::vector<sDEObject*> members;
    DEObjectEnumerator collect{
        [](void* user, void* item) {
            static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
        },
        &members};
    DEGetMembersMatchingClass(owner, classId, &collect);
    return members;
}

}  // namespace ovxtest

#endif
