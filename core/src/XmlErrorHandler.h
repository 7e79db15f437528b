// The error handler of the XML reader: every report becomes a console warning.
#ifndef OVXDE_XMLERRORHANDLER_H
#define OVXDE_XMLERRORHANDLER_H

#include <ovxde/DEConsole.h>

#include <xercesc/sax/ErrorHandler.hpp>

namespace de {

class ovxErrorHandler : public xercesc::ErrorHandler {
public:
    explicit ovxErrorHandler(const DEConsole* console) : console_(console) {}
    ~ovxErrorHandler() override = default;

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
};

}  // namespace de

#endif
