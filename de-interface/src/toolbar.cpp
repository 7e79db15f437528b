// The tool bar class: its tool sets in display order and, while it lives,
// the active tool set and the active tool of each set.
#include <ovxinterface/DETools.h>

#include <new>
#include <vector>

#include "InterfaceClasses.h"

namespace de {

namespace {

// Set through its address in register_toolbar. It takes the messages that processMessage does not
// answer itself.
DEMessageProc baseProc = nullptr;

// The state behind one tool bar object. dispatch creates it on the creation message and deletes it
// on the destruction message, so the choices below are not kept beyond the object's life.
class Toolbar {
public:
    explicit Toolbar(sDEObject* object) : owner(object) {}
    virtual ~Toolbar() = default;

    int processMessage(int message, void* argument);

    // Borrowed: the tool bar object owns this state, not the other way round.
    sDEObject* owner;
    int activeToolsetIndex = 0;
    // One entry per tool set: the index of its active tool. The size is only brought up to date by
    // toolsetCount, so call that before indexing.
    std::vector<int> mActiveTool;

private:
    // Counts the tool sets and fits mActiveTool to them. Growing from 2 sets to 3 keeps the two
    // choices and gives the new set tool 0; a negative count is treated as 0.
    int toolsetCount() {
        const int count = DEGetAttributeSize(owner, DE_ID_TOOLSETS);
        mActiveTool.resize(count > 0 ? count : 0, 0);
        return count > 0 ? count : 0;
    }
    int getInfo(DEToolbarInfo* info);
    int setInfo(const DEToolbarInfo* info);
};

// The data part holds just a pointer, and dispatch takes null to mean that no Toolbar has been
// made yet.
struct ToolbarRep {
    Toolbar* toolbar;
};

// Bit 2 of flags asks about the set the caller names, otherwise the active set is used; bit 1 also
// asks for the objects. With flags 3 and index 1 the caller gets set 1, its active tool index and
// both objects.
int Toolbar::getInfo(DEToolbarInfo* info) {
    const int count = toolsetCount();
    const int index = (info->flags & 2) != 0 ? info->activeToolsetIndex : activeToolsetIndex;
    if (index < 0 || index >= count) return -1;
    info->activeToolsetIndex = index;
    info->activeTool = mActiveTool[index];
    // Cleared before the lookups, so a -1 from them leaves both objects null and not stale.
    info->activeToolset = nullptr;
    info->activeToolObject = nullptr;
    if ((info->flags & 1) == 0) return 0;
    sDEObject* toolset = DEGetAttributeElement(owner, DE_ID_TOOLSETS, index);
    if (toolset == nullptr || DEIsA(toolset, DE_ID_TOOLSET) <= 0) return -1;
    sDEObject* tool = DEGetAttributeElement(toolset, DE_ID_TOOLS, info->activeTool);
    if (tool == nullptr || DEIsA(tool, DE_ID_TOOL) <= 0) return -1;
    info->activeToolset = toolset;
    info->activeToolObject = tool;
    return 0;
}

// Only the set index is range checked here; getInfo checks the tool when it is asked for the
// objects. A negative activeTool switches the set and keeps the tool it had.
int Toolbar::setInfo(const DEToolbarInfo* info) {
    const int count = toolsetCount();
    if (info->activeToolsetIndex < 0 || info->activeToolsetIndex >= count) return -1;
    activeToolsetIndex = info->activeToolsetIndex;
    if (info->activeTool >= 0) mActiveTool[activeToolsetIndex] = info->activeTool;
    return 0;
}

int Toolbar::processMessage(int message, void* argument) {
    switch (message) {
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* info = static_cast<const DEQueryAcceptAttributeInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"toolbar.cpp", __LINE__, u"qaa != 0")) return -1;
            if (info->attributeId == DE_ID_TOOLSETS) return 1;
            break;
        }
        case DE_ID_GET_TOOLBAR_INFO: {
            auto* info = static_cast<DEToolbarInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"toolbar.cpp", __LINE__, u"info != 0")) return -1;
            return getInfo(info);
        }
        case DE_ID_SET_TOOLBAR_INFO: {
            auto* info = static_cast<const DEToolbarInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"toolbar.cpp", __LINE__, u"info != 0")) return -1;
            return setInfo(info);
        }
        default:
            break;
    }
    return baseProc(owner, message, argument);
}

int dispatch(sDEObject* object, int message, void* argument) {
    auto* rep = static_cast<ToolbarRep*>(DEGetRep(object, DE_ID_TOOLBAR));
    if (rep == nullptr) return -1;
    // Made before the message is passed on, so the new Toolbar handles its own creation message.
    // If memory runs out the pointer stays null and the answer is -1.
    if (message == DE_ID_NOTIFY_CREATION && rep->toolbar == nullptr)
        rep->toolbar = new (std::nothrow) Toolbar(object);
    Toolbar* toolbar = rep->toolbar;
    if (toolbar == nullptr) return -1;
    const int answer = toolbar->processMessage(message, argument);
    // Deleted only after processMessage, which still needs owner to pass the destruction on to the
    // base class.
    if (message == DE_ID_NOTIFY_DESTRUCTION) {
        delete toolbar;
        rep->toolbar = nullptr;
    }
    return answer;
}

int toolbar_proc(sDEObject* object, int message, void* argument) {
    try {
        if (object == nullptr) return baseProc(object, message, argument);
        return dispatch(object, message, argument);
    } catch (...) {
        // Exceptions end here and become the error answer -1, so none reaches the caller of the
        // message procedure.
        return -1;
    }
}

}  // namespace

bool register_toolbar() {
    return registerInterfaceClass(DE_ID_TOOLBAR, DE_ID_OBJECT, sizeof(ToolbarRep), &toolbar_proc, &baseProc,
                                  u"toolbar.cpp", __LINE__);
}

}  // namespace de
