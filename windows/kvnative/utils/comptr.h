// A counted reference to a component object. Every header of the Windows layer reaches this one, and with it the
// failure macros in the form that knows the texts of Direct3D codes.
#pragma once

#include "kvnative/utils/errortext.h"

#include <cstddef>
#include <type_traits>
#include <unknwn.h>
#include <utility>

namespace kelvane::win {

template <class T>
class ComPtr {
public:
    constexpr ComPtr() = default;
    constexpr ComPtr(std::nullptr_t) {}

    // Takes a reference of its own.
    ComPtr(T* object) : object_(object)
    {
        if (object_)
            object_->AddRef();
    }

    ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
    ComPtr(ComPtr&& other) noexcept : object_(other.detach()) {}

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(ComPtr<U> other) : object_(other.detach())
    {
    }

    ~ComPtr() { reset(); }

    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    friend bool operator==(const ComPtr&, const ComPtr&) = default;

    void reset()
    {
        if (T* object = detach())
            object->Release();
    }

    // Hands the reference over, typically into the host's out pointer.
    [[nodiscard]] T* detach() { return std::exchange(object_, nullptr); }

    // For a call that returns a reference through an out pointer.
    T** put()
    {
        reset();
        return &object_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    // For a call that takes an array, here of one.
    T* const* address() const { return &object_; }

private:
    T* object_ = nullptr;
};

} // namespace kelvane::win
