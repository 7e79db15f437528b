// XML reading and writing: core-internal entry points.
#ifndef OVXDE_XML_H
#define OVXDE_XML_H

#include <ovxde/DETreeRep.h>

#include <string>

namespace de {

// Starts and stops the XML library (locale "C"); false on a library failure.
bool initializeXmlLibrary();
void terminateXmlLibrary();
// True between the first initialisation and the last termination.
bool xmlLibraryReady();

// Characters that no XML 1.0 document can carry, not even as references:
// the C0 controls other than tab, line feed and carriage return, U+FFFE and
// U+FFFF. The writer leaves them out and the reader removes them.
constexpr bool isUnwritableXmlChar(char32_t c) {
    if (c < 0x20) return c != 0x09 && c != 0x0A && c != 0x0D;
    return c == 0xFFFE || c == 0xFFFF;
}

// Appends text escaped for element content: entities, or a CDATA section
// when it holds seven specials or more.
void appendEscapedText(std::u16string& out, std::u16string_view text);

// Elements nested deeper than this make a document fail to read.
constexpr int kMaxXmlDepth = 1000;
// Entity references expanded per document, at most.
constexpr unsigned kMaxEntityExpansions = 10000;
// Characters of one entity's replacement text, at most.
constexpr unsigned kMaxEntityLength = 1024;
// Characters of an attribute's declared default value, at most.
constexpr unsigned kMaxAttributeDefaultLength = 64;

}  // namespace de

#endif
