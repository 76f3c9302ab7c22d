// A callable that is only borrowed for the length of a call: no allocation, and no template in the callee.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace kelvane {

template <class Signature>
class FunctionRef;

template <class Result, class... Arguments>
class FunctionRef<Result(Arguments...)> {
public:
    template <class Callable, class = std::enable_if_t<std::is_invocable_r_v<Result, const Callable&, Arguments...>>>
    FunctionRef(const Callable& callable)
        : callable_(std::addressof(callable)), invoke_([](const void* target, Arguments... arguments) -> Result {
              return (*static_cast<const Callable*>(target))(std::forward<Arguments>(arguments)...);
          })
    {
    }

    Result operator()(Arguments... arguments) const
    {
        return invoke_(callable_, std::forward<Arguments>(arguments)...);
    }

private:
    const void* callable_;
    Result (*invoke_)(const void*, Arguments...);
};

} // namespace kelvane
