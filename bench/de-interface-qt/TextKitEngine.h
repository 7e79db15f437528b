// The engine of the text-kit benchmarks: Qt's offscreen platform, the real
// kernel, the base, geometry and interface modules and the Qt module's
// classes, started once per program; and a container class that accepts
// any member.
#ifndef OVX_BENCH_TEXTKITENGINE_H
#define OVX_BENCH_TEXTKITENGINE_H

#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>

#include <QApplication>
#include <cstdlib>

extern "C" int InitModule(void*);

namespace ovxbench {

constexpr int kContainer = 9490;

inline int containerProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_QUERY_ACCEPT_MEMBER) return 1;
    return object_proc(object, message, argument);
}

inline bool startTextKitEngine() {
    static const bool started = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "textkit-bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        return DEInitialize(u"h64", nullptr) == 1 && DELoadModule(u"base", nullptr, nullptr) == 1 &&
               DELoadModule(u"geometry3", nullptr, nullptr) == 1 &&
               DELoadModule(u"interface", nullptr, nullptr) == 1 && InitModule(nullptr) == 0 &&
               DERegisterClass(kContainer, DE_ID_OBJECT, 0, &containerProc) == 1;
    }();
    return started;
}

}  // namespace ovxbench

#endif
