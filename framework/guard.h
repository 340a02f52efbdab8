#pragma once
// Guarded handlers. Qt may not see an exception travel through its signal dispatch, so every
// handler a window connects to a signal runs inside a guard: a db::DbError or std::exception
// thrown there ends in the standard error box with its text (the server's text for database
// errors), the same box the application object shows for event handlers, and the window
// stays as it was.
//
//   fw::connectGuarded(button, &QPushButton::clicked, this, [this] { BSnimiClick(); });
//   fw::connectGuarded(button, &QPushButton::clicked, this, &TFBoje::BSnimiClick);
#include <QObject>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace fw {

// The text shown for an exception: the server's text for a database error.
QString errorText(std::exception_ptr e);
// Shows the exception being handled in the standard error box; never throws.
void showError(std::exception_ptr e);

// Runs f; whatever it throws is shown in the error box. True when f returned normally.
template <class F>
bool guard(F&& f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        showError(std::current_exception());
        return false;
    }
}

namespace detail {

template <class F, class Tuple, std::size_t... I>
constexpr bool takesLeading(std::index_sequence<I...>)
{
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}

// Calls f with as many of the leading arguments as it takes (Qt's own rule for slots).
template <std::size_t K, class F, class Tuple>
void callLeading(F& f, Tuple& args)
{
    if constexpr (takesLeading<F, Tuple>(std::make_index_sequence<K>{})) {
        [&]<std::size_t... I>(std::index_sequence<I...>) { f(std::get<I>(args)...); }(std::make_index_sequence<K>{});
    } else {
        static_assert(K > 0, "the handler takes none of the signal's arguments");
        callLeading<K - 1>(f, args);
    }
}

} // namespace detail

// A callable that runs `f` with the signal's leading arguments inside the guard.
template <class F>
auto guarded(F f)
{
    return [f = std::move(f)](auto&&... args) mutable noexcept {
        guard([&] {
            auto all = std::forward_as_tuple(std::forward<decltype(args)>(args)...);
            detail::callLeading<sizeof...(args)>(f, all);
        });
    };
}

// connect() of a signal to a lambda or to a member function of `context`, inside the guard.
// A handler may take the signal's leading arguments or none.
template <class Sender, class Signal, class Context, class Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, Context* context, Handler handler,
                                       Qt::ConnectionType type = Qt::AutoConnection)
{
    if constexpr (std::is_member_function_pointer_v<Handler>)
        return QObject::connect(sender, signal, context, guarded(std::bind_front(handler, context)), type);
    else
        return QObject::connect(sender, signal, context, guarded(std::move(handler)), type);
}

} // namespace fw
