// Small recording classes for the tests of objects, links and tasks.
#ifndef OVX_TESTS_CORE_OBJECTTESTING_H
#define OVX_TESTS_CORE_OBJECTTESTING_H

#include <gtest/gtest.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ClassRegistry.h"
#include "TaskQueue.h"

namespace ovxtest {

// Classes. A thing accepts members and attributes; a relation is a thing that
// links attribute kIn as input and kOut as output on create_links; a
// refusing thing answers 0 to both questions, a failing thing -1.
constexpr int kThing = 5000;
constexpr int kRelation = 5001;
constexpr int kRefusing = 5002;
constexpr int kFailing = 5003;
constexpr int kThingSize = 16;
constexpr int kIn = 6001;
constexpr int kOut = 6002;

struct Message {
    sDEObject* object;
    int message;
    void* argument;
    bool operator==(const Message& o) const {
        return object == o.object && message == o.message && argument == o.argument;
    }
};

inline void PrintTo(const Message& m, std::ostream* os) {
    *os << "{" << static_cast<const void*>(m.object) << ", " << m.message << ", " << m.argument << "}";
}

inline std::vector<Message>& journal() {
    static std::vector<Message> messages;
    return messages;
}

// Objects of the test classes that are alive.
inline std::set<sDEObject*>& liveObjects() {
    static std::set<sDEObject*> objects;
    return objects;
}

inline void record(sDEObject* object, int message, void* argument) {
    if (message == de::kNotifyCreation) liveObjects().insert(object);
    if (message == de::kNotifyDestruction) liveObjects().erase(object);
    journal().push_back({object, message, argument});
}

// How many times the message is in the journal.
inline long timesJournalled(const Message& message) {
    return std::count(journal().begin(), journal().end(), message);
}

// The objects sorted by address.
inline std::vector<sDEObject*> byAddress(std::vector<sDEObject*> objects) {
    std::sort(objects.begin(), objects.end(), std::less<sDEObject*>());
    return objects;
}

// Called on operate of a relation (after it was journalled).
inline std::function<void(sDEObject*)>& onOperate() {
    static std::function<void(sDEObject*)> hook;
    return hook;
}

// Called on any journalled message, for tests that react inside messages.
inline std::function<void(const Message&)>& onMessage() {
    static std::function<void(const Message&)> hook;
    return hook;
}

// The answer of things to query_accept_attribute.
inline int& attributeAnswer() {
    static int answer = 1;
    return answer;
}

inline int thing_proc(sDEObject* object, int message, void* argument) {
    record(object, message, argument);
    if (onMessage()) onMessage()(journal().back());
    switch (message) {
        case de::kQueryAcceptMember:
            return 1;
        case de::kQueryAcceptAttribute:
            return attributeAnswer();
        default:
            return object_proc(object, message, argument);
    }
}

inline int relation_proc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case de::kCreateLinks:
            DELinkInputAttribute(object, kIn);
            DELinkOutputAttribute(object, kOut);
            break;
        case de::kOperate:
            record(object, message, argument);
            if (onOperate()) onOperate()(object);
            return 0;
        default:
            break;
    }
    return thing_proc(object, message, argument);
}

inline int refusing_proc(sDEObject* object, int message, void* argument) {
    record(object, message, argument);
    if (message == de::kQueryAcceptMember || message == de::kQueryAcceptAttribute) return 0;
    return object_proc(object, message, argument);
}

inline int failing_proc(sDEObject* object, int message, void* argument) {
    record(object, message, argument);
    if (message == de::kQueryAcceptMember || message == de::kQueryAcceptAttribute) return -1;
    return object_proc(object, message, argument);
}

inline void registerTestClasses() {
    de::registerRootClass();
    DERegisterClass(kThing, de::kObjectClass, kThingSize, thing_proc);
    DERegisterClass(kRelation, kThing, 0, relation_proc);
    DERegisterClass(kRefusing, de::kObjectClass, 0, refusing_proc);
    DERegisterClass(kFailing, de::kObjectClass, 0, failing_proc);
}

// Registers the classes, empties the queue and the journal; destroys every
// object of the test classes that is still alive at the end.
class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestClasses();
        de::clearTaskQueue();
        journal().clear();
        onOperate() = nullptr;
        onMessage() = nullptr;
        attributeAnswer() = 1;
    }
    void TearDown() override {
        onOperate() = nullptr;
        onMessage() = nullptr;
        for (;;) {
            sDEObject* top = nullptr;
            for (sDEObject* object : liveObjects()) {
                if (DEGetOwner(object) == nullptr) {
                    top = object;
                    break;
                }
            }
            if (top == nullptr) break;
            DEDestroyObject(top);
        }
        de::clearTaskQueue();
    }

    static sDEObject* make(int classId = kThing, sDEObject* owner = nullptr) {
        return DECreateObject(classId, owner, nullptr);
    }

    // A relation with the given inputs and outputs, its links built.
    static sDEObject* relation(std::vector<sDEObject*> inputs, std::vector<sDEObject*> outputs,
                               sDEObject* owner = nullptr) {
        sDEObject* r = make(kRelation, owner);
        if (!inputs.empty()) DESetAttribute(r, kIn, static_cast<int>(inputs.size()), inputs.data());
        if (!outputs.empty()) DESetAttribute(r, kOut, static_cast<int>(outputs.size()), outputs.data());
        DEProcessTasks(0);
        return r;
    }

    static std::vector<Message> messagesTo(sDEObject* object) {
        std::vector<Message> out;
        for (const Message& m : journal())
            if (m.object == object) out.push_back(m);
        return out;
    }

    static std::vector<int> messageIds(const std::vector<Message>& messages) {
        std::vector<int> ids;
        for (const Message& m : messages) ids.push_back(m.message);
        return ids;
    }
};

// Collects enumerated items.
struct Collector {
    std::vector<void*> items;
    DEObjectEnumerator enumerator{
        [](void* user, void* item) { static_cast<Collector*>(user)->items.push_back(item); }, this};
    const DEObjectEnumerator* get() const { return &enumerator; }
    std::vector<sDEObject*> objects() const {
        std::vector<sDEObject*> out;
        for (void* item : items) out.push_back(static_cast<sDEObject*>(item));
        return out;
    }
};

// Records what reaches the console while it is alive; the former console
// comes back with stop() or at the end of its scope.
struct ConsoleRecorder {
    std::vector<int> markers;
    std::u16string text;
    DEConsole saved{};
    bool installed = false;

    ConsoleRecorder() {
        DEConsole console{
            [](void* user, int code) { static_cast<ConsoleRecorder*>(user)->markers.push_back(code); },
            [](void* user, const DEWChar* text, int count) {
                static_cast<ConsoleRecorder*>(user)->text.append(text, count);
            },
            this};
        DEGetConsole(&saved);
        DESetConsole(&console);
        installed = true;
    }
    ConsoleRecorder(const ConsoleRecorder&) = delete;
    ConsoleRecorder& operator=(const ConsoleRecorder&) = delete;
    ~ConsoleRecorder() { stop(); }
    void stop() {
        if (installed) DESetConsole(&saved);
        installed = false;
    }
};

}  // namespace ovxtest

#endif
