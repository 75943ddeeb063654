#pragma once
// The one place where exceptions of a handler stop: a handler run from a Qt event (click, key, timer)
// or from a C export goes through RunGuarded, so no exception reaches Qt's event loop or the host.

#include <functional>
#include <type_traits>
#include <utility>

// Runs the handler. A transaction the handler began and left open when it failed is rolled back first.
// A UserFacingError (the data layer's error) shows the error box with its texts, or
// nothing when it was shown already (the silent abort); any other exception shows its text. Answers
// false when the handler ended with an exception.
bool RunGuarded(const std::function<void()>& handler) noexcept;

// Wraps a slot for connect(): the signal's arguments are passed on when the slot takes them.
template <class F> auto Guarded(F slot)
{
    return [slot = std::move(slot)](auto&&... args) mutable {
        RunGuarded([&] {
            if constexpr (std::is_invocable_v<F&, decltype(args)...>)
                slot(std::forward<decltype(args)>(args)...);
            else
                slot();
        });
    };
}
