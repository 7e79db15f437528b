// The document record: its special members, document sets and values, value
// elements, and the document's message protocol.
#include "Document.h"

#include <ovxbase/DEHelpers.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEValueText.h>
#include <ovxinterface/DEClipboard.h>

#include <charconv>

#include "CopyPaste.h"
#include "Feedback.h"
#include "InterfaceClasses.h"
#include "InterfaceSupport.h"
#include "LabelTyping.h"
#include "MenuCommands.h"
#include "RenderPasses.h"
#include "SelectionServices.h"
#include "WorkspaceLayout.h"

namespace de {

namespace {

// The state bits a set gives its members.
constexpr unsigned kSetBits[DE_DOCUMENT_SET_COUNT] = {
    DE_STATE_HIGHLIGHTED, DE_STATE_SELECTED, DE_STATE_GRAYED | DE_STATE_NO_SERIALIZE | DE_STATE_NO_PICKING,
    DE_STATE_SELECTED, 0};

// A null object belongs to no class here, so callers can test a pointer without checking it first.
// Only an answer above zero from DEIsA counts as yes.
bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

// Finds a direct member by its string-table name. DEGetMemberByID can also find an object further
// up the owner chain, so the result counts only when its owner is exactly the given one. Callers
// that want the inherited object call DEGetMemberByID themselves, as activateTool does for its
// fallback.
sDEObject* namedMember(sDEObject* owner, const DEWChar* name) {
    if (owner == nullptr) return nullptr;
    const int id = DEGetStringIndex(name, 0);
    if (id < 1) return nullptr;
    sDEObject* member = DEGetMemberByID(owner, id);
    return member != nullptr && DEGetOwner(member) == owner ? member : nullptr;
}

// Set numbers index both sets and kSetBits, so handleSetMessage checks them here before
// insertInSet, toggleInSet or clearSet uses them unchecked.
bool validSet(int set) { return set >= 0 && set < DE_DOCUMENT_SET_COUNT; }

// The text of a string-table key, found up the owner chain.
std::u16string stringOfKey(sDEObject* from, const DEWChar* key) {
    // An index below 1 means that the key is not usable, and the lookup is then skipped. The
    // result stays empty in that case and also when no object carries the key.
    const int id = DEGetStringIndex(key, 0);
    sDEObject* text = id > 0 ? DEGetMemberByID(from, id) : nullptr;
    std::u16string result;
    if (text == nullptr) return result;
    // The stream callback gets a pointer and a count, so the text is appended by length. Appending
    // rather than assigning keeps the text whole if it arrives in several pieces. The lambda
    // captures nothing, because it must convert to a plain function pointer; the string reaches it
    // as the user pointer.
    sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                         static_cast<std::u16string*>(user)->append(chars, chars + count);
                     },
                     &result};
    DEProcessMessage(text, DE_ID_GET_STRING_VALUE, &out);
    return result;
}

// Collects the object's label in the same way as stringOfKey. An object that writes nothing to the
// stream gives an empty string.
std::u16string labelOf(sDEObject* object) {
    std::u16string result;
    sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                         static_cast<std::u16string*>(user)->append(chars, chars + count);
                     },
                     &result};
    DEProcessMessage(object, DE_ID_GET_OBJECT_LABEL, &out);
    return result;
}

// Gives the word that serializeValues writes. parseValue reads both "starting" and "running" back
// as state 1, so a document stored while running (2) comes back as starting (1).
const DEWChar* animationStateText(int state) {
    switch (state) {
        case 1:
            return u"starting";
        case 2:
            return u"running";
        default:
            return u"stopped";
    }
}

// The object a member names through references, when it is a tool bar.
sDEObject* toolbarNamed(sDEObject* member) {
    // The member is followed to its target before the class test, so a reference to anything other
    // than a tool bar gives null, as does a missing member.
    sDEObject* target = member != nullptr ? DEDereference(member) : nullptr;
    return isA(target, DE_ID_TOOLBAR) ? target : nullptr;
}

}  // namespace

// The document's tool bar: kept when it has one (a stored "embedded_toolbar"
// becomes it on reading), else a copy of the tool bar its reference
// "document_toolbar" names, or else the application's default one; never
// written with the document. 1, 0 without a prototype, -1 when the
// prototype names no tool bar.
int Document::setDocumentToolbar() {
    if (toolbar != nullptr) return 1;
    sDEObject* prototype = namedMember(object, u"document_toolbar");
    if (prototype != nullptr) {
        // Only the document's own reference is kept out of undo. The default found through the
        // owner belongs to others and keeps its state bits.
        DESetObjectStateBits(prototype, DE_STATE_NO_UNDO, DE_STATE_NO_UNDO);
    } else if (sDEObject* documentOwner = currentOwner()) {
        const int id = DEGetStringIndex(u"default_document_toolbar", 0);
        prototype = id > 0 ? DEGetMemberByID(documentOwner, id) : nullptr;
    }
    if (prototype == nullptr) return 0;
    // DEFailsHere answers true when the condition does not hold, so each of these lines leaves the
    // method with -1 at the first broken expectation: the prototype must be a reference, it must
    // lead somewhere, and its target must be a tool bar.
    if (DEFailsHere(isA(prototype, DE_ID_REF), u"Document.cpp", __LINE__, u"DEIsA(r,DE_C_REF)>0")) return -1;
    sDEObject* source = DEDereference(prototype);
    if (DEFailsHere(source != nullptr, u"Document.cpp", __LINE__, u"r != 0")) return -1;
    if (DEFailsHere(isA(source, DE_ID_TOOLBAR), u"Document.cpp", __LINE__, u"DEIsA(r,DE_C_TOOLBAR)>0")) return -1;
    sDEObjectSet* set = DECreateObjectSet();
    sDECloneTable* table = DECreateCloneTable();
    // Cloning goes ahead only when the set and the table both exist and the source went into the
    // set. The clone is made with the document as its target. Nothing here assigns toolbar: that
    // happens in processMessage when DE_ID_NOTIFY_MEMBER_ADDED reports the new member.
    if (!DEFailsHere(set != nullptr, u"Document.cpp", __LINE__, u"cSet != 0") &&
        !DEFailsHere(table != nullptr, u"Document.cpp", __LINE__, u"cTable != 0") &&
        DEInsertObjectInSet(set, source) >= 0)
        DECloneObjects(set, table, object, 0);
    // Both helpers are released whether or not the cloning ran, each only if it was created.
    if (table != nullptr) DEDestroyCloneTable(table);
    if (set != nullptr) DEDestroyObjectSet(set);
    // This is the check that the clone really arrived as a member. It also covers the failures
    // above that merely skipped the cloning.
    if (DEFailsHere(toolbar != nullptr, u"Document.cpp", __LINE__, u"mToolbar != 0")) return -1;
    DESetObjectStateBits(toolbar, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
    return 1;
}

// The old tool bar is forgotten, not destroyed: a stored one stays with the
// document. Without a new one the old one stays the document's.
int Document::reloadDocumentToolbar() {
    // The pointer must be null before setDocumentToolbar runs. Otherwise that method returns 1 at
    // once, and queryAcceptMember would refuse the new tool bar because the document already has
    // one.
    sDEObject* old = toolbar;
    toolbar = nullptr;
    const int answer = setDocumentToolbar();
    // The answer still reports what setDocumentToolbar said, so a caller can get 0 or -1 while the
    // old tool bar stays in use.
    if (toolbar == nullptr) toolbar = old;
    return answer;
}

// Reports three possible sources, each null when absent or not a tool bar. The default and the
// document's tool bar are reached through references, while the embedded one is itself a member of
// the document. The tool bar in use now is not reported as such.
int Document::getToolbarsInfo(DEToolbarsInfo* info) {
    if (DEFailsHere(info != nullptr, u"Document.cpp", __LINE__, u"dti != 0")) return -1;
    const int defaultId = DEGetStringIndex(u"default_document_toolbar", 0);
    sDEObject* documentOwner = currentOwner();
    info->defaultToolbar =
        toolbarNamed(documentOwner != nullptr && defaultId > 0 ? DEGetMemberByID(documentOwner, defaultId) : nullptr);
    sDEObject* embedded = namedMember(object, u"embedded_toolbar");
    info->embeddedToolbar = isA(embedded, DE_ID_TOOLBAR) ? embedded : nullptr;
    info->documentToolbar = toolbarNamed(namedMember(object, u"document_toolbar"));
    return 1;
}

int Document::languageChanged() {
    forwardToWindow(DE_ID_NOTIFY_LANGUAGE_CHANGED, nullptr, 0);
    // Activating the tool again goes through activateTool, so it also empties set 1. With no
    // active tool the argument is null, which selects the default tool.
    send(DE_ID_ACTIVATE_TOOL, activeTool);
    // Label relations are scheduled to operate again, so that their results are worked out anew
    // after the change of language.
    for (sDEObject* label : membersOfClass(object, DE_ID_LABEL_RELATION)) DEScheduleOperate(label);
    return 1;
}

int Document::copyToClipboard(const DECopyToClipboardInfo* info) {
    if (DEFailsHere(info != nullptr, u"Document.cpp", __LINE__, u"ctc != 0")) return -1;
    if (DEFailsHere(info->clipboard != nullptr, u"Document.cpp", __LINE__, u"ctc->clipboard != 0")) return -1;
    // A format other than the document format is not an error: it answers 0, the same as a copy
    // that did not succeed. Only a missing argument or clipboard gives -1.
    if (info->format != DE_CLIPBOARD_DOCUMENT) return 0;
    return copyDocumentToClipboard(object, info->part, info->clipboard) ? 1 : 0;
}

Document::Document(sDEObject* documentObject) : object(documentObject) {}

Document::~Document() {
    // The replay is ended and the two stacks are cleared in the destructor's body, while all the
    // members of this record still exist. Members are destroyed only after the body has finished.
    quitReplayConstruction(*this);
    clearDocumentStack(undoList);
    clearDocumentStack(redoList);
    snapshot.reset();
}

void Document::setDirty(bool flag) {
    // Setting the flag to the value it already has sends no title update and leaves savedPosition
    // alone.
    if (flag == dirty) return;
    dirty = flag;
    // The title is sent after the flag has changed, because setWindowTitle passes the current flag
    // on to the window.
    send(DE_ID_SET_WINDOW_TITLE);
    // Becoming clean marks the present depth of the undo list as the saved one. With 5 steps in
    // undoList, savedPosition becomes 5.
    if (!dirty) savedPosition = static_cast<int>(undoList.size());
}

// A document takes at most one window and one tool bar, and no bitmap as a member. A second window
// or tool bar is refused for as long as the pointer to the first is set, so memberRemoved has to
// clear those pointers before a replacement can come in.
int Document::queryAcceptMember(const DEQueryAcceptMemberInfo* info) {
    if (DEFailsHere(info != nullptr, u"Document.cpp", __LINE__, u"qam != 0")) return -1;
    if (DEIsClassA(info->classId, DE_ID_DOCUMENT_WINDOW) > 0) return window == nullptr ? 1 : 0;
    if (DEIsClassA(info->classId, DE_ID_TOOLBAR) > 0) return toolbar == nullptr ? 1 : 0;
    return DEIsClassA(info->classId, DE_ID_BITMAP) > 0 ? 0 : 1;
}

// Drops each pointer this record holds to a leaving member, so that later messages do not reach an
// object that is gone. A new field that points at a member needs a line here too.
int Document::memberRemoved(sDEObject* member) {
    if (labelTarget == member) labelTarget = nullptr;
    if (contextSelected == member) contextSelected = nullptr;
    if (lastReceiver == member) lastReceiver = nullptr;
    if (dragObject == member) dragObject = nullptr;
    if (activeTool == member) activeTool = nullptr;
    // A page or view shown alone that goes is shown alone no more.
    if (values.page == member) values.page = nullptr;
    if (values.view == member) values.view = nullptr;
    if (isA(member, DE_ID_WINDOW)) {
        if (window == member) window = nullptr;
    } else if (isA(member, DE_ID_TOOLBAR)) {
        if (toolbar == member) toolbar = nullptr;
    } else if (isA(member, DE_ID_ARROW_TOOL)) {
        if (arrowTool == member) arrowTool = nullptr;
    }
    // The table is searched only for a member with a replay ID while a replay exists. The loop
    // stops straight after the quit message, so it does not go on reading a table that the message
    // may have changed.
    if (replaySize > 0 && DEGetReplayID(member) != 0 && replayTable != nullptr) {
        for (sDEObject* entry : *replayTable) {
            if (entry == member) {
                send(DE_ID_REPLAY_CONSTRUCTION_QUIT);
                break;
            }
        }
    }
    // Entries in these lists are set to null, not removed, so the other entries keep their
    // positions. Code that walks the lists must expect null entries.
    for (auto& entry : temporaries) {
        if (entry == member) entry = nullptr;
    }
    for (auto& entry : createdObjects) {
        if (entry == member) entry = nullptr;
    }
    for (auto& entry : acceptedInputs) {
        if (entry == member) entry = nullptr;
    }
    for (auto& entry : flashReals) {
        if (entry == member) entry = nullptr;
    }
    if (labelTarget == member) labelTarget = nullptr;
    bool wasSelected = false;
    // The member leaves each set that holds it and loses the state bits which that set gave it.
    // Other objects are told only after this loop, so whoever reacts finds the sets without the
    // member.
    for (int set = 0; set < DE_DOCUMENT_SET_COUNT; ++set) {
        if (sets[set].erase(member) > 0) {
            if (kSetBits[set] != 0) DESetObjectStateBits(member, kSetBits[set], 0);
            if (set == 1) wasSelected = true;
        }
    }
    // The owner is told about the changed selection. A document without an owner updates its own
    // layout instead.
    if (wasSelected) {
        if (sDEObject* documentOwner = currentOwner()) {
            DEProcessMessage(documentOwner, DE_ID_NOTIFY_SELECTION_CHANGED, nullptr);
        } else {
            DEUpdateWorkspaceLayoutInfo info{};
            send(DE_ID_UPDATE_WORKSPACE_LAYOUT, &info);
        }
    }
    // A page or view that goes can change what the window shows, so the layout is redone. The
    // pointers in values were cleared above, so the layout no longer finds this member there.
    if (isA(member, DE_ID_VIEW) || isA(member, DE_ID_PAGE)) {
        DEUpdateWorkspaceLayoutInfo info{};
        send(DE_ID_UPDATE_WORKSPACE_LAYOUT, &info);
    }
    return 0;
}

int Document::serializeValues(sDETreeRep* element) {
    char buffer[64];
    // The scale is written with three decimals, so 1.5 becomes "1.500" and finer digits are lost
    // when the document is stored. to_chars ignores the locale, so the decimal sign is always a
    // point.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, values.displayScale, std::chars_format::fixed, 3);
    // to_chars writes no terminating zero, so the string is built from the range up to result.ptr.
    // It must live until the loop ends, because the table below holds only a pointer to its
    // characters.
    const std::u16string scale(buffer, result.ptr);
    const std::pair<int, const DEWChar*> elements[] = {
        {DE_ID_DISPLAY_SCALE, scale.c_str()},
        {DE_ID_REPLAY_CONSTRUCTION_CYCLING_MODE, cyclingMode ? u"on" : u"off"},
        {DE_ID_ANIMATION_STATE, animationStateText(animationState)},
        {DE_ID_ORVELML_VERSION, u"2.1.2 (318,Windows NT)"},
    };
    for (const auto& [id, text] : elements) {
        sDETreeRep* value = DECreateTreeRep(id, text);
        // A failure part of the way leaves the elements inserted so far in the tree. The caller
        // learns of it only by the -1.
        if (DEFailsHere(value != nullptr, u"Document.cpp", __LINE__, u"ve != 0")) return -1;
        DEInsertTreeRepChild(element, value);
    }
    return 0;
}

int Document::parseValue(const sDETreeRep* element) {
    // An element without text is read as empty text, so the parsers below always get a valid
    // pointer.
    const DEWChar* text = element->text != nullptr ? element->text : u"";
    switch (element->elementId) {
        case DE_ID_ORVELML_VERSION:
            version = text;
            // values.version points into the buffer of version, so it has to be set again after
            // each assignment to that string. Copies of values handed out by
            // DE_ID_GET_DOCUMENT_VALUES share this pointer and hold good only until version
            // changes.
            values.version = version.c_str();
            return 1;
        case DE_ID_ANIMATION_STATE: {
            const DEWChar* start = text;
            DESkipSpaces(start, &start);
            std::u16string word(start);
            // Spaces at both ends are dropped before the comparison, so a word followed by a line
            // break still matches. The test for an empty word keeps back() from being called on an
            // empty string.
            while (!word.empty() && (word.back() == u' ' || word.back() == u'\t' || word.back() == u'\n' ||
                                     word.back() == u'\r'))
                word.pop_back();
            // Stored animations resume as state 1, not 2. Any other word, or none, means stopped.
            animationState = word == u"starting" || word == u"running" ? 1 : 0;
            return 1;
        }
        case DE_ID_REPLAY_CONSTRUCTION_CYCLING_MODE:
            // Only the word "on" switches cycling on; other text switches it off without an error.
            cyclingMode = DEParseWord(text, nullptr, u"on") > 0;
            return 1;
        case DE_ID_DISPLAY_SCALE: {
            double scale = 0;
            const int answer = DEParseDouble(text, nullptr, &scale);
            // Text that is not a number leaves the earlier scale in place, and the parser's answer
            // is passed on to the caller.
            if (answer > 0) values.displayScale = scale;
            return answer;
        }
        default:
            // Elements the document does not know go to the base object class. The cast removes
            // const only because a message argument is an untyped, non-const pointer.
            return DEGetClassMessageProc(DE_ID_OBJECT)(object, DE_ID_PARSE_VALUE_ELEMENT,
                                                       const_cast<sDETreeRep*>(element));
    }
}

int Document::setValues(const DEDocumentValuesInfo* info) {
    // The whole record is replaced. A caller that wants to change one field should get the values
    // first, change that field and send everything back.
    values = *info;
    // The version text is copied: the caller's text may not outlive the call.
    if (info->version != nullptr) {
        version = info->version;
        values.version = version.c_str();
    } else {
        version.clear();
        values.version = nullptr;
    }
    return 1;
}

// Only two sets have listeners: a change to set 1 is reported to the owner as a changed selection,
// and a change to set 3 redoes the layout. Changes to sets 0, 2 and 4 are silent.
void Document::notifySetChanged(int set) {
    if (set == 1) {
        if (sDEObject* documentOwner = currentOwner())
            DEProcessMessage(documentOwner, DE_ID_NOTIFY_SELECTION_CHANGED, nullptr);
    } else if (set == 3) {
        DEUpdateWorkspaceLayoutInfo info{};
        send(DE_ID_UPDATE_WORKSPACE_LAYOUT, &info);
    }
}

int Document::insertInSet(DEDocumentSetInfo* info) {
    // An empty request answers 0 before the list is looked at, so a null list is allowed when the
    // count is zero.
    if (info->count <= 0) return 0;
    if (DEFailsHere(info->objects != nullptr, u"Document.cpp", __LINE__, u"dsi->objects != 0")) return -1;
    bool changed = false;
    for (int i = 0; i < info->count; ++i) {
        sDEObject* member = info->objects[i];
        if (member == nullptr) continue;
        // insert reports whether the object was new to the set. For a list holding one new object
        // twice and a null, the first entry sets the bits and marks the change, the second does
        // nothing and the null is skipped, so there is one notification in the end.
        if (sets[info->set].insert(member).second) {
            if (kSetBits[info->set] != 0) DESetObjectStateBits(member, kSetBits[info->set], kSetBits[info->set]);
            changed = true;
        }
    }
    if (changed) notifySetChanged(info->set);
    return 1;
}

int Document::toggleInSet(DEDocumentSetInfo* info) {
    if (info->count <= 0) return 0;
    if (DEFailsHere(info->objects != nullptr, u"Document.cpp", __LINE__, u"dsi->objects != 0")) return -1;
    const unsigned bits = kSetBits[info->set];
    for (int i = 0; i < info->count; ++i) {
        sDEObject* member = info->objects[i];
        if (member == nullptr) continue;
        // Each entry flips on its own: an object listed twice goes in and out again and ends as it
        // began.
        if (sets[info->set].erase(member) > 0) {
            if (bits != 0) DESetObjectStateBits(member, bits, 0);
        } else {
            sets[info->set].insert(member);
            if (bits != 0) DESetObjectStateBits(member, bits, bits);
        }
    }
    // Unlike insertInSet, this notifies even if the list held only nulls.
    notifySetChanged(info->set);
    return 1;
}

int Document::clearSet(int set) {
    // Clearing an empty set succeeds without a notification, so the frequent clearing around tool
    // changes causes no needless updates.
    if (sets[set].empty()) return 1;
    std::set<sDEObject*> members;
    // The set is emptied by the swap before bits change or anyone is told. Code that reacts to the
    // notification sees an empty set, and a second clear from there returns at once.
    members.swap(sets[set]);
    if (kSetBits[set] != 0) {
        for (sDEObject* member : members) DESetObjectStateBits(member, kSetBits[set], 0);
    }
    notifySetChanged(set);
    return 1;
}

int Document::handleSetMessage(int message, void* argument) {
    auto* info = static_cast<DEDocumentSetInfo*>(argument);
    if (DEFailsHere(info != nullptr, u"Document.cpp", __LINE__, u"dsi != 0")) return -1;
    if (DEFailsHere(validSet(info->set), u"Document.cpp", __LINE__, u"set >= 0 && set < 5")) return -1;
    switch (message) {
        case DE_ID_INSERT_IN_DOCUMENT_SET:
            return insertInSet(info);
        case DE_ID_REMOVE_OR_INSERT_IN_DOCUMENT_SET:
            return toggleInSet(info);
        case DE_ID_CLEAR_DOCUMENT_SET:
            return clearSet(info->set);
        case DE_ID_GET_DOCUMENT_SET:
            if (info->enumerator != nullptr && info->enumerator->callback != nullptr) {
                // The callback gets the members of a copy, so it may insert into or remove from
                // the set without upsetting the loop.
                const std::set<sDEObject*> members = sets[info->set];
                for (sDEObject* member : members) info->enumerator->callback(info->enumerator->user, member);
            }
            return 1;
        // processMessage sends only five messages here, so what is left for the default is the
        // size question.
        default:  // get_document_set_size
            return static_cast<int>(sets[info->set].size());
    }
}

// The caller chooses the answer for a document without a window: processMessage uses 0 where
// nothing needed doing and -1 where a result was asked for.
int Document::forwardToWindow(int message, void* argument, int noWindowAnswer) {
    if (window == nullptr) return noWindowAnswer;
    return DEProcessMessage(window, message, argument);
}

int Document::setWindowTitle() {
    if (window == nullptr) return 0;
    std::u16string title = labelOf(object);
    const std::u16string name = stringOfKey(object, u"document_string");
    // The search goes on after the inserted name, so a name that itself contains "${0}" cannot
    // cause an endless loop. With the label "${0} - ${0}" and the name "Doc", the first match at 0
    // gives "Doc - ${0}", the search resumes at 3 and the second match is at 6.
    for (std::size_t at = title.find(u"${0}"); at != std::u16string::npos; at = title.find(u"${0}", at + name.size()))
        title.replace(at, 4, name);
    DESetWindowTitleInfo info{title.c_str(), dirty};
    return DEProcessMessage(window, DE_ID_SET_WINDOW_TITLE, &info);
}

int Document::updateWorkspaceLayout(DEUpdateWorkspaceLayoutInfo* info) {
    // An active text tool is swapped for the default tool before the window lays itself out. The
    // window comes next, and the owner is told last, when the new layout is in place.
    if (isA(activeTool, DE_ID_TEXT_TOOL)) send(DE_ID_ACTIVATE_TOOL, nullptr);
    if (window != nullptr) DEProcessMessage(window, DE_ID_UPDATE_WORKSPACE_LAYOUT, info);
    if (sDEObject* documentOwner = currentOwner())
        DEProcessMessage(documentOwner, DE_ID_NOTIFY_LAYOUT_ACTIVE_CHANGED, nullptr);
    return 0;
}

// Hands the tool to the window and then empties set 1. It does not set activeTool: that changes in
// notifyToolActivated, when DE_ID_NOTIFY_TOOL_ACTIVATED arrives. A null tool asks for the default
// one.
int Document::activateTool(sDEObject* tool) {
    if (tool == nullptr) {
        sDEObject* reference = namedMember(object, u"default_document_tool");
        // The document's own reference has priority. Without one, the search goes up the owner
        // chain, where a shared default can be found.
        if (reference == nullptr) {
            const int id = DEGetStringIndex(u"default_document_tool", 0);
            reference = id > 0 ? DEGetMemberByID(object, id) : nullptr;
        }
        if (DEFailsHere(isA(reference, DE_ID_REF), u"Document.cpp", __LINE__, u"DEIsA(tool,DE_C_REF)>0"))
            return -1;
        tool = DEDereference(reference);
    }
    if (window != nullptr) DEProcessMessage(window, DE_ID_ACTIVATE_TOOL, tool);
    DEDocumentSetInfo clear{1, 0, nullptr, nullptr};
    send(DE_ID_CLEAR_DOCUMENT_SET, &clear);
    return 0;
}

void Document::scheduleRedefinedRelation() {
    if (!isA(activeTool, DE_ID_REDEFINITION_TOOL)) return;
    // The redefinition tool keeps its picked inputs in its attribute "in_object".
    sDEObject* input = DEGetAttributeElement(activeTool, DE_ID_IN_OBJECT, 0);
    // The relation that controls the picked input is scheduled to operate, so its result is worked
    // out again when the redefinition tool is left or the document is reset.
    if (sDEObject* relation = input != nullptr ? DEGetControllingRelation(input) : nullptr)
        DEScheduleOperate(relation);
}

int Document::notifyToolActivated(sDEObject* tool) {
    // A null tool also fails the class test, so the replay survives only a change to an arrow
    // tool.
    if (!isA(tool, DE_ID_ARROW_TOOL)) send(DE_ID_REPLAY_CONSTRUCTION_QUIT);
    DEDocumentSetInfo clear{3, 0, nullptr, nullptr};
    send(DE_ID_CLEAR_DOCUMENT_SET, &clear);
    labelTarget = nullptr;
    // This reads activeTool, so it must run before the new tool is stored below.
    scheduleRedefinedRelation();
    // The old tool hears of its end while activeTool still points to it. The new tool is told
    // after the switch and after endConstruction, and the owner comes last, so a question from the
    // owner about the active tool finds the new one.
    if (activeTool != nullptr) DEProcessMessage(activeTool, DE_ID_NOTIFY_TOOL_DEACTIVATED, nullptr);
    activeTool = tool;
    verticalPlacement = false;
    endConstruction(*this);
    if (tool != nullptr) DEProcessMessage(tool, DE_ID_NOTIFY_TOOL_ACTIVATED, nullptr);
    if (sDEObject* documentOwner = currentOwner())
        DEProcessMessage(documentOwner, DE_ID_NOTIFY_TOOL_ACTIVATED, tool);
    return 0;
}

int Document::resetDocumentState() {
    destroyTemporaries(*this);
    scheduleRedefinedRelation();
    endConstruction(*this);
    // A construction tool stays active and merely starts afresh; with other tools, or none, the
    // default tool is activated.
    if (!isA(activeTool, DE_ID_CONSTRUCTION_TOOL)) send(DE_ID_ACTIVATE_TOOL, nullptr);
    verticalPlacement = false;
    return 0;
}

int Document::saveWindowInfo() {
    if (window == nullptr) return 0;
    sDEObject* settings = namedMember(object, u"doc_settings");
    if (settings == nullptr) {
        // The settings object is created on first use. The lookups elsewhere pass 0 to
        // DEGetStringIndex; this call passes 1, since the index is about to become the new
        // object's ID.
        const int id = DEGetStringIndex(u"doc_settings", 1);
        settings = id > 0 ? DECreateObject(DE_ID_SETTINGS, object, nullptr) : nullptr;
        if (settings == nullptr) return 0;
        if (DEAssignSpecificID(settings, id) <= 0) {
            // Settings without their ID could not be found by namedMember again, and each later
            // save would add another one, so the object is destroyed.
            DEDestroyObject(settings);
            return 0;
        }
    }
    return DEProcessMessage(window, DE_ID_SAVE_WINDOW_INFO, settings);
}

int Document::loadWindowInfo() {
    sDEObject* settings = namedMember(object, u"doc_settings");
    // Loading creates nothing: without a window or stored settings it answers 0 and leaves things
    // as they are.
    if (window == nullptr || settings == nullptr) return 0;
    return DEProcessMessage(window, DE_ID_LOAD_WINDOW_INFO, settings);
}

int Document::processInputEvent(DEProcessInputEventInfo* event) {
    if (DEFailsHere(event != nullptr, u"Document.cpp", __LINE__, u"event != 0")) return -1;
    const int code = processDocumentInputEvent(*this, event);
    if (DEFailsHere(code >= 0, u"Document.cpp", __LINE__, u"status >= 0")) return -1;
    // The codes decide what follows the event. Codes 0 and 1 record nothing; 2 and above record an
    // undo step, and 4 passes false to recordUndoStep. Code 3 records its step and then returns to
    // the default tool. The step comes first because activating a tool empties set 1.
    if (code >= 2) recordUndoStep(*this, code != 4);
    if (code == 3) send(DE_ID_ACTIVATE_TOOL, nullptr);
    return code;
}

int Document::queueDocumentTasks() {
    // Each pass walks the members completely before the next begins: activity first, then links,
    // then operations. So no member is scheduled to operate before the links of all the members
    // have been scheduled.
    for (int pass = 1; pass <= 3; ++pass) {
        DEObjectEnumerator enumerator{[](void* user, void* item) {
                                          auto* member = static_cast<sDEObject*>(item);
                                          switch (*static_cast<int*>(user)) {
                                              case 1:
                                                  if (DECheckObjectStateBits(member, DE_STATE_INACTIVABLE, 0) > 0)
                                                      DEUpdatePrimitiveActivity(member);
                                                  break;
                                              case 2:
                                                  DEScheduleUpdateLinks(member);
                                                  break;
                                              default:
                                                  DEScheduleOperate(member);
                                                  break;
                                          }
                                      },
                                      &pass};
        // Class 0 puts no limit on the class. The pass number travels through the enumerator's
        // user pointer, since the callback can capture nothing.
        DEGetMembersMatchingClass(object, 0, &enumerator);
    }
    return 0;
}

int Document::processMessage(int message, void* argument) {
    int answer = 0;
    // The specialised handlers are asked in this order, and the first one that takes the message
    // fills in answer and ends the search. A case in the switch below is reached only if all five
    // decline the message.
    if (processSelectionMessage(*this, message, argument, answer) ||
        processFeedbackMessage(*this, message, argument, answer) ||
        processMenuMessage(*this, message, argument, answer) ||
        processReplayMessage(*this, message, argument, answer) ||
        processAnimationMessage(*this, message, argument, answer))
        return answer;
    switch (message) {
        case DE_ID_NOTIFY_MEMBER_ADDED: {
            auto* member = static_cast<sDEObject*>(argument);
            // window and toolbar are learned from this notice, whether the member was created,
            // read or cloned. Tool bars and tool sets are also kept out of undo. The message then
            // goes on to the base procedure.
            if (isA(member, DE_ID_DOCUMENT_WINDOW)) {
                window = member;
            } else if (isA(member, DE_ID_TOOLBAR)) {
                toolbar = member;
                DESetObjectStateBits(member, DE_STATE_NO_UNDO, DE_STATE_NO_UNDO);
            } else if (isA(member, DE_ID_TOOLSET)) {
                DESetObjectStateBits(member, DE_STATE_NO_UNDO, DE_STATE_NO_UNDO);
            }
            break;
        }
        case DE_ID_NOTIFY_MEMBER_REMOVED: {
            auto* member = static_cast<sDEObject*>(argument);
            if (DEFailsHere(member != nullptr, u"Document.cpp", __LINE__, u"member != 0")) return -1;
            memberRemoved(member);
            break;
        }
        case DE_ID_NOTIFY_OWNER_CHANGED:
            owner = static_cast<sDEObject*>(argument);
            // The arrow tool belongs to the owner, so it is looked up again with each change of
            // owner and is null without one.
            arrowTool = owner != nullptr ? namedMember(owner, u"arrow_tool") : nullptr;
            break;
        case DE_ID_QUERY_ACCEPT_MEMBER:
            return queryAcceptMember(static_cast<const DEQueryAcceptMemberInfo*>(argument));
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* info = static_cast<const DEQueryAcceptAttributeInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"Document.cpp", __LINE__, u"qaa != 0")) return -1;
            // The active page and the active view are accepted here at once; questions about other
            // attributes are left to the base procedure.
            if (info->attributeId == DE_ID_ACTIVE_PAGE || info->attributeId == DE_ID_ACTIVE_VIEW) return 1;
            break;
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            if (DEFailsHere(argument != nullptr, u"Document.cpp", __LINE__, u"element != 0")) return -1;
            return serializeValues(static_cast<sDETreeRep*>(argument));
        case DE_ID_PARSE_VALUE_ELEMENT:
            if (DEFailsHere(argument != nullptr, u"Document.cpp", __LINE__, u"element != 0")) return -1;
            return parseValue(static_cast<const sDETreeRep*>(argument));
        case DE_ID_INSERT_IN_DOCUMENT_SET:
        case DE_ID_REMOVE_OR_INSERT_IN_DOCUMENT_SET:
        case DE_ID_CLEAR_DOCUMENT_SET:
        case DE_ID_GET_DOCUMENT_SET:
        case DE_ID_GET_DOCUMENT_SET_SIZE:
            return handleSetMessage(message, argument);
        case DE_ID_GET_DOCUMENT_VALUES:
            if (DEFailsHere(argument != nullptr, u"Document.cpp", __LINE__, u"dv != 0")) return -1;
            *static_cast<DEDocumentValuesInfo*>(argument) = values;
            return 1;
        case DE_ID_SET_DOCUMENT_VALUES:
            if (DEFailsHere(argument != nullptr, u"Document.cpp", __LINE__, u"dv != 0")) return -1;
            return setValues(static_cast<const DEDocumentValuesInfo*>(argument));
        case DE_ID_IS_DOCUMENT_DIRTY:
            return dirty ? 1 : 0;
        case DE_ID_SET_DOCUMENT_DIRTY:
            // The flag travels in the argument pointer itself: any non-null pointer means dirty,
            // and it is not read through.
            setDirty(argument != nullptr);
            return 0;
        case DE_ID_OPERATE_DOCUMENT_STACK:
        case DE_ID_GET_DOCUMENT_STACK_SIZE:
        case DE_ID_CLEAR_DOCUMENT_STACK:
            return operateDocumentStack(*this, message, static_cast<DEOperateDocumentStackInfo*>(argument));
        case DE_ID_MARK_DOCUMENT_RECOVERY_STATE:
            return recordUndoStep(*this, true);
        case DE_ID_RECOVER_LAST_DOCUMENT_STATE:
            return recoverLastDocumentState(*this);
        // Forwarded to the window.
        case DE_ID_ACTIVATE_DOCUMENT:
        case DE_ID_REFRESH_WINDOW:
        case DE_ID_REQUEST_MOUSE_MOVE_EVENT:
            // The caller's argument is not passed on; the window gets null.
            return forwardToWindow(message, nullptr, 0);
        case DE_ID_GET_CHILD_WINDOW_CREATION_DATA:
        case DE_ID_GET_SCREEN_COORDINATES:
        case DE_ID_GET_WINDOW_INFO:
        case DE_ID_SET_WINDOW_INFO:
        case DE_ID_SHOW_WINDOW:
        case DE_ID_SCROLL_TO_LAYOUT_OBJECT:
            return forwardToWindow(message, argument, 0);
        case DE_ID_SET_WINDOW_TOOLBAR:
            // The window receives the document's current tool bar, whatever the sender passed.
            return forwardToWindow(message, toolbar, 0);
        case DE_ID_SET_DOCUMENT_TOOLBAR:
            return setDocumentToolbar();
        case DE_ID_RELOAD_DOCUMENT_TOOLBAR:
            return reloadDocumentToolbar();
        case DE_ID_GET_TOOLBARS_INFO:
            return getToolbarsInfo(static_cast<DEToolbarsInfo*>(argument));
        case DE_ID_NOTIFY_LANGUAGE_CHANGED:
            return languageChanged();
        case DE_ID_COPY_TO_CLIPBOARD:
            return copyToClipboard(static_cast<const DECopyToClipboardInfo*>(argument));
        case DE_ID_GET_OBJECT_LAYOUT_IN_WINDOW:
        case DE_ID_GET_SCREEN_WINDOW:
        case DE_ID_MAP_PICKED_COORD_IN_WINDOW:
        case DE_ID_PRINT_TO_BITMAP:
            return forwardToWindow(message, argument, -1);
        case DE_ID_LOAD_WINDOW_INFO:
            return loadWindowInfo();
        case DE_ID_SAVE_WINDOW_INFO:
            return saveWindowInfo();
        case DE_ID_SET_WINDOW_TITLE:
            return setWindowTitle();
        case DE_ID_UPDATE_WORKSPACE_LAYOUT:
            return updateWorkspaceLayout(static_cast<DEUpdateWorkspaceLayoutInfo*>(argument));
        case DE_ID_POPUP_CONTEXT_MENU: {
            auto* info = static_cast<DEPopupContextMenuInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"Document.cpp", __LINE__, u"info != 0")) return -1;
            // Without a window or a menu nothing is shown and the answer is 0. Otherwise the
            // window's answer is reduced to 1 for success and -1 for failure.
            if (window == nullptr || info->menu == nullptr) return 0;
            const int status = DEProcessMessage(window, DE_ID_POPUP_CONTEXT_MENU, info);
            return DEFailsHere(status >= 0, u"Document.cpp", __LINE__, u"status >= 0") ? -1 : 1;
        }
        case DE_ID_ACTIVATE_TOOL:
            return activateTool(static_cast<sDEObject*>(argument));
        case DE_ID_GET_DOCUMENT_WORKSPACE_LAYOUT: {
            auto* layout = static_cast<DEDocumentWorkspaceLayoutInfo*>(argument);
            if (DEFailsHere(layout != nullptr, u"Document.cpp", __LINE__, u"dwl != 0")) return -1;
            return layoutWorkspace(object, layout);
        }
        case DE_ID_GLRENDER_DOCUMENT_WORKSPACE: {
            auto* info = static_cast<DEGlrenderDocumentWorkspaceInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"Document.cpp", __LINE__, u"rdw != 0")) return -1;
            getActivePage(object);
            getActiveView(object);
            // A measuring pass returns before flashStep and draws nothing, so asking for the
            // bounds does not disturb the flashing.
            if ((info->flags & DE_RENDER_ANIMATED_BOUNDS) != 0) {
                measureAnimatedWorkspace(info);
                return 0;
            }
            flashStep(object);
            return renderWorkspaceBox(info) ? 0 : -1;
        }
        case DE_ID_GET_ACTIVE_VIEW: {
            auto* info = static_cast<DEObjectResultInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"Document.cpp", __LINE__, u"info != 0")) return -1;
            info->object = getActiveView(object);
            return 1;
        }
        case DE_ID_PERFORM_AUTO_ROTATE: {
            // Every view turns by itself; the document turned when one did.
            int turned = 0;
            for (sDEObject* view : membersOfClass(object, DE_ID_VIEW))
                if (DEProcessMessage(view, DE_ID_PERFORM_AUTO_ROTATE, nullptr) == 1) turned = 1;
            return turned;
        }
        case DE_ID_SET_VIEW_ATTRIBUTES: {
            if (DEFailsHere(argument != nullptr, u"Document.cpp", __LINE__, u"attributes != 0")) return -1;
            sDEObject* view = getActiveView(object);
            return view != nullptr ? DEProcessMessage(view, message, argument) : 0;
        }
        case DE_ID_GET_ACTIVE_TOOL: {
            auto* info = static_cast<DEObjectResultInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"Document.cpp", __LINE__, u"info != 0")) return -1;
            info->object = activeTool;
            return 1;
        }
        case DE_ID_GET_TOOL_HELP:
            return activeTool != nullptr ? DEProcessMessage(activeTool, message, argument) : -1;
        case DE_ID_GET_EXPRESSION_INPUT_VAR_NAME:
            return activeTool != nullptr && DEIsA(activeTool, DE_ID_EXPRESSION_TOOL) > 0
                       ? DEProcessMessage(activeTool, message, argument)
                       : 0;
        case DE_ID_NOTIFY_TOOL_ACTIVATED:
            return notifyToolActivated(static_cast<sDEObject*>(argument));
        case DE_ID_NOTIFY_TOOL_HIGHLIGHTED: {
            sDEObject* previous = activeTool;
            // The highlighted tool stands in as the active one only while the owner is told, so an
            // owner that asks for the active tool during the call gets this one. The earlier tool
            // is then put back, without having been deactivated.
            activeTool = static_cast<sDEObject*>(argument);
            if (sDEObject* documentOwner = currentOwner())
                DEProcessMessage(documentOwner, DE_ID_NOTIFY_TOOL_ACTIVATED, argument);
            activeTool = previous;
            return 1;
        }
        case DE_ID_RESET_DOCUMENT_STATE:
            return resetDocumentState();
        case DE_ID_NOTIFY_DOCUMENT_ACTIVATED: {
            // An animation that was running goes back to starting when the document becomes active
            // again.
            if (animationState == 2) animationState = 1;
            sDEObject* documentOwner = currentOwner();
            return documentOwner != nullptr ? DEProcessMessage(documentOwner, message, object) : 0;
        }
        case DE_ID_NOTIFY_DOCUMENT_DEACTIVATED:
            // The document is reset first, so temporaries are gone by the time the window hears of
            // the deactivation.
            send(DE_ID_RESET_DOCUMENT_STATE);
            return forwardToWindow(message, nullptr, 0);
        case DE_ID_NOTIFY_SELECTION_CHANGED:
            // A label can stay the target of typing only while its object is in set 1.
            if (labelTarget != nullptr && sets[1].count(labelTarget) == 0) labelTarget = nullptr;
            send(DE_ID_LINK_COORDINATES_WINDOW, nullptr);
            break;
        case DE_ID_PROCESS_INPUT_EVENT:
            return processInputEvent(static_cast<DEProcessInputEventInfo*>(argument));
        case DE_ID_PROCESS_LABEL_INPUT_EVENT: {
            auto* info = static_cast<DEProcessLabelInputEventInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"Document.cpp", __LINE__, u"event != 0")) return -1;
            return processLabelInputEvent(info->object, *this, info->key, false) ? 1 : 0;
        }
        case DE_ID_QUEUE_DOCUMENT_TASKS:
            return queueDocumentTasks();
        case DE_ID_DETECT_EXISTING_DOUBLE: {
            auto* info = static_cast<DEDetectExistingDoubleInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"Document.cpp", __LINE__, u"ded != 0")) return -1;
            return findExistingDouble(info->object, *this, &info->existing);
        }
        case DE_ID_GET_EXPRESSION_WINDOW: {
            sDEObject* documentOwner = currentOwner();
            return documentOwner != nullptr ? DEProcessMessage(documentOwner, message, argument) : -1;
        }
        default:
            break;
    }
    // The base procedure is looked up only for the messages the document
    // leaves to it: the per-object questions of a drawing pass (the replay
    // filter) are answered above without the class registry.
    return DEGetClassMessageProc(DE_ID_OBJECT)(object, message, argument);
}

}  // namespace de
