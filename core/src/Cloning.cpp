// Cloning sets of objects with their members, and relinking the clones'
// attributes onto the clones.
#include <set>
#include <vector>

#include "Attributes.h"
#include "CloneTable.h"
#include "Guard.h"
#include "ObjectSet.h"

namespace de {
namespace {

using CloneMap = std::map<Object*, Object*, std::less<Object*>>;

Object* cloneOf(const CloneMap& clones, Object* source) {
    auto it = clones.find(source);
    return it == clones.end() ? nullptr : it->second;
}

struct CloneRun {
    CloneMap& clones;
    bool keepIds;
    // Clones made by this run. When the target owner lies inside what is
    // cloned, a new clone shows up among the members of a source; it is not
    // cloned again, which would never end.
    std::set<Object*, std::less<Object*>> made;
};

Object* cloneObject(Object* source, Object* owner, CloneRun& run) {
    if (Object* clone = cloneOf(run.clones, source)) return clone;
    Object* clone = createObject(source->classId(), owner, nullptr);
    if (clone == nullptr) return nullptr;
    run.clones[source] = clone;
    run.made.insert(clone);
    std::vector<Object*> members(source->members.begin(), source->members.end());
    for (Object* member : members) {
        if (run.made.count(member) == 0) cloneObject(member, clone, run);
    }
    send(clone, kCopyValue, toHandle(source));
    if (run.keepIds) setId(clone, source->id);
    return clone;
}

void relinkAttributes(Object* source, Object* clone, const CloneMap& clones) {
    for (auto& entry : source->attributes) {
        Attribute elements(entry.second.size());
        for (size_t i = 0; i < entry.second.size(); ++i) {
            Object* target = resolveElement(source, entry.second[i]);
            if (Object* targetClone = target ? cloneOf(clones, target) : nullptr)
                elements[i] = AttributeElement{0, targetClone};
            else
                elements[i] = AttributeElement{entry.second[i].id, target};
        }
        storeAttribute(clone, entry.first, std::move(elements));
    }
}

// True when an owner above the object is in the set and will be cloned by
// this call (it is not paired in the table beforehand).
bool clonedWithAncestor(const Object* object, const ObjectOrderedSet& set, const CloneMap& paired) {
    for (Object* owner = object->owner; owner != nullptr; owner = owner->owner) {
        if (set.count(owner) != 0 && cloneOf(paired, owner) == nullptr) return true;
    }
    return false;
}

}  // namespace
}  // namespace de

using de::fromHandle;
using de::Object;

// A member of the set whose owner (or an owner above) is also in the set is
// cloned with that owner, under its owner's clone, so the structure of the
// copy does not depend on where the objects lie in memory.
DE_API int DECloneObjects(sDEObjectSet* set, sDECloneTable* table, sDEObject* owner, int keepIds) {
    return de::guarded<int>(-1, [&]() -> int {
        if (set == nullptr || table == nullptr) return -1;
        de::CloneMap& clones = table->clones;
        const de::CloneMap before = clones;

        de::CloneRun run{clones, keepIds != 0, {}};
        std::vector<Object*> sources(set->objects.begin(), set->objects.end());
        for (Object* source : sources) {
            if (de::clonedWithAncestor(source, set->objects, before)) continue;
            if (de::cloneObject(source, fromHandle(owner), run) == nullptr) return -1;
        }
        for (const auto& entry : clones) {
            if (before.count(entry.first) == 0) de::relinkAttributes(entry.first, entry.second, clones);
        }
        for (const auto& entry : clones) {
            if (entry.second != nullptr)
                de::TaskQueue::instance().schedule(entry.second, de::kTaskUpdateLinks);
        }
        return 0;
    });
}
