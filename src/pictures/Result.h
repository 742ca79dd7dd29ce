#pragma once

#include <QString>

#include <type_traits>
#include <utility>
#include <variant>

namespace Glimmerwick {

// The error half of a Result, made by failed().
template <typename Error>
struct Failed {
    Error error;
};

template <typename Error>
Failed<std::decay_t<Error>> failed(Error&& error)
{
    return {std::forward<Error>(error)};
}

// A value, or why there is none: by default a sentence for the user that names the file.
template <typename T, typename Error = QString>
class Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    template <typename E>
    Result(Failed<E> failure) : m_state(std::in_place_index<1>, std::move(failure.error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok(); otherwise std::bad_variant_access.
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    // A default Error (an empty reason) when ok().
    Error error() const { return ok() ? Error() : std::get<1>(m_state); }
    // The same error, for a Result of another kind.
    Failed<Error> failure() const { return {error()}; }

private:
    std::variant<T, Error> m_state;
};

} // namespace Glimmerwick
