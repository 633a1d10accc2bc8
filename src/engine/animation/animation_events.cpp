/*
 * Keeps one program-wide table of event handlers, grouped by the object whose component registered
 * them, and delivers a clip event to one object. Register and the two Unregister forms edit an
 * object's list; Send picks the matching entries in component order, adds the receiver components,
 * and then calls them. Entries hold handles instead of pointers, so a component that has died is
 * noticed when its handle no longer resolves. The table has no lock of its own.
 */
#include "engine/animation/animation_events.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace {

struct Entry {
    Handle component;
    std::string function;
    AnimationEvents::Handler handler;
};

struct Registry {
    std::unordered_map<uint64_t, std::vector<Entry>> byObject;
    // Number of listed objects at which the next Register sweeps the table first.
    size_t pruneAt = 64;
};

Registry& Reg() {
    static Registry r;
    return r;
}

// Index in the high half, generation in the low: index 3, generation 2 gives 0x300000002. An
// object with the same index but another generation therefore gets its own list.
uint64_t Key(Handle h) {
    return (uint64_t)h.index << 32 | h.generation;
}

bool Alive(Handle h) {
    return ResolveHandle(h) != nullptr;
}

// Objects that died keep their lists until someone looks; sweep now and then so they do not pile up.
void PruneDead() {
    auto& r = Reg();
    for (auto it = r.byObject.begin(); it != r.byObject.end();) {
        auto& list = it->second;
        list.erase(
            std::remove_if(list.begin(), list.end(), [](const Entry& e) { return !Alive(e.component); }),
            list.end());
        // erase already returns the following entry, so the loop header must not advance as well.
        it = list.empty() ? r.byObject.erase(it) : std::next(it);
    }
    // The next sweep waits until the table has doubled: 100 objects left means 200, while 10 left
    // means the floor of 64.
    r.pruneAt = std::max<size_t>(64, r.byObject.size() * 2);
}

} // namespace

void AnimationEvents::Register(Component* c, std::string function, Handler handler) {
    if (!c || !c->Owner()) {
        LogWarning("AnimationEvents::Register(\"" + function +
                   "\"): the component is not on an object yet; register in OnCreate or later");
        return;
    }
    auto& r = Reg();
    // Must come before `list` is taken, because the sweep can erase this very object's list.
    if (r.byObject.size() >= r.pruneAt) PruneDead();
    auto& list = r.byObject[Key(c->Owner()->GetHandle())];
    const Handle h = c->GetHandle();
    for (auto& e : list)
        if (e.component == h && e.function == function) {
            e.handler = std::move(handler);
            return;
        }
    list.push_back({h, std::move(function), std::move(handler)});
}

void AnimationEvents::Unregister(Component* c, std::string_view function) {
    if (!c || !c->Owner()) return;
    auto& r = Reg();
    auto it = r.byObject.find(Key(c->Owner()->GetHandle()));
    if (it == r.byObject.end()) return;
    const Handle h = c->GetHandle();
    std::erase_if(it->second, [&](const Entry& e) { return e.component == h && e.function == function; });
}

void AnimationEvents::Unregister(Component* c) {
    if (!c || !c->Owner()) return;
    auto& r = Reg();
    auto it = r.byObject.find(Key(c->Owner()->GetHandle()));
    if (it == r.byObject.end()) return;
    const Handle h = c->GetHandle();
    std::erase_if(it->second, [&](const Entry& e) { return e.component == h; });
}

bool AnimationEvents::Send(SceneObject& obj, std::string_view function, const AnimationEventArg& arg) {
    // Collect first: a handler may add or remove components and handlers while we call.
    struct Call {
        Handle component;
        Handler handler; // empty: the component is a receiver
    };
    std::vector<Call> calls;
    auto& r = Reg();
    std::vector<Entry>* list = nullptr;
    if (auto it = r.byObject.find(Key(obj.GetHandle())); it != r.byObject.end()) {
        list = &it->second;
        std::erase_if(*list, [](const Entry& e) { return !Alive(e.component); });
    }
    for (const auto& c : obj.Components()) {
        const Handle h = c->GetHandle();
        // The handler is copied into the call, so a handler that replaces or unregisters itself
        // does not destroy the function being run.
        if (list)
            for (const Entry& e : *list)
                if (e.component == h && e.function == function) calls.push_back({h, e.handler});
        if (dynamic_cast<AnimationEventReceiver*>(c.get())) calls.push_back({h, {}});
    }
    bool answered = false;
    for (auto& call : calls) {
        // Resolved again at the moment of the call, since an earlier handler in this loop may have
        // destroyed the component.
        auto* c = static_cast<Component*>(ResolveHandle(call.component));
        if (!c) continue;
        if (call.handler) {
            call.handler(arg);
            answered = true;
        } else if (auto* rcv = dynamic_cast<AnimationEventReceiver*>(c)) {
            answered |= rcv->OnAnimationEvent(function, arg);
        }
    }
    return answered;
}

} // namespace engine
