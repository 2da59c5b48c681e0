#pragma once
// A callable with its leading arguments bound: BindFront(f, a, b)(c) calls f(a, b, c). The bound
// values are copied into the binder (decayed), so it may outlive the arguments it was made from;
// the remaining arguments are forwarded as given. C++17's stand-in for std::bind_front.

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Vortan::Detail {

template<class Function, class... Bound> class FrontBinder
{
public:
    template<class F, class... B>
    explicit FrontBinder(F &&function, B &&...bound)
        : m_function(std::forward<F>(function)), m_bound(std::forward<B>(bound)...)
    { }

    template<class... Rest> decltype(auto) operator()(Rest &&...rest) const
    {
        return std::apply(
            [&](const Bound &...bound) -> decltype(auto) {
                return std::invoke(m_function, bound..., std::forward<Rest>(rest)...);
            },
            m_bound);
    }

private:
    Function m_function;
    std::tuple<Bound...> m_bound;
};

template<class Function, class... Bound> auto BindFront(Function &&function, Bound &&...bound)
{
    return FrontBinder<std::decay_t<Function>, std::decay_t<Bound>...>(std::forward<Function>(function),
                                                                       std::forward<Bound>(bound)...);
}

} // namespace Vortan::Detail
