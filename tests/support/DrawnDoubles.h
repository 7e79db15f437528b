// Test doubles for the drawn objects of the base module: a text kit that
// keeps markup as plain text, a view class named "view" that places anchors
// by a fixed projection, a label relation with a settable anchor, drawn
// classes with point and surface masks, and a graphic device that records
// what labels hand to its text callback. Register them after the base module
// is loaded; the core forgets them when the engine stops.
#ifndef OVX_TESTS_DRAWNDOUBLES_H
#define OVX_TESTS_DRAWNDOUBLES_H

#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DETextKit.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEGraphicDevice.h>
#include <ovxinterface/DEViews.h>

#include <map>
#include <string>
#include <vector>

namespace ovxtest {

// Text kit: a handle is a std::u16string of markup; facet attributes are
// kept per handle. Counts invalidations.
struct FakeTextKit {
    struct Text {
        std::u16string markup;
        std::map<std::u16string, std::u16string> attributes;
    };
    static int& invalidations() {
        static int count = 0;
        return count;
    }
    static int proc(sDEObject* object, int message, void* argument) {
        if (object != nullptr) return object_proc(object, message, argument);
        switch (message) {
            case DE_ID_TK_CREATE_TEXT:
                static_cast<DETkCreateTextInfo*>(argument)->handle = reinterpret_cast<sTKHandle*>(new Text);
                return 1;
            case DE_ID_TK_DESTROY_TEXT:
                delete reinterpret_cast<Text*>(argument);
                return 1;
            case DE_ID_TK_PARSE_TEXT: {
                auto* info = static_cast<DETkParseTextInfo*>(argument);
                if (info->handle == nullptr) return -1;
                std::u16string markup = info->markup ? info->markup : u"";
                if (markup.find(u"<bad") != std::u16string::npos) return -1;
                reinterpret_cast<Text*>(info->handle)->markup = markup;
                return 1;
            }
            case DE_ID_TK_SERIALIZE_TEXT: {
                auto* info = static_cast<DETkSerializeTextInfo*>(argument);
                if (info->handle == nullptr) return -1;
                const std::u16string& m = reinterpret_cast<Text*>(info->handle)->markup;
                info->out->write(info->out->user, m.data(), static_cast<int>(m.size()));
                return 1;
            }
            case DE_ID_TK_INVALIDATE_TEXT:
                ++invalidations();
                return 1;
            case DE_ID_TK_SET_FACET_ATTRIBUTE: {
                auto* info = static_cast<DETkSetFacetAttributeInfo*>(argument);
                reinterpret_cast<Text*>(info->handle)->attributes[info->attribute] = info->value;
                return 1;
            }
            case DE_ID_TK_GET_FACET_ATTRIBUTE: {
                auto* info = static_cast<DETkGetFacetAttributeInfo*>(argument);
                auto& attributes = reinterpret_cast<Text*>(info->handle)->attributes;
                auto it = attributes.find(info->attribute);
                if (it == attributes.end()) return -1;
                info->out->write(info->out->user, it->second.data(), static_cast<int>(it->second.size()));
                return 1;
            }
            default:
                return -1;
        }
    }
    static bool registerClass() {
        invalidations() = 0;
        return DERegisterClass(DE_ID_TEXT_INTERFACE, DE_ID_OBJECT, 0, &proc) > 0;
    }
};

// The view class "view": accepts any attribute ("layers" among them) and
// places a homogeneous point at (x / w, y / w) in its own units.
struct FakeView {
    static int classId() { return DEGetStringIndex(u"view", 1); }
    static int layersId() { return DEGetStringIndex(u"layers", 1); }
    static int proc(sDEObject* object, int message, void* argument) {
        if (object == nullptr) return object_proc(object, message, argument);
        if (message == DE_ID_QUERY_ACCEPT_ATTRIBUTE) return 1;
        if (message == DE_ID_CALCULATE_LABEL_OFFSET) {
            auto* info = static_cast<DECalculateLabelOffsetInfo*>(argument);
            if (info->anchor[3] == 0.0) return 0;
            info->dx = info->anchor[0] / info->anchor[3];
            info->dy = info->anchor[1] / info->anchor[3];
            return 1;
        }
        return object_proc(object, message, argument);
    }
    static bool registerClass() {
        layersId();
        return DERegisterClass(classId(), DE_ID_OBJECT, 0, &proc) > 0;
    }
};

// A label relation whose anchor is kept in its data part ("anchored_label").
// move_label_anchor answers 1 without moving; moves counts the calls.
struct AnchoredLabel {
    static int classId() { return DEGetStringIndex(u"anchored_label", 1); }
    static int& moves() {
        static int count = 0;
        return count;
    }
    static int proc(sDEObject* object, int message, void* argument) {
        DEMessageProc base = DEGetClassMessageProc(DE_ID_LABEL_RELATION);
        if (object == nullptr) return base(object, message, argument);
        auto* anchor = static_cast<DELabelAnchorInfo*>(DEGetRep(object, classId()));
        if (message == DE_ID_NOTIFY_CREATION) *anchor = DELabelAnchorInfo{0.0, 0.0, 0.0, 1.0};
        if (message == DE_ID_GET_LABEL_ANCHOR) {
            *static_cast<DELabelAnchorInfo*>(argument) = *anchor;
            return 1;
        }
        if (message == DE_ID_MOVE_LABEL_ANCHOR) {
            ++moves();
            return 1;
        }
        return base(object, message, argument);
    }
    static bool registerClass() {
        moves() = 0;
        return DERegisterClass(classId(), DE_ID_LABEL_RELATION, sizeof(DELabelAnchorInfo), &proc) > 0;
    }
    static void setAnchor(sDEObject* relation, double x, double y, double z) {
        *static_cast<DELabelAnchorInfo*>(DEGetRep(relation, classId())) = DELabelAnchorInfo{x, y, z, 1.0};
    }
};

// Drawn classes on gobject: "test_point" (mask 0x9007) and "test_plane"
// (mask 0x9780: surface style, thickness, colours, layers, gstate).
template <unsigned Mask>
struct DrawnClass {
    static int& id() {
        static int value = 0;
        return value;
    }
    static int proc(sDEObject* object, int message, void* argument) {
        DEMessageProc base = DEGetClassMessageProc(DE_ID_GOBJECT);
        if (object != nullptr && message == DE_ID_NOTIFY_CREATION) {
            unsigned mask = Mask;
            return base(object, message, &mask);
        }
        return base(object, message, argument);
    }
    static bool registerClass(const DEWChar* name) {
        id() = DEGetStringIndex(name, 1);
        return DERegisterClass(id(), DE_ID_GOBJECT, 0, &proc) > 0;
    }
};
using TestPoint = DrawnClass<0x9007u>;
using TestPlane = DrawnClass<0x9780u>;

// A container accepting any member and attribute ("test_document").
struct FakeDocument {
    static int classId() { return DEGetStringIndex(u"test_document", 1); }
    static int proc(sDEObject* object, int message, void* argument) {
        if (object != nullptr && (message == DE_ID_QUERY_ACCEPT_MEMBER || message == DE_ID_QUERY_ACCEPT_ATTRIBUTE))
            return 1;
        return object_proc(object, message, argument);
    }
    static bool registerClass() { return DERegisterClass(classId(), DE_ID_OBJECT, 0, &proc) > 0; }
    static sDEObject* create(sDEObject* owner = nullptr) { return DECreateObject(classId(), owner, nullptr); }
};

// Records every label drawn through the device's text callback.
struct RecordingDevice {
    struct Call {
        void* user;
        sTKHandle* text;
        double anchor[4];
        double offsetX;
        double offsetY;
        bool anchored;
        int* pickedFacet;
        int* anchorId;
    };
    std::vector<Call> calls;
    DEGraphicDevice device{};

    RecordingDevice() {
        device.textCallback = &record;
        device.userData = this;
    }
    static void record(void* user, const DEGraphicTextInfo* info) {
        Call call{user, info->textHandle, {0, 0, 0, 0}, info->offsetX, info->offsetY, info->anchored,
                  info->pickedFacet, info->anchorId};
        for (int i = 0; i < 4; ++i) call.anchor[i] = info->anchorPoint[i];
        static_cast<RecordingDevice*>(user)->calls.push_back(call);
    }
};

}  // namespace ovxtest

#endif
