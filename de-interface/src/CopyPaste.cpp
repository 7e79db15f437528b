// Copy and paste of document parts through the clipboard: figure objects
// with their constructions, layouts of pages and views, whole documents,
// pictures and texts, all as UTF-8 text.
#include "CopyPaste.h"

#include <ovxbase/BaseIds.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxmk/MKLinear.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "Document.h"
#include "InterfaceSupport.h"
#include "WorkspaceLayout.h"

namespace de {

// UTF-8 writer.

void Utf8Writer::codePoint(char32_t c) {
    // Four bytes hold the longest form. U+20AC takes the third branch: 0xE0 | 0x2, 0x80 | 0x02 and
    // 0x80 | 0x2C give E2 82 AC. Callers replace single surrogates before they get here, so this
    // does not test for them.
    char bytes[4];
    int count = 0;
    if (c < 0x80) {
        bytes[count++] = static_cast<char>(c);
    } else if (c < 0x800) {
        bytes[count++] = static_cast<char>(0xC0 | (c >> 6));
        bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes[count++] = static_cast<char>(0xE0 | (c >> 12));
        bytes[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes[count++] = static_cast<char>(0xF0 | (c >> 18));
        bytes[count++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    bytes_.append(bytes, static_cast<std::size_t>(count));
}

// Text may come in pieces. A high surrogate at the end of one call waits in pendingHigh_ for the
// first unit of the next call, so a pair split between two calls still becomes one character.
void Utf8Writer::write(const DEWChar* text, int length) {
    if (text == nullptr) return;
    constexpr char32_t kReplacement = 0xFFFD;
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        // A waiting high surrogate is settled before the current unit is looked at. With a low one
        // it makes a character; otherwise it becomes one U+FFFD and the current unit is then
        // handled as usual below.
        if (pendingHigh_ != 0) {
            if (low) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                codePoint(0x10000 + ((static_cast<char32_t>(pendingHigh_) - 0xD800) << 10) + (c - 0xDC00));
                pendingHigh_ = 0;
                continue;
            }
            codePoint(kReplacement);
            pendingHigh_ = 0;
        }
        if (high) {
            pendingHigh_ = c;
        } else if (c < 0x80) {
            bytes_.push_back(static_cast<char>(c));
        } else {
            // A low surrogate that gets here had no high one before it, so it is replaced too.
            codePoint(low ? kReplacement : c);
        }
    }
}

// Ends the text: a high surrogate still waiting is written as U+FFFD. Call it after the last
// write, because a low surrogate written later could no longer join its high one. The result
// refers to the writer's own buffer and lives no longer than the writer.
const std::string& Utf8Writer::text() {
    if (pendingHigh_ != 0) {
        codePoint(0xFFFD);
        pendingHigh_ = 0;
    }
    return bytes_;
}

void Utf8Writer::writeCallback(void* user, const DEWChar* text, int count) {
    writeUtf8ToStreamCallback(user, text, count);
}

// The user pointer must be a Utf8Writer, since the cast does not check it. With null the text is
// dropped without a word.
void writeUtf8ToStreamCallback(void* user, const DEWChar* text, int length) {
    if (user != nullptr) static_cast<Utf8Writer*>(user)->write(text, length);
}

namespace {

// Null counts as no class at all, so callers can pass the result of a lookup without testing it
// first.
bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

// Asks for the NO_SERIALIZE bit to be 0, so true means that the object may be written.
bool serializable(sDEObject* object) { return DECheckObjectStateBits(object, DE_STATE_NO_SERIALIZE, 0) > 0; }

// The clipboard's text of a format, or null.
const char* clipboardText(sDEObject* clipboard, int format) {
    DEClipboardData data{format, nullptr};
    if (DEProcessMessage(clipboard, DE_ID_GET_CLIPBOARD_DATA, &data) != 1) return nullptr;
    return data.data;
}

bool setClipboardText(sDEObject* clipboard, int format, const std::string& text) {
    // Only a pointer to the text is handed over, so the string has to live until the message
    // returns.
    DEClipboardData data{format, text.c_str()};
    return DEProcessMessage(clipboard, DE_ID_SET_CLIPBOARD_DATA, &data) == 1;
}

// Writes the tree as XML text into the clipboard.
bool setClipboardTree(sDEObject* clipboard, int format, const sDETreeRep* tree) {
    // The serializer fills the writer through its stream. The text may be taken only afterwards,
    // as text() closes a waiting surrogate.
    Utf8Writer writer;
    if (DESerializeTreeRep(tree, writer.stream()) < 0) return false;
    return setClipboardText(clipboard, format, writer.text());
}

// The last of a sibling list.
sDETreeRep* lastSibling(sDETreeRep* node) {
    while (node != nullptr && node->next != nullptr) node = node->next;
    return node;
}

// Appends the list after the parent's last child.
void appendChildren(sDETreeRep* parent, sDETreeRep* list) {
    // The list is linked in, not copied. The caller must take it off its former parent, or two
    // trees would destroy the same elements.
    if (list == nullptr) return;
    if (sDETreeRep* last = lastSibling(parent->child)) {
        last->next = list;
    } else {
        DEInsertTreeRepChild(parent, list);
    }
}

// The class of an object element that other programs may not hand over:
// windows, settings, documents, clipboards, printing, tools and menus.
bool refusedClass(int elementId) {
    static const int kRefused[] = {DE_ID_WINDOW,  DE_ID_SETTINGS, DE_ID_DOCUMENT, DE_ID_CLIPBOARD,
                                   DE_ID_SYSTEM_CLIPBOARD, DE_ID_PRINT, DE_ID_TOOL, DE_ID_TOOLBAR,
                                   DE_ID_TOOLSET, DE_ID_MENU};
    // The test follows class descent, so classes derived from a listed one are refused as well.
    for (int refused : kRefused)
        if (DEIsClassA(elementId, refused) > 0) return true;
    return false;
}

// Drops the refused object elements at every depth below the root; true
// when any went.
bool dropRefusedElements(sDETreeRep* root) {
    bool dropped = false;
    // The root itself is not tested: it is a document or the settings, which are both on the
    // refused list. An explicit stack stands in for recursion, so deep nesting in the pasted text
    // does not use up the call stack.
    std::vector<sDETreeRep*> parents{root};
    while (!parents.empty()) {
        sDETreeRep* parent = parents.back();
        parents.pop_back();
        // Points at the pointer that leads to the current element, so a first child and a later
        // sibling are unlinked in the same way.
        sDETreeRep** link = &parent->child;
        while (*link != nullptr) {
            sDETreeRep* element = *link;
            if (refusedClass(element->elementId)) {
                *link = element->next;
                // Cut off from its siblings first, so that destroying the element takes only its
                // own subtree. The link already leads to the next sibling and therefore does not
                // move on.
                element->next = nullptr;
                DEDestroyTreeRep(element);
                dropped = true;
                continue;
            }
            // Only kept elements are searched further; the children of a refused one went with it.
            if (element->child != nullptr) parents.push_back(element);
            link = &element->next;
        }
    }
    return dropped;
}

// The tree of a format the clipboard holds, ready to paste: children under
// the element of a document or application, what may not be pasted
// dropped. Empty when there is nothing to paste.
TreeRep clipboardTree(sDEObject* clipboard, int format) {
    const char* text = clipboardText(clipboard, format);
    if (text == nullptr) return TreeRep();
    const std::size_t length = std::strlen(text);
    // The parser takes the length as an int, so a longer text is turned down here and not cut
    // short by the cast.
    if (length == 0 || length > static_cast<std::size_t>(INT32_MAX)) return TreeRep();
    TreeRep tree(DEParseTreeRepFromString(text, static_cast<int>(length)));
    // The root names the class of the copy's owner: a document, or the
    // application for its view templates.
    const int root = tree ? tree.get()->elementId : 0;
    // A failed parse gives the id 0, which has to fail both class tests, because the lines below
    // use the tree without testing it again.
    if (DEIsClassA(root, DE_ID_DOCUMENT) <= 0 && DEIsClassA(root, DE_ID_SETTINGS) <= 0) return TreeRep();
    if (dropRefusedElements(tree.get()))
        consoleWarning(u"Pasted data: windows, settings, documents, clipboards, printing, tools and menus were left out.");
    // Tested after the dropping, which may have taken the last child.
    if (tree.get()->child == nullptr) return TreeRep();
    return tree;
}

// The members of the owner, sorted by handle.
std::vector<sDEObject*> sortedMembers(sDEObject* owner) {
    std::vector<sDEObject*> members = membersOfClass(owner, 0);
    // newMembers compares two such lists with set_difference, which needs both in the same order.
    std::sort(members.begin(), members.end());
    return members;
}

// Destroys objects of one owner together: one of them going may take others
// along, which then are not destroyed twice.
void destroyObjects(const std::vector<sDEObject*>& objects) {
    // The objects are moved into a temporary document that is then destroyed once. Without that
    // document nothing is destroyed and the objects stay where they are.
    sDEObject* holder = DECreateObject(DE_ID_DOCUMENT, nullptr, nullptr);
    if (holder == nullptr) return;
    for (sDEObject* object : objects) DESetOwner(object, holder);
    DEDestroyObject(holder);
}

// The members of owner that are not in before (sorted), in handle order.
std::vector<sDEObject*> newMembers(sDEObject* owner, const std::vector<sDEObject*>& before) {
    // The list in before must come from sortedMembers, taken before the change. With before = {A,
    // C} and now {A, B, C, D} the result is {B, D}.
    const std::vector<sDEObject*> after = sortedMembers(owner);
    std::vector<sDEObject*> created;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(created));
    return created;
}

// The objects with, at every depth, their members.
std::vector<sDEObject*> withAllMembers(const std::vector<sDEObject*>& objects) {
    std::vector<sDEObject*> all;
    // Filled back to front, so that the first object is popped first. Each object is listed before
    // its own members.
    std::vector<sDEObject*> pending(objects.rbegin(), objects.rend());
    while (!pending.empty()) {
        sDEObject* object = pending.back();
        pending.pop_back();
        all.push_back(object);
        for (sDEObject* member : membersOfClass(object, 0)) pending.push_back(member);
    }
    return all;
}

// What a freshly parsed object would drive: the subjects of the output
// links its class makes (a relation's controlled outputs, a macro
// instance's results). The links are made to be read and taken away again,
// so that the object is left without links as parsing left it.
std::vector<sDEObject*> drivenObjects(sDEObject* object) {
    // Links have to exist before their subjects can be read, so this comes first and the
    // unregistering last. pasteObjectsFromClipboard sends the same message again later to make the
    // links that stay.
    DEProcessMessage(object, DE_ID_CREATE_LINKS, nullptr);
    std::vector<sDEObject*> driven = matchingSubjects(object, DE_EVENT_CONTROLLED_OUTPUT);
    const std::vector<sDEObject*> results = matchingSubjects(object, DE_EVENT_ACTIVITY_CHANGED);
    driven.insert(driven.end(), results.begin(), results.end());
    DEUnregisterObserverInAllSubjects(object);
    return driven;
}

// A pasted object that would drive an object that was not pasted (one the
// text refers to without defining it, which then resolves in the document)
// would take over an object the user did not paste: such objects are left
// out, at any depth. True when any went.
bool dropObjectsDrivingOthers(const std::vector<sDEObject*>& created) {
    // Members at every depth count as pasted, so an object that drives a member of another pasted
    // object is kept.
    const std::vector<sDEObject*> pasted = withAllMembers(created);
    const std::set<sDEObject*> pastedSet(pasted.begin(), pasted.end());
    std::vector<sDEObject*> doomed;
    for (sDEObject* object : pasted) {
        const std::vector<sDEObject*> driven = drivenObjects(object);
        // One driven object outside the pasted set is enough to leave the whole object out.
        if (std::any_of(driven.begin(), driven.end(), [&](sDEObject* d) { return pastedSet.count(d) == 0; }))
            doomed.push_back(object);
    }
    // Destroyed together after the loop, because the loop still asks the other pasted objects and
    // destroying one may take others along.
    destroyObjects(doomed);
    return !doomed.empty();
}

// Parses the tree's children under the document as pasted objects; the new
// members in handle order.
std::vector<sDEObject*> parsePasted(sDEObject* document, const sDETreeRep* tree) {
    // What the parser made is found by comparing the members before and after, so this list must
    // be taken before parsing.
    const std::vector<sDEObject*> before = sortedMembers(document);
    DEParseAndCloneObjectElements(tree, document);
    std::vector<sDEObject*> created = newMembers(document, before);
    if (!dropObjectsDrivingOthers(created)) return created;
    consoleWarning(u"Pasted data: relations that would drive objects not pasted with them were left out.");
    // Read again from the document, since the first list may still hold handles of objects just
    // destroyed.
    return newMembers(document, before);
}

bool isFreeablePoint(sDEObject* object) {
    return DEProcessMessage(object, DE_ID_QUERY_FREE_RELATION, nullptr) == 1;
}

// The inputs a copy of figure objects walks to from an object: its direct
// inputs owned by owner. A view never travels with the figure, so the walk
// stops there: its camera, lens and clipping objects stay behind (a label
// pinned to the view is pinned to the target's view when pasted). Walking on
// would bring the camera's centre along as a free point that the paste then
// shows.
std::vector<sDEObject*> copiedInputs(sDEObject* object, sDEObject* owner) {
    if (isA(object, DE_ID_VIEW)) return {};
    // The set starts with the object, is extended by one step to its inputs within the owner, and
    // then loses the object again, so that only the inputs remain.
    ObjectSet set;
    set.insert(object);
    DEExtendSetToInputs(set.get(), 0, owner);
    set.remove(object);
    return set.members();
}

// The copy of figure objects: which objects keep their construction, and
// the free relations made for the points that do not.
class ObjectsCopy {
public:
    explicit ObjectsCopy(sDEObject* owner) : owner_(owner) {}
    // The free relations belong to the holder and go with it. By then run has already turned them
    // into text.
    ~ObjectsCopy() {
        if (holder_ != nullptr) DEDestroyObject(holder_);
    }
    // A copy would destroy the same holder a second time.
    ObjectsCopy(const ObjectsCopy&) = delete;
    ObjectsCopy& operator=(const ObjectsCopy&) = delete;

    bool run(sDEObjectSet* selection, sDEObject* clipboard);

private:
    bool reserveNextId();
    void addInputClosure(sDEObject* object);
    void collect(sDEObject* object);
    void freePoint(sDEObject* point);
    sDEObject* makeFreeRelation(sDEObject* point);

    sDEObject* owner_;
    // A temporary document that owns the free relations. Null until run creates it, so an early
    // failure leaves nothing to destroy.
    sDEObject* holder_ = nullptr;
    // The next id for a free relation that cannot take over one; freePoint counts it down.
    int nextId_ = 0;
    ObjectSet constructed_;  // C: what depends on a non-point reached from the selection
    ObjectSet copied_;       // K
};

bool ObjectsCopy::reserveNextId() {
    // A probe object is given an id by the owner, only to learn which one is unused, and is
    // destroyed again. The id must be negative because freePoint counts downwards from it: after
    // -41 come -42 and -43, which stay clear of the owner's ids in use when these lie above.
    sDEObject* probe = DECreateObject(DE_ID_OBJECT, owner_, nullptr);
    if (probe == nullptr) return false;
    const bool assigned = DEAssignID(probe) > 0;
    nextId_ = DEGetID(probe);
    DEDestroyObject(probe);
    return assigned && nextId_ < 0;
}

// Adds the object and what it is built from, going from input to input. The walk ends at points
// that can be freed and at members of the set, so shared inputs are visited once.
void ObjectsCopy::addInputClosure(sDEObject* object) {
    std::vector<sDEObject*> pending{object};
    while (!pending.empty()) {
        sDEObject* x = pending.back();
        pending.pop_back();
        // An object already in the set ends the walk at once, which is why run takes the selected
        // object out before calling this.
        if (constructed_.contains(x) || isFreeablePoint(x)) continue;
        constructed_.insert(x);
        for (sDEObject* input : copiedInputs(x, owner_)) pending.push_back(input);
    }
}

void ObjectsCopy::collect(sDEObject* object) {
    std::vector<sDEObject*> pending{object};
    while (!pending.empty()) {
        sDEObject* x = pending.back();
        pending.pop_back();
        if (copied_.contains(x)) continue;
        copied_.insert(x);
        // Points that can be freed and are not in constructed_ are cut off from their
        // construction: they get a free relation and their inputs are not followed. The others
        // bring their inputs along, so constructed_ must be complete before this runs.
        if (!isFreeablePoint(x) || constructed_.contains(x)) {
            for (sDEObject* input : copiedInputs(x, owner_)) pending.push_back(input);
        } else {
            freePoint(x);
        }
    }
}

sDEObject* ObjectsCopy::makeFreeRelation(sDEObject* point) {
    sDEObject* relation = nullptr;
    if (DEProcessMessage(point, DE_ID_CONSTRUCT_FREE_RELATION, &relation) <= 0 || relation == nullptr)
        return nullptr;
    // From here the holder owns the relation. If it does not take it, the relation is destroyed
    // here, so the caller gets either an owned relation or null.
    if (DESetOwner(relation, holder_) != 1) {
        DEDestroyObject(relation);
        return nullptr;
    }
    return relation;
}

// The free relation of a point takes the place of its relation, under the
// relation's id; a second point of the same relation gets an id of its own.
void ObjectsCopy::freePoint(sDEObject* point) {
    sDEObject* controlling = DEGetControllingRelation(point);
    const int controllingId = controlling != nullptr ? DEGetID(controlling) : 0;
    // A relation without an id has none that could be taken over, so the point gets no free
    // relation.
    if (controlling != nullptr && controllingId == 0) return;
    // True for the first point of a relation. If relation -7 controls two points, the first free
    // relation becomes -7; for the second point, -7 is already found in the holder and nextId_ is
    // used. A point without relation also uses nextId_.
    const bool ownId = controlling != nullptr && DEGetMemberByID(holder_, controllingId) == nullptr;
    sDEObject* relation = makeFreeRelation(point);
    if (relation == nullptr) return;
    if (ownId) {
        DEAssignSpecificID(relation, controllingId);
    } else {
        DEAssignSpecificID(relation, nextId_);
        --nextId_;
    }
}

bool ObjectsCopy::run(sDEObjectSet* selection, sDEObject* clipboard) {
    // All of this is checked before anything is built, so that a failure leaves the clipboard as
    // it was.
    if (!constructed_ || !copied_ || !reserveNextId()) return false;
    const std::vector<sDEObject*> selected = setMembers(selection);
    // Selected objects that cannot be written start the set; the next step adds what depends on
    // them.
    for (sDEObject* object : selected)
        if (!serializable(object)) constructed_.insert(object);
    DEExtendSetToOutputs(constructed_.get());
    for (sDEObject* object : selected) {
        // Taken out before the walk, which would otherwise stop at once, and again after it, so
        // that a selected object is not in the set merely for being selected.
        constructed_.remove(object);
        addInputClosure(object);
        constructed_.remove(object);
    }
    // Puts back the selected objects that do depend on a member of the set, and adds what depends
    // on the inputs found by the walks. A selected point among these keeps its construction.
    DEExtendSetToOutputs(constructed_.get());

    holder_ = DECreateObject(DE_ID_DOCUMENT, nullptr, nullptr);
    if (holder_ == nullptr) return false;
    // freePoint puts its relations into the holder, so the holder must exist by now.
    for (sDEObject* object : selected) collect(object);

    ObjectSet values;
    if (!values) return false;
    for (sDEObject* object : copied_.members())
        if (!isA(object, DE_ID_VIEW)) values.insert(object);
    // A copied relation brings its other outputs along, even those that were not selected.
    DEExtendSetToRelationOutputs(values.get());
    TreeRep tree(serializeOwnedMembers(owner_, values.get()));
    // A root without children means that nothing could be written; the clipboard then keeps its
    // content.
    if (!tree || tree.get()->child == nullptr) return false;

    ObjectSet freeRelations;
    for (sDEObject* relation : membersOfClass(holder_, 0)) freeRelations.insert(relation);
    TreeRep relations(serializeOwnedMembers(holder_, freeRelations.get()));
    if (relations) {
        appendChildren(tree.get(), relations.get()->child);
        // The children now belong to the first tree. Left here as well, they would be destroyed
        // twice.
        relations.get()->child = nullptr;
    }
    return setClipboardTree(clipboard, DE_CLIPBOARD_INTERNAL, tree.get());
}

// The first layer of a drawn object.
sDEObject* firstLayer(sDEObject* object) { return DEGetAttributeElement(object, DE_ID_GRAPHIC_LAYERS, 0); }

// A pasted point, plane or vector without relation equal to one already on
// the page's layers is merged into it: its links go there and it goes.
bool mergedIntoExisting(sDEObject* document, sDEObject* object, const DEPageInfo& page) {
    for (sDEObject* other : membersOfClass(document, DEGetClass(object))) {
        // The class is compared again for an exact match, as the list may also hold objects of
        // derived classes.
        if (other == object || DEGetClass(other) != DEGetClass(object)) continue;
        sDEObject* layer = firstLayer(other);
        // Only objects on the two layers of this page count, so an equal one on another page is
        // not used. An object pasted a moment earlier can count as well, since it has been given
        // one of these layers by then.
        if (layer == nullptr || (layer != page.default_layer && layer != page.hidden_layer)) continue;
        if (!areObjectsEqual(object, other)) continue;
        // The links must move before the object goes, or what depends on it would lose its input.
        // After a true result the object's handle is dead.
        DERedirectAllLinks(object, other);
        DEDestroyObject(object);
        return true;
    }
    return false;
}

}  // namespace

// The caller owns the returned tree. An empty set, or one with nothing to write, still gives a
// root without children, so callers must test the child as well as the tree.
sDETreeRep* serializeOwnedMembers(sDEObject* owner, sDEObjectSet* set) {
    if (owner == nullptr || set == nullptr) return nullptr;
    sDETreeRep* root = DECreateTreeRep(DEGetClass(owner), nullptr);
    if (root == nullptr) return nullptr;
    sDETreeRep* first = nullptr;
    sDETreeRep* last = nullptr;
    for (sDEObject* object : setMembers(set)) {
        if (DEGetOwner(object) != owner || !serializable(object)) continue;
        sDETreeRep* element = DESerializeObject(object);
        if (element == nullptr) continue;
        if (last != nullptr) {
            last->next = element;
        } else {
            first = element;
        }
        // Serializing one object may give several siblings, so the next element has to follow the
        // last of them.
        last = lastSibling(element);
    }
    if (first != nullptr) DEInsertTreeRepChild(root, first);
    return root;
}

bool copyBitmapToClipboard(sDEObject* bitmap, sDEObject* clipboard) {
    if (bitmap == nullptr || clipboard == nullptr) return false;
    TreeRep tree(DESerializeObject(bitmap));
    if (!tree || tree.get()->child == nullptr) return false;
    for (const sDETreeRep* child = tree.get()->child; child != nullptr; child = child->next) {
        // The picture is the text of the first PNG child that has one. Without such a child the
        // copy fails and the clipboard is not changed.
        if (child->elementId != DE_ID_PNG_DATA || child->text == nullptr) continue;
        Utf8Writer writer;
        writer.write(child->text, static_cast<int>(std::char_traits<char16_t>::length(child->text)));
        return setClipboardText(clipboard, DE_CLIPBOARD_PNG, writer.text());
    }
    return false;
}

bool copyLayoutToClipboard(sDEObjectSet* set, sDEObject* owner, sDEObject* clipboard) {
    if (set == nullptr || owner == nullptr || clipboard == nullptr) return false;
    // Only the members of the set are written, without a walk to their inputs as in the copy of
    // figure objects.
    TreeRep tree(serializeOwnedMembers(owner, set));
    if (!tree || tree.get()->child == nullptr) return false;
    return setClipboardTree(clipboard, DE_CLIPBOARD_LAYOUT, tree.get());
}

bool copyObjectsToClipboard(sDEObject* owner, sDEObjectSet* set, sDEObject* clipboard) {
    if (owner == nullptr || set == nullptr || clipboard == nullptr) return false;
    ObjectsCopy copy(owner);
    return copy.run(set, clipboard);
}

bool copyDocumentToClipboard(sDEObject* document, sDEObject* target, sDEObject* clipboard) {
    if (document == nullptr || clipboard == nullptr) return false;
    ObjectSet excluded;
    // Without a target the whole document is copied. With a target, the other pages and views are
    // left out: for pages P1 (V1, V2) and P2 (V3) and the target V2, the views V1 and V3 and the
    // page P2 go, while P1 stays because it holds V2.
    if (target != nullptr) {
        bool found = false;
        for (sDEObject* page : membersOfClass(document, DE_ID_PAGE)) {
            if (page == target) {
                // The loop moves on before looking at the views, so a target page keeps all of its
                // own.
                found = true;
                continue;
            }
            const int count = DEGetAttributeSize(page, DE_ID_VIEWS);
            bool holdsTarget = false;
            for (int i = 0; i < count; ++i) {
                sDEObject* view = DEGetAttributeElement(page, DE_ID_VIEWS, i);
                if (view == nullptr) continue;
                if (view == target) {
                    found = holdsTarget = true;
                    continue;
                }
                excluded.insert(view);
                for (sDEObject* subject : matchingSubjects(view, DE_EVENT_VALUE_CHANGED)) {
                    // What a dropped view observes is dropped only if it is a lens, a
                    // transformation or a text. Other subjects, such as figure objects, stay in
                    // the copy.
                    if (!isA(subject, DE_ID_LENS) && !isA(subject, DE_ID_TRANSFO3) && !isA(subject, DE_ID_TEXT))
                        continue;
                    excluded.insert(subject);
                    excluded.insert(DEGetControllingRelation(subject));
                }
            }
            if (!holdsTarget) excluded.insert(page);
        }
        // A target that is neither a page of this document nor a view on one gives no copy, rather
        // than a copy of everything.
        if (!found) return false;
    }
    ObjectSet kept;
    for (sDEObject* member : membersOfClass(document, 0))
        if (!excluded.contains(member)) kept.insert(member);
    TreeRep tree(serializeOwnedMembers(document, kept.get()));
    if (!tree || tree.get()->child == nullptr) return false;
    return setClipboardTree(clipboard, DE_CLIPBOARD_DOCUMENT, tree.get());
}

bool copyTextToClipboard(const DEWChar* text, sDEObject* clipboard) {
    if (text == nullptr || clipboard == nullptr) return false;
    Utf8Writer writer;
    writer.write(text, static_cast<int>(std::char_traits<char16_t>::length(text)));
    return setClipboardText(clipboard, DE_CLIPBOARD_RICH_TEXT, writer.text());
}

bool pasteObjectsFromClipboard(sDEObject* document, sDEObject* page, sDEObject* view, sDEObject* clipboard) {
    if (document == nullptr || page == nullptr || view == nullptr || clipboard == nullptr) return false;
    DEPageInfo pageInfo{};
    if (DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &pageInfo) != 1) return false;
    // Each drawn object that is pasted goes to one of these two layers, so both must exist before
    // anything is parsed.
    if (pageInfo.default_layer == nullptr || pageInfo.hidden_layer == nullptr) return false;
    TreeRep tree = clipboardTree(clipboard, DE_CLIPBOARD_INTERNAL);
    if (!tree) return false;
    // The id of a layer is compared with the index of this name below, to tell which pasted
    // objects lay on a hidden layer.
    const int hiddenName = DEGetStringIndex(u"hidden_layer", 0);
    std::vector<sDEObject*> created = parsePasted(document, tree.get());
    tree.reset();

    DEDocumentSetInfo clear{1, 0, nullptr, nullptr};
    DEProcessMessage(document, DE_ID_CLEAR_DOCUMENT_SET, &clear);
    // Parsing left the objects without links. All of them get their links before the loop below
    // asks for controlling relations.
    for (sDEObject* object : created) DEProcessMessage(object, DE_ID_CREATE_LINKS, nullptr);

    constexpr unsigned kHidden = DE_STATE_NO_DISPLAY | DE_STATE_NO_PICKING;
    std::vector<sDEObject*> selected;
    std::set<sDEObject*> merged;
    for (sDEObject* object : created) {
        if (!isA(object, DE_ID_GOBJECT)) continue;
        sDEObject* layer = firstLayer(object);
        // Read before the attribute is overwritten. An object without a layer goes to the default
        // one.
        sDEObject* pageLayer = layer != nullptr && hiddenName > 0 && DEGetID(layer) == hiddenName
                                   ? pageInfo.hidden_layer
                                   : pageInfo.default_layer;
        DESetAttribute(object, DE_ID_GRAPHIC_LAYERS, 1, &pageLayer);
        if (sDEObject* relation = DEGetControllingRelation(object)) {
            // Clears both bits, so that a point with a free relation can be seen and picked even
            // if it was hidden where it came from. The test at the end of the loop then selects
            // it.
            if (isA(relation, DE_ID_FREE_POINT_IN_SPACE3)) DESetObjectStateBits(object, kHidden, 0);
            if (isA(object, DE_ID_GLABEL)) {
                sDEObject* shown = DEGetAttributeElement(relation, DE_ID_IN_OBJECT, 0);
                // A label whose object is missing, not drawn or not defined has nothing to hang
                // on, so it is pinned to the target view.
                if (!isA(shown, DE_ID_GOBJECT) || DECheckObjectStateBits(shown, DE_STATE_DEFINED, DE_STATE_DEFINED) <= 0)
                    DESetAttribute(relation, DE_ID_IN_VIEW, 1, &view);
            }
        } else if ((isA(object, DE_ID_PLANE3) || isA(object, DE_ID_VECTOR3) || isA(object, DE_ID_POINT3)) &&
                   mergedIntoExisting(document, object, pageInfo)) {
            // The object is destroyed by now. Its handle serves only as a mark for the clean-up
            // below and must not be used otherwise.
            merged.insert(object);
            continue;
        }
        // Tested last, after the points above have been made visible. Only objects that can be
        // both seen and picked are selected.
        if (DECheckObjectStateBits(object, kHidden, 0) > 0) selected.push_back(object);
    }
    if (selected.empty()) {
        // Nothing shown came: what did come goes again.
        std::vector<sDEObject*> left;
        for (sDEObject* object : created)
            if (merged.count(object) == 0) left.push_back(object);
        destroyObjects(left);
        return false;
    }
    DEDocumentSetInfo select{1, static_cast<int>(selected.size()), selected.data(), nullptr};
    DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &select);
    DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
    DEProcessTasks(0);
    return true;
}

namespace {

std::vector<sDEObject*> viewsOf(sDEObject* page) {
    std::vector<sDEObject*> views;
    const int count = DEGetAttributeSize(page, DE_ID_VIEWS);
    // Empty places are skipped, so the result may be shorter than the attribute.
    for (int i = 0; i < count; ++i)
        if (sDEObject* view = DEGetAttributeElement(page, DE_ID_VIEWS, i)) views.push_back(view);
    return views;
}

// Places a pasted view on a page of width w and height h.
void placeView(DEViewValuesInfo& v, bool answered, double w, double h, double x, double y) {
    if (!answered) {
        // Without values of its own, the view becomes a square of half the shorter side. A page of
        // 210 by 297 gives x = y = 52.5 and a side of 105.
        const double s = std::min(w, h);
        v.x = v.y = 0.25 * s;
        v.width = v.height = 0.5 * s;
        return;
    }
    v.width = std::min(v.width, w);
    if (v.height > h) v.height = h;
    // The size was cut to the page first, so the view fits after the shift. A negative x centres
    // it. With w = 210 and a width of 80, x = 150 would end at 230 and becomes 130, while x = -1
    // gives 65.
    v.x = x < 0 ? (w - v.width) / 2 : x + v.width > w ? w - v.width : x;
    v.y = y < 0 ? (h - v.height) / 2 : y + v.height > h ? h - v.height : y;
}

// Gives the pages their numbers in order from 1. False when a page does not
// answer; the pages then keep the numbers they had.
bool renumberPages(const std::vector<sDEObject*>& pages) {
    // All answers are gathered before the first number is changed, both to find a silent page
    // early and to have the values to go back to.
    std::vector<DEPageInfo> infos(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (DEProcessMessage(pages[i], DE_ID_GET_PAGE_INFO, &infos[i]) != 1) return false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        DEPageInfo renumbered = infos[i];
        renumbered.number = static_cast<int>(i) + 1;
        // When page i refuses, the pages before it get their old values back in reverse order. A
        // failure at i = 2 restores pages 1 and 0.
        if (DEProcessMessage(pages[i], DE_ID_SET_PAGE_INFO, &renumbered) == 1) continue;
        while (i-- > 0) DEProcessMessage(pages[i], DE_ID_SET_PAGE_INFO, &infos[i]);
        return false;
    }
    return true;
}

}  // namespace

bool pasteLayoutFromClipboard(sDEObject* document, sDEObject* page, double x, double y, sDEObject* clipboard) {
    if (document == nullptr || clipboard == nullptr) return false;
    // Read before parsing, while the document holds only its old pages.
    const std::vector<sDEObject*> oldPages = pagesByNumber(membersOfClass(document, DE_ID_PAGE));
    const std::set<sDEObject*> oldPageSet(oldPages.begin(), oldPages.end());
    TreeRep tree = clipboardTree(clipboard, DE_CLIPBOARD_LAYOUT);
    if (!tree) return false;
    const std::vector<sDEObject*> created = parsePasted(document, tree.get());
    tree.reset();

    std::vector<sDEObject*> newPages;
    std::vector<sDEObject*> newViews;
    for (sDEObject* object : created) {
        if (isA(object, DE_ID_PAGE)) newPages.push_back(object);
        if (isA(object, DE_ID_VIEW)) newViews.push_back(object);
    }
    sDEObject* scrollTo = nullptr;
    // Kept as it was before the paste, to be put back if the renumbering fails.
    const std::vector<sDEObject*> targetViews = page != nullptr ? viewsOf(page) : std::vector<sDEObject*>();
    if (page != nullptr) {
        DEPageInfo target{};
        // The objects are already in the document at this point, so they must be removed before
        // giving up.
        if (DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &target) != 1) {
            destroyObjects(created);
            return false;
        }
        DEDocumentSetInfo clear{3, 0, nullptr, nullptr};
        DEProcessMessage(document, DE_ID_CLEAR_DOCUMENT_SET, &clear);
        // Holds the views that lie on some page, pasted pages included. A pasted view missing here
        // came without its page and is put on the target page.
        std::set<sDEObject*> placed;
        for (sDEObject* each : membersOfClass(document, DE_ID_PAGE))
            for (sDEObject* view : viewsOf(each)) placed.insert(view);
        std::vector<sDEObject*> orphans;
        for (sDEObject* view : newViews)
            if (placed.count(view) == 0 && serializable(view)) orphans.push_back(view);
        if (!orphans.empty()) {
            // The attribute is set as a whole, so the list starts with the views the page already
            // has.
            std::vector<sDEObject*> views = targetViews;
            for (sDEObject* view : orphans) {
                views.push_back(view);
                DEViewValuesInfo values{};
                const bool answered = DEProcessMessage(view, DE_ID_GET_VIEW_VALUES, &values) > 0;
                placeView(values, answered, target.width, target.height, x, y);
                DEProcessMessage(view, DE_ID_SET_VIEW_VALUES, &values);
                DEDocumentSetInfo select{3, 1, &view, nullptr};
                DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &select);
                if (scrollTo == nullptr) scrollTo = view;
            }
            DESetAttribute(page, DE_ID_VIEWS, static_cast<int>(views.size()), views.data());
        }
    }

    // Old pages up to the target, the new pages, then the other old pages.
    std::vector<sDEObject*> order;
    auto rest = oldPages.begin();
    if (page != nullptr && oldPageSet.count(page) != 0) {
        // One past the target, so that the target stays in the first part. With old pages 1, 2, 3,
        // the target 2 and pasted pages A, B, the order is 1, 2, A, B, 3. Without a target among
        // the old pages, the new ones go to the end.
        rest = std::find(oldPages.begin(), oldPages.end(), page) + 1;
    } else {
        rest = oldPages.end();
    }
    order.insert(order.end(), oldPages.begin(), rest);
    const std::vector<sDEObject*> pastedPages = pagesByNumber(newPages);
    order.insert(order.end(), pastedPages.begin(), pastedPages.end());
    order.insert(order.end(), rest, oldPages.end());
    // Old numbers are already back when this fails. What remains is to destroy the pasted objects
    // and to give the target page its former views, as its list still names destroyed ones. The
    // active page and view are set only after this point.
    if (!renumberPages(order)) {
        // What this paste brought goes again.
        destroyObjects(created);
        if (page == nullptr) return false;
        if (targetViews.empty()) {
            DEClearAttribute(page, DE_ID_VIEWS);
        } else {
            DESetAttribute(page, DE_ID_VIEWS, static_cast<int>(targetViews.size()), targetViews.data());
        }
        return false;
    }
    // The first view placed is the active one.
    if (scrollTo != nullptr) DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &scrollTo);
    if (!pastedPages.empty()) {
        sDEObject* first = pastedPages.front();
        DESetAttribute(document, DE_ID_ACTIVE_PAGE, 1, &first);
        // A placed view takes precedence; the first new page is scrolled to only when no view was
        // placed.
        if (scrollTo == nullptr) scrollTo = first;
    }
    DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
    DEUpdateWorkspaceLayoutInfo relayout{true, false, 0, 0};
    DEProcessMessage(document, DE_ID_UPDATE_WORKSPACE_LAYOUT, &relayout);
    if (scrollTo != nullptr) DEProcessMessage(document, DE_ID_SCROLL_TO_LAYOUT_OBJECT, scrollTo);
    return true;
}

// The caller's set is extended in place and holds handles of destroyed objects afterwards, so it
// must not be used to reach them. True does not mean that something was deleted.
bool deleteObjectsWithDependents(sDEObject* owner, sDEObjectSet* set) {
    if (owner == nullptr || set == nullptr) return false;
    auto withRelation = [set](sDEObject* object) {
        DEInsertObjectInSet(set, object);
        if (sDEObject* relation = DEGetControllingRelation(object)) DEInsertObjectInSet(set, relation);
    };
    // The controlling relation joins the set before the extension, so that its other outputs are
    // found as well.
    for (sDEObject* object : setMembers(set))
        if (sDEObject* relation = DEGetControllingRelation(object)) DEInsertObjectInSet(set, relation);
    DEExtendSetToOutputs(set);
    bool labels = false;
    for (sDEObject* object : setMembers(set)) {
        if (!isA(object, DE_ID_LABEL_RELATION)) continue;
        labels = true;
        sDEObject* target = DEGetAttributeElement(object, DE_ID_IN_TARGET, 0);
        sDEObject* shown = DEGetAttributeElement(object, DE_ID_IN_OBJECT, 0);
        // The number a label shows, if it is not the labelled object itself, goes together with
        // the relation that computes it.
        if (target != shown && isA(target, DE_ID_REAL)) withRelation(target);
        // Angle and distance marks go with their label; other labelled objects stay unless they
        // are in the set for another reason.
        if (isA(shown, DE_ID_ANGLE_MARK3) || isA(shown, DE_ID_DISTANCE_MARK3)) withRelation(shown);
    }
    // The loop may have added numbers and marks, so what depends on those has to be found too.
    if (labels) DEExtendSetToOutputs(set);
    std::vector<sDEObject*> doomed;
    for (sDEObject* object : setMembers(set))
        if (!isA(object, DE_ID_PAGE) && !isA(object, DE_ID_VIEW) && DEGetOwner(object) == owner)
            doomed.push_back(object);
    destroyObjects(doomed);
    return true;
}

namespace {

using AreLineSubsetsEqual3 = int (*)(sMKLineSubset3*, sMKLineSubset3*);

template <class Function>
Function kernelFunction(const MKFunctionTable* mk, int slot) {
    // Nothing checks the type against the slot, so both must name the same kernel function.
    return DEMathKernelFunction<Function>(mk, slot);
}

template <class Handle>
Handle* kernelHandle(sDEObject* object) {
    // The caller must have tested the object's class, because the cast to the handle type is not
    // checked. A negative answer gives null.
    void* handle = nullptr;
    if (DEProcessMessage(object, DE_ID_GET_MK_HANDLE, &handle) < 0) return nullptr;
    return static_cast<Handle*>(handle);
}

// Two vectors: the same line, and the same piece of it. The kernel compares
// line subsets when it can; else the pieces are compared by their ends.
bool areVectorsEqual(const MKFunctionTable* mk, sDEObject* a, sDEObject* b) {
    DESubline3Info first{}, second{};
    if (DEProcessMessage(a, DE_ID_GET_SUBLINE3_INFO, &first) < 0 ||
        DEProcessMessage(b, DE_ID_GET_SUBLINE3_INFO, &second) < 0 || first.line == nullptr ||
        second.line == nullptr)
        return false;
    // Being on the same line is required in either case; the tests below only decide about the
    // piece of it.
    if (kernelFunction<decltype(&::MKAreLinesEqual3)>(mk, MK_SLOT_MKAreLinesEqual3)(first.line, second.line) != 1)
        return false;
    if (first.subset != nullptr && second.subset != nullptr) {
        const int subsets = kernelFunction<AreLineSubsetsEqual3>(mk, MK_SLOT_MKAreLineSubsetsEqual3)(
            first.subset, second.subset);
        if (subsets == 1) return true;
        // Only -2 leads on to the comparison of ends. Any other answer but 1 means that the pieces
        // differ.
        if (subsets != -2) return false;
    }
    // Ends are compared place by place, so the same two ends in reverse order do not count as
    // equal here.
    if (first.vertexCount != second.vertexCount || first.vertices == nullptr || second.vertices == nullptr)
        return false;
    auto pointsEqual = kernelFunction<decltype(&::MKArePointsEqual3)>(mk, MK_SLOT_MKArePointsEqual3);
    for (int i = 0; i < first.vertexCount; ++i)
        if (pointsEqual(first.vertices[i], second.vertices[i]) != 1) return false;
    return true;
}

}  // namespace

bool areObjectsEqual(sDEObject* a, sDEObject* b) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    // An object is not reported as equal to itself, and without a kernel nothing is equal.
    if (a == nullptr || b == nullptr || a == b || mk == nullptr) return false;
    if (isA(a, DE_ID_POINT3) && isA(b, DE_ID_POINT3)) {
        auto* p = kernelHandle<sMKPoint3>(a);
        auto* q = kernelHandle<sMKPoint3>(b);
        return p != nullptr && q != nullptr &&
               kernelFunction<decltype(&::MKArePointsEqual3)>(mk, MK_SLOT_MKArePointsEqual3)(p, q) == 1;
    }
    if (isA(a, DE_ID_PLANE3) && isA(b, DE_ID_PLANE3)) {
        auto* p = kernelHandle<sMKPlane3>(a);
        auto* q = kernelHandle<sMKPlane3>(b);
        return p != nullptr && q != nullptr &&
               kernelFunction<decltype(&::MKArePlanesEqual3)>(mk, MK_SLOT_MKArePlanesEqual3)(p, q) == 1;
    }
    if (isA(a, DE_ID_VECTOR3) && isA(b, DE_ID_VECTOR3)) return areVectorsEqual(mk, a, b);
    // Objects of different kinds, or of a kind not handled above, count as different.
    return false;
}

}  // namespace de
