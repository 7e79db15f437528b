// Start and stop of the XML library.
#include "Xml.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

namespace de {

namespace {
// Counts successful starts of the XML library not yet matched by a stop; readiness is simply a
// count above zero.
int xmlLibraryUsers = 0;
}  // namespace

bool xmlLibraryReady() { return xmlLibraryUsers > 0; }

bool initializeXmlLibrary() {
    try {
        xercesc::XMLPlatformUtils::Initialize("C");
    } catch (...) {
        return false;
    }
    // Reached only when Initialize did not throw.
    ++xmlLibraryUsers;
    return true;
}

void terminateXmlLibrary() {
    // Keeps surplus stops from driving the count negative.
    if (xmlLibraryUsers == 0) return;
    --xmlLibraryUsers;
    try {
        xercesc::XMLPlatformUtils::Terminate();
    } catch (...) {
    }
}

}  // namespace de
