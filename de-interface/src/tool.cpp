// The tool class: the base of the tools, finding its caption, picture and
// help text by its name up the owner chain.
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DETools.h>

#include <string>

#include "InterfaceClasses.h"

namespace de {

namespace {

// Answers info and help requests from members found by the tool's own name plus _string, _bitmap
// or _help_string. tool_proc hands messages to dispatch, which fills DEToolInfo with the objects
// found, or has writeHelp send a caption table and then the help text to the caller's stream. The
// class keeps no data of its own, so each request looks the names up again.
DEMessageProc baseProc = nullptr;

// The member named the tool's name followed by suffix; null when the name
// was never interned.
sDEObject* resourceOf(sDEObject* tool, const std::u16string& name, const char16_t* suffix) {
    const std::u16string key = name + suffix;
    const int id = DEGetStringIndex(key.c_str(), 0);
    return id > 0 ? DEGetMemberByID(tool, id) : nullptr;
}

// An empty result stands for a tool without an id or a string; callers test for that.
std::u16string nameOf(sDEObject* tool) {
    const int id = DEGetID(tool);
    const DEWChar* name = id > 0 ? DEGetString(id) : nullptr;
    return name != nullptr ? std::u16string(name) : std::u16string();
}

void write(sDEOutStream* out, const std::u16string& text) {
    if (out->write != nullptr && !text.empty()) out->write(out->user, text.c_str(), static_cast<int>(text.size()));
}

std::u16string stringValue(sDEObject* object, bool* ok) {
    std::u16string text;
    // The text may come in several pieces, so each is appended by its count.
    sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                         static_cast<std::u16string*>(user)->append(chars, chars + count);
                     },
                     &text};
    *ok = DEProcessMessage(object, DE_ID_GET_STRING_VALUE, &out) >= 0;
    return text;
}

int writeHelp(sDEObject* tool, sDEOutStream* out) {
    const std::u16string name = nameOf(tool);
    if (name.empty()) return -1;
    if (sDEObject* caption = resourceOf(tool, name, u"_string")) {
        bool ok = true;
        // Read before anything is written, so a failure here leaves the caller's stream untouched.
        std::u16string text = stringValue(caption, &ok);
        if (!ok) return -1;
        text = withoutAcceleratorPrefixes(text);
        write(out, u"<table cellpadding=\"0\" cellspacing=\"0\"><tr>");
        const std::u16string bitmap = name + u"_bitmap";
        // The picture is named, not fetched: for a tool named pan the source is pan_bitmap, left
        // out when that name was never interned.
        if (DEGetStringIndex(bitmap.c_str(), 0) > 0) write(out, u"<td><img src=\"" + bitmap + u"\"></td>");
        write(out, u"<td valign=\"middle\"><font color=\"#000080\"><b>" + text + u"</b></font></td></tr></table>");
    }
    if (sDEObject* help = resourceOf(tool, name, u"_help_string")) {
        // The help text goes straight to the caller's stream, after the caption. A named tool with
        // neither still answers 1.
        if (DEProcessMessage(help, DE_ID_GET_STRING_VALUE, out) < 0) return -1;
    }
    return 1;
}

int dispatch(sDEObject* tool, int message, void* argument) {
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            DESetObjectStateBits(tool, DE_STATE_DEFINED, DE_STATE_DEFINED);
            break;
        case DE_ID_GET_TOOL_INFO: {
            auto* info = static_cast<DEToolInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"tool.cpp", __LINE__, u"info != 0")) return -1;
            // Cleared first, so a tool without a name answers 1 with two nulls.
            info->text = nullptr;
            info->bitmap = nullptr;
            const std::u16string name = nameOf(tool);
            if (!name.empty()) {
                info->text = resourceOf(tool, name, u"_string");
                info->bitmap = resourceOf(tool, name, u"_bitmap");
            }
            return 1;
        }
        case DE_ID_GET_TOOL_HELP: {
            auto* info = static_cast<DEGetToolHelpInfo*>(argument);
            if (DEFailsHere(info != nullptr && info->out != nullptr, u"tool.cpp", __LINE__, u"info != 0")) return -1;
            return writeHelp(tool, info->out);
        }
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE:
            if (DEFailsHere(argument != nullptr, u"tool.cpp", __LINE__, u"qaa != 0")) return -1;
            break;
        default:
            break;
    }
    return baseProc(tool, message, argument);
}

int tool_proc(sDEObject* object, int message, void* argument) {
    try {
        if (object == nullptr) return baseProc(object, message, argument);
        return dispatch(object, message, argument);
    } catch (...) {
        // Building the strings can throw; the exception ends here as -1.
        return -1;
    }
}

}  // namespace

std::u16string withoutAcceleratorPrefixes(const std::u16string& caption) {
    std::u16string text = caption;
    // The search resumes after the character that moved into the gap, so a doubled sign leaves
    // one: &Pan becomes Pan, and A&&B becomes A&B.
    for (std::size_t at = text.find(u'&'); at != std::u16string::npos; at = text.find(u'&', at + 1)) text.erase(at, 1);
    return text;
}

bool register_tool() {
    return registerInterfaceClass(DE_ID_TOOL, DE_ID_OBJECT, 0, &tool_proc, &baseProc, u"tool.cpp", __LINE__);
}

}  // namespace de
