// SPDX-License-Identifier: MIT
// A fixed-size array of zero-filled elements whose memory is touched only where it is used.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

// One record per script line, say, for a script of a hundred thousand lines of which a
// few run: calloc hands large blocks over as fresh zero pages, and a page that nothing
// writes or reads costs no memory. The elements start as all-zero bytes, so T's zero bytes
// must be the state it starts in (its default member initialisers are not applied).
template <typename T>
class ZeroedArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "the elements are created by calloc and never destroyed");

  public:
    ZeroedArray() = default;
    explicit ZeroedArray(size_t count) { Reset(count); }

    // count zero-filled elements in place of the old ones.
    void Reset(size_t count) {
        T* data = nullptr;
        if (count > 0) {
            data = static_cast<T*>(std::calloc(count, sizeof(T)));
            if (data == nullptr) throw std::bad_alloc();
        }
        data_.reset(data);
        size_ = count;
    }
    size_t size() const { return size_; }
    T& operator[](size_t index) { return data_.get()[index]; }
    const T& operator[](size_t index) const { return data_.get()[index]; }

  private:
    struct Free {
        void operator()(T* data) const { std::free(data); }
    };
    std::unique_ptr<T, Free> data_;
    size_t size_ = 0;
};
