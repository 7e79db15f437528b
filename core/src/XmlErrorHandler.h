// The error handler of the XML reader: every report becomes a console
// warning "<system id>:<line>:<column>: <message>".
#ifndef OVXDE_XMLERRORHANDLER_H
#define OVXDE_XMLERRORHANDLER_H

#include <ovxde/DEConsole.h>

#include <string_view>

#include <xercesc/sax/ErrorHandler.hpp>

namespace de {

// Where the first byte sequence that is not UTF-8 lies in a document that
// is UTF-8 (no byte-order mark of another encoding and no other encoding
// declared): its first byte, its line and its column (1-based, in
// characters). Found is false for a valid or a differently encoded text.
struct InvalidUtf8 {
    bool found = false;
    unsigned char byte = 0;
    long long line = 0;
    long long column = 0;
};
InvalidUtf8 findInvalidUtf8(std::string_view bytes);

class ovxErrorHandler : public xercesc::ErrorHandler {
public:
    explicit ovxErrorHandler(const DEConsole* console) : console_(console) {}
    ~ovxErrorHandler() override = default;

    // The bytes being parsed, when they are at hand: a fatal error that
    // comes from an invalid UTF-8 sequence is then reported with that
    // sequence's first byte by its value (the parser's message would show
    // a replacement character) and its own line and column.
    void setSource(std::string_view bytes) { bytes_ = bytes; }

    void warning(const xercesc::SAXParseException& e) override;
    void error(const xercesc::SAXParseException& e) override;
    // Writes the message and clears the ok flag: the parse fails.
    void fatalError(const xercesc::SAXParseException& e) override;
    void resetErrors() override { ok_ = true; }

    bool ok() const { return ok_; }

private:
    void report(const xercesc::SAXParseException& e);

    bool ok_ = true;
    const DEConsole* console_;
    std::string_view bytes_;
};

}  // namespace de

#endif
