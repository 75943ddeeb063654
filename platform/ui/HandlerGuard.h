#pragma once
// The one place where exceptions of a handler stop: a handler run from a Qt event (click, key, timer)
// or from a C export goes through RunGuarded, so no exception reaches Qt's event loop or the host.

#include <functional>
#include <type_traits>
#include <utility>

// Runs the handler. A DbError shows the error box (its user text, the whole server text behind
// "详情>>"); a SilentAbort shows nothing, the error was already shown; any other exception shows its
// text. Answers false when the handler ended with an exception.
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
