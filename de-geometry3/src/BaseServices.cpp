// Compositions of core calls with the contracts of the base module's exported
// helpers of the same names.
#include "BaseServices.h"

#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEPicking.h>

#include <cstdio>

#include "ClassSupport.h"
#include "Geometry3Utils.h"

namespace de::g3 {

sDEObject* dereference(sDEObject* object) {
    for (int depth = 0; object != nullptr && depth < 64; ++depth) {
        if (DEIsA(object, DE_ID_REF) != 1 && DEIsA(object, DE_ID_SEQ_ELEMENT) != 1) return object;
        sDEObject* target = nullptr;
        if (DEProcessMessage(object, DE_ID_GET_TARGET, &target) < 0) return nullptr;
        object = target;
    }
    return object;
}

sDEObject* lookupAttributeElement(sDEObject* object, int attribute, int index, int requireDefined, int classId) {
    return DECheckAttribute(dereference(DEGetAttributeElement(object, attribute, index)), requireDefined, classId);
}

bool appendStringValue(sDEObject* object, const DEWChar* name, WideString& out) {
    if (object == nullptr || name == nullptr) return false;
    const int id = DEGetStringIndex(name, 0);
    if (id <= 0) return false;
    sDEObject* member = DEGetMemberByID(object, id);
    if (member == nullptr) return false;
    sDEOutStream stream{&appendTextCallback, &out};
    return DEProcessMessage(member, DE_ID_GET_STRING_VALUE, &stream) >= 0;
}

namespace {

WideString decimal(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return WideString(buffer, buffer + std::char_traits<char>::length(buffer));
}

}  // namespace

bool setDescriptionStringArg(WideString& text, int n, sDEObject* object) {
    if (object == nullptr) return false;
    const WideString pattern = u"{" + decimal(n);
    for (std::size_t at = text.find(pattern); at != WideString::npos; at = text.find(pattern, at + 1)) {
        const std::size_t after = at + pattern.size();
        if (after < text.size() && text[after] >= u'0' && text[after] <= u'9') continue;
        text.replace(at + 1, pattern.size() - 1, decimal(DEGetID(object)));
        return true;
    }
    const WideString reference = u"${" + decimal(DEGetID(object)) + u"}";
    if (text.empty()) {
        text = u"(" + reference + u")";
    } else if (text[0] == u'(') {
        text.back() = u',';
        text += reference + u")";
    }
    return false;
}

int areOutputsEqual(sDEObject* a, sDEObject* b) {
    if (a == nullptr || b == nullptr) return 0;
    if (a == b) return 1;
    sDEObject* pair[2] = {a, b};
    for (sDEObject* object : {a, b}) {
        sDEObject* relation = DEGetControllingRelation(object);
        if (relation == nullptr) continue;
        const int answer = DEProcessMessage(relation, DE_ID_ARE_OUTPUTS_EQUAL, pair);
        if (answer < 0) return -1;
        if (answer > 0) return 1;
    }
    return 0;
}

int operateAndCheckImplicit(sDEObject* object, sDEObject* relation, DEPickInfo* pick) {
    if (object == nullptr || relation == nullptr || pick == nullptr) return -1;
    const int linked = DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    const int operated = linked >= 0 ? DEProcessMessage(relation, DE_ID_OPERATE, nullptr) : -1;
    if (linked >= 0 && operated >= 0 && isDefined(object)) {
        pick->implicit[0] = object;
        pick->implicit[1] = relation;
        return 1;
    }
    for (sDEObject*& slot : pick->implicit) slot = nullptr;
    DEDestroyObject(object);
    DEDestroyObject(relation);
    return linked >= 0 && operated >= 0 ? 0 : -1;
}

}  // namespace de::g3
