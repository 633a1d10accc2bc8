#pragma once
// Listener lists and pointer events of the UI layer.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

class SceneObject;

/// A list of callbacks. Listeners added or removed while it is being invoked take effect from the
/// next invocation: the running one calls the listeners present when it began.
template <class... Args> class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    /// Adds a callback taking the event's arguments, or none at all. Returns an id for RemoveListener.
    template <class F> int AddListener(F&& f) {
        const int id = ++m_NextId;
        if constexpr (std::is_invocable_v<F&, Args...>) {
            m_Listeners.push_back({id, Listener(std::forward<F>(f))});
        } else {
            static_assert(std::is_invocable_v<F&>, "a listener takes the event's arguments or none");
            m_Listeners.push_back({id, [g = std::forward<F>(f)](Args...) mutable { g(); }});
        }
        return id;
    }
    /// False when no listener has that id.
    bool RemoveListener(int id) {
        return std::erase_if(m_Listeners, [id](const Entry& e) { return e.id == id; }) > 0;
    }
    void RemoveAllListeners() { m_Listeners.clear(); }
    int ListenerCount() const { return (int)m_Listeners.size(); }

    void Invoke(Args... args) const {
        if (m_Listeners.empty()) return;
        const std::vector<Entry> snapshot = m_Listeners;
        for (const Entry& e : snapshot)
            e.fn(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> m_Listeners;
    int m_NextId = 0;
};

/// Pointer events, with the values an EventTrigger entry stores.
enum class PointerEventType : int {
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Scroll = 7,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
};
using EventTriggerType = PointerEventType;

constexpr uint32_t EventBit(PointerEventType t) {
    return 1u << (int)t;
}

/// What one finger (or the mouse, finger 0) is doing, as handlers see it. Positions are screen
/// pixels with the origin at the bottom-left corner.
struct PointerEventData {
    int fingerId = 0;
    glm::vec2 position{0};
    glm::vec2 delta{0};
    glm::vec2 pressPosition{0};
    glm::vec2 scrollDelta{0};
    /// The object that took the pointer-down (gets pointer-up and click); null once a drag took over.
    SceneObject* pointerPress = nullptr;
    /// The object that gets the drag events.
    SceneObject* pointerDrag = nullptr;
    /// The object of the top-most raycast target under the pointer now.
    SceneObject* pointerCurrentRaycast = nullptr;
    bool eligibleForClick = false;
    bool dragging = false;
};

/// Implemented by UI components that take pointer events. Events go to the first object up the
/// parent chain, from the object hit, that has a component taking that event type; every such
/// component on that object gets it, in component order.
class PointerHandler {
public:
    /// EventBit()s of the events this handler takes.
    virtual uint32_t HandledEvents() const = 0;
    virtual void OnPointerEvent(PointerEventType type, PointerEventData& data) = 0;

protected:
    ~PointerHandler() = default;
};

} // namespace engine
