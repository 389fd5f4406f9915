/*
 * Ties a subscription to the life of a QObject: a small child object holds it, and is deleted by
 * its owner together with the subscription.
 */
#include "windows/views/Bindings.h"

#include <QObject>

namespace nulva {

namespace {

class Subscription final : public QObject {
public:
    Subscription(QObject* owner, platform::AnyCancellable subscription)
        : QObject(owner)
        , m_subscription(std::move(subscription))
    {
    }

private:
    platform::AnyCancellable m_subscription;
};

} // namespace

void keepWhileAlive(QObject* owner, platform::AnyCancellable subscription)
{
    new Subscription(owner, std::move(subscription));
}

} // namespace nulva
