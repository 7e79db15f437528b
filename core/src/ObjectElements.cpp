// Objects as tree representations and back.
#include "ObjectElements.h"

#include "Attributes.h"
#include "CharClasses.h"
#include "Console.h"
#include "Guard.h"
#include "TreeRep.h"
#include "Writers.h"

#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEValueText.h>

#include <list>
#include <vector>

namespace de {

namespace {

// Counting '*' as a reference character lets parseObjectReference pick up the lone "*" with the
// same scan that reads a name.
bool isReferenceChar(DEWChar c) { return isWordChar(c) || c == u'*'; }

// For messages only: a string cannot be built from a null pointer, so an id without a name is
// shown as "(null)".
std::u16string nameOf(int id) {
    const DEWChar* name = DEGetString(id);
    return name != nullptr ? std::u16string(name) : std::u16string(u"(null)");
}

// Both tests are needed: the lookup may give no record, and a record that is found still has to
// carry the registered flag.
bool isRegisteredClass(int classId) {
    std::shared_ptr<ClassRecord> record = ClassRegistry::instance().find(classId);
    return record && record->registered;
}

// The text of an attribute: the references of its elements, one blank apart.
std::u16string attributeText(const Attribute& elements) {
    std::u16string text;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) text += u' ';
        const AttributeElement& element = elements[i];
        // A resolved element is written with the object's current id, an unresolved one with the
        // id it was stored with. Elements naming -3 and 0 give "%3 *".
        writeObjectReference(text, element.object != nullptr ? element.object->id : element.id);
    }
    return text;
}

// The id of an object element: the text of its first `id` child.
int elementObjectId(const sDETreeRep* element) {
    // Only the first id child counts, and the loop returns at it whatever its text says. "%7"
    // gives -7, while "%0", "*" and a missing text all give 0, which means no id.
    for (const sDETreeRep* child = element->child; child != nullptr; child = child->next) {
        if (child->elementId != kIdElement) continue;
        const DEWChar* text = child->text;
        if (text == nullptr) return 0;
        if (text[0] == u'%') {
            int number = 0;
            if (DEParseInt(text + 1, nullptr, &number) == 1 && number > 0) return -number;
            return 0;
        }
        if (text[0] == u'*' && text[1] == 0) return 0;
        return DEGetStringIndex(text, 1);
    }
    return 0;
}

// The id a pasted id is renumbered to; the id itself when it is not renumbered.
int renumbered(int id, const IdMap* renumbering) {
    if (renumbering == nullptr) return id;
    auto mapped = renumbering->find(id);
    // A mapping to 0 arises when takeLocalId has run out of local ids; the pasted id is then kept
    // instead of being turned into "no id".
    return mapped != renumbering->end() && mapped->second != 0 ? mapped->second : id;
}

// The references of an attribute text; false when one does not read.
bool parseAttributeReferences(const DEWChar* text, const IdMap* renumbering, Attribute& elements) {
    // With -1 mapped to -5, "%1 *" gives the ids -5 and 0. An empty or blank text succeeds with no
    // elements. After a failure the elements read so far stay in the vector, so the caller must
    // discard it.
    const DEWChar* p = text;
    for (;;) {
        p = skipSpaces(p);
        if (*p == 0) return true;
        int id = 0;
        if (!parseObjectReference(p, id)) return false;
        elements.push_back({renumbered(id, renumbering), nullptr});
    }
}

// The pieces may be views of temporary strings, such as results of nameOf, which live only until
// the calling statement ends. They are written at once and must not be kept.
void warnAboutObject(Object* object, std::initializer_list<std::u16string_view> pieces) {
    const DEConsole& out = console();
    out.marker(out.user, DEWarning);
    describeObject(out, object);
    for (std::u16string_view piece : pieces) writeString(out, piece);
    out.marker(out.user, DEEnd);
}

// Callers that do not want a count pass a null pointer down the whole recursion, so the test is
// made here once.
void countProblem(int* problems) {
    if (problems != nullptr) ++*problems;
}

// Destroys the member of owner named by a destroy_object element.
void destroyNamedMember(const sDETreeRep* element, Object* owner, const IdMap* renumbering) {
    if (owner == nullptr) return;
    const int id = renumbered(elementObjectId(element), renumbering);
    if (id == 0) return;
    // findMember looks in the owner's own id map, so only an object listed there is destroyed, not
    // one deeper down. An id that is not found is passed over silently.
    if (Object* member = findMember(owner, id)) destroyObject(member);
}

// A child element that names no class: a value element, else an attribute.
void parseValueOrAttribute(Object* object, const sDETreeRep* child, const IdMap* renumbering, int* problems) {
    // The answer has three cases: positive means the object took the element as a value, negative
    // that it is a value element with unusable content, and zero that it is to be tried as an
    // attribute.
    const int answer = send(object, kParseValueElement, const_cast<sDETreeRep*>(child));
    if (answer > 0) return;
    if (answer < 0) {
        warnAboutObject(object, {u" incorrect value element '", nameOf(child->elementId), u"'."});
        countProblem(problems);
        return;
    }
    const int attributeId = child->elementId;
    // A missing text differs from an empty one: without text the attribute is removed and the
    // element counted as a problem, while an empty text goes on as an attribute with no elements.
    if (child->text == nullptr) {
        removeAttribute(object, attributeId, true);
        countProblem(problems);
        return;
    }
    Attribute elements;
    if (!parseAttributeReferences(child->text, renumbering, elements)) {
        warnAboutObject(object, {u" parsing attribute '", nameOf(attributeId), u"' failed (value: ", child->text,
                                 u"), attribute ignored."});
        countProblem(problems);
        return;
    }
    // The old elements go only after the whole text has been read, so an unreadable text leaves
    // the attribute as it was. The object is then asked about the new elements while the attribute
    // is absent.
    removeAttribute(object, attributeId, true);
    DEQueryAcceptAttributeInfo info{static_cast<int>(elements.size()), attributeId};
    if (send(object, kQueryAcceptAttribute, &info) > 0) {
        storeAttribute(object, attributeId, std::move(elements));
        return;
    }
    warnAboutObject(object, {u" element '", nameOf(attributeId), u"' was not recognized by the object, element ignored."});
    countProblem(problems);
}

// Reads the children of an object element into object.
void parseChildren(Object* object, const sDETreeRep* element, const IdMap* renumbering, int* problems) {
    // The order of the tests matters: an element named like a registered class is read as an
    // object and never offered as a value or attribute. Id children are passed over because
    // parseObject has already used them.
    for (const sDETreeRep* child = element->child; child != nullptr; child = child->next) {
        if (child->elementId == kDestroyObject) {
            // A removal inside a difference tree: the member goes at any level.
            destroyNamedMember(child, object, renumbering);
        } else if (isRegisteredClass(child->elementId)) {
            // A nested object that cannot be read adds one problem here; problems inside one that
            // can be read are added by its own parseChildren.
            if (parseObject(child, object, nullptr, renumbering, problems) == nullptr) countProblem(problems);
        } else if (child->elementId != kIdElement) {
            parseValueOrAttribute(object, child, renumbering, problems);
        }
    }
}

}  // namespace

void writeObjectReference(std::u16string& out, int id) {
    if (id == 0) {
        out += u'*';
    } else if (id < 0) {
        out += u'%';
        // Widening before the negation keeps the smallest int from overflowing: -2147483648
        // becomes "%2147483648".
        out += intText(-static_cast<long long>(id));
    } else {
        const DEWChar* name = DEGetString(id);
        // Appending a null pointer would be undefined, hence the fallback text.
        out += name != nullptr ? name : u"(null)";
    }
}

std::u16string objectReference(int id) {
    std::u16string text;
    writeObjectReference(text, id);
    return text;
}

// p moves only on success; on failure it stays in front of the white space, and id must not be
// used. From "  %12 x" the id is -12 and p ends behind the number.
bool parseObjectReference(const DEWChar*& p, int& id) {
    const DEWChar* q = skipSpaces(p);
    if (*q == 0) return false;
    if (*q == u'%') {
        int number = 0;
        const DEWChar* end = nullptr;
        // "%0" is refused here, which fails the whole attribute text, whereas elementObjectId
        // reads it as no id.
        if (DEParseInt(q + 1, &end, &number) != 1 || number <= 0) return false;
        id = -number;
        p = end;
        return true;
    }
    const DEWChar* wordEnd = q;
    while (isReferenceChar(*wordEnd)) ++wordEnd;
    // No progress means the character cannot start a reference. Returning false also keeps
    // parseAttributeReferences from looping forever on it.
    if (wordEnd == q) return false;
    std::u16string word(q, static_cast<size_t>(wordEnd - q));
    if (word == u"*") {
        id = 0;
    } else {
        id = DEGetStringIndex(word.c_str(), 1);
        if (id == 0) return false;  // the identifier space is exhausted
    }
    p = wordEnd;
    return true;
}

// The caller owns the returned tree; until the release at the end, the smart pointer frees it if
// something throws.
sDETreeRep* serializeObject(Object* object, bool forUndo) {
    TreeRepPtr node(createTreeRep(object->classId(), {}, false));
    if (!node) return nullptr;
    node->kind = DE_TREEREP_OBJECT;
    node->undo = forUndo ? 1 : 0;
    // The mask is tested on members only, so the object passed in is written whatever its own
    // state. For undo, members marked DE_STATE_NO_UNDO are left out as well.
    const uint32_t skip = DE_STATE_NO_SERIALIZE | (forUndo ? DE_STATE_NO_UNDO : 0u);
    auto writeMember = [&](Object* member) {
        if (member->hasState(skip)) return;
        insertTreeRepChild(node.get(), serializeObject(member, forUndo));
    };
    // Members first, each inserted in front: they end up after the value
    // elements and attributes, members with id before those without.
    std::vector<Object*> members(object->members.begin(), object->members.end());
    for (Object* member : members) {
        if (member->id == 0) writeMember(member);
    }
    // The map runs upwards and each insertion goes in front, so ids end up in falling order: -2,
    // -1, 5 is written as 5, -1, -2. The owner test leaves out entries whose object belongs to
    // another owner.
    for (const auto& [id, member] : object->idMap) {
        if (member != nullptr && member->owner == object) writeMember(member);
    }
    for (const auto& [attributeId, elements] : object->attributes) {
        sDETreeRep* attribute = createTreeRep(attributeId, attributeText(elements), true);
        if (attribute == nullptr) continue;
        attribute->kind = DE_TREEREP_ATTRIBUTE;
        insertTreeRepChild(node.get(), attribute);
    }
    send(object, kSerializeValueElements, node.get());
    node->objectId = object->id;
    // Inserted last and in front, the id becomes the first child. An object without id gets no id
    // element at all.
    if (object->id != 0) insertTreeRepChild(node.get(), createTreeRep(kIdElement, objectReference(object->id), true));
    return node.release();
}

// Updates the owner's member that has the element's id, or creates a new object when there is
// none. The argument matters only for creation. Null is returned on failure, but also after a
// destroy_object element, so null alone does not mean an error.
Object* parseObject(const sDETreeRep* element, Object* owner, void* argument, const IdMap* renumbering,
                    int* problems) {
    if (element == nullptr) return nullptr;
    const int id = renumbered(elementObjectId(element), renumbering);
    Object* existing = (owner != nullptr && id != 0) ? findMember(owner, id) : nullptr;
    if (element->elementId == kDestroyObject) {
        if (existing != nullptr) destroyObject(existing);
        return nullptr;
    }
    Object* object = existing;
    if (existing != nullptr) {
        // An id already used by an object of another class stops the reading before any child is
        // applied, so that object stays unchanged.
        if (existing->classId() != element->elementId) {
            writeMessage(DEWarning, {u"Type mismatch between parsed object '", nameOf(element->elementId),
                                     u"' and existing object with the same ID ", objectReference(id),
                                     u" of class '", nameOf(existing->classId()), u"'."});
            return nullptr;
        }
    } else {
        const std::u16string name = nameOf(element->elementId);
        if (!isRegisteredClass(element->elementId)) {
            writeMessage(DEWarning,
                         {u"Class '", name, u"' does not exist, could not create an instance of this class."});
            return nullptr;
        }
        object = createObject(element->elementId, owner, argument);
        if (object == nullptr) {
            writeMessage(DEWarning, {u"Could not create instance of class '", name, u"'."});
            return nullptr;
        }
        if (id != 0) setId(object, id);
    }
    // For an existing object this is a merge: members and attributes the element does not mention
    // are not touched by this loop.
    parseChildren(object, element, renumbering, problems);
    return object;
}

void renumberPastedIDs(const sDETreeRep* element, Object* owner, IdMap& renumbering) {
    // Starting below the lowest local id at any level keeps the new ids clear of those in use. If
    // that lowest id is -4, the first two different ids found become -5 and -6.
    int next = nextLocalIdInSubtree(owner);
    std::vector<const sDETreeRep*> pending{element};
    while (!pending.empty()) {
        const sDETreeRep* node = pending.back();
        pending.pop_back();
        if (node->elementId == kIdElement && node->text != nullptr) {
            int id = 0;
            const DEWChar* text = node->text;
            if (text[0] == u'%') {
                int number = 0;
                if (DEParseInt(text + 1, nullptr, &number) == 1 && number >= 0) id = -number;
            } else {
                id = DEGetStringIndex(text, 1);
            }
            // The first occurrence fixes the new id, so an id repeated in the tree maps to the
            // same number everywhere. Interned names are replaced by local ids too.
            if (id != 0 && renumbering.count(id) == 0) renumbering[id] = takeLocalId(next);
        }
        // Children in order: pushed in reverse.
        std::vector<const sDETreeRep*> children;
        for (const sDETreeRep* child = node->child; child != nullptr; child = child->next) children.push_back(child);
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
    }
}

namespace {

// Gives every member that would be written a local id, at every level.
void assignIdsForUndo(Object* object) {
    // Works through an explicit stack instead of recursion. The starting object itself gets no id,
    // only the members below it.
    std::vector<Object*> pending{object};
    while (!pending.empty()) {
        Object* o = pending.back();
        pending.pop_back();
        std::vector<Object*> members(o->members.begin(), o->members.end());
        // Numbering restarts for each owner, since ids are looked up per owner. With -2 as the
        // lowest, members without id get -3, -4 and so on.
        int next = nextLocalId(o);
        for (Object* member : members) {
            // A skipped member is not descended into either, as serializeObject would leave out
            // its whole branch.
            if (member->hasState(DE_STATE_NO_SERIALIZE | DE_STATE_NO_UNDO)) continue;
            if (member->id == 0) setId(member, takeLocalId(next));
            pending.push_back(member);
        }
    }
}

// Objects read by a later element of the same list may destroy one read
// earlier (a destroy_object element naming it): only the objects still alive
// at the end are reported and counted.
int parseElements(const sDETreeRep* element, Object* owner, const DEObjectEnumerator* enumerator,
                  const IdMap* renumbering) {
    // A list never moves its elements, so each watch keeps its address while more are added.
    std::list<ObjectWatch> parsed;
    const bool isDelta = element->elementId == kDelta;
    for (const sDETreeRep* child = element->child; child != nullptr; child = child->next) {
        if (isDelta && child->elementId != kDestroyObject && child->elementId != kIdElement &&
            !isRegisteredClass(child->elementId)) {
            // A value or attribute difference of the receiving object itself.
            parseValueOrAttribute(owner, child, renumbering, nullptr);
            continue;
        }
        // A destroy_object element yields null and is not recorded. An object that two elements
        // update is recorded, and so counted, twice.
        if (Object* object = parseObject(child, owner, nullptr, renumbering, nullptr)) parsed.emplace_back(object);
    }
    std::vector<Object*> alive;
    for (const ObjectWatch& watch : parsed) {
        if (watch.get() != nullptr) alive.push_back(watch.get());
    }
    return enumerate(alive, enumerator);
}

}  // namespace

}  // namespace de

using de::fromHandle;
using de::toHandle;

DE_API sDETreeRep* DESerializeObject(sDEObject* object) {
    if (object == nullptr) return nullptr;
    return de::guarded<sDETreeRep*>(nullptr, [&] { return de::serializeObject(fromHandle(object), false); });
}

// Unlike DESerializeObject this changes the object: members to be written receive ids first, so
// that parseObject can later find them under their owner instead of creating second ones.
DE_API sDETreeRep* DESerializeObjectForUndo(sDEObject* object) {
    if (object == nullptr) return nullptr;
    return de::guarded<sDETreeRep*>(nullptr, [&] {
        de::assignIdsForUndo(fromHandle(object));
        return de::serializeObject(fromHandle(object), true);
    });
}

DE_API sDEObject* DEParseObject(const sDETreeRep* element, sDEObject* owner, void* argument) {
    return de::guarded<sDEObject*>(nullptr, [&] {
        return toHandle(de::parseObject(element, fromHandle(owner), argument, nullptr, nullptr));
    });
}

DE_API sDEObject* DEParseObjectChecked(const sDETreeRep* element, sDEObject* owner, void* argument,
                                       int* problems) {
    // Reset before anything is read, so the count starts from 0 even when the element is null.
    if (problems != nullptr) *problems = 0;
    return de::guarded<sDEObject*>(nullptr, [&] {
        return toHandle(de::parseObject(element, fromHandle(owner), argument, nullptr, problems));
    });
}

// Reads the children of the element, not the element itself. -1 marks a missing argument, distinct
// from 0 for no objects.
DE_API int DEParseObjectElements(const sDETreeRep* element, sDEObject* owner, const DEObjectEnumerator* enumerator) {
    if (element == nullptr || owner == nullptr) return -1;
    return de::guarded(-1, [&] { return de::parseElements(element, fromHandle(owner), enumerator, nullptr); });
}

DE_API int DEParseAndCloneObjectElements(const sDETreeRep* element, sDEObject* owner) {
    if (element == nullptr || owner == nullptr) return -1;
    return de::guarded(-1, [&] {
        de::IdMap renumbering;
        // The whole map is built before the first object is made, so an attribute may refer to an
        // id that appears only later in the tree and still get its new number.
        de::renumberPastedIDs(element, fromHandle(owner), renumbering);
        return de::parseElements(element, fromHandle(owner), nullptr, &renumbering);
    });
}
