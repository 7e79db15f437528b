// The interface module's entry point: its identifiers, then its classes,
// first those built on the object class or on other modules' classes, then
// those derived from this module's tool and view.
#include <ovxde/DEExport.h>

#include "InterfaceClasses.h"

namespace de {

namespace {

using Registration = bool (*)();

const Registration kClassRegistrations[] = {
    &register_clipboard,       &register_coordinates_tool,   &register_document,   &register_history,
    &register_light,           &register_menu,               &register_page,       &register_palette,
    &register_print,           &register_settings,           &register_size_handle, &register_tool,
    &register_toolbar,         &register_toolset,            &register_view,       &register_arrow_tool,
    &register_construction_tool, &register_expression_tool,  &register_free_expression_tool,
    &register_gnetview3,       &register_gview3,             &register_implicit_tool,
    &register_paste_tool,      &register_redefinition_tool,  &register_text_tool,  &register_tview,
};
static_assert(sizeof kClassRegistrations / sizeof kClassRegistrations[0] == 26, "26 interface classes");

}  // namespace

bool registerInterfaceClasses() {
    bool all = true;
    for (Registration registration : kClassRegistrations) {
        if (!registration()) all = false;
    }
    return all;
}

}  // namespace de

// The loader's argument is not used.
extern "C" OVX_EXPORT int InitModule(void*) {
    try {
        bool strings = de::registerInterfaceStrings();
        bool classes = de::registerInterfaceClasses();
        return strings && classes ? 0 : -1;
    } catch (...) {
        return -1;
    }
}
