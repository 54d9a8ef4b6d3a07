#pragma once

#include "Corvane/UpdateManager/IEventListener.h"

#include <set>

namespace Corvane {

// Sends events of type E synchronously to its listeners, ordered by address.
// Listeners are not owned; a listener must not add or remove listeners of
// the source while it is notifying.
template <class E>
class EventSource
{
public:
    virtual ~EventSource() = default;

    void AddListener(IEventListener<E>* inListener) { mListeners.insert(inListener); }
    void RemoveListener(IEventListener<E>* inListener) { mListeners.erase(inListener); }

    void Notify(const E& inEvent)
    {
        for (IEventListener<E>* listener : mListeners) {
            if (listener != nullptr) {
                listener->OnEvent(inEvent);
            }
        }
    }

private:
    std::set<IEventListener<E>*> mListeners;
};

} // namespace Corvane
