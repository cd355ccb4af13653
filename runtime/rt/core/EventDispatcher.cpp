/*
 * Keeps listeners per event type, sorted by priority, and calls them with exceptions caught and
 * reported. Entries are shared between the lists and the snapshot a dispatch walks, so taking one
 * off a list is not enough: its removed flag is what stops a dispatch already under way. Weak
 * entries whose owner has died are swept out when their type is next added to, removed from or
 * dispatched. Changes to a list are announced through onListenerCountChanged once the list is
 * consistent.
 */
#include "rt/core/EventDispatcher.h"

#include "rt/core/Loop.h"

#include <algorithm>
#include <cxxabi.h>
#include <sstream>

namespace rt {

EventDispatcher::~EventDispatcher() {
    // Entries still referenced by a running dispatch must not fire after we are gone.
    for (auto& [type, list] : listeners_)
        for (auto& e : list) e->removed = true;
}

namespace {
std::string demangledName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns malloc'ed memory, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// Two weak listeners are the same only while they watch the same owner: an
// owner that died may leave its address to a new one.
template <class E> bool sameListener(const E& a, const E& b) {
    if (a.id != b.id || a.capture != b.capture) return false;
    // If either entry is not weak there are no two lifetimes to compare, and an equal id and phase
    // decide.
    if (!a.weak || !b.weak) return true;
    // Neither ordering before the other means both share one control block, which still works
    // after the owner has expired.
    return !a.life.owner_before(b.life) && !b.life.owner_before(a.life);
}
} // namespace

// A strong entry is dead only once it is removed; its life pointer is not consulted.
bool EventDispatcher::Entry::dead() const { return removed || (weak && life.expired()); }

void EventDispatcher::dropDead(const std::string& type) {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return;
    auto& list = it->second;
    auto before = list.size();
    std::erase_if(list, [](const std::shared_ptr<Entry>& e) {
        if (!e->dead()) return false;
        // Flagged as well as erased, since a running dispatch may still hold the entry in its
        // snapshot.
        e->removed = true;
        return true;
    });
    if (list.size() == before) return;
    // Empty lists are not kept, so a type found in the map has entries.
    if (list.empty()) listeners_.erase(it);
    onListenerCountChanged(type);
}

void EventDispatcher::addEntry(const std::string& type, std::shared_ptr<Entry> entry) {
    // Swept first, so that an expired listener does not count as a duplicate of the new one.
    dropDead(type);
    auto& list = listeners_[type];
    for (auto& e : list)
        if (sameListener(*e, *entry)) return;
    // Higher priority first; equal priorities keep registration order.
    auto pos = std::find_if(list.begin(), list.end(),
                            [&](const std::shared_ptr<Entry>& e) { return e->priority < entry->priority; });
    list.insert(pos, std::move(entry));
    onListenerCountChanged(type);
}

std::shared_ptr<EventDispatcher::Entry> EventDispatcher::makeEntry(ListenerId id, Listener fn, bool useCapture,
                                                                   int priority, const std::type_info* ownerType) {
    auto entry = std::make_shared<Entry>();
    entry->id = std::move(id);
    entry->fn = std::move(fn);
    entry->capture = useCapture;
    entry->priority = priority;
    entry->ownerType = ownerType;
    return entry;
}

void EventDispatcher::addEventListener(const std::string& type, ListenerId id, Listener fn, bool useCapture,
                                       int priority) {
    addEntry(type, makeEntry(std::move(id), std::move(fn), useCapture, priority, nullptr));
}

ListenerId EventDispatcher::addEventListener(const std::string& type, Listener fn, bool useCapture, int priority) {
    static thread_local unsigned long long counter = 0;
    // The running number keeps two closures added on a thread from being taken for duplicates. The
    // returned id is the caller's handle for removing this one.
    ListenerId id = ListenerId::keyed(this, "#anon" + std::to_string(++counter));
    addEventListener(type, id, std::move(fn), useCapture, priority);
    return id;
}

void EventDispatcher::removeEventListener(const std::string& type, const ListenerId& id, bool useCapture) {
    dropDead(type); // so that a dead listener at a reused address is not taken for a live one
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return;
    auto& list = it->second;
    for (auto e = list.begin(); e != list.end(); ++e) {
        // The capture flag is part of the match: a listener added for the capture phase stays if
        // it is removed without that flag.
        if ((*e)->id == id && (*e)->capture == useCapture) {
            (*e)->removed = true;
            list.erase(e);
            if (list.empty()) listeners_.erase(it);
            onListenerCountChanged(type);
            return;
        }
    }
}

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
    // Announced after the loop, so that a hook which touches listeners_ cannot invalidate the
    // iterator.
    for (auto& t : changed) onListenerCountChanged(t);
}

void EventDispatcher::removeAllListeners() {
    std::vector<std::string> types;
    for (auto& [type, list] : listeners_) {
        // Clearing the map alone would not stop a running dispatch, whose snapshot keeps the
        // entries alive.
        for (auto& e : list) e->removed = true;
        types.push_back(type);
    }
    listeners_.clear();
    for (auto& t : types) onListenerCountChanged(t);
}

bool EventDispatcher::hasEventListener(const std::string& type) const { return listenerCount(type) != 0; }

std::size_t EventDispatcher::listenerCount(const std::string& type) const {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return 0;
    // Expired entries are left out of the count but stay in the list, as a const method cannot
    // sweep them.
    return std::size_t(std::count_if(it->second.begin(), it->second.end(),
                                     [](const std::shared_ptr<Entry>& e) { return !e->dead(); }));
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
    bool expired = false;
    std::string type = e.type();
    // Watches this dispatcher: once it has expired, no member may be touched.
    std::weak_ptr<void> alive = life_;
    for (auto& entry : snapshot) {
        if (entry->removed) continue;
        if (entry->weak && entry->life.expired()) {
            // Only noted here; the sweep waits until the listeners have run.
            expired = true;
            continue;
        }
        auto fn = entry->fn; // the listener may remove itself (and its closure) while running
        try {
            fn(e);
        } catch (const std::exception& ex) {
            reportThrow(alive.expired() ? nullptr : this, e, *entry, ex.what());
        } catch (...) {
            reportThrow(alive.expired() ? nullptr : this, e, *entry, "an exception that is not a std::exception");
        }
        if (alive.expired()) return; // a listener destroyed this dispatcher
        if (e.isImmediatePropagationStopped()) break;
    }
    if (expired) dropDead(type);
}

std::string EventDispatcher::describe() const { return demangledName(typeid(*this)); }

// Static, with self null when the dispatcher is gone, so that a throw from a listener that
// destroyed it can still be reported. The entry is safe to read because the snapshot holds it.
void EventDispatcher::reportThrow(const EventDispatcher* self, const Event& e, const Entry& entry,
                                  const std::string& what) {
    std::ostringstream line;
    line << "a listener of \"" << e.type() << "\" threw: " << what << " (listener of ";
    if (self && entry.id.owner == self && !entry.ownerType) line << "this object";
    else line << (entry.ownerType ? demangledName(*entry.ownerType) : std::string("an object")) << " at "
              << entry.id.owner;
    if (!self) {
        line << "; heard on an object the listener destroyed)"; // nothing of it may be read now
    } else {
        line << "; heard on " << self->describe();
        if (e.target() && e.target() != self) line << ", sent to " << e.target()->describe();
        line << ")";
    }
    Loop::reportFault(line.str());
}

namespace {
// One observer per thread: setting it on one thread leaves the others without.
thread_local EventDispatcher::Observer tlsObserver;
}

void EventDispatcher::setObserver(Observer obs) { tlsObserver = std::move(obs); }

void EventDispatcher::notifyObserver(const EventDispatcher& source, const Event& e) {
    if (tlsObserver) tlsObserver(source, e);
}

bool EventDispatcher::dispatchEvent(Event& e) {
    // The observer runs before the listeners and before the target is set, so it must take the
    // dispatcher from its first argument.
    notifyObserver(*this, e);
    e.setTarget(this);
    e.setCurrentTarget(this);
    e.setPhase(EventPhase::AtTarget);
    // Passing false leaves out the listeners registered for the capture phase.
    invokeListeners(e, false);
    // From here on only the event is touched, because a listener may have destroyed this
    // dispatcher. The target stays set.
    e.setCurrentTarget(nullptr);
    return !e.isPropagationStopped();
}

} // namespace rt
