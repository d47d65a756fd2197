#pragma once

// Result<T, E>: a value or an error, with std::expected's member names so that moving to C++23 is
// an alias change. Failures of input, files, the database and external programs travel as these.

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace darv {

// A plain error with a message; components whose callers branch on the cause use their own enum.
struct Error {
    std::string message;
    bool operator==(const Error&) const = default;
};

template <typename E>
class Unexpected {
public:
    explicit Unexpected(E error) : m_error(std::move(error)) {}
    const E& error() const& { return m_error; }
    E&& error() && { return std::move(m_error); }

private:
    E m_error;
};

template <typename E>
Unexpected(E) -> Unexpected<E>;

template <typename E>
Unexpected<std::decay_t<E>> unexpected(E&& error) {
    return Unexpected<std::decay_t<E>>(std::forward<E>(error));
}

template <typename T, typename E = Error>
class [[nodiscard]] Result {
public:
    using value_type = T;
    using error_type = E;

    Result() requires std::is_default_constructible_v<T> : m_storage(std::in_place_index<0>) {}
    Result(const T& value) : m_storage(std::in_place_index<0>, value) {}
    Result(T&& value) : m_storage(std::in_place_index<0>, std::move(value)) {}
    template <typename G>
    Result(const Unexpected<G>& error) : m_storage(std::in_place_index<1>, E(error.error())) {}
    template <typename G>
    Result(Unexpected<G>&& error)
        : m_storage(std::in_place_index<1>, E(std::move(error).error())) {}

    bool has_value() const { return m_storage.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & {
        assert(has_value());
        return std::get<0>(m_storage);
    }
    const T& value() const& {
        assert(has_value());
        return std::get<0>(m_storage);
    }
    T&& value() && {
        assert(has_value());
        return std::get<0>(std::move(m_storage));
    }
    const E& error() const& {
        assert(!has_value());
        return std::get<1>(m_storage);
    }
    E&& error() && {
        assert(!has_value());
        return std::get<1>(std::move(m_storage));
    }
    template <typename U>
    T value_or(U&& fallback) const& {
        return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    bool operator==(const Result&) const = default;

private:
    std::variant<T, E> m_storage;
};

// Result<void, E>: success without a value.
template <typename E>
class [[nodiscard]] Result<void, E> {
public:
    using value_type = void;
    using error_type = E;

    Result() = default;
    template <typename G>
    Result(const Unexpected<G>& error) : m_error(E(error.error())), m_has_error(true) {}
    template <typename G>
    Result(Unexpected<G>&& error) : m_error(E(std::move(error).error())), m_has_error(true) {}

    bool has_value() const { return !m_has_error; }
    explicit operator bool() const { return has_value(); }
    void value() const { assert(has_value()); }
    const E& error() const& {
        assert(!has_value());
        return m_error;
    }
    E&& error() && {
        assert(!has_value());
        return std::move(m_error);
    }
    void operator*() const { assert(has_value()); }

    bool operator==(const Result&) const = default;

private:
    E m_error{};
    bool m_has_error = false;
};

} // namespace darv

// DARV_TRY(expr): evaluates a Result; on error returns the error from the enclosing function,
// otherwise yields the value (statement-expression, as GCC and Clang provide).
#define DARV_TRY(expr)                                                                             \
    ({                                                                                             \
        auto&& darv_try_result_ = (expr);                                                          \
        if (!darv_try_result_.has_value())                                                         \
            return ::darv::unexpected(std::move(darv_try_result_).error());                        \
        std::move(darv_try_result_).value();                                                       \
    })

// DARV_MUST(expr): for calls that cannot fail; asserts and yields the value.
#define DARV_MUST(expr)                                                                            \
    ({                                                                                             \
        auto&& darv_must_result_ = (expr);                                                         \
        assert(darv_must_result_.has_value());                                                     \
        std::move(darv_must_result_).value();                                                      \
    })
