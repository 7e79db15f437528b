// XML reading and writing of tree representations.
#ifndef OVXDE_DEXML_H
#define OVXDE_DEXML_H

#include <ovxde/DETreeRep.h>

// The XML text of the tree's sibling list, without declaration; 0, -1 for a null tree.
DE_API int DESerializeTreeRep(const sDETreeRep* tree, sDEOutStream* out);
// Writes the declaration and the tree as UTF-8 into the file (through a
// temporary file that replaces it only when complete). 1 when written;
// 0 for a null tree or path, or when the file could not be written, in
// which case the previous file is left intact.
DE_API int DESerializeTreeRepToLocalFile(const sDETreeRep* tree, const DEWChar* path);
// The same; systemError (may be null) receives 0 when the file was written,
// else the system's error number (errno) of the step that failed: making the
// temporary file, writing it, flushing it to the disk or renaming it over
// the target (EINVAL for a null tree or path, EISDIR for a folder).
DE_API int DESerializeTreeRepToLocalFileChecked(const sDETreeRep* tree, const DEWChar* path, int* systemError);
// The tree of the document element, or null. The caller frees it.
DE_API sDETreeRep* DEParseTreeRepFromLocalFile(const DEWChar* path);
// Only file:, http: and https: URLs are read.
DE_API sDETreeRep* DEParseTreeRepFromURL(const char* url);
DE_API sDETreeRep* DEParseTreeRepFromString(const char* bytes, int length);

#endif
