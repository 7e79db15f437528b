// The bitmap class: an RGBA image, stored in documents as Base64 PNG text.
#include <ovxbase/DEBitmaps.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEValueText.h>

#include <cstring>
#include <string>

#include "BaseClasses.h"
#include "GuardedProc.h"
#include "PngCoding.h"

namespace de {

namespace {

// Holds an image as the object's own data and answers the messages that create, copy, parse, save
// and exchange it. bitmap_proc fetches the pixel store, picks the handler and passes what it does
// not answer to baseProc, which registration fills in and which therefore has to be set before a
// message arrives. The defined bit decides whether there is an image to write out: parsing sets or
// clears it, and setting the bitmap info turns it on. Handlers that change it tell the observers
// in the same step.
DEMessageProc baseProc = nullptr;

BitmapPixels* rep(sDEObject* object) {
    return static_cast<BitmapPixels*>(DEGetRep(object, DE_ID_BITMAP));
}

bool isDefined(sDEObject* object) {
    return DEGetObjectStateBits(object, DE_STATE_DEFINED) > 0;
}

void setDefinedAndNotify(sDEObject* object, bool defined) {
    DESetObjectStateBits(object, DE_STATE_DEFINED, defined ? DE_STATE_DEFINED : 0);
    DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
}

// The target is resized first, so the byte count used for the copy is that of the new store. The
// base class sees the message last, when size, resolution and pixels are in place, and its answer
// is the result.
int copyValue(sDEObject* object, BitmapPixels* bitmap, sDEObject* source) {
    BitmapPixels* from = rep(source);
    if (from == nullptr) return -1;
    if (!setBitmapSize(*bitmap, from->width, from->height)) return -1;
    bitmap->xPixelsPerMetre = from->xPixelsPerMetre;
    bitmap->yPixelsPerMetre = from->yPixelsPerMetre;
    if (bitmap->byteSize > 0 && from->pixels != nullptr)
        std::memcpy(bitmap->pixels, from->pixels, static_cast<size_t>(bitmap->byteSize));
    return baseProc(object, DE_ID_COPY_VALUE, source);
}

int parsePngData(sDEObject* object, BitmapPixels* bitmap, const sDETreeRep* element) {
    // Missing text is decoded as empty text. Observers hear of the outcome either way, because a
    // failed decode also changes the value: it becomes undefined.
    const bool ok = decodeBitmapPngText(element->text != nullptr ? element->text : u"", *bitmap);
    setDefinedAndNotify(object, ok);
    return ok ? 1 : 0;
}

int serializeValueElements(sDEObject* object, BitmapPixels* bitmap, sDETreeRep* element) {
    // An undefined bitmap writes no image element, but the base class still adds its own elements.
    if (isDefined(object)) {
        std::u16string text;
        bool ok = false;
        {
            // The inner block ends the buffer's life before text is used, and finish() runs even
            // when encoding failed.
            Base64WriteBuffer out(text);
            ok = encodeBitmapPng(*bitmap, out);
            out.finish();
        }
        if (!ok) return -1;
        sDETreeRep* node = DECreateTreeRep(DE_ID_PNG_DATA, text.c_str());
        if (node == nullptr) return -1;
        DEInsertTreeRepChild(element, node);
    }
    return baseProc(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

// The byte count is computed in 64 bits: 30000 by 30000 pixels need 3,600,000,000 bytes, more than
// an int can hold.
int setBitmapInfo(sDEObject* object, BitmapPixels* bitmap, const DEBitmapInfo* info) {
    // A size the store cannot hold changes nothing.
    if (info->width < 0 || info->height < 0 || info->width > kMaxBitmapSide ||
        info->height > kMaxBitmapSide || std::int64_t(info->width) * info->height * 4 > kMaxBitmapBytes)
        return -1;
    if (!setBitmapSize(*bitmap, info->width, info->height)) return -1;
    bitmap->xPixelsPerMetre = info->xPixelsPerMetre;
    bitmap->yPixelsPerMetre = info->yPixelsPerMetre;
    // Without source pixels only the size and resolution are taken over, yet the bitmap still
    // becomes defined.
    if (info->pixels != nullptr && bitmap->byteSize > 0)
        std::memcpy(bitmap->pixels, info->pixels, static_cast<size_t>(bitmap->byteSize));
    setDefinedAndNotify(object, true);
    return 1;
}

int bitmap_proc(sDEObject* object, int message, void* argument) {
    if (object == nullptr) return baseProc(object, message, argument);
    BitmapPixels* bitmap = rep(object);
    if (bitmap == nullptr) return -1;
    switch (message) {
        // Overwrites the store without freeing anything, which is right only for a new object that
        // owns no pixels yet.
        case DE_ID_NOTIFY_CREATION:
            *bitmap = BitmapPixels{};
            return baseProc(object, message, argument);
        // The pixels go first, because the store is not touched again after the base class has
        // handled the destruction.
        case DE_ID_NOTIFY_DESTRUCTION:
            freeBitmapPixels(*bitmap);
            return baseProc(object, message, argument);
        case DE_ID_COPY_VALUE:
            return argument ? copyValue(object, bitmap, static_cast<sDEObject*>(argument)) : -1;
        case DE_ID_PARSE_VALUE_ELEMENT: {
            const auto* element = static_cast<const sDETreeRep*>(argument);
            if (element == nullptr) return -1;
            if (element->elementId == DE_ID_PNG_DATA) return parsePngData(object, bitmap, element);
            return baseProc(object, message, argument);
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            return argument ? serializeValueElements(object, bitmap, static_cast<sDETreeRep*>(argument)) : -1;
        case DE_ID_GET_BITMAP_INFO: {
            if (argument == nullptr) return -1;
            // Hands out the object's own pixel pointer, not a copy, so it is good only until the
            // pixels are freed or replaced.
            auto* info = static_cast<DEBitmapInfo*>(argument);
            *info = DEBitmapInfo{bitmap->width, bitmap->height, bitmap->xPixelsPerMetre,
                                 bitmap->yPixelsPerMetre, bitmap->pixels};
            return 1;
        }
        case DE_ID_SET_BITMAP_INFO:
            return argument ? setBitmapInfo(object, bitmap, static_cast<const DEBitmapInfo*>(argument)) : -1;
        case DE_ID_SAVE_BITMAP_TO_FILE: {
            // Tested before the stream, so an undefined bitmap leaves the answer to the base class
            // even when the stream is null.
            if (!isDefined(object)) return baseProc(object, message, argument);
            auto* stream = static_cast<sDEByteStream*>(argument);
            if (stream == nullptr) return -1;
            StreamWriteBuffer out(stream);
            return encodeBitmapPng(*bitmap, out) ? 1 : -1;
        }
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace

int registerBitmapClass() {
    return registerBaseClass(DE_ID_BITMAP, DE_ID_OBJECT, sizeof(BitmapPixels), &guardedProc<&bitmap_proc>,
                             &baseProc);
}

}  // namespace de
