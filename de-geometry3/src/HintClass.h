// The procedure the hint classes share: a plain data part set whole by one
// message, drawn by its glyph function while defined. The marks the measures
// keep are such classes too: they also answer a get message, have a label
// class, start undefined and answer for their drawing.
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
    int getMessage = 0;          // copies the whole data part out; 0: none
    int labelClass = 0;          // answer of get_label_relation_class; 0: the base's
    int dimension = 3;           // answer of get_primitive_dimension
    bool nameLabel = true;       // false: query_accept_name_label answers 0
    bool definedAtCreation = true;
    // Draws a defined hint and answers render_graphic3 (0 drawn, -1 failed);
    // null: draw, answering 0.
    int (*render)(const Info& hint, const DEGraphicDevice& device) = nullptr;
};

template <class Info>
int hintProc(const HintClassRow<Info>& row, DEMessageProc baseProc, sDEObject* object, int message,
             void* argument) {
    auto* rep = object != nullptr ? repOf<Info>(object, row.classId) : nullptr;
    switch (message) {
        case DE_ID_NOTIFY_CREATION: {
            if (G3_FAILS(rep != 0)) return -1;
            *rep = row.initial;
            setDefined(object, row.definedAtCreation);
            unsigned mask = row.creationMask;
            return passOn(baseProc, object, message, &mask);
        }
        case DE_ID_COPY_VALUE:
            if (!copyRepFrom(rep, argument, row.classId)) return -1;
            break;
        case DE_ID_GET_PRIMITIVE_DIMENSION:
            return row.dimension;
        case DE_ID_GET_LABEL_RELATION_CLASS:
            if (row.labelClass == 0) break;
            return row.labelClass;
        case DE_ID_QUERY_ACCEPT_NAME_LABEL:
            if (row.nameLabel) break;
            return 0;
        case DE_ID_RENDER_GRAPHIC3: {
            auto* dev = static_cast<DEGraphicDevice*>(argument);
            if (G3_FAILS(dev != 0) || G3_FAILS(rep != 0)) return -1;
            if (!isDefined(object)) return 0;
            if (row.render != nullptr) return row.render(*rep, *dev);
            row.draw(*rep, dev->mkDevice);
            return 0;
        }
        default:
            if (message != 0 && message == row.getMessage) {
                if (G3_FAILS(argument != 0) || G3_FAILS(rep != 0)) return -1;
                std::memcpy(argument, rep, sizeof(Info));
                return 1;
            }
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
