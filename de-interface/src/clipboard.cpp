// The clipboard class: the engine's clipboard. It keeps one byte string per
// clipboard format and passes every request on to its system member, which
// exchanges the same formats with the system's clipboard; without one it is
// a plain container in memory.
#include <ovxinterface/DEClipboard.h>

#include <map>
#include <string>

#include "InterfaceClasses.h"

namespace de {

namespace {

// Requests arrive as messages at clipboard_proc, which fetches the instance data and keeps
// exceptions inside; dispatch then handles lifetime, membership and the data requests and leaves
// other messages to baseProc. Set, get and has check their record through dataRequest and answer
// -1 for a bad one. A lookup tries the format map first and asks the system member only when the
// map lacks the format, while set, clear and flush reach the system member too. The map exists
// from the creation notification to the destruction notification, and the requests rely on that.
DEMessageProc baseProc = nullptr;

// The instance data: the format map (owned) and the system member.
struct ClipboardRep {
    std::map<int, std::string>* formats;
    // Borrowed: set when a system clipboard joins as a member, null again once it leaves; nothing
    // here destroys it.
    sDEObject* system;
};

constexpr const DEWChar* kSource = u"clipboard.cpp";

bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

// Relies on rich text having the lowest and interobj the highest value; a format outside that
// range is refused by set, get and has alike.
bool knownFormat(int format) { return format >= DE_CLIPBOARD_RICH_TEXT && format <= DE_CLIPBOARD_INTEROBJ; }

// The record of a data request: present, with a format the clipboard knows.
DEClipboardData* dataRequest(void* argument, int line) {
    auto* data = static_cast<DEClipboardData*>(argument);
    // The line comes from the caller, so a failed check points at the request that was made and
    // not at this helper.
    if (DEFailsHere(data != nullptr, kSource, line, u"clipboardData != 0")) return nullptr;
    if (DEFailsHere(knownFormat(data->format), kSource, line, u"format >= 0 && format <= 6")) return nullptr;
    return data;
}

int forward(const ClipboardRep* rep, int message, void* argument, int withoutSystem) {
    // withoutSystem is the answer when there is no system member: 0 for data requests, 1 for clear
    // and flush, which then count as done.
    return rep->system != nullptr ? DEProcessMessage(rep->system, message, argument) : withoutSystem;
}

int setData(ClipboardRep* rep, void* argument) {
    DEClipboardData* data = dataRequest(argument, __LINE__);
    if (data == nullptr) return -1;
    if (DEFailsHere(data->data != nullptr, kSource, __LINE__, u"clipboardData->mData!=0")) return -1;
    // Local file names come only from the system's side.
    if (data->format == DE_CLIPBOARD_LOCAL_FILES) return 0;
    (*rep->formats)[data->format] = data->data;
    // The answer of the system member is ignored: the map already holds the string, so the request
    // succeeds either way.
    forward(rep, DE_ID_SET_CLIPBOARD_DATA, data, 0);
    return 1;
}

int getData(ClipboardRep* rep, void* argument) {
    DEClipboardData* data = dataRequest(argument, __LINE__);
    if (data == nullptr) return -1;
    const auto found = rep->formats->find(data->format);
    if (found != rep->formats->end()) {
        // Points into the string owned by the map, so it is good only until this format is set
        // again, the clipboard is cleared or the object is destroyed.
        data->data = found->second.c_str();
        return 1;
    }
    // Reset first, so that a caller does not find an old pointer in the record when there is no
    // system member to fill it.
    data->data = nullptr;
    return forward(rep, DE_ID_GET_CLIPBOARD_DATA, data, 0);
}

int hasData(ClipboardRep* rep, void* argument) {
    DEClipboardData* data = dataRequest(argument, __LINE__);
    if (data == nullptr) return -1;
    if (rep->formats->count(data->format) != 0) return 1;
    return forward(rep, DE_ID_HAS_CLIPBOARD_DATA, data, 0);
}

int dispatch(sDEObject* clipboard, ClipboardRep* rep, int message, void* argument) {
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            rep->formats = new std::map<int, std::string>();
            rep->system = nullptr;
            DESetObjectStateBits(clipboard, DE_STATE_DEFINED | DE_STATE_NO_SERIALIZE,
                                 DE_STATE_DEFINED | DE_STATE_NO_SERIALIZE);
            break;
        case DE_ID_NOTIFY_DESTRUCTION:
            delete rep->formats;
            // The null map is what clipboard_proc tests to send later messages straight to the
            // base class.
            rep->formats = nullptr;
            rep->system = nullptr;
            break;
        case DE_ID_NOTIFY_MEMBER_ADDED: {
            auto* member = static_cast<sDEObject*>(argument);
            // The first system clipboard keeps the place; another one is ignored until that one is
            // removed.
            if (isA(member, DE_ID_SYSTEM_CLIPBOARD) && rep->system == nullptr) rep->system = member;
            break;
        }
        case DE_ID_NOTIFY_MEMBER_REMOVED:
            if (argument != nullptr && argument == rep->system) rep->system = nullptr;
            break;
        case DE_ID_QUERY_ACCEPT_MEMBER: {
            auto* query = static_cast<const DEQueryAcceptMemberInfo*>(argument);
            if (DEFailsHere(query != nullptr, kSource, __LINE__, u"qam != 0")) return -1;
            // Answers 1 only while the place is free. Other classes are left to the base class.
            if (DEIsClassA(query->classId, DE_ID_SYSTEM_CLIPBOARD) > 0) return rep->system == nullptr ? 1 : 0;
            break;
        }
        case DE_ID_SET_CLIPBOARD_DATA:
            return setData(rep, argument);
        case DE_ID_GET_CLIPBOARD_DATA:
            return getData(rep, argument);
        case DE_ID_HAS_CLIPBOARD_DATA:
            return hasData(rep, argument);
        case DE_ID_CLEAR_CLIPBOARD:
            rep->formats->clear();
            return forward(rep, message, argument, 1);
        case DE_ID_FLUSH_CLIPBOARD:
            // Unlike clear, flush leaves the map as it is.
            return forward(rep, message, argument, 1);
        default:
            break;
    }
    return baseProc(clipboard, message, argument);
}

int clipboard_proc(sDEObject* object, int message, void* argument) {
    if (object == nullptr) return baseProc(object, message, argument);
    auto* rep = static_cast<ClipboardRep*>(DEGetRep(object, DE_ID_CLIPBOARD));
    if (DEFailsHere(rep != nullptr, kSource, __LINE__, u"rep != 0")) return -1;
    // Before its creation and after its destruction only the base class answers.
    if (rep->formats == nullptr && message != DE_ID_NOTIFY_CREATION) return baseProc(object, message, argument);
    try {
        return dispatch(object, rep, message, argument);
    } catch (...) {
        // Growing the map or copying a string can throw; the sender gets -1 instead of an
        // exception crossing the message call.
        return -1;
    }
}

}  // namespace

bool register_clipboard() {
    return registerInterfaceClass(DE_ID_CLIPBOARD, DE_ID_OBJECT, sizeof(ClipboardRep), &clipboard_proc, &baseProc,
                                  kSource, __LINE__);
}

}  // namespace de
