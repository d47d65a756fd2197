#pragma once

// Running one blocking piece of updater work on an operating-system thread of its own, answered
// through a one-shot channel. The caller waits for the answer; a thread that ends without
// sending one (it failed, or could not be started) gives none, which callers report as
// "stopped".

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace darv::app::updates {

template <typename T>
class OneShot {
public:
    // The sending end, moved into the worker. Dropping it without sending closes the channel.
    class Sender {
    public:
        explicit Sender(std::shared_ptr<OneShot> channel) : m_channel(std::move(channel)) {}
        Sender(Sender&&) noexcept = default;
        Sender& operator=(Sender&&) noexcept = default;
        Sender(const Sender&) = delete;
        Sender& operator=(const Sender&) = delete;
        ~Sender() {
            if (m_channel)
                m_channel->close();
        }
        void send(T value) {
            if (m_channel)
                m_channel->put(std::move(value));
            m_channel.reset();
        }

    private:
        std::shared_ptr<OneShot> m_channel;
    };

    // Waits until a value was sent or the sender is gone.
    std::optional<T> receive() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_closed; });
        return std::move(m_value);
    }

private:
    void put(T value) {
        std::lock_guard lock(m_mutex);
        if (!m_closed)
            m_value = std::move(value);
        m_closed = true;
        m_changed.notify_all();
    }
    void close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<T> m_value;
    bool m_closed = false;
};

// Runs `work` on a new thread and waits for its one answer; none when the thread ended without
// one. `work` must own everything it uses: it shares nothing with the caller but the channel.
template <typename T>
std::optional<T> run_on_own_thread(std::function<T()> work) {
    auto channel = std::make_shared<OneShot<T>>();
    try {
        std::thread([sender = typename OneShot<T>::Sender(channel),
                     work = std::move(work)]() mutable {
            try {
                sender.send(work());
            } catch (...) {
                // The sender goes out of scope unsent: the waiting side learns "stopped".
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread could be started; the sender was destroyed with the lambda.
    }
    return channel->receive();
}

} // namespace darv::app::updates
