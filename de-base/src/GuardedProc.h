// Class procedures that let no exception out: a failed allocation inside a
// message answers -1 like any other failure.
#ifndef OVXBASE_SRC_GUARDEDPROC_H
#define OVXBASE_SRC_GUARDEDPROC_H

#include <ovxde/DEObject.h>

namespace de {

template <DEMessageProc Handler>
int guardedProc(sDEObject* object, int message, void* argument) {
    try {
        return Handler(object, message, argument);
    } catch (...) {
        return -1;
    }
}

// The procedure of a class whose own messages need its data part: without
// one (no object, or one not of the class) the base procedure answers;
// otherwise Handler with the data part, letting no exception out.
template <class Rep, Rep* (*RepOf)(sDEObject*), int (*Handler)(sDEObject*, Rep*, int, void*),
          DEMessageProc* BaseProc>
int guardedRepProc(sDEObject* object, int message, void* argument) {
    Rep* rep = object != nullptr ? RepOf(object) : nullptr;
    if (rep == nullptr) return (*BaseProc)(object, message, argument);
    try {
        return Handler(object, rep, message, argument);
    } catch (...) {
        return -1;
    }
}

}  // namespace de

#endif
