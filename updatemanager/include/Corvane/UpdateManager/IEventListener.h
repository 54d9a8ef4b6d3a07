#pragma once

namespace Corvane {

// Receives the events of type E that an EventSource<E> sends.
template <class E>
class IEventListener
{
public:
    virtual ~IEventListener() = default;
    virtual void OnEvent(const E& inEvent) = 0;
};

} // namespace Corvane
