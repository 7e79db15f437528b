// Starting and stopping the engine.
#include <ovxde/DEConsole.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>

#include "EngineHooks.h"
#include "KernelConsole.h"
#include "MathKernelTable.h"

namespace de {

namespace {

// Number of successful starts not yet matched by a stop.
int nestingCounter = 0;

// The core's identifiers, bound from 1000 upwards.
constexpr int kFirstCoreIdentifier = 1000;
// The order fixes the ids: each name gets 1000 plus its position, so u"delta" at position 3 is
// 1003. A name inserted in the middle shifts every id after it.
const DEWChar* const kCoreIdentifiers[] = {
    u"copy_value",
    u"create_links",
    u"debug_observer",
    u"delta",
    u"destroy_object",
    u"get_object_label",
    u"id",
    u"label",
    u"link_action",
    u"link_object",
    u"notify_activity_changed",
    u"notify_attribute_destroyed",
    u"notify_creation",
    u"notify_destruction",
    u"notify_member_added",
    u"notify_member_removed",
    u"notify_owner_changed",
    u"notify_subject_activity_changed",
    u"notify_subject_disconnected",
    u"notify_subject_value_changed",
    u"object",
    u"operate",
    u"parse_value_element",
    u"query_accept_attribute",
    u"query_accept_member",
    u"serialize_value_elements",
    u"set_object_label",
    u"state",
    u"update_activity",
};
static_assert(sizeof kCoreIdentifiers / sizeof kCoreIdentifiers[0] == 29, "ids 1000 to 1028");

bool bindCoreIdentifiers() {
    int id = kFirstCoreIdentifier;
    for (const DEWChar* name : kCoreIdentifiers) {
        // A name counts as bound only when the call returns the very id asked for.
        if (DESetStringIndex(name, id) != id) return false;
        ++id;
    }
    return true;
}

void installKernelConsole() {
    // A local record is enough here, because setMathKernelConsole copies its three fields.
    DEConsole adapters = {mathKernelConsoleMarker, mathKernelConsoleWrite, nullptr};
    setMathKernelConsole(&adapters);
}

}  // namespace

}  // namespace de

DE_API int DEInitialize(const DEWChar* kernelVariant, const char* libraryFolder) {
    if (de::nestingCounter > 0) {
        // A nested start ignores both arguments; the kernel chosen by the first start stays
        // loaded.
        ++de::nestingCounter;
        return 0;
    }
    MKFunctionTable& table = de::mathKernelTable();
    de::clearMathKernelTable(table);
    // Drops a console installed before the first start, so a host sets its own after this call.
    DESetConsole(nullptr);
    de::installKernelConsole();
    if (!de::bindCoreIdentifiers()) return -1;
    if (!de::initializeXmlLibrary()) return -1;
    if (de::loadMathKernel(kernelVariant, &table, libraryFolder) < 0) return -1;
    if (de::registerRootClass() <= 0) return -1;
    // Set last, so a failed start leaves the counter at 0 and the next call runs every step again.
    de::nestingCounter = 1;
    return 1;
}

DE_API int DETerminate() {
    if (de::nestingCounter <= 0) return -1;
    // After two starts, the first stop takes the counter from 2 to 1 and returns 0; the second
    // reaches 0, shuts down and returns 1.
    if (--de::nestingCounter > 0) return 0;
    de::unloadMathKernel(&de::mathKernelTable());
    de::terminateXmlLibrary();
    // Queued tasks name objects and classes that are about to lose meaning.
    de::clearTaskQueue();
    de::clearClassRegistry();
    de::clearStringTable();
    return 1;
}

DE_API int DEGetLibraryVersion() {
    // 1 sits above the low 16 bits and 318 within them: 65536 + 318 = 65854.
    return (1 << 16) | 318;
}
