#pragma once
// Listener registry with identity: adding the same listener twice is a no-op,
// removing an absent one does nothing, and listeners may add or remove
// listeners (themselves included) while a dispatch runs.
#include "rt/core/Event.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace rt {

// Identity of a listener: an owner address plus a key (the bytes of a member
// function pointer, or any explicit text). A weak listener is also tied to
// its owner's life: once the owner is gone it matches nothing, so a new owner
// at the same address starts afresh.
struct ListenerId {
    const void* owner = nullptr;
    std::string key;
    bool operator==(const ListenerId&) const = default;

    template <class T, class F> static ListenerId member(const T* obj, F fn) {
        ListenerId id;
        id.owner = obj;
        id.key.resize(sizeof(F));
        std::memcpy(id.key.data(), &fn, sizeof(F));
        return id;
    }
    static ListenerId keyed(const void* owner, std::string key) { return {owner, std::move(key)}; }
};

using Listener = std::function<void(Event&)>;

class EventDispatcher {
public:
    EventDispatcher() = default;
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Adds `fn` under `id`; nothing happens when (type, id, capture) is already there.
    void addEventListener(const std::string& type, ListenerId id, Listener fn, bool useCapture = false,
                          int priority = 0);
    // An anonymous listener; the returned id removes it.
    ListenerId addEventListener(const std::string& type, Listener fn, bool useCapture = false, int priority = 0);
    // A member function of `obj`; identity is (obj, fn).
    template <class T, class E = Event>
    void addEventListener(const std::string& type, T* obj, void (T::*fn)(E&), bool useCapture = false,
                          int priority = 0) {
        addEntry(type, makeEntry(ListenerId::member(obj, fn), [obj, fn](Event& e) {
            if (auto* typed = dynamic_cast<E*>(&e)) (obj->*fn)(*typed);
        }, useCapture, priority, &typeid(T)));
    }
    // A weak listener: dropped once `obj` is gone.
    template <class T, class E = Event>
    void addEventListener(const std::string& type, const std::weak_ptr<T>& obj, void (T::*fn)(E&),
                          bool useCapture = false, int priority = 0) {
        auto locked = obj.lock();
        if (!locked) return;
        auto entry = makeEntry(ListenerId::member(locked.get(), fn), [obj, fn](Event& e) {
            if (auto p = obj.lock())
                if (auto* typed = dynamic_cast<E*>(&e)) ((*p).*fn)(*typed);
        }, useCapture, priority, &typeid(T));
        entry->weak = true;
        entry->life = obj;
        addEntry(type, std::move(entry));
    }

    void removeEventListener(const std::string& type, const ListenerId& id, bool useCapture = false);
    template <class T, class E = Event>
    void removeEventListener(const std::string& type, const T* obj, void (T::*fn)(E&), bool useCapture = false) {
        removeEventListener(type, ListenerId::member(obj, fn), useCapture);
    }
    // Removes every listener whose owner is `owner` (all types).
    void removeListenersOf(const void* owner);
    void removeAllListeners();

    bool hasEventListener(const std::string& type) const;
    std::size_t listenerCount(const std::string& type) const;

    // Dispatches to this object's listeners (display objects add capture and
    // bubble phases). Returns false when a listener stopped propagation.
    // A listener that throws is reported to the loop's fault handler, with
    // the event and the listener's owner, and the dispatch goes on.
    virtual bool dispatchEvent(Event& e);
    // What fault reports call this object ("MovieClip 'play_btn'").
    virtual std::string describe() const;
    // Sees every dispatch on this thread before it runs (scenario steps wait on event types).
    using Observer = std::function<void(const EventDispatcher& source, const Event& e)>;
    static void setObserver(Observer obs);
    static void notifyObserver(const EventDispatcher& source, const Event& e);

    bool dispatchEvent(const std::string& type) {
        Event e(type);
        return dispatchEvent(e);
    }

protected:
    // Expires when this dispatcher is destroyed: code that dispatches from a
    // member checks it afterwards, since a listener may have freed the object.
    std::weak_ptr<void> lifeToken() const { return life_; }
    // Runs the listeners registered for `e.type()` in the given phase.
    void invokeListeners(Event& e, bool capturePhase);
    virtual void onListenerCountChanged(const std::string& /*type*/) {}

private:
    struct Entry {
        ListenerId id;
        Listener fn;
        bool capture = false;
        int priority = 0;
        bool removed = false;
        bool weak = false;
        std::weak_ptr<void> life;
        const std::type_info* ownerType = nullptr; // for fault reports, when known
        // Removed, or weak with its owner gone.
        bool dead() const;
    };
    // Takes out the dead listeners of a type.
    void dropDead(const std::string& type);
    static std::shared_ptr<Entry> makeEntry(ListenerId id, Listener fn, bool useCapture, int priority,
                                            const std::type_info* ownerType);
    void addEntry(const std::string& type, std::shared_ptr<Entry> entry);
    // `self` is nullptr when the listener destroyed the dispatcher before it threw.
    static void reportThrow(const EventDispatcher* self, const Event& e, const Entry& entry, const std::string& what);
    std::map<std::string, std::vector<std::shared_ptr<Entry>>> listeners_;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

} // namespace rt
