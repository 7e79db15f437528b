// The expression_tool class: the user types a formula in the expression
// palette and clicks numbers of the figure, each becoming a letter of the
// formula; the formula is evaluated while it is typed; Return (or a drop of
// the formula from the palette into a view) turns it into a computed number
// with a label; a double click on such a number edits its formula again.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabelPlacement.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DETextKit.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEMathKernel.h>
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/DETools.h>
#include <ovxmk/MKExpressions.h>
#include <ovxmk/MKReals.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "ExpressionObjects.h"
#include "ExpressionText.h"
#include "InterfaceClasses.h"
#include "InterfaceSupport.h"

// Keeps a formula under construction in an ExpressionTool and computes it through three working
// objects: an expression with the kernel's form of the formula, an instance linking it to the
// inputs, and a real for the result. Typing and clicks change the text, then evaluate recomputes
// and updatePalette shows the outcome. Return drops unused inputs and either gives the working
// objects to the document or rewrites the relation of the edited number. The position of an input
// in the list is its letter, so list and text must change together. clear ends an edit and
// releases what is watched.
#define EXPR_MK(table, name) DEMathKernelFunction<decltype(&::name)>(table, MK_SLOT_##name)

namespace {

DEMessageProc baseProc = nullptr;

constexpr int kConstructorEvents = 11265;
constexpr int kManipulatorEvents = 4096;
constexpr int kAllPaletteFields = DE_EXPRESSION_STATE_TEXT | DE_EXPRESSION_STATE_RESULT |
                                  DE_EXPRESSION_STATE_CURSOR | DE_EXPRESSION_STATE_VALID |
                                  DE_EXPRESSION_STATE_EDITING;
// Leaves out the editing field, since neither typing nor clicking a number changes which number is
// edited.
constexpr int kTypingFields =
    DE_EXPRESSION_STATE_TEXT | DE_EXPRESSION_STATE_RESULT | DE_EXPRESSION_STATE_CURSOR | DE_EXPRESSION_STATE_VALID;
// Sent when the tool is activated or an edit begins; the cursor is not among the fields.
constexpr int kDefaultFields =
    DE_EXPRESSION_STATE_TEXT | DE_EXPRESSION_STATE_RESULT | DE_EXPRESSION_STATE_VALID | DE_EXPRESSION_STATE_EDITING;
constexpr const DEWChar* kDefaultLabelText = u"<zkobject index=0 facet=x precision=2 approx=1></zkobject>";

// Inputs and the edited object are watched through a link that sends
// nothing but their disconnection: undo may destroy them mid-edit.
constexpr int kWatchEvent = DE_EVENT_ACTIVITY_CHANGED;

struct ExpressionTool {
    std::u16string text;
    // An index into text; -1 stands for the end.
    int cursor = -1;
    // Borrowed and watched. The input at index i is the letter 'a' + i in text, so removing one
    // renames those behind it.
    std::vector<sDEObject*> inputs;
    sDEObject* result = nullptr;      // real, owned by the tool object while edited
    sDEObject* expression = nullptr;  // created without owner
    sDEObject* instance = nullptr;    // created without owner
    sDEObject* tool = nullptr;
    // Label offset taken from the last drag over a view, used when the label is made and reset by
    // clear.
    double offsetX = 0;
    double offsetY = 0;
    // Borrowed and watched: the number whose formula is being changed, or null while a new one is
    // made.
    sDEObject* edited = nullptr;
};

struct ExpressionToolRep {
    ExpressionTool* tool;
};

ExpressionTool* toolOf(sDEObject* object) {
    auto* rep = static_cast<ExpressionToolRep*>(DEGetRep(object, DE_ID_EXPRESSION_TOOL));
    return rep != nullptr ? rep->tool : nullptr;
}

bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

// The text of every label showing object is made again (its input letter
// appears or goes).
void invalidateLabelTexts(sDEObject* object) {
    if (object == nullptr) return;
    std::vector<sDEObject*> relations;
    DEObjectEnumerator collect{[](void* user, void* item) {
                                   static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                       static_cast<sDEObject*>(item));
                               },
                               &relations};
    // The labels are reached through the label relations that observe the object. They are
    // collected first, so no text is touched while the observers are being enumerated.
    DEGetMatchingObservers(object, DE_EVENT_VALUE_CHANGED, DE_ID_LABEL_RELATION, &collect);
    for (sDEObject* relation : relations) {
        sDEObject* label = DEGetAttributeElement(relation, DE_ID_OUT_LABEL, 0);
        if (sTKHandle* text = label != nullptr ? de::getTextHandle(label) : nullptr) TKInvalidateText(text);
    }
}

void watch(ExpressionTool& t, sDEObject* object) {
    if (object != nullptr) DERegisterObserverInSubject(t.tool, object, kWatchEvent, DE_ACTION_NONE);
}

// Needs both the defined bit and a kernel state other than undefined. A result that does not
// answer the state query counts as valid once its defined bit is set.
bool resultValid(const ExpressionTool& t) {
    if (t.result == nullptr || DECheckObjectStateBits(t.result, DE_STATE_DEFINED, DE_STATE_DEFINED) <= 0) return false;
    int state = 0;
    return !(DEProcessMessage(t.result, DE_ID_GET_REAL_STATE_VALUE, &state) == 1 && state == MK_STATE_UNDEFINED);
}

void destroyWorkingObjects(ExpressionTool& t) {
    // The tool stops observing the result before destroying it.
    if (t.result != nullptr) DEUnregisterObserverInSubject(t.tool, t.result);
    // The instance goes first because it refers to the other two. Emptied slots make evaluate
    // create new objects next time.
    for (sDEObject** slot : {&t.instance, &t.result, &t.expression}) {
        if (*slot != nullptr) DEDestroyObject(*slot);
        *slot = nullptr;
    }
}

void clear(ExpressionTool& t) {
    t.text.clear();
    t.cursor = -1;
    for (sDEObject* input : t.inputs) {
        DEUnregisterObserverInSubject(t.tool, input);
        invalidateLabelTexts(input);
    }
    t.inputs.clear();
    destroyWorkingObjects(t);
    t.offsetX = 0;
    t.offsetY = 0;
    if (t.edited != nullptr) {
        // The member is emptied before the calls below, so if they lead back into the tool it no
        // longer sees an edit in progress.
        sDEObject* edited = t.edited;
        t.edited = nullptr;
        DEUnregisterObserverInSubject(t.tool, edited);
        de::sendDocumentSet(DEGetOwner(edited), DE_ID_CLEAR_DOCUMENT_SET, 1);
    }
}

// The palette, asked of the tool's owners.
sDEObject* expressionWindow(const ExpressionTool& t) {
    // Goes up the chain of owners until one supplies a window; a failing answer or a null window
    // passes the question to the next owner.
    for (sDEObject* owner = DEGetOwner(t.tool); owner != nullptr; owner = DEGetOwner(owner)) {
        DEObjectResultInfo window{nullptr};
        if (DEProcessMessage(owner, DE_ID_GET_EXPRESSION_WINDOW, &window) >= 0 && window.object != nullptr)
            return window.object;
    }
    return nullptr;
}

std::u16string resultText(const ExpressionTool& t) {
    std::u16string text;
    if (t.result == nullptr || DECheckObjectStateBits(t.result, DE_STATE_DEFINED, DE_STATE_DEFINED) <= 0)
        return text;
    de::TextSink sink;
    DEGetTextFacetInfo info{};
    info.facet = u"x";
    info.precision = 10;
    info.allowApproximation = false;
    info.out = sink.stream();
    DEProcessMessage(t.result, DE_ID_GET_TEXT_FACET, &info);
    text = sink.text;
    // The kernel's own word for an undefined value is replaced by the string of the interface. If
    // that string cannot be found, the original text stays.
    if (text.find(u"undefined_real") != std::u16string::npos) {
        std::u16string undefined;
        if (de::appendStringValue(t.tool, u"real_state_undefined_string", undefined)) text = undefined;
    }
    return text;
}

void updatePalette(ExpressionTool& t, int flags) {
    sDEObject* window = expressionWindow(t);
    if (window == nullptr) return;
    // The text is worked out only if the flags ask for it. This local must outlive the message, as
    // info just points to it.
    const std::u16string result = (flags & DE_EXPRESSION_STATE_RESULT) != 0 ? resultText(t) : std::u16string();
    DEUpdateExpressionWindowStateInfo info{};
    // The flags tell the window which fields count; the others are filled regardless, with an
    // empty result if it was not asked for.
    info.flags = flags;
    info.cursor = t.cursor;
    info.text = t.text.c_str();
    info.result = result.c_str();
    info.valid = resultValid(t);
    info.editing = t.edited != nullptr;
    DEProcessMessage(window, DE_ID_UPDATE_EXPRESSION_WINDOW_STATE, &info);
}

void evaluate(ExpressionTool& t) {
    const std::u16string formula = de::kernelFormulaOfText(t.text, static_cast<int>(t.inputs.size()));
    // The working objects are made on first use and reused until clear or Return lets go of them,
    // so typing does not create new ones at each key.
    if (t.expression == nullptr) t.expression = DECreateObject(DE_ID_EXPRESSION, nullptr, nullptr);
    if (t.instance == nullptr) t.instance = DECreateObject(DE_ID_EXPRESSION_INSTANCE, nullptr, nullptr);
    // Owned by the tool, which is why the accept member query admits reals.
    if (t.result == nullptr) t.result = DECreateObject(DE_ID_REAL, t.tool, nullptr);
    if (t.expression == nullptr || t.instance == nullptr || t.result == nullptr) return;
    // The formula must be in place before the instance is linked to the expression and the inputs.
    DEProcessMessage(t.expression, DE_ID_SET_EXPRESSION, const_cast<DEWChar*>(formula.c_str()));
    de::linkExpressionInstance(t.instance, t.expression, t.inputs, t.result);
    // With this link a change of the result, for instance when an input moves, comes back as a
    // value changed notification and refreshes the palette.
    DERegisterObserverInSubject(t.tool, t.result, DE_EVENT_VALUE_CHANGED, DE_ACTION_NOTIFY);
}

std::u16string kernelFormula(sDEObject* expression) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    sMKExpression* handle = expression != nullptr ? de::getMKExpression(expression) : nullptr;
    de::TextSink sink;
    if (mk == nullptr || handle == nullptr) return {};
    // Appends each piece the kernel writes, so the formula may arrive in several parts. A missing
    // kernel, a missing handle or a failed call gives an empty string.
    MKTextSink out{[](void* user, const DEWChar* chars, int count) {
                       if (chars != nullptr && count > 0)
                           static_cast<std::u16string*>(user)->append(chars, chars + count);
                   },
                   &sink.text};
    if (EXPR_MK(mk, MKGetExpression)(handle, &out) < 0) return {};
    return sink.text;
}

// Drops inputs the formula no longer mentions and closes the gaps in the letters. With inputs a,
// b, c and a formula using 0 and 2, b is removed, renumber becomes 0, -1, 1, and the former c
// appears as b in the new text. Reads the formula from the expression object, so evaluate must
// have run on the current text.
void compactInputs(ExpressionTool& t) {
    const std::u16string formula = kernelFormula(t.expression);
    const std::vector<int> used = de::inputsUsedByKernelFormula(formula);
    std::vector<int> renumber(t.inputs.size(), -1);
    bool removed = false;
    // Runs from the end, so erasing an input does not shift the indices still to be visited.
    for (std::size_t i = t.inputs.size(); i-- > 0;) {
        // Done for kept inputs as well, since their letter may change.
        invalidateLabelTexts(t.inputs[i]);
        // The binary search needs used in ascending order; the numbering below relies on the same
        // order to match the inputs that remain.
        if (!std::binary_search(used.begin(), used.end(), static_cast<int>(i))) {
            DEUnregisterObserverInSubject(t.tool, t.inputs[i]);
            t.inputs.erase(t.inputs.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    if (!removed) return;
    int next = 0;
    // renumber still has the size from before the removal, so old numbers can index it.
    for (int number : used)
        if (number < static_cast<int>(renumber.size())) renumber[static_cast<std::size_t>(number)] = next++;
    t.text = de::textOfKernelFormula(de::renumberKernelFormula(formula, renumber));
    t.cursor = -1;
    // The instance is still linked to the old list with the old numbers, so formula and inputs are
    // linked afresh.
    evaluate(t);
}

// An input of the formula stands for a number: a real itself, a label for
// the object it shows.
sDEObject* standsFor(sDEObject* input) {
    if (isA(input, DE_ID_REAL)) return input;
    if (!isA(input, DE_ID_GLABEL)) return nullptr;
    sDEObject* relation = DEGetControllingRelation(input);
    // A label without a controlling relation shows no object and cannot serve as a number.
    if (relation == nullptr) return nullptr;
    // The target is preferred; the input object is used when no target is set.
    if (sDEObject* target = DEGetAttributeElement(relation, DE_ID_IN_TARGET, 0)) return target;
    return DEGetAttributeElement(relation, DE_ID_IN_OBJECT, 0);
}

bool answersRealFacet(sDEObject* object, const std::u16string& facet) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    // A scratch number for the kernel to write to. Its value is not used, only whether the facet
    // exists, and it is destroyed whatever the answer.
    sMKReal* value = mk != nullptr ? EXPR_MK(mk, MKCreateReal)() : nullptr;
    if (value == nullptr) return false;
    DEGetRealFacetInfo info{facet.c_str(), value, 0, 0, 0, 0};
    const bool ok = DEProcessMessage(object, DE_ID_GET_REAL_FACET, &info) == 1 && info.state == MK_STATE_EXIST;
    EXPR_MK(mk, MKDestroyReal)(value);
    return ok;
}

// Checks the inputs of the record; the candidate's picked facet, if any,
// goes to pickedFacet. False when one is refused.
bool checkInputs(const DEProcessConstructorInputInfo* pci, std::u16string& pickedFacet) {
    const DEProcessInputEventInfo* event = pci->event;
    // On Return nothing is being picked, so the last input is checked like the earlier ones.
    const bool validate = event->type == DE_EVENT_VALIDATE;
    for (int i = 0; i < pci->nInput; ++i) {
        sDEObject* input = pci->input != nullptr ? pci->input[i] : nullptr;
        sDEObject* number = standsFor(input);
        if (number == nullptr) return false;
        std::u16string facet = u"x";
        // Only the newest input can be the one under the pointer, so only there does a label have
        // to tell which of its facets was picked. The others are tested with the facet x.
        if (isA(input, DE_ID_GLABEL) && i == pci->nInput - 1 && !validate) {
            const DEPickList* picks = event->picks;
            bool found = false;
            // Limited to the capacity, because count is not trusted to stay within the stored
            // items.
            const int count = picks != nullptr && picks->items != nullptr ? std::min(picks->count, picks->capacity) : 0;
            for (int k = 0; k < count && !found; ++k) {
                const DEPickInfo& pick = picks->items[k];
                // The first pick that belongs to this label and names a facet decides.
                if (pick.object != input || pick.facet == 0) continue;
                const DEWChar* name = DEGetString(pick.facet);
                if (name == nullptr || *name == 0) continue;
                facet = name;
                pickedFacet = facet;
                found = true;
            }
            // A label hit beside its values gives no number to insert.
            if (!found) return false;
        }
        if (!answersRealFacet(number, facet)) return false;
    }
    return true;
}

void insertAtCursor(ExpressionTool& t, const std::u16string& piece) {
    // A cursor of -1 or one beyond the end means appending. For the text a+ with cursor 2, the
    // piece b gives a+b and cursor 3, so the next piece follows it.
    std::size_t at = t.cursor < 0 || t.cursor > static_cast<int>(t.text.size()) ? t.text.size()
                                                                                 : static_cast<std::size_t>(t.cursor);
    t.text.insert(at, piece);
    t.cursor = static_cast<int>(at + piece.size());
}

int clickInput(ExpressionTool& t, sDEObject* number, const std::u16string& pickedFacet) {
    // A number computed from the edited one would make the formula depend on itself.
    if (de::dependsOn(number, t.edited)) return 0;
    auto found = std::find(t.inputs.begin(), t.inputs.end(), number);
    // A number clicked again keeps its letter and is not added twice.
    if (found == t.inputs.end()) {
        if (t.inputs.size() >= static_cast<std::size_t>(de::kMaxExpressionInputs)) return 0;
        t.inputs.push_back(number);
        watch(t, number);
        invalidateLabelTexts(number);
        // push_back may have moved the elements, which makes the old iterator unusable; the letter
        // below is computed from this one.
        found = t.inputs.end() - 1;
    }
    // The third input gives c, and with the picked facet y it gives c_y.
    std::u16string piece(1, static_cast<char16_t>(u'a' + (found - t.inputs.begin())));
    if (!pickedFacet.empty()) piece += u"_" + pickedFacet;
    insertAtCursor(t, piece);
    evaluate(t);
    updatePalette(t, kTypingFields);
    return 1;
}

std::u16string labelMarkup(sDEObject* from) {
    std::u16string prefix;
    std::u16string body;
    de::appendStringValue(from, u"prefix_expression_label_string", prefix);
    // A missing prefix just stays empty, while a missing body is replaced by the default text.
    if (!de::appendStringValue(from, u"expression_label_string", body)) body = kDefaultLabelText;
    return prefix + body;
}

// A free label of number in view, with the tool's label text and offset.
bool makeLabel(ExpressionTool& t, sDEObject* owner, sDEObject* view, DEObjectEnumerator* adder) {
    return de::makeFreeLabel(owner, t.result, view, labelMarkup(owner).c_str(), t.offsetX, t.offsetY, adder).label !=
           nullptr;
}

int returnPressed(ExpressionTool& t, DEProcessConstructorInputInfo* pci) {
    evaluate(t);
    // An incomplete or undefined formula leaves text and inputs as they are, so the user can go on
    // typing.
    if (!resultValid(t)) return 0;
    compactInputs(t);
    DEObjectResultInfo active{nullptr};
    // Checked before any object changes hands, so a refusal here leaves the working objects with
    // the tool.
    if (DEProcessMessage(pci->owner, DE_ID_GET_ACTIVE_VIEW, &active) < 0 || active.object == nullptr) return 0;
    // The result is about to leave the tool or be destroyed; without this the tool would go on
    // hearing of a number it no longer manages.
    DEUnregisterObserverInSubject(t.tool, t.result);
    // An edit changes the existing relation in place, so the number itself and whatever depends on
    // it stay.
    if (t.edited != nullptr) {
        sDEObject* relation = DEGetControllingRelation(t.edited);
        sDEObject* expression = DEGetAttributeElement(relation, DE_ID_IN_EXPRESSION, 0);
        if (t.inputs.empty())
            DEClearAttribute(relation, DE_ID_IN_OBJECTS);
        else
            DESetAttribute(relation, DE_ID_IN_OBJECTS, static_cast<int>(t.inputs.size()), t.inputs.data());
        if (expression != nullptr) DEProcessMessage(expression, DE_ID_COPY_VALUE, t.expression);
        // The old links lead to the former inputs. They are dropped after the new attributes are
        // set and before the links are built again.
        DEUnregisterObserverInAllSubjects(relation);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEScheduleUpdateActivity(relation);
        DEScheduleOperate(relation);
        // The working objects were only the source of the copy, and clear destroys them.
        clear(t);
    } else {
        sDEObject* document = pci->owner;
        // The owner changes before the objects are reported, so the adder receives objects that
        // already belong to the document.
        DESetOwner(t.instance, document);
        DESetOwner(t.result, document);
        DESetOwner(t.expression, document);
        // The instance is the relation and is reported first, the order processInput of the
        // construction tool expects.
        de::report(pci->adder, t.instance);
        de::report(pci->adder, t.result);
        de::report(pci->adder, t.expression);
        DEProcessMessage(t.instance, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(t.instance, DE_ID_OPERATE, nullptr);
        // Must precede the emptying of the slots, since makeLabel reads the result and the offsets
        // from the tool.
        makeLabel(t, document, active.object, pci->adder);
        // The document has them now.
        t.instance = t.result = t.expression = nullptr;
        // With the slots emptied, clear resets text, inputs and offsets without destroying the
        // objects just handed over.
        clear(t);
    }
    updatePalette(t, kAllPaletteFields);
    return 2;
}

int setEditExpression(ExpressionTool& t, sDEObject* object) {
    // Ends an edit in progress first, so its inputs are no longer watched. An object not computed
    // by an expression leaves an empty formula, and the answer is still 1.
    clear(t);
    sDEObject* relation = object != nullptr ? DEGetControllingRelation(object) : nullptr;
    sDEObject* expression =
        isA(relation, DE_ID_EXPRESSION_INSTANCE) ? DEGetAttributeElement(relation, DE_ID_IN_EXPRESSION, 0) : nullptr;
    if (expression != nullptr) {
        t.text = de::textOfKernelFormula(kernelFormula(expression));
        const int count = DEGetAttributeSize(relation, DE_ID_IN_OBJECTS);
        for (int i = 0; i < count && i < de::kMaxExpressionInputs; ++i) {
            sDEObject* input = DEGetAttributeElement(relation, DE_ID_IN_OBJECTS, i);
            if (input == nullptr) continue;
            t.inputs.push_back(input);
            watch(t, input);
            invalidateLabelTexts(input);
        }
        // Set after clear, which would have reset it, and before evaluate.
        t.edited = object;
        watch(t, object);
        evaluate(t);
        // Needs the expression that evaluate has just filled; it also brings the letters into line
        // if some stored inputs are unused.
        compactInputs(t);
        de::selectAlone(DEGetOwner(object), object);
    }
    updatePalette(t, kDefaultFields);
    return 1;
}

int constructorInput(ExpressionTool& t, DEProcessConstructorInputInfo* pci) {
    if (pci == nullptr) return -1;
    pci->prompt = 0;
    DEProcessInputEventInfo* event = pci->event;
    if (DEGetMathKernelInstance() == nullptr || event == nullptr) return 0;
    // With nothing picked, a double click gives up the formula and Return goes on, as it needs no
    // pick. Other events are refused.
    if (pci->pickIndex < 0) {
        if (event->type == DE_EVENT_DOUBLE_CLICK) {
            clear(t);
            updatePalette(t, kAllPaletteFields);
            return 0;
        }
        if (event->type != DE_EVENT_VALIDATE) return 0;
    }
    std::u16string pickedFacet;
    if (!checkInputs(pci, pickedFacet)) return 0;
    sDEObject* last = pci->nInput > 0 && pci->input != nullptr ? standsFor(pci->input[pci->nInput - 1]) : nullptr;
    switch (event->type) {
        case DE_EVENT_DOUBLE_CLICK:
            if (last == nullptr || !isA(DEGetControllingRelation(last), DE_ID_EXPRESSION_INSTANCE)) return 0;
            // Sent as a message to the tool itself, the same way in that other code uses to start
            // an edit.
            DEProcessMessage(t.tool, DE_ID_SET_EDIT_EXPRESSION, last);
            return 1;
        case DE_EVENT_MOVE: {
            // The same refusal as in clickInput, so no prompt promises an insertion that the click
            // would deny.
            if (last == nullptr || de::dependsOn(last, t.edited)) return 0;
            const bool coordinates = isA(last, DE_ID_POINT3) || isA(last, DE_ID_VECTOR3);
            pci->prompt = DEGetStringIndex(
                coordinates ? u"expression_insert_this_coordinate_string" : u"expression_insert_x_string", 1);
            return 1;
        }
        case DE_EVENT_CLICK:
            return last != nullptr ? clickInput(t, last, pickedFacet) : 0;
        case DE_EVENT_VALIDATE:
            return returnPressed(t, pci);
        default:
            return 0;
    }
}

// A formula dragged out of the palette over a view: the label's place, and
// a preview of the label while the drag goes on.
int manipulatorInput(ExpressionTool& t, DEProcessManipulatorInputInfo* pmi) {
    DEProcessInputEventInfo* event = pmi->event;
    DEClipboardData data{DE_CLIPBOARD_INTEROBJ, nullptr};
    int id = 0;
    // The drag must carry the id of this very tool; anything else, including an id of 0, goes to
    // the base class.
    if (event->dragObject == nullptr || DEProcessMessage(event->dragObject, DE_ID_GET_CLIPBOARD_DATA, &data) <= 0 ||
        !de::objectIdOfDragText(data.data, &id) || id == 0 || id != DEGetID(t.tool))
        return baseProc(t.tool, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
    // Emptied only once the drag is recognised, so the base class still finds the object in the
    // cases above.
    event->dragObject = nullptr;
    // The caller has checked that the box exists and belongs to a view.
    const DEBoxHierarchy* box = event->box;
    t.offsetX = 0;
    t.offsetY = 0;
    de::pinnedLabelOffsetAt(event, &t.offsetX, &t.offsetY);
    // Only dragging makes a preview, and its label goes to the feedback adder. A drop just stores
    // the offset, which makeLabel uses when the number is created.
    if (event->type == DE_EVENT_DRAG_OVER && pmi->feedbackAdder != nullptr && t.result != nullptr &&
        pmi->owner != nullptr) {
        if (!makeLabel(t, pmi->owner, box->object, pmi->feedbackAdder)) return -1;
    }
    return 1;
}

int expressionInputVarName(ExpressionTool& t, DEGetExpressionInputVarNameInfo* info) {
    if (info == nullptr || info->object == nullptr || info->out == nullptr) return -1;
    auto found = std::find(t.inputs.begin(), t.inputs.end(), info->object);
    if (found == t.inputs.end()) return 0;
    // Index 0 is a, index 2 is c: the same rule as in clickInput, so the letter shown in a label
    // matches the text.
    const DEWChar letter = static_cast<DEWChar>(u'a' + (found - t.inputs.begin()));
    if (info->out->write != nullptr) info->out->write(info->out->user, &letter, 1);
    return 1;
}

int windowInput(ExpressionTool& t, const DEProcessExpressionWindowInputInfo* info) {
    if (info == nullptr) return -1;
    switch (info->action) {
        case 0:
            // The string is copied, as the tool needs it after the message. Null counts as an
            // empty formula.
            t.text = info->text != nullptr ? info->text : u"";
            t.cursor = info->cursor;
            evaluate(t);
            updatePalette(t, kTypingFields);
            return 1;
        case 1:
            // No evaluation is needed; the cursor decides where the next clicked number is
            // inserted.
            t.cursor = info->cursor;
            return 1;
        default:
            return 0;
    }
}

// An input or the edited object goes away (undo, deletion): the formula
// is given up rather than left pointing at it.
void subjectDisconnected(ExpressionTool& t, sDEObject* subject) {
    if (subject == nullptr) return;
    if (subject == t.result) {
        // The tool's own member goes with the tool (the link is the last
        // word the tool hears of it).
        t.result = nullptr;
        return;
    }
    const bool input = std::find(t.inputs.begin(), t.inputs.end(), subject) != t.inputs.end();
    // Subjects other than the inputs and the edited number do not affect the formula.
    if (!input && subject != t.edited) return;
    // Taken out before clear, so that clear does not unregister from, or send messages about, an
    // object that is going away. The same goes for edited below.
    t.inputs.erase(std::remove(t.inputs.begin(), t.inputs.end(), subject), t.inputs.end());
    if (subject == t.edited) t.edited = nullptr;
    clear(t);
    updatePalette(t, kAllPaletteFields);
}

int expression_tool_proc(sDEObject* object, int message, void* argument) {
    auto* rep = static_cast<ExpressionToolRep*>(DEGetRep(object, DE_ID_EXPRESSION_TOOL));
    // Handled apart from the switch because the record does not exist yet. The base class is told
    // once it is ready.
    if (message == DE_ID_NOTIFY_CREATION) {
        if (rep == nullptr) return -1;
        rep->tool = new (std::nothrow) ExpressionTool();
        if (rep->tool == nullptr) return -1;
        rep->tool->tool = object;
        return baseProc(object, message, argument);
    }
    ExpressionTool* t = toolOf(object);
    if (message == DE_ID_NOTIFY_DESTRUCTION) {
        if (t != nullptr) {
            // Ends the links to the inputs and destroys the working objects while the tool can
            // still do so, before the record and then the base class go.
            clear(*t);
            delete t;
            rep->tool = nullptr;
        }
        return baseProc(object, message, argument);
    }
    if (t == nullptr) return baseProc(object, message, argument);
    switch (message) {
        case DE_ID_NOTIFY_TOOL_ACTIVATED:
            clear(*t);
            updatePalette(*t, kDefaultFields);
            if (sDEObject* window = expressionWindow(*t)) DEProcessMessage(window, DE_ID_SHOW_WINDOW, nullptr);
            return 0;
        case DE_ID_NOTIFY_TOOL_DEACTIVATED:
            clear(*t);
            if (sDEObject* window = expressionWindow(*t)) DEProcessMessage(window, DE_ID_HIDE_WINDOW, nullptr);
            return 0;
        case DE_ID_PROCESS_EXPRESSION_WINDOW_INPUT:
            return windowInput(*t, static_cast<const DEProcessExpressionWindowInputInfo*>(argument));
        case DE_ID_SET_EDIT_EXPRESSION:
            return setEditExpression(*t, static_cast<sDEObject*>(argument));
        case DE_ID_NOTIFY_SUBJECT_VALUE_CHANGED:
            // Neither the text nor the cursor has changed, so just the result is refreshed and the
            // user's typing is not disturbed.
            updatePalette(*t, DE_EXPRESSION_STATE_RESULT);
            return 1;
        case DE_ID_NOTIFY_SUBJECT_DISCONNECTED:
            subjectDisconnected(*t, static_cast<sDEObject*>(argument));
            return 0;
        case DE_ID_QUERY_ACCEPT_MEMBER: {
            auto* query = static_cast<const DEQueryAcceptMemberInfo*>(argument);
            return query != nullptr && DEIsClassA(query->classId, DE_ID_REAL) > 0 ? 1 : 0;
        }
        case DE_ID_GET_EXPRESSION_INPUT_VAR_NAME:
            return expressionInputVarName(*t, static_cast<DEGetExpressionInputVarNameInfo*>(argument));
        case DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS:
            return kConstructorEvents;
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return kManipulatorEvents;
        case DE_ID_PROCESS_CONSTRUCTOR_INPUT:
            return constructorInput(*t, static_cast<DEProcessConstructorInputInfo*>(argument));
        case DE_ID_PROCESS_MANIPULATOR_INPUT: {
            auto* pmi = static_cast<DEProcessManipulatorInputInfo*>(argument);
            if (DEFailsHere(pmi != nullptr, u"expression-tool.cpp", __LINE__, u"pmi != 0")) return -1;
            DEProcessInputEventInfo* event = pmi->event;
            if (DEFailsHere(event != nullptr, u"expression-tool.cpp", __LINE__, u"event != 0")) return -1;
            // Limits the tool to drags and drops over a view, and ensures the picks and the box
            // that manipulatorInput uses without testing them.
            if ((event->type != DE_EVENT_DRAG_OVER && event->type != DE_EVENT_DROP) || event->picks == nullptr ||
                event->box == nullptr || !isA(event->box->object, DE_ID_GVIEW3))
                return baseProc(object, message, argument);
            return manipulatorInput(*t, pmi);
        }
        default:
            break;
    }
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_expression_tool() {
    return registerInterfaceClass(DE_ID_EXPRESSION_TOOL, DE_ID_TOOL, sizeof(ExpressionToolRep), &expression_tool_proc,
                                  &baseProc, u"expression-tool.cpp", __LINE__);
}
