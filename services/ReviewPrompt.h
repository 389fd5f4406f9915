#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Executor.h"
#include "platform/foundation/UserDefaults.h"
#include "services/HTTPClient.h"
#include "services/RatingRequester.h"
#include "services/RemoteConfigPayload.h"
#include "services/ReviewPromptPolicy.h"
#include "services/TelemetryValue.h"
#include "services/WindowInspector.h"

namespace ravozozerir {

// Counts days of use, decides when the user may be asked for a rating, asks the platform,
// and posts a rating with an optional written review. recordUse, isEligible, present and
// the completions of submit run on the main thread.
class ReviewPrompt : public std::enable_shared_from_this<ReviewPrompt> {
public:
    using Settings = RemoteConfigPayload::ReviewPrompt;

    class SubmitError : public std::exception {
    public:
        enum class Kind {
            status,
            transport,
        };
        static SubmitError status(int code);
        static SubmitError transport();
        Kind kind() const { return m_kind; }
        int code() const { return m_code; }
        bool operator==(const SubmitError& other) const;
        const char* what() const noexcept override;

    private:
        SubmitError(Kind kind, int code);
        Kind m_kind;
        int m_code;
    };

    using SubmitCompletion = std::function<void(std::optional<SubmitError>)>;

    struct Dependencies {
        std::string slug;
        std::string backendBaseURL;
        std::optional<HTTPClient> http;
        platform::UserDefaults* defaults = nullptr;
        std::optional<platform::Calendar> calendar;
        std::function<platform::Date()> now;
        std::function<Settings()> settings;
        std::function<std::string()> installId;
        // Telemetry events of the prompt.
        std::function<void(std::string_view, const TelemetryProperties&)> track;
        std::shared_ptr<RatingRequester> rating;
        // Where submissions run, and how their results come back to the main loop.
        std::shared_ptr<platform::Executor> executor;
        std::function<void(std::function<void()>)> postToMain;
    };

    static std::shared_ptr<ReviewPrompt> make(Dependencies dependencies);

    void recordUse();
    bool isEligible() const;
    // Records a showing, sends "review_prompt.presented" and asks the platform.
    void present();
    // Posts the review; the completion runs on the main loop with nothing on success, and
    // is dropped if the prompt is gone by then. Throws std::invalid_argument at once when
    // a text is not UTF-8 (the review cannot be serialised).
    void submit(std::int64_t rating, std::optional<std::string> body, std::optional<std::string> authorName,
                std::string_view locale, SubmitCompletion completion);

    ReviewPromptPolicy::Usage usage() const;
    // Year, month and day without leading zeros, in the prompt's calendar ("2025-3-7").
    std::string dayKey(platform::Date date) const;

    // "en", "tr", "de", "es", "fr" or "ja" by the locale's language; "en" for any other.
    static std::string normalizedLanguage(std::string_view localeIdentifier);

    // Through the injected window inspector; false without one.
    static bool hasVisibleTitledWindow();
    static void setWindowInspector(std::shared_ptr<WindowInspector> inspector);

    static constexpr const char* firstUseAtKey = "ravozozerir.reviewPrompt.firstUseAt";
    static constexpr const char* lastUseDayKey = "ravozozerir.reviewPrompt.lastUseDay";
    static constexpr const char* useDaysKey = "ravozozerir.reviewPrompt.useDays";
    static constexpr const char* presentationsKey = "ravozozerir.reviewPrompt.presentations";
    static constexpr const char* lastPresentedAtKey = "ravozozerir.reviewPrompt.lastPresentedAt";
    static constexpr const char* useDaysAtLastPresentationKey = "ravozozerir.reviewPrompt.useDaysAtLastPresentation";
    static constexpr const char* completedAtKey = "ravozozerir.reviewPrompt.completedAt";

private:
    explicit ReviewPrompt(Dependencies dependencies);

    void finishSubmission(std::optional<SubmitError> error, std::int64_t rating, bool written,
                          const SubmitCompletion& completion);

    Dependencies m_dependencies;
};

} // namespace ravozozerir
