#pragma once

// Subscriptions: the event sources and timers the current state wants. The runtime compares
// each new list with the running one by identity: a timer that stays keeps its phase.

#include "darv/ui/event.h"
#include "darv/ui/task.h"

#include <any>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace darv::ui {

template <typename M>
struct Subscription {
    // Every window event, with whether a widget captured it.
    struct Events {
        std::function<std::optional<M>(const Event&, Status, WindowId)> to_message;
    };
    struct CloseRequests {
        std::function<M(WindowId)> to_message;
    };
    struct AppearanceChanges {
        std::function<M(Appearance)> to_message;
    };
    // One message per drawn frame.
    struct Frames {
        std::function<M(Instant)> to_message;
    };
    // One message after each drawn frame, handled once that frame is on screen: work that
    // must not hold up the frame it follows (a start's first frame above all).
    struct AfterFrames {
        std::function<M(Instant)> to_message;
    };
    // Ticks every period; the first one period after the timer starts.
    struct Every {
        Duration period{};
        std::function<M(Instant)> to_message;
    };
    using Source =
        std::variant<Events, CloseRequests, AppearanceChanges, Frames, AfterFrames, Every>;

    std::vector<Source> sources;

    // The special members are defined below the class and, for the program's own message type,
    // instantiated once (see the explicit instantiations), as Task's are: every subscription
    // copies, moves and destroys the list of sources with its variant of six kinds.
    Subscription();
    explicit Subscription(std::vector<Source> list);
    Subscription(const Subscription&);
    Subscription(Subscription&&) noexcept;
    Subscription& operator=(const Subscription&);
    Subscription& operator=(Subscription&&) noexcept;
    ~Subscription();

    static Subscription none() { return {}; }
    static Subscription batch(std::vector<Subscription> list);
    template <typename F>
    static Subscription events(F f) {
        return Subscription({Source(Events{std::move(f)})});
    }
    template <typename F>
    static Subscription close_requests(F f) {
        return Subscription({Source(CloseRequests{std::move(f)})});
    }
    template <typename F>
    static Subscription appearance_changes(F f) {
        return Subscription({Source(AppearanceChanges{std::move(f)})});
    }
    template <typename F>
    static Subscription frames(F f) {
        return Subscription({Source(Frames{std::move(f)})});
    }
    template <typename F>
    static Subscription after_frames(F f) {
        return Subscription({Source(AfterFrames{std::move(f)})});
    }
    template <typename F>
    static Subscription every(Duration period, F f) {
        return Subscription({Source(Every{period, std::move(f)})});
    }
    template <typename Rep, typename Period, typename F>
    static Subscription every(std::chrono::duration<Rep, Period> period, F f) {
        return every(std::chrono::duration_cast<Duration>(period), std::move(f));
    }

    // The timer periods in order, for tests.
    std::vector<Duration> timer_periods() const;

    template <typename N, typename F>
    Subscription<N> map(F f) const {
        using S = Subscription<N>;
        S out;
        for (const Source& s : sources) {
            std::visit(
                [&](const auto& src) {
                    using T = std::decay_t<decltype(src)>;
                    if constexpr (std::is_same_v<T, Events>)
                        out.sources.push_back(typename S::Events{
                            [g = src.to_message, f](const Event& e, Status st,
                                                    WindowId w) -> std::optional<N> {
                                if (auto m = g(e, st, w))
                                    return N(f(std::move(*m)));
                                return std::nullopt;
                            }});
                    else if constexpr (std::is_same_v<T, CloseRequests>)
                        out.sources.push_back(typename S::CloseRequests{
                            [g = src.to_message, f](WindowId w) { return N(f(g(w))); }});
                    else if constexpr (std::is_same_v<T, AppearanceChanges>)
                        out.sources.push_back(typename S::AppearanceChanges{
                            [g = src.to_message, f](Appearance a) { return N(f(g(a))); }});
                    else if constexpr (std::is_same_v<T, Frames>)
                        out.sources.push_back(typename S::Frames{
                            [g = src.to_message, f](Instant i) { return N(f(g(i))); }});
                    else if constexpr (std::is_same_v<T, AfterFrames>)
                        out.sources.push_back(typename S::AfterFrames{
                            [g = src.to_message, f](Instant i) { return N(f(g(i))); }});
                    else
                        out.sources.push_back(typename S::Every{
                            src.period, [g = src.to_message, f](Instant i) { return N(f(g(i))); }});
                },
                s);
        }
        return out;
    }
};

template <typename M>
Subscription<M>::Subscription() = default;
template <typename M>
Subscription<M>::Subscription(std::vector<Source> list) : sources(std::move(list)) {}
template <typename M>
Subscription<M>::Subscription(const Subscription&) = default;
template <typename M>
Subscription<M>::Subscription(Subscription&&) noexcept = default;
template <typename M>
Subscription<M>& Subscription<M>::operator=(const Subscription&) = default;
template <typename M>
Subscription<M>& Subscription<M>::operator=(Subscription&&) noexcept = default;
template <typename M>
Subscription<M>::~Subscription() = default;

template <typename M>
Subscription<M> Subscription<M>::batch(std::vector<Subscription> list) {
    Subscription s;
    for (Subscription& x : list)
        for (Source& src : x.sources)
            s.sources.push_back(std::move(src));
    return s;
}

template <typename M>
std::vector<Duration> Subscription<M>::timer_periods() const {
    std::vector<Duration> out;
    for (const Source& s : sources)
        if (auto* e = std::get_if<Every>(&s))
            out.push_back(e->period);
    return out;
}

extern template struct Subscription<std::any>;

// Running timers matched by period (and by order among equal periods).
class TimerSet {
public:
    // Starts new periods at `now`, keeps the phase of those that stay, stops the rest.
    void sync(const std::vector<Duration>& periods, Instant now);
    // Indices (into the last synced list) of timers due at `now`; each advances by whole
    // periods past `now`.
    std::vector<std::size_t> take_due(Instant now);
    std::optional<Instant> next_deadline() const;

private:
    struct Timer {
        Duration period;
        Instant next;
    };
    std::vector<Timer> m_timers;
};

} // namespace darv::ui
