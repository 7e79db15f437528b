// A growable array of plain records whose growth failure is an answer, not
// an exception: the triangulation reports running out of memory as a code.
#ifndef OVXMK_NETS_GROWABLEARRAY_H
#define OVXMK_NETS_GROWABLEARRAY_H

#include <climits>
#include <cstdlib>
#include <type_traits>

namespace mk {

template <class T>
class GrowableArray {
    static_assert(std::is_trivially_copyable<T>::value, "plain records only");

public:
    explicit GrowableArray(int growth = 32) : growth_(growth > 0 ? growth : 32) {}
    ~GrowableArray() { std::free(data_); }
    GrowableArray(const GrowableArray&) = delete;
    GrowableArray& operator=(const GrowableArray&) = delete;

    // False when the array cannot grow (the contents stay). The capacity
    // grows by the given step at first and by half of itself once that is
    // more, so that filling a large array copies it a few times only.
    bool push(const T& value) {
        if (count_ == capacity_ && !reserve(nextCapacity())) return false;
        data_[count_++] = value;
        return true;
    }
    bool reserve(int capacity) {
        if (capacity <= capacity_) return true;
        void* grown = std::realloc(data_, sizeof(T) * static_cast<std::size_t>(capacity));
        if (grown == nullptr) return false;
        data_ = static_cast<T*>(grown);
        capacity_ = capacity;
        return true;
    }
    void pop() { --count_; }
    void clear() { count_ = 0; }
    void truncate(int count) { if (count < count_) count_ = count < 0 ? 0 : count; }
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }
    T& operator[](int i) { return data_[i]; }
    const T& operator[](int i) const { return data_[i]; }
    T& back() { return data_[count_ - 1]; }
    T* data() { return data_; }

    // Hands the storage to the caller (to be freed with std::free).
    T* release() {
        T* out = data_;
        data_ = nullptr;
        count_ = capacity_ = 0;
        return out;
    }

private:
    int nextCapacity() const {
        const int half = capacity_ / 2;
        const int step = half > growth_ ? half : growth_;
        return capacity_ <= INT_MAX - step ? capacity_ + step : INT_MAX;
    }

    T* data_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
    int growth_;
};

}  // namespace mk

#endif
