// The history class: the construction history of a document as a rich text,
// one entry per drawn object or number in construction order, every name an
// anchor on its object. The text is rebuilt on update_history_data; only the
// display options and the font are stored with the document.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DETextKit.h>
#include <ovxbase/DEValues.h>
#include <ovxinterface/DEHistory.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "InterfaceClasses.h"
#include "InterfaceSupport.h"

namespace de {

namespace {

DEMessageProc baseProc = nullptr;

DEHistoryValuesInfo* valuesOf(sDEObject* history) {
    return static_cast<DEHistoryValuesInfo*>(DEGetRep(history, DE_ID_HISTORY));
}

int objectProc(sDEObject* object, int message, void* argument) {
    return DEGetClassMessageProc(DE_ID_OBJECT)(object, message, argument);
}

void freeFamily(DEHistoryValuesInfo* values) {
    delete[] values->font.family;
    values->font.family = nullptr;
}

DEWChar* copyOf(const DEWChar* text) {
    const size_t length = std::char_traits<char16_t>::length(text);
    auto* copy = new DEWChar[length + 1];
    std::copy(text, text + length + 1, copy);
    return copy;
}

void setValues(DEHistoryValuesInfo* values, const DEHistoryValuesInfo& in) {
    DEWChar* family = values->font.family;
    const DEWChar* newFamily = in.font.family;
    *values = in;
    values->font.family = family;
    if (newFamily != nullptr && (family == nullptr || std::u16string(family) != newFamily)) {
        DEWChar* copy = copyOf(newFamily);
        delete[] family;
        values->font.family = copy;
    }
}

bool isA(sDEObject* object, int classId) {
    return object != nullptr && DEIsA(object, classId) > 0;
}

std::u16string className(sDEObject* object) {
    const DEWChar* name = DEGetString(DEGetClass(object));
    return name != nullptr ? std::u16string(name) : std::u16string();
}

std::u16string stringOfKey(sDEObject* from, const std::u16string& key) {
    std::u16string text;
    if (!appendStringValue(from, key.c_str(), text)) text.clear();
    return text;
}

void collectObject(void* user, void* item) {
    static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
}

std::vector<sDEObject*> inputsOf(sDEObject* relation) {
    std::vector<sDEObject*> inputs;
    if (relation == nullptr) return inputs;
    DEObjectEnumerator enumerator{&collectObject, &inputs};
    DEGetMatchingSubjects(relation, DE_EVENT_VALUE_CHANGED, 0, &enumerator);
    return inputs;
}

bool listable(sDEObject* object) {
    if (object == nullptr || isA(object, DE_ID_GSTYLE) || isA(object, DE_ID_GLABEL)) return false;
    return isA(object, DE_ID_GOBJECT) || isA(object, DE_ID_REAL);
}

// Named ids first in ascending order, then id 0, then local ids in the order
// they were given (-1, -2, ...); equal ids by descending handle.
bool constructionOrder(sDEObject* a, sDEObject* b) {
    const int ia = DEGetID(a), ib = DEGetID(b);
    auto rank = [](int id) { return id > 0 ? 0 : (id == 0 ? 1 : 2); };
    if (rank(ia) != rank(ib)) return rank(ia) < rank(ib);
    if (ia != ib) return ia > 0 ? ia < ib : ia > ib;
    return a > b;
}

// The entries of a history: the objects in construction order, every one
// after the objects its construction uses, with their numbers per kind.
class HistoryBuilder {
public:
    HistoryBuilder(sDEObject* history, const DEHistoryValuesInfo& values)
        : history_(history), values_(values) {}

    bool collect() {
        owner_ = DEGetOwner(history_);
        if (owner_ == nullptr) return false;
        std::vector<sDEObject*> members;
        DEObjectEnumerator enumerator{&collectObject, &members};
        DEGetMembersMatchingClass(owner_, 0, &enumerator);
        std::vector<sDEObject*> candidates;
        for (sDEObject* member : members)
            if (listable(member)) candidates.push_back(member);
        std::stable_sort(candidates.begin(), candidates.end(), constructionOrder);
        pending_.insert(candidates.begin(), candidates.end());
        for (sDEObject* object : candidates) add(object);
        for (sDEObject* object : list_) {
            const std::u16string kind = className(object);
            numbers_[object] = ++kindCounts_[kind];
        }
        return true;
    }

    const std::vector<sDEObject*>& list() const { return list_; }
    sDEObject* owner() const { return owner_; }

    // The whole history text.
    std::u16string text() {
        std::u16string out;
        for (sDEObject* object : list_) {
            out += u"<rxmli>";
            if (values_.wordwrap != 1) out += u"<nobr>";
            out += u"<rxmnor>&#x25CF; </rxmnor>";
            const bool undefined = DECheckObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED) <= 0;
            if (undefined) out += u"<s>";
            out += anchored(object, namePhrase(object), u"desc");
            if (values_.shortDesc != 1 && DEGetID(object) <= 0) out += description(object, true, 0);
            if (undefined) out += u"</s>";
            if (values_.wordwrap != 1) out += u"</nobr>";
            out += u"</rxmli>";
        }
        return out;
    }

    // The parents of an object: its relation's parents text, else its inputs
    // one a line; false when it has no relation or nothing to show.
    bool parents(sDEObject* object, std::u16string& out) {
        sDEObject* relation = DEGetControllingRelation(object);
        if (relation == nullptr) return false;
        std::u16string text;
        if (appendTextFacet(relation, u"parents", text) && !text.empty()) {
            out += expand(object, text, false, 0);
            return true;
        }
        const std::vector<sDEObject*> inputs = inputsOf(relation);
        bool first = true;
        for (sDEObject* input : inputs) {
            if (!first) out += u"<br>";
            first = false;
            out += anchored(input, namePhrase(input), u"desc");
        }
        return !inputs.empty();
    }

private:
    // Appends the object after the objects its construction uses (an
    // explicit stack: chains of constructions can be long).
    void add(sDEObject* start) {
        struct Step {
            sDEObject* object;
            std::vector<sDEObject*> inputs;
            size_t next;
        };
        if (pending_.erase(start) == 0) return;
        std::vector<Step> stack;
        stack.push_back({start, inputsOf(DEGetControllingRelation(start)), 0});
        while (!stack.empty()) {
            Step& step = stack.back();
            if (step.next < step.inputs.size()) {
                sDEObject* input = step.inputs[step.next++];
                if (pending_.erase(input) > 0)
                    stack.push_back({input, inputsOf(DEGetControllingRelation(input)), 0});
                continue;
            }
            sDEObject* object = step.object;
            stack.pop_back();
            if (DECheckObjectStateBits(object, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY) > 0) continue;
            if (isA(object, DE_ID_REAL) && getFirstContainingLabel(object) == nullptr) continue;
            list_.push_back(object);
        }
    }

    std::u16string anchored(sDEObject* object, const std::u16string& text, const std::u16string& facet) {
        const int id = DEGetID(object);
        if (id == 0) return text;
        return u"<zkanchor index=" + intText(id) + u" facet=" + facet + u">" + text + u"</zkanchor>";
    }

    // The object's name: its name label, else an automatic name from its
    // kind and number.
    std::u16string namePhrase(sDEObject* object) {
        std::u16string name;
        if (sDEObject* label = getNameLabel(object)) appendTextFacet(label, u"value", name);
        if (!name.empty()) return u"<b>" + name + u"</b>";
        const std::u16string kind = className(object);
        std::u16string base = stringOfKey(object, u"auto_label_" + kind + u"_string");
        if (base.empty()) base = kind;
        auto number = numbers_.find(object);
        if (number == numbers_.end()) return u"<i>" + base + u"</i>";
        return u"<i>" + base + u"<rxmind>" + intText(number->second) + u"</rxmind></i>";
    }

    // The relation's description with its placeholders "${id[:role]}"
    // replaced by the names of those objects.
    std::u16string description(sDEObject* object, bool leadIn, int depth) {
        sDEObject* relation = DEGetControllingRelation(object);
        std::u16string text;
        if (relation == nullptr || !appendTextFacet(relation, u"desc", text) || text.empty()) return {};
        return (leadIn ? u", " : u"") + expand(object, text, true, depth);
    }

    std::u16string expand(sDEObject* object, const std::u16string& text, bool keepTail, int depth) {
        std::u16string out;
        size_t at = 0;
        for (;;) {
            const size_t open = text.find(u"${", at);
            if (open == std::u16string::npos) break;
            const size_t close = text.find(u'}', open + 2);
            if (close == std::u16string::npos) break;
            out.append(text, at, open - at);
            out += placeholder(object, text.substr(open + 2, close - open - 2), depth);
            at = close + 1;
        }
        if (keepTail || at == 0) out.append(text, at, std::u16string::npos);
        return out;
    }

    std::u16string placeholder(sDEObject* object, const std::u16string& content, int depth) {
        int id = 0;
        size_t i = 0;
        const bool negative = !content.empty() && content[0] == u'-';
        if (negative) ++i;
        for (; i < content.size() && content[i] >= u'0' && content[i] <= u'9' && id < 100000000; ++i)
            id = id * 10 + (content[i] - u'0');
        if (negative) id = -id;
        sDEObject* owner = DEGetOwner(object);
        sDEObject* member = owner != nullptr ? DEGetMemberByID(owner, id) : nullptr;
        if (member == nullptr) return u"(?)";
        if (numbers_.count(member) > 0) return anchored(member, namePhrase(member), u"parent");
        if (depth >= kMaxNesting) return namePhrase(member);
        return description(member, false, depth + 1);
    }

    static constexpr int kMaxNesting = 8;
    sDEObject* history_;
    DEHistoryValuesInfo values_;
    sDEObject* owner_ = nullptr;
    std::set<sDEObject*> pending_;
    std::vector<sDEObject*> list_;
    std::map<sDEObject*, int> numbers_;
    std::map<std::u16string, int> kindCounts_;
};

int updateHistoryData(sDEObject* history, DEHistoryValuesInfo* values) {
    sTKHandle* text = getTextHandle(history);
    if (text == nullptr) return 0;
    HistoryBuilder builder(history, *values);
    if (!builder.collect()) return 0;
    return TKTextParse(text, builder.text().c_str());
}

int getTextFacet(sDEObject* history, DEHistoryValuesInfo* values, DEGetTextFacetInfo* info) {
    sDEObject* owner = DEGetOwner(history);
    sDEObject* member = owner != nullptr ? DEGetMemberByID(owner, info->index) : nullptr;
    if (member == nullptr) return 0;
    const int answer = DEProcessMessage(member, DE_ID_GET_TEXT_FACET, info);
    if (answer > 0) return answer;
    if (answer < 0) return -1;
    if (info->facet != nullptr && std::u16string(info->facet) == u"parents") {
        HistoryBuilder builder(history, *values);
        if (!builder.collect()) return 0;
        std::u16string text;
        if (!builder.parents(member, text)) return 0;
        if (info->out != nullptr && !text.empty())
            info->out->write(info->out->user, text.c_str(), static_cast<int>(text.size()));
        return 1;
    }
    return baseProc(history, DE_ID_GET_TEXT_FACET, info);
}

int parseValue(sDEObject* history, DEHistoryValuesInfo* values, sDETreeRep* element) {
    int* target = nullptr;
    switch (element->elementId) {
        case DE_ID_SYNTHETIC_FILTER:
            target = &values->syntheticFilter;
            break;
        case DE_ID_HIDDEN_FILTER:
            target = &values->hiddenFilter;
            break;
        case DE_ID_SHORT_DESC:
            target = &values->shortDesc;
            break;
        case DE_ID_WORDWRAP:
            target = &values->wordwrap;
            break;
        case DE_ID_FONT_FAMILY:
        case DE_ID_FONT_POINT:
        case DE_ID_FONT_STYLE:
            return parseFont(&values->font, element);
        default:
            return objectProc(history, DE_ID_PARSE_VALUE_ELEMENT, element);
    }
    int value = 0;
    const int answer = DEParseInt(element->text, nullptr, &value);
    if (answer == 1) *target = value;
    return answer;
}

int serializeValues(sDEObject* history, DEHistoryValuesInfo* values, sDETreeRep* element) {
    if (DECheckObjectStateBits(history, DE_STATE_DEFINED, DE_STATE_DEFINED) > 0) {
        // Inserted in front of the others: the last one comes first.
        if (serializeFont(&values->font, element) < 0) return -1;
        bool made = insertValueElement(element, DE_ID_WORDWRAP, intText(values->wordwrap)) &&
                    insertValueElement(element, DE_ID_SHORT_DESC, intText(values->shortDesc)) &&
                    insertValueElement(element, DE_ID_HIDDEN_FILTER, intText(values->hiddenFilter)) &&
                    insertValueElement(element, DE_ID_SYNTHETIC_FILTER, intText(values->syntheticFilter));
        if (DEFailsHere(made, u"history.cpp", __LINE__, u"ve != 0")) return -1;
    }
    return objectProc(history, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

int dispatch(sDEObject* history, int message, void* argument) {
    DEHistoryValuesInfo* values = history != nullptr ? valuesOf(history) : nullptr;
    if (values == nullptr) {
        if (history != nullptr &&
            (message == DE_ID_GET_HISTORY_VALUES || message == DE_ID_SET_HISTORY_VALUES ||
             message == DE_ID_UPDATE_HISTORY_DATA))
            return -1;
        return baseProc(history, message, argument);
    }
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            *values = DEHistoryValuesInfo{};
            break;
        case DE_ID_NOTIFY_DESTRUCTION:
            freeFamily(values);
            *values = DEHistoryValuesInfo{};
            break;
        case DE_ID_CREATE_LINKS:
            return objectProc(history, message, argument);
        case DE_ID_PARSE_VALUE_ELEMENT:
            if (DEFailsHere(argument != nullptr, u"history.cpp", __LINE__, u"element != 0")) return -1;
            return parseValue(history, values, static_cast<sDETreeRep*>(argument));
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            if (DEFailsHere(argument != nullptr, u"history.cpp", __LINE__, u"value != 0")) return -1;
            return serializeValues(history, values, static_cast<sDETreeRep*>(argument));
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE:
            return 0;
        case DE_ID_GET_HISTORY_VALUES:
            if (argument == nullptr) return -1;
            *static_cast<DEHistoryValuesInfo*>(argument) = *values;
            return 1;
        case DE_ID_SET_HISTORY_VALUES:
            if (argument == nullptr) return -1;
            setValues(values, *static_cast<const DEHistoryValuesInfo*>(argument));
            return 1;
        case DE_ID_UPDATE_HISTORY_DATA:
            return updateHistoryData(history, values);
        case DE_ID_GET_TEXT_FACET:
            if (argument == nullptr) return -1;
            return getTextFacet(history, values, static_cast<DEGetTextFacetInfo*>(argument));
        default:
            break;
    }
    return baseProc(history, message, argument);
}

int history_proc(sDEObject* object, int message, void* argument) {
    try {
        return dispatch(object, message, argument);
    } catch (...) {
        return -1;
    }
}

}  // namespace

bool register_history() {
    return registerInterfaceClass(DE_ID_HISTORY, DE_ID_TEXT, sizeof(DEHistoryValuesInfo), &history_proc,
                                  &baseProc, u"history.cpp", __LINE__);
}

}  // namespace de
