#pragma once

namespace ravozozerir {

// Asks the platform for its rating prompt. The platform says nothing about whether it
// showed one. The application injects the desktop's implementation, if it has one.
class RatingRequester {
public:
    virtual ~RatingRequester() = default;
    virtual void requestReview() = 0;
};

// Linux desktops have no store rating prompt: the request does nothing.
class NoRatingRequester final : public RatingRequester {
public:
    void requestReview() override;
};

} // namespace ravozozerir
