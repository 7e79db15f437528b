// Label typing: the keys typed for the document's label-edit target change
// the name part of its name label (the text before an embedded live part),
// Control+Space toggles a live coordinates part, the first character typed
// for an object without name label makes one and finds it a free place in
// the active 3D view, and an emptied name removes the label.
#include "LabelTyping.h"

#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DETextKit.h>
#include <ovxinterface/DEViews.h>

#include <string>

#include "CopyPaste.h"
#include "Document.h"
#include "InterfaceClasses.h"
#include "InterfaceSupport.h"
#include "Picking.h"
#include "WorkspaceLayout.h"

namespace de {

namespace {

// Where the live part of a label text starts.
constexpr char16_t kLivePart[] = u"<zkobject";
// Tries at finding a free place for a new label, and the radius schedule
// of the random rays around the view's centre.
constexpr int kPlacementTries = 5000;
constexpr double kFirstRadius = 0.1;
constexpr double kRadiusStep = 0.0002;
// Names longer than this are refused: a name is a few words at most.
constexpr std::size_t kMaxNameLength = 1024;

bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition, u"LabelTyping.cpp", line, text) != 0;
}

bool isBlank(char16_t c) {
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether every surrogate of the text is half of a pair.
bool pairedSurrogates(const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            ++i;
            continue;
        }
        if (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) return false;
    }
    return true;
}

// The code units of the character that ends at (before) or starts at
// (after) the position: two for a surrogate pair.
std::size_t unitsBefore(const std::u16string& text, std::size_t at) {
    if (at >= 2 && isLowSurrogate(text[at - 1]) && isHighSurrogate(text[at - 2])) return 2;
    return at >= 1 ? 1 : 0;
}
std::size_t unitsAfter(const std::u16string& text, std::size_t at) {
    if (at + 1 < text.size() && isHighSurrogate(text[at]) && isLowSurrogate(text[at + 1])) return 2;
    return at < text.size() ? 1 : 0;
}

// Every run of blanks becomes one space; the cursor follows the text.
std::u16string collapseBlanks(const std::u16string& text, std::size_t* cursor) {
    std::u16string out;
    std::size_t moved = cursor != nullptr ? *cursor : 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool blank = isBlank(text[i]);
        if (blank && !out.empty() && out.back() == u' ') {
            if (cursor != nullptr && i < *cursor) --moved;
            continue;
        }
        out += blank ? u' ' : text[i];
    }
    if (cursor != nullptr) *cursor = moved;
    return out;
}

// A composed text without its outer blanks, its inner runs of blanks made
// one space.
std::u16string trimmedComposition(const std::u16string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    return collapseBlanks(text.substr(first, last - first), nullptr);
}

std::u16string labelText(sDEObject* label) {
    TextSink sink;
    if (label != nullptr) TKGetLabelText(getTextHandle(label), sink.stream());
    return sink.text;
}

std::u16string coordinatesFacet(sDEObject* object) {
    TextSink sink;
    if (DEProcessMessage(object, DE_ID_GET_COORDINATES_FACET, sink.stream()) < 1) return {};
    return sink.text;
}

// The object named and its name label: a label names what its relation
// shows; whether it can take a name.
struct NamedObject {
    sDEObject* object = nullptr;
    sDEObject* label = nullptr;
    bool nameable = true;
};

bool namedObjectOf(sDEObject* object, NamedObject& named) {
    if (isA(object, DE_ID_GLABEL)) {
        sDEObject* relation = DEGetControllingRelation(object);
        named.label = object;
        named.object = relation != nullptr ? DEGetAttributeElement(relation, DE_ID_IN_OBJECT, 0) : nullptr;
        named.nameable = relation != nullptr && (DEGetAttributeSize(relation, DE_ID_IN_TARGET) > 0 ||
                                                 DEGetAttributeSize(relation, DE_ID_IN_OBJECT) > 0);
    } else {
        named.object = object;
        named.label = getNameLabel(object);
    }
    if (named.object == nullptr && named.label == nullptr) return false;
    return !named.nameable || named.label != nullptr ||
           DEProcessMessage(named.object, DE_ID_QUERY_ACCEPT_NAME_LABEL, nullptr) > 0;
}

// The text being edited: its name part, its live part and the key's place.
struct LabelEdit {
    std::u16string name;
    std::u16string live;
    std::size_t cursor = 0;
};

// Applies one key to the edit; false when the key does not apply. A
// composition stands for the composed characters just before the cursor, so
// a key that edits the name itself ends a running one first: the composed
// text stays as it is, and the next composition replaces nothing typed.
bool applyKey(Document& document, const DEProcessInputEventInfo& key, const NamedObject& named, LabelEdit& edit) {
    std::u16string& name = edit.name;
    std::size_t& cursor = edit.cursor;
    int& composing = document.labelIMLength;
    switch (key.keyKind) {
        case DE_KEY_CHARACTER: {
            const int c = key.keyChar;
            if (c <= 0 || c > 0xFFFF || isHighSurrogate(static_cast<char16_t>(c)) ||
                isLowSurrogate(static_cast<char16_t>(c)) || name.size() >= kMaxNameLength)
                return false;
            composing = -1;
            name.insert(cursor++, 1, static_cast<char16_t>(c));
            return true;
        }
        case DE_KEY_BACKSPACE: {
            composing = -1;
            const std::size_t units = unitsBefore(name, cursor);
            name.erase(cursor - units, units);
            cursor -= units;
            return true;
        }
        case DE_KEY_DELETE:
            composing = -1;
            name.erase(cursor, unitsAfter(name, cursor));
            return true;
        case DE_KEY_LEFT:
            if (composing >= 0 || cursor == 0) return false;
            cursor -= unitsBefore(name, cursor);
            return true;
        case DE_KEY_RIGHT:
            if (composing >= 0 || cursor >= name.size()) return false;
            cursor += unitsAfter(name, cursor);
            return true;
        case DE_KEY_CONTROL_SPACE: {
            if (!named.nameable) return false;
            if (!edit.live.empty()) {
                edit.live.clear();
                return true;
            }
            const std::u16string facet = coordinatesFacet(named.object);
            if (facet.empty()) return false;
            edit.live = u"<zkobject index=0 facet=" + facet + u" precision=1 approx=1></zkobject>";
            return true;
        }
        case DE_KEY_COMPOSITION_START:
            composing = 0;
            return true;
        case DE_KEY_COMPOSITION:
        case DE_KEY_COMPOSITION_END: {
            if (fails(composing >= 0, __LINE__, u"mLabelIMLength>=0") ||
                fails(key.keyText != nullptr, __LINE__, u"key->imString!=0"))
                return false;
            std::u16string composed = key.keyText;
            if (key.keyKind == DE_KEY_COMPOSITION) composed = trimmedComposition(composed);
            const std::size_t replaced = static_cast<std::size_t>(composing);
            if (!pairedSurrogates(composed) || name.size() - replaced + composed.size() > kMaxNameLength)
                return false;
            name.replace(cursor - replaced, replaced, composed);
            cursor = cursor - replaced + composed.size();
            composing = key.keyKind == DE_KEY_COMPOSITION ? static_cast<int>(composed.size()) : -1;
            return true;
        }
        default:
            return false;
    }
}

// A new name label of object, placed in the active 3D view: the last pick
// ray first, then random rays ever farther from the view's centre until
// the label finds a free place. Null when there is none.
sDEObject* createNameLabel(Document& document, sDEObject* object) {
    sDEObject* owner = DEGetOwner(object);
    sDEObject* view = getActiveView(owner);
    sDEObject* layer = getDefaultLayer(owner);
    if (!isA(view, DE_ID_GVIEW3) || layer == nullptr) return nullptr;
    DEGView3Info info{};
    if (fails(DEProcessMessage(view, DE_ID_GET_GVIEW3_INFO, &info) >= 0, __LINE__, u"status >= 0")) return nullptr;
    const int labelClass = DEProcessMessage(object, DE_ID_GET_LABEL_RELATION_CLASS, nullptr);
    if (labelClass <= 0) return nullptr;
    sDEObject* relation = DECreateObject(labelClass, owner, nullptr);
    sDEObject* label = relation != nullptr ? DECreateObject(DE_ID_GLABEL, owner, nullptr) : nullptr;
    if (fails(relation != nullptr && label != nullptr, __LINE__, u"r!=0")) {
        if (relation != nullptr) DEDestroyObject(relation);
        return nullptr;
    }
    DESetObjectStateBits(label, DE_STATE_NO_PICKING, 0);
    DESetReplayID(label, DEGetReplayID(object));
    DESetAttribute(label, DE_ID_GRAPHIC_LAYERS, 1, &layer);
    DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &object);
    DESetAttribute(relation, DE_ID_OUT_LABEL, 1, &label);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    DEAssignID(relation);
    DEAssignID(label);
    DEScheduleUpdateActivity(relation);
    DEScheduleUpdateActivity(label);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    DEPickList& ray = document.lastPick;
    for (int i = 0; i < kPlacementTries; ++i) {
        const bool lastRay = i == 0 && document.lastPickValid && ray.hasRay;
        if (!lastRay && !makeRandomPickRay(&info, &ray, kFirstRadius + kRadiusStep * i)) continue;
        if (DEProcessMessage(relation, DE_ID_MOVE_LABEL_ANCHOR, &ray) <= 0) continue;
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        DELabelAnchorInfo anchor{0, 0, 0, 1};
        if (DEProcessMessage(relation, DE_ID_GET_LABEL_ANCHOR, &anchor) > 0) return label;
    }
    DEDestroyObject(label);
    DEDestroyObject(relation);
    return nullptr;
}

}  // namespace

bool processLabelInputEvent(sDEObject* object, Document& document, const DEProcessInputEventInfo* key,
                            bool constructing) {
    if (key == nullptr || object == nullptr) return false;
    bool newTarget = false;
    if (object != document.labelTarget) {
        if (key->keyKind == DE_KEY_BACKSPACE || key->keyKind == DE_KEY_DELETE) return false;
        document.labelTarget = object;
        document.labelIMLength = -1;
        document.labelCursor = -1;
        newTarget = true;
    }
    NamedObject named;
    if (!namedObjectOf(object, named)) return false;

    LabelEdit edit;
    const std::u16string text = labelText(named.label);
    const std::size_t live = text.find(kLivePart);
    edit.name = text.substr(0, live);
    if (live != std::u16string::npos) edit.live = text.substr(live);
    if (document.labelCursor < 0 || static_cast<std::size_t>(document.labelCursor) > edit.name.size())
        document.labelCursor = static_cast<int>(edit.name.size());
    if (document.labelIMLength > document.labelCursor) document.labelIMLength = 0;
    edit.cursor = static_cast<std::size_t>(document.labelCursor);

    // A key that is not taken leaves the editing state as it was.
    const int cursorBefore = document.labelCursor;
    const int composingBefore = document.labelIMLength;
    if (!applyKey(document, *key, named, edit)) {
        document.labelIMLength = composingBefore;
        return false;
    }
    if (document.labelIMLength < 0) {
        edit.name = collapseBlanks(edit.name, &edit.cursor);
        if (!edit.name.empty() && edit.name.front() == u' ') {
            edit.name.erase(0, 1);
            if (edit.cursor > 0) --edit.cursor;
        }
    }
    document.labelCursor = static_cast<int>(edit.cursor);
    const std::u16string result = edit.name + edit.live;

    if (result.empty()) {
        if (named.label == nullptr || constructing) {
            document.labelCursor = cursorBefore;
            document.labelIMLength = composingBefore;
            return false;
        }
        ObjectSet doomed;
        doomed.insert(named.label);
        return deleteObjectsWithDependents(document.object, doomed.get());
    }
    sDEObject* label = named.label;
    if (label == nullptr) {
        label = createNameLabel(document, named.object);
        if (label == nullptr) return false;
    } else if (newTarget) {
        // A label named right after a construction goes where the user clicked.
        sDEObject* relation = DEGetControllingRelation(label);
        if (relation != nullptr && document.lastPickValid && document.lastPick.hasRay)
            DEProcessMessage(relation, DE_ID_MOVE_LABEL_ANCHOR, &document.lastPick);
    }
    TKSetLabelText(getTextHandle(label), result.c_str());
    DENotifyObservers(label, DE_EVENT_VALUE_CHANGED);
    return true;
}

}  // namespace de
