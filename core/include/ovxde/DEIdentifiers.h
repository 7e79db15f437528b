// Interned identifiers: one space of names and positive ids shared by
// classes, messages, attributes, elements and string-table keys.
#ifndef OVXDE_DEIDENTIFIERS_H
#define OVXDE_DEIDENTIFIERS_H

#include <ovxde/DEExport.h>

DE_API int DESetStringIndex(const DEWChar* name, int id);
DE_API int DEGetStringIndex(const DEWChar* name, int create);
DE_API const DEWChar* DEGetString(int id);

#endif
