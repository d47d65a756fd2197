#pragma once

// Result<T, E>: a value or an error, with std::expected's member names so that moving to C++23 is
// an alias change. Failures of input, files, the database and external programs travel as these.

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace darv {

// A plain error with a message; components whose callers branch on the cause use their own enum.
struct Error {
    std::string message;
    bool operator==(const Error&) const = default;
};

namespace detail {

// The display text of an error, whichever of the components' spellings its type uses.
template <typename E>
std::string error_text(const E& error) {
    if constexpr (requires { std::string(error.message()); }) {
        return std::string(error.message());
    } else if constexpr (requires { std::string(error.message); }) {
        return std::string(error.message);
    } else if constexpr (requires { std::string(error.text()); }) {
        return std::string(error.text());
    } else {
        return "(an error without a text)";
    }
}

// Reading the value of a failed result is a fault of the caller, in every build: the program
// stops with the error's text rather than going on with a value that does not exist.
[[noreturn]] inline void stop(std::string_view what, const std::string& text) {
    std::fprintf(stderr, "darv: %.*s: %s\n", static_cast<int>(what.size()), what.data(),
                 text.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace detail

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
        check_value();
        return *std::get_if<0>(&m_storage);
    }
    const T& value() const& {
        check_value();
        return *std::get_if<0>(&m_storage);
    }
    T&& value() && {
        check_value();
        return std::move(*std::get_if<0>(&m_storage));
    }
    const E& error() const& {
        check_error();
        return *std::get_if<1>(&m_storage);
    }
    E&& error() && {
        check_error();
        return std::move(*std::get_if<1>(&m_storage));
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
    void check_value() const {
        if (!has_value())
            detail::stop("value of a failed result", detail::error_text(*std::get_if<1>(&m_storage)));
    }
    void check_error() const {
        if (has_value())
            detail::stop("error of a successful result", "there is none");
    }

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
    void value() const {
        if (m_has_error)
            detail::stop("value of a failed result", detail::error_text(m_error));
    }
    const E& error() const& {
        check_error();
        return m_error;
    }
    E&& error() && {
        check_error();
        return std::move(m_error);
    }
    void operator*() const { value(); }

    bool operator==(const Result&) const = default;

private:
    void check_error() const {
        if (!m_has_error)
            detail::stop("error of a successful result", "there is none");
    }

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

// DARV_MUST(expr): for calls that cannot fail; yields the value, and should the call fail after
// all, stops the program in every build with the error's text and the expression.
#define DARV_MUST(expr)                                                                            \
    ({                                                                                             \
        auto&& darv_must_result_ = (expr);                                                         \
        if (!darv_must_result_.has_value())                                                        \
            ::darv::detail::stop("DARV_MUST(" #expr ") failed",                                    \
                                 ::darv::detail::error_text(darv_must_result_.error()));           \
        std::move(darv_must_result_).value();                                                      \
    })
