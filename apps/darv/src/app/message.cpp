#include "app/message.h"

namespace darv::app {

Message::Message(const Message&) = default;
Message::Message(Message&&) noexcept = default;
Message& Message::operator=(const Message&) = default;
Message& Message::operator=(Message&&) noexcept = default;
Message::~Message() = default;
bool Message::operator==(const Message&) const = default;

} // namespace darv::app

namespace darv::ui {
template class Task<app::Message>;
template struct Subscription<app::Message>;
} // namespace darv::ui
