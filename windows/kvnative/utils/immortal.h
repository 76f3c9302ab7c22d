// A process-wide object that is never destroyed by itself.
//
// The destructors of statics also run when the process exits, by which time the host's objects and the other libraries
// may be gone. What holds on to those is therefore emptied explicitly, and only when the library is unloaded.
#pragma once

namespace kelvane::win {

template <class T>
union Immortal {
    constexpr Immortal() : value() {}
    ~Immortal() {}

    T value;
};

} // namespace kelvane::win
