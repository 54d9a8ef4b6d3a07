#include "Corvane/UpdateManager/EventSource.h"

#include <gtest/gtest.h>

#include <vector>

using Corvane::EventSource;
using Corvane::IEventListener;

namespace {

struct Ping {
    int value = 0;
};

class Listener : public IEventListener<Ping>
{
public:
    explicit Listener(std::vector<const Listener*>& ioOrder) : mOrder(ioOrder) {}
    void OnEvent(const Ping& inEvent) override
    {
        mOrder.push_back(this);
        mValues.push_back(inEvent.value);
    }
    std::vector<const Listener*>& mOrder;
    std::vector<int> mValues;
};

} // namespace

TEST(EventSource, NotifiesEachListenerOnceInAddressOrderAndSkipsNull)
{
    std::vector<const Listener*> order;
    Listener listeners[3] = {Listener(order), Listener(order), Listener(order)};
    EventSource<Ping> source;
    source.AddListener(&listeners[2]);
    source.AddListener(&listeners[0]);
    source.AddListener(&listeners[2]);
    source.AddListener(nullptr);
    source.AddListener(&listeners[1]);
    source.RemoveListener(&listeners[1]);

    source.Notify(Ping{7});

    EXPECT_EQ(order, (std::vector<const Listener*>{&listeners[0], &listeners[2]}));
    EXPECT_EQ(listeners[2].mValues, std::vector<int>{7});
    EXPECT_TRUE(listeners[1].mValues.empty());
}
