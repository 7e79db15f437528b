// The desktop program's entry.
#include <QSurfaceFormat>
#include <clocale>

#include "Startup.h"

int main(int argc, char** argv) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    return app::runProgram(argc, argv);
}
