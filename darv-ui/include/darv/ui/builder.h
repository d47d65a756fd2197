/*
 * Generates pairs of chainable setters inside a widget class, one overload for named objects and
 * one for temporaries. The overload for temporaries returns an rvalue reference, so the end of a
 * chain can be moved into a container or a return value without a copy. Plain values are stored as
 * they are, while messages and the results of mapping functions are wrapped in std::any, which
 * keeps the widget classes free of the application's message type.
 */
#pragma once

// Builder setters for widget values: each setter works on a named widget and on a temporary
// in a chain (`button(text("Save")).padding(8).on_press(Save{})`).

#include <utility>

// The value is taken by value and moved into the field, so a caller's named object is copied once
// and a temporary is only moved. Calling a setter again replaces the earlier value. Type must not
// contain a comma outside parentheses, because the preprocessor would split it into two arguments;
// an alias avoids that. The result of a chain on a temporary has to be stored by value, as a
// reference to it dangles once the full expression ends.
#define DARV_UI_SET(Self, name, Type, field)                                                       \
    Self& name(Type value)& {                                                                      \
        field = std::move(value);                                                                  \
        return *this;                                                                              \
    }                                                                                              \
    Self&& name(Type value)&& {                                                                    \
        field = std::move(value);                                                                  \
        return std::move(*this);                                                                   \
    }

// A message setter: stores a copy of the application's message, type-erased.
#define DARV_UI_MESSAGE(Self, name, field)                                                         \
    template <typename M>                                                                          \
    Self& name(M message)& {                                                                       \
        field = std::any(std::move(message));                                                      \
        return *this;                                                                              \
    }                                                                                              \
    template <typename M>                                                                          \
    Self&& name(M message)&& {                                                                     \
        field = std::any(std::move(message));                                                      \
        return std::move(*this);                                                                   \
    }

// A setter taking a function that maps a value to the application's message.
#define DARV_UI_MAPPER(Self, name, Arg, field)                                                     \
    template <typename F>                                                                          \
    Self& name(F f)& {                                                                             \
        field = [f = std::move(f)](Arg a) { return std::any(f(a)); };                              \
        return *this;                                                                              \
    }                                                                                              \
    template <typename F>                                                                          \
    Self&& name(F f)&& {                                                                           \
        field = [f = std::move(f)](Arg a) { return std::any(f(a)); };                              \
        return std::move(*this);                                                                   \
    }
