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

class Object {
public:
    virtual ~Object() = default;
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
// answers -1.
template <class T, class Handle>
inline T& checked(Handle* handle) {
    T* value = dynamic_cast<T*>(objectOf(handle));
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
        return handleOf<Handle>(static_cast<Object*>(new T(std::forward<Args>(args)...)));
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
