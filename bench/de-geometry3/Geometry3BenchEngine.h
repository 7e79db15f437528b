// The engine of the geometry module's benchmarks: the shared core with the
// real kernel, the base module, the geometry module's start-up run from its
// linked objects, and a figure class (element bench_figure) that accepts
// every member.
#ifndef OVX_BENCH_GEOMETRY3BENCHENGINE_H
#define OVX_BENCH_GEOMETRY3BENCHENGINE_H

#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>

#include <cstdio>
#include <cstdlib>

#include "Geometry3Classes.h"

namespace g3bench {

constexpr int kFigureClass = 9002;

inline int figureProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_QUERY_ACCEPT_MEMBER) return 1;
    return object_proc(object, message, argument);
}

struct Engine {
    Engine() {
        if (DEInitialize(u"h64", nullptr) != 1 || DELoadModule(u"base", nullptr, nullptr) != 1 ||
            !de::registerGeometry3Strings() || !de::registerGeometry3Classes() ||
            DESetStringIndex(u"bench_figure", kFigureClass) <= 0 ||
            DERegisterClass(kFigureClass, DE_ID_OBJECT, 0, &figureProc) != 1) {
            std::fprintf(stderr, "the engine did not start\n");
            std::exit(1);
        }
    }
    ~Engine() {
        DEUnloadModule(u"base");
        DETerminate();
    }
};

}  // namespace g3bench

#endif
