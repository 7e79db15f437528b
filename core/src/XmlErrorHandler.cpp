// The error handler of the XML reader.
#include "XmlErrorHandler.h"

#include "Writers.h"

#include <xercesc/sax/SAXParseException.hpp>

namespace de {

// "<system id>:<line>: <message>" as one warning.
void ovxErrorHandler::report(const xercesc::SAXParseException& e) {
    const DEConsole& out = *console_;
    out.marker(out.user, DEWarning);
    writeText(out, e.getSystemId());
    writeString(out, u":");
    writeString(out, intText(static_cast<long long>(e.getLineNumber())));
    writeString(out, u": ");
    writeText(out, e.getMessage());
    out.marker(out.user, DEEnd);
}

void ovxErrorHandler::warning(const xercesc::SAXParseException& e) { report(e); }

void ovxErrorHandler::error(const xercesc::SAXParseException& e) { report(e); }

void ovxErrorHandler::fatalError(const xercesc::SAXParseException& e) {
    report(e);
    ok_ = false;
}

}  // namespace de
