// transfo3: one projective transformation of space as a document object; the
// 3D views keep their projection and clipping matrices in it.
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DETreeRep.h>

#include "ClassSupport.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "Kernel.h"

namespace de {

namespace {

// Wraps one kernel transformation in a document object, turning the messages sent to that object
// into calls on the handle kept in its rep. The handle is made on creation and destroyed on
// destruction; copying, text output, parsing and matrix access all work on that same handle in
// between. Every message goes through the procedure at the end, which picks the rep and
// dispatches. Lifecycle, copy and serialize messages are handed on to the base class after the
// local work, so a local failure on creation, copy or serialize ends before the base sees the
// message.
struct Transfo3Rep {
    sMKTransfo3* handle;
};

DEMessageProc baseProc = nullptr;

int base(sDEObject* object, int message, void* argument) {
    return passOn(baseProc, object, message, argument);
}

int notifyCreation(sDEObject* object, Transfo3Rep* rep, void* argument) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(rep != 0) || G3_FAILS(mk != 0)) return -1;
    rep->handle = MK(mk, MKCreateTransfo3)();
    if (G3_FAILS(rep->handle != 0)) return -1;
    return base(object, DE_ID_NOTIFY_CREATION, argument);
}

int notifyDestruction(sDEObject* object, Transfo3Rep* rep) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    bool ok = true;
    // The handle is null when creation failed, so there may be nothing to release. A failed
    // release is only remembered in ok: the base still gets its notification, and the answer turns
    // into -1 afterwards.
    if (rep != nullptr && rep->handle != nullptr && mk != nullptr) {
        ok = MK(mk, MKDestroyTransfo3)(rep->handle) >= 0;
        rep->handle = nullptr;
    }
    const int answer = base(object, DE_ID_NOTIFY_DESTRUCTION, nullptr);
    return ok ? answer : -1;
}

int copyValue(sDEObject* object, Transfo3Rep* rep, sDEObject* source) {
    if (G3_FAILS(source != 0)) return -1;
    auto* sourceRep = repOf<Transfo3Rep>(source, DE_ID_TRANSFO3);
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(rep != 0) || G3_FAILS(sourceRep != 0) || G3_FAILS(mk != 0)) return -1;
    // Copies the matrix into the handle this object already has. Taking over the source's pointer
    // instead would make both objects destroy the same kernel transformation.
    if (MK(mk, MKCopyTransfo3)(sourceRep->handle, rep->handle) < 0) return -1;
    return base(object, DE_ID_COPY_VALUE, source);
}

int serialize(sDEObject* object, Transfo3Rep* rep, sDETreeRep* element) {
    if (G3_FAILS(element != 0)) return -1;
    // An undefined transformation writes no value element, but the base still adds its own part
    // below.
    if (rep != nullptr && isDefined(object)) {
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (G3_FAILS(mk != 0)) return -1;
        WideString text;
        MKTextSink sink{&appendTextCallback, &text};
        const int s = MK(mk, MKSerializeTransfo3)(rep->handle, &sink);
        if (G3_FAILS(s >= 0)) return -1;
        sDETreeRep* ve = DECreateTreeRep(DE_ID_VALUE, text.c_str());
        if (G3_FAILS(ve != 0)) return -1;
        DEInsertTreeRepChild(element, ve);
    }
    return base(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

int parse(sDEObject* object, Transfo3Rep* rep, sDETreeRep* element) {
    if (G3_FAILS(element != 0)) return -1;
    if (element->elementId != DE_ID_VALUE || element->text == nullptr)
        return base(object, DE_ID_PARSE_VALUE_ELEMENT, element);
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(rep != 0) || G3_FAILS(mk != 0)) return -1;
    const bool read = MK(mk, MKParseTransfo3)(rep->handle, element->text, nullptr) >= 0;
    // The outcome of the parse becomes the defined state, so unreadable text leaves the object
    // undefined and answers 0, while -1 is kept for a missing element, rep or kernel.
    setDefinedAndNotify(object, read);
    return read ? 1 : 0;
}

int transfo3_proc(sDEObject* object, int message, void* argument) {
    auto* rep = object != nullptr ? repOf<Transfo3Rep>(object, DE_ID_TRANSFO3) : nullptr;
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            return notifyCreation(object, rep, argument);
        case DE_ID_NOTIFY_DESTRUCTION:
            return notifyDestruction(object, rep);
        case DE_ID_COPY_VALUE:
            return copyValue(object, rep, static_cast<sDEObject*>(argument));
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            return serialize(object, rep, static_cast<sDETreeRep*>(argument));
        case DE_ID_PARSE_VALUE_ELEMENT:
            return parse(object, rep, static_cast<sDETreeRep*>(argument));
        case DE_ID_GET_MK_HANDLE:
            // Hands out the handle itself, not a copy: the caller works on this object's matrix
            // and must not destroy it. Success is 0 here, so callers have to test for a negative
            // answer, not for 1.
            if (G3_FAILS(argument != 0) || G3_FAILS(rep != 0)) return -1;
            *static_cast<sMKTransfo3**>(argument) = rep->handle;
            return 0;
        case DE_ID_GET_TRANSFO3_DOUBLE_VALUE:
        case DE_ID_SET_TRANSFO3_DOUBLE_VALUE: {
            const MKFunctionTable* mk = DEGetMathKernelInstance();
            if (G3_FAILS(argument != 0) || G3_FAILS(rep != 0) || G3_FAILS(mk != 0)) return -1;
            auto* values = static_cast<double*>(argument);
            // One array serves both directions, but the kernel calls take their arguments in
            // opposite order: the getter wants the handle first, the setter the values. Unlike
            // parse, setting leaves the defined state alone.
            const int s = message == DE_ID_GET_TRANSFO3_DOUBLE_VALUE
                              ? MK(mk, MKGetTransfoDoubleMatrix3)(rep->handle, values)
                              : MK(mk, MKSetTransfoDoubleMatrix3)(values, rep->handle);
            return G3_FAILS(s >= 0) ? -1 : 0;
        }
        default:
            break;
    }
    return base(object, message, argument);
}

}  // namespace

bool register_transfo3() {
    return registerClassWithBase(DE_ID_TRANSFO3, DE_ID_OBJECT, sizeof(Transfo3Rep), &transfo3_proc, &baseProc);
}

}  // namespace de
