#include "app/message.h"

#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

namespace darv::app {

namespace {

template <typename T>
struct is_variant : std::false_type {};
template <typename... Ts>
struct is_variant<std::variant<Ts...>> : std::true_type {};

// Makes `to` hold a copy of what `from` holds (or, given an rvalue, the moved value), emplacing
// each nested variant's alternative straight into its slot. The variants' own copy and move
// constructors and assignments reach alternative I through a chain of I constructors of their
// storage, one chain for each alternative: with the families' thirty-odd leaves that was more than
// half of this unit's 43,000 functions, and its slowest part to compile.
template <typename Variant, typename From>
void emplace_alternative(Variant& to, From&& from) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        const auto emplace = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
            using Alternative = std::variant_alternative_t<J, Variant>;
            if constexpr (is_variant<Alternative>::value)
                emplace_alternative(to.template emplace<J>(),
                                    std::get<J>(std::forward<From>(from)));
            else
                to.template emplace<J>(std::get<J>(std::forward<From>(from)));
            return true;
        };
        (void)((from.index() == I && emplace(std::integral_constant<std::size_t, I>{})) || ...);
    }(std::make_index_sequence<std::variant_size_v<Variant>>());
}

} // namespace

Message::Message(const Message& other) { emplace_alternative(family, other.family); }
Message::Message(Message&& other) noexcept { emplace_alternative(family, std::move(other.family)); }
// The copy is made first, as `other` may live inside the value this message holds now.
Message& Message::operator=(const Message& other) { return *this = Message(other); }
Message& Message::operator=(Message&& other) noexcept {
    if (this != &other)
        emplace_alternative(family, std::move(other.family));
    return *this;
}
Message::~Message() = default;
bool Message::operator==(const Message&) const = default;

} // namespace darv::app

namespace darv::ui {
template class Task<app::Message>;
template struct Subscription<app::Message>;
} // namespace darv::ui
