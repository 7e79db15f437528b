// Asking for an object's memory ahead of a look-up (DEPrefetchObjectMemory).
#include <ovxde/DEObject.h>

#include "Object.h"

namespace {

// A controlling relation is looked for in a short observer list only: a
// long one lies in blocks the stage would have to read.
constexpr std::size_t kObserversScanned = 4;

}  // namespace

// Nothing here waits on memory the stage did not find in the caches already
// (it reads only the lines the stage before asked for), and nothing throws.
DE_API void DEPrefetchObjectMemory(sDEObject* handle, int stage) {
    if (handle == nullptr) return;
    const de::Object* object = de::fromHandle(handle);
    switch (stage) {
        case DE_PREFETCH_ATTRIBUTES:
            de::prefetchAttributes(object);
            break;
        case DE_PREFETCH_ELEMENT_ARRAYS:
            for (const auto& entry : object->attributes)
                if (entry.second.size() > 1) __builtin_prefetch(entry.second.data());
            break;
        case DE_PREFETCH_ELEMENTS:
            for (const auto& entry : object->attributes) {
                for (const de::AttributeElement& element : entry.second) {
                    if (element.object == nullptr) continue;
                    __builtin_prefetch(element.object);
                    __builtin_prefetch(&element.object->observerLinks);
                }
            }
            break;
        case DE_PREFETCH_CONTROLLER: {
            const de::LinkList& links = object->observerLinks;
            if (links.spanCount() != 1 || links.size() > kObserversScanned) break;
            for (const de::LinkInfo& link : links.span(0))
                if (link.event == DE_EVENT_CONTROLLED_OUTPUT) __builtin_prefetch(link.target);
            break;
        }
        default:
            break;
    }
}
