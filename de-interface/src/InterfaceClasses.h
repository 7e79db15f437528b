// Registration of the interface module's classes with the core, one function
// per class, each kept in the source file of its class.
#ifndef OVXINTERFACE_SRC_INTERFACECLASSES_H
#define OVXINTERFACE_SRC_INTERFACECLASSES_H

#include <ovxbase/BaseIds.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/InterfaceIds.h>

#include <string>

namespace de {

// Fetches the procedure of the base class into *baseProc (kept for chaining)
// and registers the class. False when the base class is unknown (reported as
// "baseProc != 0") or the core refuses the class.
inline bool registerInterfaceClass(int classId, int baseClassId, int dataSize, DEMessageProc procedure,
                                   DEMessageProc* baseProc, const DEWChar* sourceFile, int line) {
    *baseProc = DEGetClassMessageProc(baseClassId);
    if (DEFailsHere(*baseProc != nullptr, sourceFile, line, u"baseProc != 0")) return false;
    return DERegisterClass(classId, baseClassId, dataSize, procedure) > 0;
}

// Binds the module's identifiers (interface-RegisterStrings.cpp); false at
// the first name the core refuses.
bool registerInterfaceStrings();
int interfaceStringCount();

// Registers the 26 classes in order, every one of them; true when all were.
bool registerInterfaceClasses();

// A caption without its accelerator prefixes: each "&" goes, the character
// after it stays ("&&" gives "&").
std::u16string withoutAcceleratorPrefixes(const std::u16string& caption);

bool register_clipboard();
bool register_coordinates_tool();
bool register_document();
bool register_history();
bool register_light();
bool register_menu();
bool register_page();
bool register_palette();
bool register_print();
bool register_settings();
bool register_size_handle();
bool register_tool();
bool register_toolbar();
bool register_toolset();
bool register_view();
bool register_arrow_tool();
bool register_construction_tool();
bool register_expression_tool();
bool register_free_expression_tool();
bool register_gnetview3();
bool register_gview3();
bool register_implicit_tool();
bool register_paste_tool();
bool register_redefinition_tool();
bool register_text_tool();
bool register_tview();

}  // namespace de

#endif
