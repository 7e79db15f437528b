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

}  // namespace de

#endif
