// The default surface format of the program's windows and drawing contexts:
// OpenGL 2.1 with the compatibility profile (the renderer draws with the
// fixed pipeline) and a 24-bit depth buffer. Set it before the Qt application
// exists.
#ifndef OVXINTERFACEQT_DESURFACEFORMAT_H
#define OVXINTERFACEQT_DESURFACEFORMAT_H

#include <QSurfaceFormat>

namespace deqt {

inline void setDefaultSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
}

}  // namespace deqt

#endif
