// Root of every kernel value handed out through the exported functions, and
// the checks every export makes on the handles it receives.
#ifndef OVXMK_LIBRARY_OBJECT_H
#define OVXMK_LIBRARY_OBJECT_H

#include <ovxmk/MKTypes.h>

#include <new>
#include <typeinfo>
#include <utility>

namespace mk {

// The precision every export hands down to the numeric routines.
constexpr int kExportBits = 39;

// The kind tag of class T: the address of a byte of its own, one per class
// in the kernel library.
template <class T>
struct KindOf {
    static const char tag;
};
template <class T>
const char KindOf<T>::tag = 0;

// The kind tag an object carries. It belongs to the object, not to its
// value: a copy starts without one, and an assignment keeps the object's own.
class KindTag {
public:
    KindTag() = default;
    KindTag(const KindTag&) noexcept {}
    KindTag& operator=(const KindTag&) noexcept { return *this; }
    KindTag& operator=(const void* tag) noexcept {
        value_ = tag;
        return *this;
    }
    bool operator==(const void* tag) const { return value_ == tag; }
    bool operator!=(const void* tag) const { return value_ != tag; }

private:
    const void* value_ = nullptr;
};

class Object {
public:
    virtual ~Object() = default;

    // The class of the value behind a handle, stamped when the handle is
    // made through created (none for values made otherwise).
    KindTag kind;
};

// The failure of a handle check.
class BadCast : public std::bad_cast {
public:
    const char* what() const noexcept override { return "bad cast"; }
};

// A handle is a pointer to the Object part of a kernel value.
template <class Handle>
inline Object* objectOf(Handle* handle) {
    return reinterpret_cast<Object*>(handle);
}

template <class Handle>
inline Handle* handleOf(Object* object) {
    return reinterpret_cast<Handle*>(object);
}

// The type check of a handle: throws BadCast (a std::bad_cast) for a null
// handle or a handle of another class. The export around it catches and
// answers -1. A handle made for exactly class T is known by its kind tag
// without a dynamic cast; any other (a value of a class derived from T, a
// value not made through created, a handle of another class) is checked by
// the dynamic cast, which gives the same answers the tag would not know.
template <class T, class Handle>
inline T& checked(Handle* handle) {
    Object* object = objectOf(handle);
    if (object == nullptr) throw BadCast();
    if (object->kind == &KindOf<T>::tag) return *static_cast<T*>(object);
    T* value = dynamic_cast<T*>(object);
    if (value == nullptr) throw BadCast();
    return *value;
}

// Runs the body of an export: no failure of any kind leaves it.
template <class Body>
inline int guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return -1;
    }
}

// Runs the body of a creator: a new T made from the arguments, or null on
// any failure.
template <class Handle, class T, class... Args>
inline Handle* created(Args&&... args) noexcept {
    try {
        Object* object = new T(std::forward<Args>(args)...);
        object->kind = &KindOf<T>::tag;
        return handleOf<Handle>(object);
    } catch (...) {
        return nullptr;
    }
}

// The body of a destroy export: deletes the value behind a handle of class T.
template <class T, class Handle>
int destroyValue(Handle* handle) {
    return guarded([&] {
        delete &checked<T>(handle);
        return 0;
    });
}

// The body of a copy export: both handles are of class T; the source is
// checked first.
template <class T, class Source, class Destination>
int copyValue(Source* source, Destination* destination) {
    return guarded([&] {
        const T& from = checked<T>(source);
        checked<T>(destination) = from;
        return 0;
    });
}

}  // namespace mk

#endif
