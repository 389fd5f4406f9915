#pragma once

#include <utility>

#include "platform/combine/Combine.h"

class QObject;

namespace nulva {

// Keeps a subscription for as long as owner lives: a view's bindings to the services it shows.
void keepWhileAlive(QObject* owner, platform::AnyCancellable subscription);

// Calls update with the value now and after every change, while owner lives.
template<class T, class F>
void follow(QObject* owner, const platform::Published<T>& value, F&& update)
{
    keepWhileAlive(owner, value.sink(std::forward<F>(update)));
}

} // namespace nulva
