// Exported functions of nets: values, reference face, text, drawing and the
// reference polyhedra.
#include <ovxmk/MKNets.h>

#include "algebra/TupleText.h"
#include "library/Object.h"
#include "nets/Net.h"
#include "nets/NetGeometry.h"
#include "nets/ReferencePolyhedra.h"
#include "reals/NumberText.h"

using namespace mk;
using mk::Nets::Net;

// ---- Values ----

MK_API sMKNet3* MKCreateNet3() {
    return created<sMKNet3, Net>();
}

MK_API int MKDestroyNet3(sMKNet3* net) {
    return destroyValue<Net>(net);
}

MK_API int MKCopyNet3(sMKNet3* source, sMKNet3* destination) {
    return guarded([&] {
        const Net& from = checked<Net>(source);
        checked<Net>(destination).copyFrom(from);
        return 0;
    });
}

MK_API int MKGetNetNFaces(sMKNet3* net) {
    return guarded([&] { return checked<Net>(net).faceCount(); });
}

MK_API int MKSetNetReferenceFace3(sMKNet3* net, int face) {
    return guarded([&] {
        Net& n = checked<Net>(net);
        // -1 is accepted too and clears the reference, because taken then equals face. With 6
        // faces, 5 is accepted, while 6 and -5 both give taken = -1 and are refused.
        const int taken = face >= 0 && face < n.faceCount() ? face : -1;
        if (taken == face) {
            n.referenceFace = face;
            return 1;
        }
        // A refused call still repairs a reference that no longer names a face; a valid one stays
        // as it was.
        if (n.referenceFace < 0 || n.referenceFace >= n.faceCount()) n.referenceFace = -1;
        return 0;
    });
}

MK_API int MKGetNetReferenceFace3(sMKNet3* net) {
    return guarded([&] { return checked<Net>(net).referenceFace; });
}

// ---- Text ----

MK_API int MKSerializeNet3(sMKNet3* net, MKTextSink* sink) {
    return guarded([&] {
        const Net& n = checked<Net>(net);
        return serializeValueText(sink, [&](WideTextWriter& out) { n.write(out); });
    });
}

MK_API int MKParseNet3(sMKNet3* net, const DEWChar* text, const DEWChar** end) {
    return guarded([&] {
        // Set before the net is checked, so on an early refusal end already points at the start of
        // the text and the caller sees that nothing was read.
        if (end != nullptr) *end = text;
        Net& n = checked<Net>(net);
        // A refused text leaves what was read in the net.
        return parseValueText(text, end, [&](WideTextReader& in) { return n.parse(in); });
    });
}

// ---- Drawing ----

MK_API int MKDiscretizeGraphicNet3(sMKNet3* net, MKGraphicDevice* device) {
    return guarded([&] {
        const Net& n = checked<Net>(net);
        if (device == nullptr || device->callback == nullptr) return -1;
        // One more than the half-edges of the whole net, since a walk around a corner passes from
        // face to face.
        const long long bound = n.halfEdgeTotal() + 1;
        for (const auto& f : n.faces) f->discretizeGraphic(device, true, bound);
        return 0;
    });
}

// ---- Reference polyhedra ----

MK_API int MKParseReferencePolyhedronSymbol(int* index, const DEWChar* text, const DEWChar** end) {
    return guarded([&] {
        if (end != nullptr) *end = text;
        if (index == nullptr || text == nullptr) return -1;
        int length = 0;
        // 0 means that no symbol was recognised, which fits the numbering from 1. The caller's
        // index is written after this test, so a refusal leaves it unchanged.
        const int found = Nets::parseReferencePolyhedronSymbol(text, &length);
        if (found == 0) return -1;
        *index = found;
        // Text after the symbol is no error; end tells the caller where to read on.
        if (end != nullptr) *end = text + length;
        return 0;
    });
}

MK_API int MKSerializeReferencePolyhedronSymbol(const int* index, MKTextSink* sink) {
    return guarded([&] {
        if (index == nullptr) return -1;
        const char16_t* symbol = Nets::referencePolyhedronSymbol(*index);
        // An index without a symbol is refused before the sink receives a character.
        if (symbol == nullptr) return -1;
        return serializeValueText(sink, [&](WideTextWriter& out) {
            for (const char16_t* c = symbol; *c != 0; ++c) out.put(*c);
        });
    });
}

MK_API int MKGetReferencePolyhedron3(const int* index, sMKNet3* net) {
    return guarded([&] {
        Net& n = checked<Net>(net);
        // Both limits are included, and the null test must come first because the others read
        // through the pointer.
        if (index == nullptr || *index < 1 || *index > Nets::kReferencePolyhedronCount) return -1;
        return n.setReferencePolyhedron(*index, 5.0);
    });
}
