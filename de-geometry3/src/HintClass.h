// The procedure the hint classes share: a plain data part set whole by one
// message, drawn by its glyph function while defined.
#ifndef OVX_GEOMETRY3_HINTCLASS_H
#define OVX_GEOMETRY3_HINTCLASS_H

#include <ovxinterface/DEGraphicDevice.h>

#include <cstring>

#include "ClassSupport.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

// What tells one hint class from another.
template <class Info>
struct HintClassRow {
    int classId;
    Info initial;           // the data part of a new hint
    unsigned creationMask;  // handed to the base class on creation
    int setMessage;         // the message that sets the whole data part
    void (*draw)(const Info& hint, const MKGraphicDevice& device);
    void (*adjust)(Info& hint);  // applied after a set; may be null
};

template <class Info>
int hintProc(const HintClassRow<Info>& row, DEMessageProc baseProc, sDEObject* object, int message,
             void* argument) {
    auto* rep = object != nullptr ? repOf<Info>(object, row.classId) : nullptr;
    switch (message) {
        case DE_ID_NOTIFY_CREATION: {
            if (G3_FAILS(rep != 0)) return -1;
            *rep = row.initial;
            setDefined(object, true);
            unsigned mask = row.creationMask;
            return passOn(baseProc, object, message, &mask);
        }
        case DE_ID_COPY_VALUE:
            if (!copyRepFrom(rep, argument, row.classId)) return -1;
            break;
        case DE_ID_GET_PRIMITIVE_DIMENSION:
            return 3;
        case DE_ID_RENDER_GRAPHIC3: {
            auto* dev = static_cast<DEGraphicDevice*>(argument);
            if (G3_FAILS(dev != 0) || G3_FAILS(rep != 0)) return -1;
            if (isDefined(object)) row.draw(*rep, dev->mkDevice);
            return 0;
        }
        default:
            if (message != row.setMessage) break;
            if (G3_FAILS(argument != 0) || G3_FAILS(rep != 0)) return -1;
            std::memcpy(rep, argument, sizeof(Info));
            if (row.adjust != nullptr) row.adjust(*rep);
            return 1;
    }
    return passOn(baseProc, object, message, argument);
}

}  // namespace de

#endif
