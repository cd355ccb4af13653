/*
 * Keeps, for each event type, a list of shared entries ordered by priority, and calls them when an
 * event is dispatched. Strong, weak and anonymous registrations all pass through addEntry, which
 * refuses duplicates and finds the place. A removal both marks the entry and takes it off its
 * list: the list serves later dispatches, the mark a dispatch already running on its snapshot.
 * Emptied lists are dropped, and onListenerCountChanged is called once the lists are up to date.
 */
#include "core/EventDispatcher.h"

#include <algorithm>

namespace rt {

EventDispatcher::~EventDispatcher() {
    // Entries still referenced by a running dispatch must not fire after we are gone.
    for (auto& [type, list] : listeners_)
        for (auto& e : list) e->removed = true;
}

void EventDispatcher::addEntry(const std::string& type, std::shared_ptr<Entry> entry) {
    auto& list = listeners_[type];
    // The same id and phase registered twice counts once: the first entry keeps its function and
    // priority, and no count change is reported.
    for (auto& e : list)
        if (!e->removed && e->id == entry->id && e->capture == entry->capture) return;
    // Higher priority first; equal priorities keep registration order.
    auto pos = std::find_if(list.begin(), list.end(),
                            [&](const std::shared_ptr<Entry>& e) { return e->priority < entry->priority; });
    // With priorities 5, 0, 0 in the list, a new 3 goes before the first 0 and a new 0 goes to the
    // end.
    list.insert(pos, std::move(entry));
    onListenerCountChanged(type);
}

void EventDispatcher::addEventListener(const std::string& type, ListenerId id, Listener fn, bool useCapture,
                                       int priority) {
    auto entry = std::make_shared<Entry>();
    entry->id = std::move(id);
    entry->fn = std::move(fn);
    entry->capture = useCapture;
    entry->priority = priority;
    addEntry(type, std::move(entry));
}

ListenerId EventDispatcher::addEventListener(const std::string& type, Listener fn, bool useCapture, int priority) {
    static thread_local unsigned long long counter = 0;
    // A fresh number for each call means the same function can be added twice; the caller needs
    // the returned id to remove just this listener.
    ListenerId id = ListenerId::keyed(this, "#anon" + std::to_string(++counter));
    addEventListener(type, id, std::move(fn), useCapture, priority);
    return id;
}

// `life` is only watched. Once its object is gone `fn` is no longer called, and the next dispatch
// that reaches the entry removes it; an `fn` that itself owns that object would keep it alive.
void EventDispatcher::addWeakListener(const std::string& type, ListenerId id, std::weak_ptr<void> life,
                                      Listener fn, bool useCapture, int priority) {
    auto entry = std::make_shared<Entry>();
    entry->id = std::move(id);
    entry->fn = std::move(fn);
    entry->capture = useCapture;
    entry->priority = priority;
    entry->weak = true;
    entry->life = std::move(life);
    addEntry(type, std::move(entry));
}

void EventDispatcher::removeEventListener(const std::string& type, const ListenerId& id, bool useCapture) {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return;
    auto& list = it->second;
    for (auto e = list.begin(); e != list.end(); ++e) {
        if ((*e)->id == id && (*e)->capture == useCapture) {
            (*e)->removed = true;
            list.erase(e);
            if (list.empty()) listeners_.erase(it);
            onListenerCountChanged(type);
            return;
        }
    }
}

// Types are collected first and reported after the walk, so a hook that changes listeners_ cannot
// invalidate the iterator.
void EventDispatcher::removeListenersOf(const void* owner) {
    std::vector<std::string> changed;
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        auto& list = it->second;
        auto before = list.size();
        std::erase_if(list, [&](const std::shared_ptr<Entry>& e) {
            if (e->id.owner != owner) return false;
            e->removed = true;
            return true;
        });
        if (list.size() != before) changed.push_back(it->first);
        it = list.empty() ? listeners_.erase(it) : std::next(it);
    }
    for (auto& t : changed) onListenerCountChanged(t);
}

void EventDispatcher::removeAllListeners() {
    std::vector<std::string> types;
    for (auto& [type, list] : listeners_) {
        for (auto& e : list) e->removed = true;
        types.push_back(type);
    }
    listeners_.clear();
    for (auto& t : types) onListenerCountChanged(t);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    auto it = listeners_.find(type);
    return it != listeners_.end() && !it->second.empty();
}

// Counts both phases, and also weak entries whose object has gone but which no dispatch has
// cleared yet.
std::size_t EventDispatcher::listenerCount(const std::string& type) const {
    auto it = listeners_.find(type);
    return it == listeners_.end() ? 0 : it->second.size();
}

void EventDispatcher::invokeListeners(Event& e, bool capturePhase) {
    auto it = listeners_.find(e.type());
    if (it == listeners_.end()) return;
    // Snapshot: listeners added during this dispatch wait for the next one;
    // listeners removed during it are skipped.
    std::vector<std::shared_ptr<Entry>> snapshot;
    snapshot.reserve(it->second.size());
    for (auto& entry : it->second)
        if (entry->capture == capturePhase) snapshot.push_back(entry);
    std::vector<ListenerId> expired;
    std::string type = e.type();
    std::weak_ptr<void> alive = life_;
    for (auto& entry : snapshot) {
        if (entry->removed) continue;
        if (entry->weak && entry->life.expired()) {
            expired.push_back(entry->id);
            continue;
        }
        auto fn = entry->fn; // the listener may remove itself (and its closure) while running
        fn(e);
        // Nothing of this object may be touched from here on, so the removal of expired entries is
        // skipped too.
        if (alive.expired()) return; // a listener destroyed this dispatcher
        if (e.isImmediatePropagationStopped()) break;
    }
    for (auto& id : expired) removeEventListener(type, id, capturePhase);
}

namespace {
thread_local EventDispatcher::Observer tlsObserver;
}

void EventDispatcher::setObserver(Observer obs) { tlsObserver = std::move(obs); }

void EventDispatcher::notifyObserver(const EventDispatcher& source, const Event& e) {
    if (tlsObserver) tlsObserver(source, e);
}

// Runs only the non-capture listeners of this object. The observer is told first, before the
// target is set and even when nobody listens. The result is false when a listener stopped
// propagation.
bool EventDispatcher::dispatchEvent(Event& e) {
    notifyObserver(*this, e);
    e.setTarget(this);
    e.setCurrentTarget(this);
    e.setPhase(EventPhase::AtTarget);
    invokeListeners(e, false);
    e.setCurrentTarget(nullptr);
    return !e.isPropagationStopped();
}

} // namespace rt
