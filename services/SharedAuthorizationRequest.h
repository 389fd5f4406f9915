#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace ravozozerir {

// The request that a permission centre keeps while the platform asks the user: one at a time,
// joined by every caller that asks meanwhile, each raced against a time-out of its own on the
// main run loop. The request's answer reaches every caller still waiting; a caller whose
// time-out comes first gets the status read afresh instead, and the request runs on. Main
// thread; a member of its centre.
template<class Status>
class SharedAuthorizationRequest {
public:
    using Completion = std::function<void(Status)>;

    // Joins the running request, or starts one with begin(finish): begin must keep the centre
    // (and so this) alive until it calls finish with the answer, once, on the main thread. At a
    // time-out, readAfresh(centre, reply) gives the status read afresh, or notDetermined when
    // the centre has gone.
    template<class Centre>
    void join(double timeout, Completion completion, std::weak_ptr<Centre> centre,
              std::function<void(Centre&, Completion)> readAfresh, const std::function<void(Completion finish)>& begin)
    {
        std::shared_ptr<Flight> flight = m_flight;
        const bool starts = !flight;
        if (starts) {
            flight = std::make_shared<Flight>();
            m_flight = flight;
        }
        auto waiter = std::make_shared<Waiter>();
        waiter->completion = std::move(completion);
        flight->waiters.push_back(waiter);
        std::weak_ptr<Waiter> weakWaiter = waiter;
        waiter->timeout = platform::RunLoop::main().postAfter(
            timeout, [weakWaiter, centre = std::move(centre), readAfresh = std::move(readAfresh)] {
                auto waiting = weakWaiter.lock();
                if (!waiting || waiting->fired)
                    return;
                waiting->fired = true;
                auto alive = centre.lock();
                if (!alive) {
                    waiting->completion(Status::notDetermined);
                    return;
                }
                readAfresh(*alive, [waiting](Status status) { waiting->completion(status); });
            });
        if (starts)
            begin([this, flight](Status answer) { finish(flight, answer); });
    }

private:
    struct Waiter {
        Completion completion;
        bool fired = false;
        platform::TimerToken timeout;
    };
    struct Flight {
        std::vector<std::shared_ptr<Waiter>> waiters;
    };

    void finish(const std::shared_ptr<Flight>& flight, Status answer)
    {
        if (m_flight == flight)
            m_flight.reset();
        for (const auto& waiter : flight->waiters) {
            if (waiter->fired)
                continue;
            waiter->fired = true;
            waiter->timeout.cancel();
            waiter->completion(answer);
        }
    }

    std::shared_ptr<Flight> m_flight;
};

} // namespace ravozozerir
