// The class registry and message dispatch.
#include "ClassRegistry.h"

#include <vector>

#include "EngineHooks.h"
#include "Guard.h"
#include "Object.h"

namespace de {

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry registry;
    return registry;
}

int ClassRegistry::add(int classId, int baseClassId, int dataSize, DEMessageProc procedure) {
    if (records_.count(classId) != 0) return -1;
    auto record = std::make_shared<ClassRecord>();
    record->id = classId;
    record->base = find(baseClassId);
    record->dataOffset = record->base ? record->base->dataEnd : 0;
    record->dataEnd = record->dataOffset + (dataSize > 0 ? dataSize : 0);
    record->procedure = procedure;
    records_[classId] = std::move(record);
    return 1;
}

std::shared_ptr<ClassRecord> ClassRegistry::find(int classId) const {
    auto it = records_.find(classId);
    return it == records_.end() ? nullptr : it->second;
}

void ClassRegistry::clear() {
    // Objects that outlive their class (also objects destroyed while the
    // process ends, after every static has gone) still read its record.
    static auto* const outlived = new std::vector<std::shared_ptr<ClassRecord>>;
    for (auto& entry : records_) {
        entry.second->registered = false;
        if (entry.second->objects != 0) outlived->push_back(entry.second);
    }
    records_.clear();
}

bool derivesFrom(const ClassRecord* record, int classId) {
    for (; record != nullptr; record = record->base.get()) {
        if (record->id == classId) return record->registered;
    }
    return false;
}

int send(Object* object, int message, void* argument) {
    if (object == nullptr) return -1;
    const ClassRecord* record = object->classRecord;
    if (!record->registered || record->procedure == nullptr) return -1;
    return record->procedure(toHandle(object), message, argument);
}

int registerRootClass() {
    return DERegisterClass(kObjectClass, 0, 0, object_proc);
}

void clearClassRegistry() {
    ClassRegistry::instance().clear();
}

}  // namespace de

using de::ClassRegistry;

DE_API int DERegisterClass(int classId, int baseClassId, int dataSize, DEMessageProc procedure) {
    return de::guarded<int>(-1, [&]() -> int {
        return ClassRegistry::instance().add(classId, baseClassId, dataSize, procedure);
    });
}

DE_API DEMessageProc DEGetClassMessageProc(int classId) {
    return de::guarded<DEMessageProc>(nullptr, [&]() -> DEMessageProc {
        auto record = ClassRegistry::instance().find(classId);
        return record ? record->procedure : nullptr;
    });
}

DE_API int DEIsA(sDEObject* object, int classId) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        if (classId == 0) return 1;
        // Records leave the registry only all together, unregistered: a
        // registered record in the object's chain is the registry's record.
        return de::derivesFrom(de::fromHandle(object)->classRecord, classId) ? 1 : 0;
    });
}

DE_API int DEIsClassA(int classId, int baseClassId) {
    return de::guarded<int>(-1, [&]() -> int {
        if (baseClassId == 0) return 1;
        auto record = ClassRegistry::instance().find(classId);
        if (!record || !ClassRegistry::instance().find(baseClassId)) return 0;
        return de::derivesFrom(record.get(), baseClassId) ? 1 : 0;
    });
}

namespace de {
namespace {

// DEGetRep where the object's own class is not the class.
__attribute__((noinline)) void* baseClassRep(sDEObject* object, int classId) noexcept {
    const Object* o = fromHandle(object);
    if (!o->data) return nullptr;
    for (const ClassRecord* record = o->classRecord->base.get(); record != nullptr; record = record->base.get()) {
        if (record->id == classId) return record->registered ? o->data.get() + record->dataOffset : nullptr;
    }
    return nullptr;
}

}  // namespace
}  // namespace de

// The part of classId in the object's data block; NULL unless the object is
// of that class. Read by every operate on its inputs and outputs: the
// object's own class is tried first (nothing on this path can throw).
DE_API void* DEGetRep(sDEObject* object, int classId) {
    if (object == nullptr) return nullptr;
    const de::Object* o = de::fromHandle(object);
    const de::ClassRecord* record = o->classRecord;
    if (record->id != classId) return de::baseClassRep(object, classId);
    if (!o->data || !record->registered) return nullptr;
    return o->data.get() + record->dataOffset;
}

DE_API int DEProcessMessage(sDEObject* object, int message, void* argument) {
    return de::guarded<int>(-1, [&]() -> int { return de::send(de::fromHandle(object), message, argument); });
}

DE_API int DEProcessClassMessage(int classId, int message, void* argument) {
    return de::guarded<int>(-1, [&]() -> int {
        auto record = ClassRegistry::instance().find(classId);
        if (!record || record->procedure == nullptr) return -1;
        return record->procedure(nullptr, message, argument);
    });
}
