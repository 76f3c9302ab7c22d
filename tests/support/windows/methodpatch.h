// Stands in for one method of a COM class while it lives, to watch its calls or to make them fail. Every object of the
// class shares its table of methods, so one specimen reaches them all, the engine's included.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

namespace kelvane::test {

template <int kSlot, class Method>
class MethodPatch;

template <int kSlot, class Interface, class Result, class... Arguments>
class MethodPatch<kSlot, Result (STDMETHODCALLTYPE Interface::*)(Arguments...)> {
public:
    using Function = Result(STDMETHODCALLTYPE*)(Interface*, Arguments...);
    // Gets the method that it stands in for, to call through or not.
    using Replacement = std::function<Result(Function method, Interface* self, Arguments... arguments)>;

    MethodPatch(Interface* specimen, Replacement replacement) : entry_(*reinterpret_cast<Function**>(specimen) + kSlot)
    {
        DWORD before;
        VirtualProtect(entry_, sizeof *entry_, PAGE_EXECUTE_READWRITE, &before);
        replacement_ = std::move(replacement);
        method_ = std::exchange(*entry_, intercept);
    }
    ~MethodPatch() { *entry_ = method_; }
    MethodPatch(const MethodPatch&) = delete;
    MethodPatch& operator=(const MethodPatch&) = delete;

private:
    static Result STDMETHODCALLTYPE intercept(Interface* self, Arguments... arguments)
    {
        return replacement_(method_, self, arguments...);
    }

    Function* entry_;
    static inline Function method_;
    static inline Replacement replacement_;
};

// Calls `onCall` before every call of the method.
template <int kSlot, class Method>
class Spy : MethodPatch<kSlot, Method> {
public:
    template <class Interface>
    Spy(Interface* specimen, std::function<void()> onCall)
        : MethodPatch<kSlot, Method>(specimen, [onCall = std::move(onCall)](auto method, auto... arguments) {
              onCall();
              return method(arguments...);
          })
    {
    }
};

// Lets the first `passing` calls through and fails the others with `code`.
template <int kSlot, class Method>
class Failing : MethodPatch<kSlot, Method> {
public:
    template <class Interface>
    Failing(Interface* specimen, HRESULT code, int passing = 0)
        : MethodPatch<kSlot, Method>(specimen, [=, calls = 0](auto method, auto... arguments) mutable -> HRESULT {
              return calls++ < passing ? method(arguments...) : code;
          })
    {
    }
};

} // namespace kelvane::test
