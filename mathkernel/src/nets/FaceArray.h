// The arrays of a net face: the first few elements live inside the face
// itself, more go to one heap block, kept when the array is cleared, so
// that a triangle or a quadrilateral needs no heap block of its own and a
// face set again reuses its memory.
#ifndef OVXMK_NETS_FACEARRAY_H
#define OVXMK_NETS_FACEARRAY_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

namespace mk {
namespace Nets {

template <class T, size_t N>
class FaceArray {
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "face arrays copy their elements as bytes");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    FaceArray() = default;
    FaceArray(const FaceArray&) = delete;
    FaceArray& operator=(const FaceArray& other) {
        if (&other != this) assign(other.begin(), other.end());
        return *this;
    }
    FaceArray& operator=(const std::vector<T>& other) {
        assign(other.data(), other.data() + other.size());
        return *this;
    }
    ~FaceArray() {
        if (data_ != local()) ::operator delete(data_);
    }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T& front() { return data_[0]; }
    const T& front() const { return data_[0]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void clear() { size_ = 0; }
    void reserve(size_t n) {
        if (n > capacity_) grow(n);
    }
    // New elements are value-initialised, as a vector's.
    void resize(size_t n) { resize(n, T()); }
    void resize(size_t n, const T& value) {
        reserve(n);
        for (size_t i = size_; i < n; ++i) data_[i] = value;
        size_ = static_cast<uint32_t>(n);
    }
    // The size without writing the new elements: for a caller that writes
    // every one of them next.
    void resizeForOverwrite(size_t n) {
        reserve(n);
        size_ = static_cast<uint32_t>(n);
    }
    void push_back(const T& value) {
        if (size_ == capacity_) {
            const T copy = value;  // the value may lie in this array
            grow(static_cast<size_t>(capacity_) * 2);
            data_[size_++] = copy;
            return;
        }
        data_[size_++] = value;
    }
    void assign(const T* first, const T* last) {
        const size_t n = static_cast<size_t>(last - first);
        if (n > capacity_) {
            // The source may lie in this array: copied before the old block goes.
            FaceArray copy;
            copy.grow(n);
            std::memcpy(static_cast<void*>(copy.data_), first, n * sizeof(T));
            copy.size_ = static_cast<uint32_t>(n);
            swapHeap(copy);
            return;
        }
        if (n != 0) std::memmove(static_cast<void*>(data_), first, n * sizeof(T));
        size_ = static_cast<uint32_t>(n);
    }

private:
    T* local() { return reinterpret_cast<T*>(local_); }
    const T* local() const { return reinterpret_cast<const T*>(local_); }

    void grow(size_t wanted) {
        size_t n = wanted < N ? N : wanted;
        if (n > UINT32_MAX / 2 || n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        T* block = static_cast<T*>(::operator new(n * sizeof(T)));
        if (size_ != 0) std::memcpy(static_cast<void*>(block), data_, size_ * sizeof(T));
        if (data_ != local()) ::operator delete(data_);
        data_ = block;
        capacity_ = static_cast<uint32_t>(n);
    }

    // Takes over the heap block of `other` (which must hold one), handing
    // it this array's block, if any.
    void swapHeap(FaceArray& other) {
        T* mine = data_ != local() ? data_ : nullptr;
        const uint32_t mineCapacity = mine != nullptr ? capacity_ : 0;
        data_ = other.data_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.data_ = mine != nullptr ? mine : other.local();
        other.capacity_ = mine != nullptr ? mineCapacity : static_cast<uint32_t>(N);
        other.size_ = 0;
    }

    T* data_ = local();
    uint32_t size_ = 0;
    uint32_t capacity_ = static_cast<uint32_t>(N);
    alignas(T) unsigned char local_[N * sizeof(T)];
};

}  // namespace Nets
}  // namespace mk

#endif
