// The class registry: one record per registered class, and the dispatch of
// messages to class procedures.
#ifndef OVXDE_CLASSREGISTRY_H
#define OVXDE_CLASSREGISTRY_H

#include <ovxde/DEObject.h>

#include <map>
#include <memory>

namespace de {

class Object;

// Identifiers of the core (classes, messages and elements).
enum CoreId : int {
    kCopyValue = 1000,
    kCreateLinks = 1001,
    kDebugObserver = 1002,
    kDelta = 1003,
    kDestroyObject = 1004,
    kGetObjectLabel = 1005,
    kIdElement = 1006,
    kLabelElement = 1007,
    kLinkAction = 1008,
    kLinkObject = 1009,
    kNotifyActivityChanged = 1010,
    kNotifyAttributeDestroyed = 1011,
    kNotifyCreation = 1012,
    kNotifyDestruction = 1013,
    kNotifyMemberAdded = 1014,
    kNotifyMemberRemoved = 1015,
    kNotifyOwnerChanged = 1016,
    kNotifySubjectActivityChanged = 1017,
    kNotifySubjectDisconnected = 1018,
    kNotifySubjectValueChanged = 1019,
    kObjectClass = 1020,
    kOperate = 1021,
    kParseValueElement = 1022,
    kQueryAcceptAttribute = 1023,
    kQueryAcceptMember = 1024,
    kSerializeValueElements = 1025,
    kSetObjectLabel = 1026,
    kStateElement = 1027,
    kUpdateActivity = 1028,
};

// One registered class. Objects share the record of their class; when the
// registry is cleared the records are marked unregistered, so that messages to
// objects that outlive their class answer -1 instead of reading freed memory.
struct ClassRecord {
    int id = 0;
    std::shared_ptr<ClassRecord> base;
    int dataOffset = 0;
    int dataEnd = 0;
    DEMessageProc procedure = nullptr;
    bool registered = true;
    // Live objects of the class, which point to the record: a record the
    // registry lets go of stays while they live.
    unsigned objects = 0;
};

class ClassRegistry {
public:
    static ClassRegistry& instance();

    // 1 added, -1 when the id is already registered.
    int add(int classId, int baseClassId, int dataSize, DEMessageProc procedure);
    std::shared_ptr<ClassRecord> find(int classId) const;
    void clear();

private:
    std::map<int, std::shared_ptr<ClassRecord>> records_;
};

// True when the record or one of its bases has the given class id.
bool derivesFrom(const ClassRecord* record, int classId);

// Sends a message to an object; -1 for a NULL object or an unregistered class.
int send(Object* object, int message, void* argument);

// Engine start and stop.
int registerRootClass();
void clearClassRegistry();

}  // namespace de

#endif
