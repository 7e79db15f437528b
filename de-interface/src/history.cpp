// The history class: the construction history of a document as a rich text,
// one entry per drawn object or number in construction order, every name an
// anchor on its object. The text is rebuilt on update_history_data; only the
// display options and the font are stored with the document.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DETextKit.h>
#include <ovxbase/DEValues.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEHistory.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "InterfaceClasses.h"
#include "InterfaceSupport.h"

namespace de {

namespace {

// Turns the objects of the active page into a numbered, linked text. history_proc passes messages
// to dispatch; an update makes a HistoryBuilder, whose collect must run before text or parents
// because it fills the list, the numbers and the known names that both read. The text is then
// parsed into the history's text handle. A builder serves a single request and is thrown away,
// while the options and the owned font family live in the object's own DEHistoryValuesInfo.
// Questions about one object's facet go to that object first, and a builder is made only when it
// has no parents text of its own.
DEMessageProc baseProc = nullptr;

DEHistoryValuesInfo* valuesOf(sDEObject* history) {
    return static_cast<DEHistoryValuesInfo*>(DEGetRep(history, DE_ID_HISTORY));
}

// Goes straight to the object class, past the text class that baseProc stands for. Parsing, saving
// and linking use it so that the text class does not handle the generated text as stored content.
int objectProc(sDEObject* object, int message, void* argument) {
    return DEGetClassMessageProc(DE_ID_OBJECT)(object, message, argument);
}

// The family is an array from copyOf, hence delete[]. Clearing the pointer makes a second call
// harmless.
void freeFamily(DEHistoryValuesInfo* values) {
    delete[] values->font.family;
    values->font.family = nullptr;
}

DEWChar* copyOf(const DEWChar* text) {
    // The terminating zero is copied too, which is why both the array and the copy are one longer
    // than the text. The text must not be null.
    const size_t length = std::char_traits<char16_t>::length(text);
    auto* copy = new DEWChar[length + 1];
    std::copy(text, text + length + 1, copy);
    return copy;
}

void setValues(DEHistoryValuesInfo* values, const DEHistoryValuesInfo& in) {
    // The plain assignment below would replace the owned family by the caller's pointer, so the
    // owned one is kept aside and put back. A null family in the input leaves the old one in
    // place.
    DEWChar* family = values->font.family;
    const DEWChar* newFamily = in.font.family;
    *values = in;
    values->font.family = family;
    // Comparing the texts also covers a caller that hands back the very pointer it got from
    // DE_ID_GET_HISTORY_VALUES: the texts are equal, so nothing is freed.
    if (newFamily != nullptr && (family == nullptr || std::u16string(family) != newFamily)) {
        // The copy is made before the old family is freed. If the allocation throws, the record
        // still holds a valid family.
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

// The objects linked to the object by that event, into found.
void linkedInto(std::vector<sDEObject*>& found, sDEObject* object, int event, bool observers) {
    // A null object gives an empty list, so a caller can ask for the inputs of a relation that
    // does not exist. Clearing keeps the vector's capacity for repeated use.
    found.clear();
    if (object == nullptr) return;
    DEObjectEnumerator enumerator{[](void* user, void* item) {
                                      static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                          static_cast<sDEObject*>(item));
                                  },
                                  &found};
    if (observers)
        DEGetMatchingObservers(object, event, 0, &enumerator);
    else
        DEGetMatchingSubjects(object, event, 0, &enumerator);
}

std::vector<sDEObject*> linked(sDEObject* object, int event, bool observers) {
    std::vector<sDEObject*> found;
    linkedInto(found, object, event, observers);
    return found;
}

// The relation an object is described by: the first relation controlling
// it, one that is not a copy when there is one. The relations are listed in
// scratch.
sDEObject* historyRelation(sDEObject* object, std::vector<sDEObject*>& scratch) {
    // The first copy found is remembered but used only when the loop ends without a relation of
    // another kind. Null means that nothing controls the object. The scratch list is overwritten
    // by each call.
    sDEObject* first = nullptr;
    linkedInto(scratch, object, DE_EVENT_CONTROLLED_OUTPUT, true);
    for (sDEObject* relation : scratch) {
        if (!isA(relation, DE_ID_OBJECT_COPY_OF_OBJECT)) return relation;
        if (first == nullptr) first = relation;
    }
    return first;
}

// A relation observes its inputs for value changes and its outputs for control, so the same lookup
// from the relation's side yields either list, depending on the event.
std::vector<sDEObject*> inputsOf(sDEObject* relation) { return linked(relation, DE_EVENT_VALUE_CHANGED, false); }
std::vector<sDEObject*> outputsOf(sDEObject* relation) { return linked(relation, DE_EVENT_CONTROLLED_OUTPUT, false); }
// The relations that take the object as an input.
std::vector<sDEObject*> usersOf(sDEObject* object) { return linked(object, DE_EVENT_VALUE_CHANGED, true); }

// A number is shown through its label: its layer, colour and state.
sDEObject* shownBy(sDEObject* object) {
    // Null for a number without a label: such a number is not visible anywhere, and callers treat
    // it so.
    return isA(object, DE_ID_REAL) ? getFirstContainingLabel(object) : object;
}

sDEObject* firstLayerOf(sDEObject* object) {
    sDEObject* shown = shownBy(object);
    return shown != nullptr ? DEGetAttributeElement(shown, DE_ID_GRAPHIC_LAYERS, 0) : nullptr;
}

// On a hidden layer: a layer without a value, or an even value (without a
// layer an object is drawn on the default one).
bool onHiddenLayer(sDEObject* object, sDEObject* defaultLayer) {
    sDEObject* layer = firstLayerOf(object);
    if (layer == nullptr) layer = defaultLayer;
    int value = 0;
    // A layer that does not answer with a value counts as hidden, as does a missing default layer.
    // A value of 2 is hidden, 3 is visible.
    return layer == nullptr || DEProcessMessage(layer, DE_ID_GET_INT_VALUE, &value) != 1 || value % 2 == 0;
}

// A stream that appends to a string.
sDEOutStream streamInto(std::u16string& out) {
    // The stream keeps the address of the string, so the string must outlive it.
    return sDEOutStream{[](void* user, const DEWChar* chars, int count) {
                            static_cast<std::u16string*>(user)->append(chars, chars + count);
                        },
                        &out};
}

// Appends the object's text facet; false, with nothing appended, when the
// object answers none or an empty one.
bool appendFacet(std::u16string& out, sDEObject* object, const DEWChar* facet,
                 const DEWChar* prefix = nullptr) {
    if (object == nullptr) return false;
    // An object may write part of its text and then fail, so the length is noted and the string
    // cut back to it. What was there before is kept.
    const size_t mark = out.size();
    sDEOutStream stream = streamInto(out);
    DEGetTextFacetInfo info{};
    info.facet = facet;
    info.prefix = prefix;
    info.out = &stream;
    if (DEProcessMessage(object, DE_ID_GET_TEXT_FACET, &info) <= 0) out.resize(mark);
    // Judged by length rather than by the answer, so that a successful but empty facet also counts
    // as none.
    return out.size() > mark;
}

std::u16string textFacet(sDEObject* object, const DEWChar* facet, const DEWChar* prefix = nullptr) {
    std::u16string text;
    appendFacet(text, object, facet, prefix);
    return text;
}

void appendInt(std::u16string& out, int value) {
    // The longest int, -2147483648, takes 11 characters, so the conversion can't run out of room
    // and its error code needs no test.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendColour(std::u16string& out, unsigned rgba) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    out += u'#';
    // The lowest byte comes first and the top one is dropped: 0xFF0080FF is written as #FF8000.
    for (int byte = 0; byte < 3; ++byte) {
        const unsigned value = (rgba >> (8 * byte)) & 0xFFu;
        out += digits[value >> 4];
        out += digits[value & 0xFu];
    }
}

// The first colour of a drawn object among its surface, curve, point and
// label colours.
bool colourOf(sDEObject* object, unsigned& rgba) {
    if (object == nullptr) return false;
    DEGraphicAttributesValuesInfo values{};
    if (DEProcessMessage(object, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, &values) < 0) return false;
    // A colour needs both its mask bit and at least one entry; an object with the surface bit but
    // no surface colours falls through to its curve colour. When false is returned, rgba is
    // unchanged.
    if ((values.mask & DE_GA_SURFACE_COLOR1) != 0 && values.surfaceColor1Count > 0) {
        rgba = values.surfaceColors1[0];
    } else if ((values.mask & DE_GA_CURVE_COLOR1) != 0 && values.curveColor1Count > 0) {
        rgba = values.curveColors1[0];
    } else if ((values.mask & DE_GA_POINT_COLOR) != 0 && values.pointColorCount > 0) {
        rgba = values.pointColors[0];
    } else if ((values.mask & DE_GA_LABEL_COLOR) != 0) {
        rgba = values.labelColor;
    } else {
        return false;
    }
    return true;
}

// Decorations of a run of text.
constexpr int kColour = 1;
// The values are separate bits, so a run can ask for several: a name in the list uses 2 | 4 = 6.
// Where both highlights were asked for, blue would win.
constexpr int kRedHighlight = 2;
constexpr int kUnderlineSelected = 4;
constexpr int kBlueHighlight = 8;

// The language switch of one update: German leaves articles and roles out
// of the keys.
bool germanLanguage(sDEObject* history) {
    // Any failure to read the setting counts as not German, so the keys then carry articles and
    // roles.
    DESettingsStringValueInfo setting{u"app_settings/language", nullptr};
    return DEProcessMessage(DEGetTopOwner(history), DE_ID_GET_SETTINGS_STRING_VALUE, &setting) == 1 &&
           setting.value != nullptr && std::u16string(setting.value) == u"de_de";
}

// Named ids first in ascending order, then id 0, then local ids in the order
// they were given (-1, -2, ...); equal ids by descending handle.
bool constructionOrder(sDEObject* a, sDEObject* b) {
    // For example, the ids -2, 7, 0, -1, 3 sort as 3, 7, 0, -1, -2. The handle comparison at the
    // end lets objects that share an id still have a fixed order within one run.
    const int ia = DEGetID(a), ib = DEGetID(b);
    auto rank = [](int id) { return id > 0 ? 0 : (id == 0 ? 1 : 2); };
    if (rank(ia) != rank(ib)) return rank(ia) < rank(ib);
    if (ia != ib) return ia > 0 ? ia < ib : ia > ib;
    return a > b;
}

// The entries of a history: the objects of the active page in construction
// order, every one after the objects its construction uses, filtered and
// numbered per kind.
class HistoryBuilder {
public:
    HistoryBuilder(sDEObject* history, const DEHistoryValuesInfo& values)
        : history_(history), values_(values), german_(germanLanguage(history)) {}

    // False without an owner; no active page gives an empty list.
    bool collect() {
        owner_ = DEGetOwner(history_);
        if (owner_ == nullptr) return false;
        // An update on a document without an active page still succeeds: the list stays empty and
        // so an empty text replaces the old one.
        sDEObject* page = DEGetAttributeElement(owner_, DE_ID_ACTIVE_PAGE, 0);
        DEPageInfo pageInfo{};
        if (page == nullptr || DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &pageInfo) != 1) return true;
        defaultLayer_ = pageInfo.default_layer;
        const std::set<sDEObject*> layers{pageInfo.default_layer, pageInfo.hidden_layer};
        std::vector<sDEObject*> candidates;
        // Only objects on the page's default or hidden layer become candidates. Styles and labels
        // are skipped because they belong to other objects and get no entry.
        for (sDEObject* member : membersOfClass(owner_, 0)) {
            if (isA(member, DE_ID_GSTYLE) || isA(member, DE_ID_GLABEL)) continue;
            if (!isA(member, DE_ID_GOBJECT) && !isA(member, DE_ID_REAL)) continue;
            // Without a layer an object is drawn on the default one.
            sDEObject* layer = firstLayerOf(member);
            // A number without a label has no layer and nothing that shows it, so it keeps a null
            // layer here and is not a candidate.
            if (layer == nullptr && shownBy(member) != nullptr) layer = pageInfo.default_layer;
            if (layer != nullptr && layers.count(layer) > 0) candidates.push_back(member);
        }
        std::stable_sort(candidates.begin(), candidates.end(), constructionOrder);
        pending_ = candidates;
        // pending_ is sorted by handle so that take can find an object by binary search, and
        // taken_ holds one flag at the same index. std::less is used because it orders unrelated
        // pointers reliably, which the plain operator does not promise.
        std::sort(pending_.begin(), pending_.end(), std::less<sDEObject*>());
        pending_.erase(std::unique(pending_.begin(), pending_.end()), pending_.end());
        taken_.assign(pending_.size(), false);
        // Starting from the candidates in construction order settles the order of independent
        // objects; add moves inputs forward where the ids alone would put them too late.
        for (sDEObject* object : candidates) add(object);
        // The filter has to run before the numbering, or the objects it removes would use up
        // numbers.
        if (values_.syntheticFilter == 1) filterSynthetic();
        number();
        return true;
    }

    const std::vector<sDEObject*>& list() const { return list_; }

    // The whole history text, written into one string.
    std::u16string text() {
        std::u16string out;
        out.reserve(list_.size() * kEntryLength);
        for (sDEObject* object : list_) {
            const bool hidden = onHiddenLayer(object, defaultLayer_);
            // Numbers were given in collect, so a hidden object left out here still holds its
            // number: with a hidden second point the list shows points 1 and 3. Switching the
            // filter therefore does not rename other objects.
            if (hidden && values_.hiddenFilter == 1) continue;
            out += u"<rxmli>";
            if (values_.wordwrap != 1) out += u"<nobr>";
            const bool animated = DEProcessMessage(object, DE_ID_QUERY_ANIMATED, nullptr) == 1;
            // The bullet takes the object's own colour and has no anchor; an animated object gets
            // a triangle in place of the dot.
            run(out, object, kColour, nullptr,
                [&] { out += animated ? u"<rxmnor>&#x25B6; </rxmnor>" : u"<rxmnor>&#x25CF; </rxmnor>"; });
            sDEObject* shown = isA(object, DE_ID_GLABEL) ? getLabelTarget(object) : object;
            // The name and description of an object that is currently undefined are struck
            // through. The tags opened here are closed below in reverse order.
            const bool undefined = DECheckObjectStateBits(shown, DE_STATE_DEFINED, DE_STATE_DEFINED) <= 0;
            if (undefined) out += u"<s>";
            if (hidden) out += u"<font color=#A0A0A0>";
            // The first mention carries no article, since the entry introduces the object.
            run(out, object, kRedHighlight | kUnderlineSelected, u"desc",
                [&] { namePhrase(out, object, numberOf(object), true, {}); });
            // A description follows unless short entries are wanted, the synthetic filter reduced
            // the object, or it has a positive id: a named object is known by its name rather than
            // by its construction.
            if (values_.shortDesc != 1 && reduced_.count(object) == 0 && DEGetID(object) <= 0)
                description(out, object, nullptr, true, 0);
            if (hidden) out += u"</font>";
            if (undefined) out += u"</s>";
            if (values_.wordwrap != 1) out += u"</nobr>";
            out += u"</rxmli>";
        }
        return out;
    }

    // The parents of an object: its relation's parents text, else its inputs
    // one a line; false when it has no relation or nothing to show.
    bool parents(sDEObject* object, std::u16string& out) {
        // Needs a finished collect, because the names written here use the same numbers as the
        // history text.
        sDEObject* relation = relationOf(object);
        if (relation == nullptr) return false;
        const std::u16string text = textFacet(relation, u"parents");
        if (!text.empty()) {
            // The tail after the last placeholder is dropped here, unlike in a description, since
            // only the named objects matter.
            expand(out, object, text, false, 0);
            return true;
        }
        const std::vector<sDEObject*> inputs = inputsOf(relation);
        bool first = true;
        for (sDEObject* input : inputs) {
            if (!first) out += u"<br>";
            first = false;
            // An input that is not in the list has number 0, so it is named without an automatic
            // label.
            run(out, input, kRedHighlight | kUnderlineSelected, u"desc",
                [&] { namePhrase(out, input, numberOf(input), true, {}); });
        }
        return !inputs.empty();
    }

private:
    // Appends the object after the objects its construction uses (an
    // explicit stack: chains of constructions can be long).
    void add(sDEObject* start) {
        // One stack entry is an object whose inputs are being visited; next is the first input not
        // looked at yet. The object is listed once they are done, so a segment through A and B
        // comes out as A, B, segment.
        struct Step {
            sDEObject* object;
            std::vector<sDEObject*> inputs;
            size_t next;
        };
        // An object is marked as taken before its inputs are visited. That keeps it from being
        // listed twice and also ends the walk if constructions refer to each other in a circle.
        if (!take(start)) return;
        std::vector<Step> stack;
        auto enter = [&](sDEObject* object) {
            // Such an object stays marked as taken but is not listed, and its inputs are not
            // followed from here.
            if (isA(object, DE_ID_GSTYLE) || isA(object, DE_ID_GLABEL) || DEGetID(object) == 0 ||
                (!isA(object, DE_ID_GOBJECT) && !isA(object, DE_ID_REAL)))
                return;
            stack.push_back({object, inputsOf(relationOf(object)), 0});
        };
        enter(start);
        while (!stack.empty()) {
            // This reference is good only until enter pushes onto the stack, which may move the
            // entries. So next is advanced before that call, and the loop starts over right after
            // it.
            Step& step = stack.back();
            if (step.next < step.inputs.size()) {
                sDEObject* input = step.inputs[step.next++];
                // take refuses objects that are not candidates, so the walk does not go through
                // inputs on other layers.
                if (take(input)) enter(input);
                continue;
            }
            // The handle is copied out because pop_back ends the entry that step refers to.
            sDEObject* object = step.object;
            stack.pop_back();
            if (listed(object)) list_.push_back(object);
        }
    }

    // Decides the entry alone. An object refused here has already led the walk to its inputs, so
    // those can still be listed.
    bool listed(sDEObject* object) const {
        if (DECheckObjectStateBits(object, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY) > 0) return false;
        if (isA(object, DE_ID_ANGLE_MARK3) || isA(object, DE_ID_DISTANCE_MARK3) || isA(object, DE_ID_GLABEL))
            return false;
        sDEObject* shown = shownBy(object);
        if (shown == nullptr) return false;
        // During a replay only the objects reached so far.
        return DEProcessMessage(owner_, DE_ID_REPLAY_CONSTRUCTION_RENDERING_OBJECT_FILTER, shown) == 1;
    }

    // Leaves out what no locally numbered construction needs, and the free
    // points that only serve one construction (listed alone).
    void filterSynthetic() {
        std::set<sDEObject*> left;
        // Walked from the end, so that a construction is judged before the points it uses. The
        // last branch depends on this: it asks whether the construction of a point is already in
        // reduced_.
        for (auto it = list_.rbegin(); it != list_.rend(); ++it) {
            sDEObject* object = *it;
            sDEObject* relation = relationOf(object);
            const int id = DEGetID(object);
            // Objects without a relation, or with a named id, stay only if a construction with a
            // local id uses them directly.
            if (relation == nullptr || id > 0) {
                if (!usedByLocalConstruction(object)) left.insert(object);
            } else if (!isA(relation, DE_ID_FREE_POINT_IN_SPACE3) || id == 0) {
                const std::vector<sDEObject*> inputs = inputsOf(relation);
                // The test for an empty list is needed because all_of is true for no elements, and
                // a construction without inputs would otherwise count as reduced.
                const bool allFreeAndOwn =
                    !inputs.empty() && std::all_of(inputs.begin(), inputs.end(), [&](sDEObject* input) {
                        return isA(relationOf(input), DE_ID_FREE_POINT_IN_SPACE3) && DEGetID(input) != 0 &&
                               usersOf(input).size() == 1;
                    });
                // Take a midpoint of two local free points that serve nothing else: the midpoint
                // lands here, and the points are dropped later in the loop. Its entry then has no
                // description, which would otherwise speak of objects missing from the list.
                if (allFreeAndOwn) reduced_.insert(object);
            } else if (id < 0) {
                const std::vector<sDEObject*> users = usersOf(object);
                // The point goes only if its single user has a single output that was reduced. If
                // another construction uses it too, it stays in the list.
                if (users.size() == 1 && DEGetID(users[0]) != 0) {
                    const std::vector<sDEObject*> outputs = outputsOf(users[0]);
                    if (outputs.size() == 1 && reduced_.count(outputs[0]) > 0) left.insert(object);
                }
            }
        }
        // Removed after the loop, as erasing during it would disturb the reverse iterators.
        // remove_if keeps the order of what remains.
        list_.erase(std::remove_if(list_.begin(), list_.end(),
                                   [&](sDEObject* object) { return left.count(object) > 0; }),
                    list_.end());
    }

    // Looks one step ahead: an object counts as used when a relation that takes it as an input has
    // an output with a negative id.
    static bool usedByLocalConstruction(sDEObject* object) {
        for (sDEObject* relation : usersOf(object)) {
            for (sDEObject* output : outputsOf(relation))
                if (DEGetID(output) < 0) return true;
        }
        return false;
    }

    void number() {
        numbers_.reserve(list_.size());
        for (sDEObject* object : list_) {
            kind_.clear();
            appendKind(kind_, object);
            // A kind not counted yet starts at 0 in the map, so its first object gets 1. Two
            // points, a segment and another point get 1, 2, 1 and 3.
            numbers_.emplace_back(object, ++kindCounts_[kind_]);
            if (sDEObject* label = getNameLabel(object)) {
                std::u16string value;
                // The label texts are collected so that namePhrase can keep automatic names apart
                // from names already in use.
                if (appendTextFacet(label, u"value", value)) names_.insert(value);
            }
        }
        // The pairs were added in list order. The binary search in numbered works only after this
        // sort, so names must not be written earlier.
        sortNumbers();
    }

    // Whether the object was still to list, and now no longer is.
    bool take(sDEObject* object) {
        // Answers true once per candidate. Objects that were not candidates are not found and give
        // false, just like those already taken.
        const auto found =
            std::lower_bound(pending_.begin(), pending_.end(), object, std::less<sDEObject*>());
        if (found == pending_.end() || *found != object) return false;
        const auto at = static_cast<size_t>(found - pending_.begin());
        if (taken_[at]) return false;
        taken_[at] = true;
        return true;
    }

    // The answer is a handle, not a reference into links_, so it stays valid when the next call
    // refills that vector.
    sDEObject* relationOf(sDEObject* object) { return historyRelation(object, links_); }

    // The objects numbered, in the order of their handles.
    void sortNumbers() {
        std::sort(numbers_.begin(), numbers_.end(),
                  [](const auto& a, const auto& b) { return std::less<sDEObject*>()(a.first, b.first); });
    }

    // Null means that the object has no entry in the history. placeholder uses this to choose
    // between naming an object and describing it.
    const std::pair<sDEObject*, int>* numbered(sDEObject* object) const {
        const auto found = std::lower_bound(numbers_.begin(), numbers_.end(), object,
                                            [](const std::pair<sDEObject*, int>& entry, sDEObject* key) {
                                                return std::less<sDEObject*>()(entry.first, key);
                                            });
        return found != numbers_.end() && found->first == object ? &*found : nullptr;
    }

    int numberOf(sDEObject* object) const {
        const std::pair<sDEObject*, int>* found = numbered(object);
        // 0 stands for no number, which is unambiguous because counting starts at 1.
        return found != nullptr ? found->second : 0;
    }

    // Appends the kind an object is numbered by.
    void appendKind(std::u16string& out, sDEObject* object) {
        // The kind decides which objects share a counter and also which key gives the automatic
        // name, so a change here affects both. These classes are counted by class, however the
        // object was constructed.
        if (isA(object, DE_ID_REAL) || isA(object, DE_ID_POINT3) || isA(object, DE_ID_POLYNET3) ||
            isA(object, DE_ID_VECTOR3)) {
            out += className(object);
            return;
        }
        if (isA(object, DE_ID_CONIC3)) {
            DEConic3Info info{};
            // Conics share one counter, except those of type 7, which are counted under their own
            // type word. A conic that does not answer is counted with the others.
            if (DEProcessMessage(object, DE_ID_GET_CONIC3_INFO, &info) > 0 && info.type == 7)
                appendTypeWord(out, object, true);
            else
                out += u"conic3";
            return;
        }
        if (isA(object, DE_ID_SUBPLANE3)) {
            DESubplane3Info info{};
            if (DEProcessMessage(object, DE_ID_GET_SUBPLANE3_INFO, &info) > 0) {
                if (info.type == 3) {
                    out += u"triangle3";
                    return;
                }
                // Types 4 and 5 share the polygon counter. Other types, and a subplane that does
                // not answer, fall through to the type word at the end.
                if (info.type == 4 || info.type == 5) {
                    out += u"polygon3";
                    return;
                }
            }
        }
        appendTypeWord(out, object, true);
    }

    void appendTypeWord(std::u16string& out, sDEObject* object, bool numbered) {
        if (isA(object, DE_ID_REAL)) {
            out += u"real";
            return;
        }
        // A numbered point, line part or plane part is called by what it is. Without a number, or
        // for other classes, the relation's word comes first and the object's own is the fallback.
        if (numbered) {
            if (isA(object, DE_ID_POINT3)) {
                out += u"point3";
                return;
            }
            if (isA(object, DE_ID_SUBLINE3) || isA(object, DE_ID_SUBPLANE3)) {
                appendFacet(out, object, u"type");
                return;
            }
        }
        if (!appendFacet(out, relationOf(object), u"type")) appendFacet(out, object, u"type");
    }

    // Appends the phrase naming an object: "the segment AB", "a point",
    // "Point P1"; "(?)" when the language table has no words for it.
    void namePhrase(std::u16string& out, sDEObject* object, int number, bool firstMention,
                    std::u16string_view role) {
        if (isA(object, DE_ID_GLABEL)) {
            // A label is named by what it labels; a label without a target is named as itself.
            sDEObject* target = getLabelTarget(object);
            if (target != nullptr) object = target;
        }
        // The name follows the words: a label's text, bold (and italic as the
        // label is), or a numbered automatic one.
        sDEObject* label = getNameLabel(object);
        bool italicLabel = false;
        const DEWChar* interned = nullptr;
        if (label != nullptr) {
            DEGraphicAttributesValuesInfo values{};
            italicLabel = DEProcessMessage(label, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, &values) >= 0 &&
                          (values.labelFont.style & DE_FONT_ITALIC) != 0;
        } else if (DEGetID(object) > 0) {
            // Reached only without a label: an object with a positive id is then called by that
            // id's name, which also replaces the type word in the key.
            interned = DEGetString(DEGetID(object));
        }
        // An automatic name is for listed objects that have neither a label nor a named id, so
        // that no object gets two names.
        const bool autoName = label == nullptr && DEGetID(object) <= 0 && number > 0;
        std::u16string& key = key_;
        key.clear();
        // For a later mention of a numbered point with the role "axis" the key becomes
        // "the_axis_point3_string"; without a number it would begin with "a_". In German both
        // parts are left out, leaving "point3_string".
        if (!firstMention && !german_) key = number > 0 ? u"the_" : u"a_";
        if (!german_ && !role.empty()) {
            key += role;
            key += u'_';
        }
        // Marks where the type word starts, so that a key made of nothing but an article and a
        // role can be recognised below. In that case nothing is written at all.
        const size_t typeStart = key.size();
        if (interned != nullptr) key += interned;
        if (key.size() == typeStart) appendTypeWord(key, object, number > 0);
        if (key.size() == typeStart) return;
        key += u"_string";
        const size_t start = out.size();
        if (!appendKeyValue(object, key, out)) {
            // The lookup may have added part of a text before it failed, so the output is cut back
            // before the marker is written.
            out.resize(start);
            out += u"(?)";
            return;
        }
        if (label != nullptr) {
            out += italicLabel ? u" <b><i>" : u" <b>";
            appendFacet(out, label, u"value");
            out += italicLabel ? u"</i></b>" : u"</b>";
        } else if (autoName) {
            out += u" <i>";
            // The check for clashes covers the name from here on, with the tags around its number.
            // One underscore is added per clash, and as names_ is finite the loop ends.
            const size_t nameStart = out.size();
            // The key string is reused for the second lookup; the first one is finished by now.
            key.assign(u"auto_label_");
            appendKind(key, object);
            key += u"_string";
            appendKeyValue(object, key, out);
            out += u"<rxmind>";
            appendInt(out, number);
            out += u"</rxmind>";
            while (names_.count(std::u16string_view(out).substr(nameStart)) > 0) out += u'_';
            out += u"</i>";
        }
    }

    // Appends the string of a language table's key, found from the object up
    // its owners. Every entry asks for the same few keys: their indexes are
    // looked up once per update.
    bool appendKeyValue(sDEObject* object, const std::u16string& key, std::u16string& out) {
        // Only the index is remembered. The text itself is looked up from the object each time,
        // because another owner may supply another text for the same key. An unknown key is not
        // stored and is asked for again.
        auto found = keyIndexes_.find(key);
        int id = 0;
        if (found != keyIndexes_.end()) {
            id = found->second;
        } else {
            id = DEGetStringIndex(key.c_str(), 0);
            if (id > 0) keyIndexes_.emplace(key, id);
        }
        if (id <= 0) return false;
        return appendStringValue(DEGetMemberByID(object, id), out);
    }

    // A run of text decorated as the object is: its colour, its highlight,
    // underlined when selected, an anchor on it; body appends its text.
    template <typename Body>
    void run(std::u16string& out, sDEObject* object, int mode, const DEWChar* facet, Body body) {
        // A number has its colour on its label, and its selection may be there too, so the states
        // of both are combined: selecting either one marks the name.
        sDEObject* shown = shownBy(object);
        unsigned state = static_cast<unsigned>(DEGetObjectStateBits(object, DE_STATE_SELECTED | DE_STATE_HIGHLIGHTED));
        if (shown != object && shown != nullptr)
            state |= static_cast<unsigned>(DEGetObjectStateBits(shown, DE_STATE_SELECTED | DE_STATE_HIGHLIGHTED));
        unsigned rgba = 0;
        bool coloured = false;
        if ((mode & kColour) != 0 && colourOf(shown, rgba)) {
            coloured = true;
            out += u"<font color=";
            appendColour(out, rgba);
            out += u'>';
        }
        const bool highlighted = (state & DE_STATE_HIGHLIGHTED) != 0;
        // The highlight applies only when no colour was written, so there is at most one font tag
        // and a single closing tag below suffices.
        if (!coloured && highlighted && (mode & (kBlueHighlight | kRedHighlight)) != 0) {
            coloured = true;
            out += (mode & kBlueHighlight) != 0 ? u"<font color=#0000FF>" : u"<font color=#FF0000>";
        }
        const bool underlined = (mode & kUnderlineSelected) != 0 && (state & DE_STATE_SELECTED) != 0;
        if (underlined) out += u"<u>";
        // The anchor holds the id of the object itself, not of its label, and local ids work as
        // well: -3 gives "index=-3". The same number comes back as the index in getTextFacet. Id 0
        // names no member, so it gets no anchor.
        const int id = DEGetID(object);
        const bool anchored = facet != nullptr && id != 0;
        if (anchored) {
            out += u"<zkanchor index=";
            appendInt(out, id);
            out += u" facet=";
            out += facet;
            out += u'>';
        }
        body();
        // Closed in the reverse of the order opened. Each flag remembers whether its tag was
        // written, so the tags stay balanced.
        if (anchored) out += u"</zkanchor>";
        if (underlined) out += u"</u>";
        if (coloured) out += u"</font>";
    }

    // Appends the construction of an object in words, its placeholders
    // "${id[:role]}" replaced by the names of those objects.
    void description(std::u16string& out, sDEObject* object, const DEWChar* prefix, bool leadIn, int depth) {
        // The facet's text stays while the placeholders are written: one
        // string per depth, kept for the next entries.
        std::u16string& text = descriptions_[depth];
        text.clear();
        // Without a description nothing is written, not even the comma, so the entry ends after
        // the name.
        if (!appendFacet(text, relationOf(object), u"desc", prefix)) return;
        if (leadIn) out += u", ";
        // expand keeps a view into the string of this depth while placeholders may call
        // description again. Those calls use depth + 1 and so do not overwrite it.
        expand(out, object, text, true, depth);
    }

    // Copies the text piece by piece, replacing each placeholder on the way. A "${" without its
    // closing brace ends the loop and is treated as ordinary tail.
    void expand(std::u16string& out, sDEObject* object, std::u16string_view text, bool keepTail, int depth) {
        size_t at = 0;
        for (;;) {
            const size_t open = text.find(u"${", at);
            if (open == std::u16string_view::npos) break;
            const size_t close = text.find(u'}', open + 2);
            if (close == std::u16string_view::npos) break;
            out.append(text.substr(at, open - at));
            placeholder(out, object, text.substr(open + 2, close - open - 2), depth);
            at = close + 1;
        }
        // at is still 0 only when no placeholder was replaced; the text is then kept whole even if
        // the tail is not wanted.
        if (keepTail || at == 0) out.append(text.substr(at));
    }

    void placeholder(std::u16string& out, sDEObject* object, std::u16string_view content, int depth) {
        // The id: a leading decimal number that fits an int.
        long long id = 0;
        size_t i = 0;
        const bool negative = !content.empty() && content[0] == u'-';
        if (negative) ++i;
        const size_t digits = i;
        for (; i < content.size() && content[i] >= u'0' && content[i] <= u'9'; ++i) {
            id = id * 10 + (content[i] - u'0');
            // Checked after every digit, so the long long itself can't overflow on a long run of
            // digits. The limit applies before the sign, so -2147483648 is refused too.
            if (id > 2147483647LL) {
                out += u"(?)";
                return;
            }
        }
        // Covers empty content, a lone minus sign and content that starts with something other
        // than a number.
        if (i == digits) {
            out += u"(?)";
            return;
        }
        if (negative) id = -id;
        // The role is what follows the last colon: "-3:axis" gives the id -3 and the role "axis".
        // Characters between the number and that colon are ignored.
        const size_t colon = content.rfind(u':');
        const std::u16string_view role =
            colon != std::u16string_view::npos ? content.substr(colon + 1) : std::u16string_view();
        sDEObject* owner = DEGetOwner(object);
        // The id is looked up among the members of the object's owner. Id 0 and ids without a
        // member become "(?)".
        sDEObject* member = owner != nullptr && id != 0 ? DEGetMemberByID(owner, static_cast<int>(id)) : nullptr;
        if (member == nullptr) {
            out += u"(?)";
            return;
        }
        if (numbered(member) != nullptr) {
            // An object with an entry of its own is mentioned by name and linked, so the reader
            // can look it up there.
            run(out, member, kBlueHighlight, u"parent",
                [&] { namePhrase(out, member, numberOf(member), false, role); });
            return;
        }
        // Descriptions that lead to one another could go on without end. At the limit the object
        // is merely named, and with number 0 that gives the form with "a_".
        if (depth >= kMaxNesting) {
            namePhrase(out, member, 0, false, role);
            return;
        }
        std::u16string prefix;
        if (!german_) {
            // An object without an entry is described on the spot by its construction. The prefix
            // asks its relation for wording that fits inside a sentence, such as "the_axis" for
            // the role "axis".
            prefix = u"the";
            if (!role.empty()) {
                prefix += u'_';
                prefix += role;
            }
        }
        description(out, member, german_ ? nullptr : prefix.c_str(), false, depth + 1);
    }

    // A placeholder at depth 7 still opens a description at depth 8, where the next one is only
    // named. descriptions_ needs a string for each of the depths 0 to 8, so its size must grow
    // with this limit.
    static constexpr int kMaxNesting = 8;
    // About the length of an entry, for the text's first reservation.
    static constexpr size_t kEntryLength = 256;
    sDEObject* history_;
    // A copy of the options, but its font family still points to the history's own string, so the
    // builder must not free it.
    DEHistoryValuesInfo values_;
    bool german_;
    sDEObject* owner_ = nullptr;
    sDEObject* defaultLayer_ = nullptr;
    // The objects still to list, in the order of their handles, and those taken.
    std::vector<sDEObject*> pending_;
    // Runs parallel to pending_: the flag at an index belongs to the handle at the same index, so
    // neither may be reordered alone once the walk has begun.
    std::vector<bool> taken_;
    std::vector<sDEObject*> list_;
    std::vector<std::pair<sDEObject*, int>> numbers_;  // in the order of their handles
    // Kept as members, like links_, so that their memory is reused from one object to the next.
    std::u16string kind_;                              // the kind being counted
    std::vector<sDEObject*> links_;                    // the relations of an object
    std::unordered_map<std::u16string, int> kindCounts_;
    // The transparent comparison lets a part of the output be looked up as a view, without
    // building a string for it.
    std::set<std::u16string, std::less<>> names_;
    std::unordered_map<std::u16string, int> keyIndexes_;
    // Listed constructions whose inputs the synthetic filter left out.
    std::unordered_set<sDEObject*> reduced_;
    // The language key being looked up.
    std::u16string key_;
    // The description facets being written, by depth.
    std::u16string descriptions_[kMaxNesting + 2];
};

// The text is built from scratch, and 0 is answered when there is no text handle or no owner; the
// old text then stays.
int updateHistoryData(sDEObject* history, DEHistoryValuesInfo* values) {
    sTKHandle* text = getTextHandle(history);
    if (text == nullptr) return 0;
    HistoryBuilder builder(history, *values);
    if (!builder.collect()) return 0;
    // The temporary string lives until the call returns, so the pointer passed here is valid for
    // the parse but not beyond it.
    return TKTextParse(text, builder.text().c_str());
}

int getTextFacet(sDEObject* history, DEHistoryValuesInfo* values, DEGetTextFacetInfo* info) {
    sDEObject* owner = DEGetOwner(history);
    // The index of the request is the id that run wrote into the anchor. Index 0 and ids without a
    // member answer 0.
    sDEObject* member = owner != nullptr && info->index != 0 ? DEGetMemberByID(owner, info->index) : nullptr;
    // A history is asked nothing of itself: it would ask itself again.
    if (member == nullptr || member == history) return 0;
    const int answer = DEProcessMessage(member, DE_ID_GET_TEXT_FACET, info);
    // The object has answered in full, so nothing may be added to its text. Only an answer of 0
    // leads to the fallbacks below.
    if (answer > 0) return answer;
    if (answer < 0) return -1;
    if (info->facet != nullptr && std::u16string(info->facet) == u"parents") {
        // The full list is collected even for one object, because the parents must bear the same
        // numbers as in the history text.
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
    // The four options share the integer parsing below; the switch just picks which one it goes
    // to. Font elements return from inside the switch, and unknown elements go to the object
    // class.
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
    // Stored only after a successful parse, so bad text leaves the option at its old value.
    if (answer == 1) *target = value;
    return answer;
}

int serializeValues(sDEObject* history, DEHistoryValuesInfo* values, sDETreeRep* element) {
    // An undefined history saves none of its own values, but the object class still adds its part
    // below.
    if (DECheckObjectStateBits(history, DE_STATE_DEFINED, DE_STATE_DEFINED) > 0) {
        // Inserted in front of the others: the last one comes first.
        if (serializeFont(&values->font, element) < 0) return -1;
        // As each element goes in front, the result reads synthetic filter, hidden filter, short
        // description, word wrap and then the font. The chain stops at the first element that
        // can't be made.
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
    // Without its record the history can't answer the three messages that need it, so these fail;
    // everything else goes to the base class. A null object is passed on as well.
    if (values == nullptr) {
        if (history != nullptr &&
            (message == DE_ID_GET_HISTORY_VALUES || message == DE_ID_SET_HISTORY_VALUES ||
             message == DE_ID_UPDATE_HISTORY_DATA))
            return -1;
        return baseProc(history, message, argument);
    }
    switch (message) {
        // The record is set to its defaults before the base class hears of the creation. Nothing
        // is freed, as no family has been stored yet.
        case DE_ID_NOTIFY_CREATION:
            *values = DEHistoryValuesInfo{};
            break;
        case DE_ID_NOTIFY_DESTRUCTION:
            // The family must be freed before the record is reset, since the reset loses the
            // pointer. The base class then does its own part.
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
        // Answered here without asking the base class, so attributes that a text would accept are
        // refused.
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE:
            return 0;
        case DE_ID_GET_HISTORY_VALUES:
            // The caller receives the font family as a pointer into this record. It must not free
            // it, and it holds only until the family changes or the history is destroyed.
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
    // Building the text allocates a good deal and may throw; the exception is turned into -1 here
    // so that it does not leave the message procedure.
    try {
        return dispatch(object, message, argument);
    } catch (...) {
        return -1;
    }
}

}  // namespace

// The size passed here reserves the DEHistoryValuesInfo that valuesOf later finds in the object.
// baseProc is filled through its address, so dispatch depends on this having run.
bool register_history() {
    return registerInterfaceClass(DE_ID_HISTORY, DE_ID_TEXT, sizeof(DEHistoryValuesInfo), &history_proc,
                                  &baseProc, u"history.cpp", __LINE__);
}

}  // namespace de
