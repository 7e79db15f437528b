// The module's entry and its small shared helpers: the decimal separator of
// the loaded language, number-to-text formatting and the colour swatch.
#ifndef DEQT_INTERFACE_QT_MAIN_H
#define DEQT_INTERFACE_QT_MAIN_H

#include <ovxde/DEObject.h>

#include <QPixmap>
#include <QString>

extern "C" OVX_EXPORT int InitModule(void* argument);

namespace deqt {

DEWChar decimalSeparator(sDEObject* object);
bool appendRealText(QString& text, double x, int decimals, DEWChar unit, int power, bool plusSign,
                    bool allowZero, DEWChar separator);
QPixmap squareColorSwatch(sDEObject* color, int size);

}  // namespace deqt

#endif
