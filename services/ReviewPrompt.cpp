/*
 * Keeps the usage counters behind the rating request in a key-value store and sends written
 * reviews to the backend as JSON. recordUse and present write the counters, usage gathers them
 * into one snapshot, and isEligible passes that snapshot with the settings and the clock to
 * ReviewPromptPolicy. submit builds its request on the calling thread, sends it on the executor
 * and returns through postToMain to finishSubmission, which stores the mark that ends eligibility.
 * The window inspector is process-wide state, separate from the instances and guarded by its own
 * mutex.
 */
#include "services/ReviewPrompt.h"

#include <mutex>
#include <stdexcept>

#include <unicode/uloc.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonDepth.h"
#include "platform/foundation/RunLoop.h"
#include "services/ExitGuard.h"
#include "services/UnicodeText.h"

namespace ravozozerir {

namespace {

// The mutex and the slot below are allocated once and not deleted, so they stay usable while
// static destructors run at exit.
std::mutex& inspectorMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::shared_ptr<WindowInspector>& inspectorSlot()
{
    static auto* slot = new std::shared_ptr<WindowInspector>;
    return *slot;
}

// The number is what timeIntervalSince1970 gave when recordUse or present stored it. A missing key
// gives nothing, not the epoch, so the policy can tell "no date" from a very old one.
std::optional<platform::Date> storedDate(const platform::UserDefaults& defaults, const char* key)
{
    const auto seconds = defaults.doubleValue(key);
    if (!seconds)
        return std::nullopt;
    return platform::Date(*seconds);
}

} // namespace

ReviewPrompt::SubmitError::SubmitError(Kind kind, int code)
    : m_kind(kind)
    , m_code(code)
{
}

ReviewPrompt::SubmitError ReviewPrompt::SubmitError::status(int code)
{
    return SubmitError(Kind::status, code);
}

ReviewPrompt::SubmitError ReviewPrompt::SubmitError::transport()
{
    return SubmitError(Kind::transport, 0);
}

// The code counts only between status errors: status(404) differs from status(500), while two
// transport errors are equal.
bool ReviewPrompt::SubmitError::operator==(const SubmitError& other) const
{
    return m_kind == other.m_kind && (m_kind != Kind::status || m_code == other.m_code);
}

const char* ReviewPrompt::SubmitError::what() const noexcept
{
    return m_kind == Kind::status ? "the backend refused the review" : "the review could not be sent";
}

// Fills the callables and objects left empty, so the other methods can use them without a check.
// The HTTP client is the exception: submit supplies one when it is absent.
ReviewPrompt::ReviewPrompt(Dependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
    if (!m_dependencies.defaults)
        m_dependencies.defaults = &platform::UserDefaults::standard();
    if (!m_dependencies.calendar)
        m_dependencies.calendar = platform::Calendar::current();
    if (!m_dependencies.now)
        m_dependencies.now = [] { return platform::RunLoop::main().now(); };
    if (!m_dependencies.settings)
        m_dependencies.settings = [] { return Settings::defaults(); };
    if (!m_dependencies.installId)
        m_dependencies.installId = [] { return std::string(); };
    if (!m_dependencies.track)
        m_dependencies.track = [](std::string_view, const TelemetryProperties&) {};
    if (!m_dependencies.rating)
        m_dependencies.rating = std::make_shared<NoRatingRequester>();
    if (!m_dependencies.executor)
        m_dependencies.executor = std::make_shared<platform::InlineExecutor>();
    // Captures nothing of the prompt, since submit calls a copy of it that may outlive the prompt.
    // Without a main loop the step is dropped, and the completion with it.
    if (!m_dependencies.postToMain) {
        m_dependencies.postToMain = [](std::function<void()> step) {
            ExitGuard::runUnlessExiting([&] {
                if (platform::RunLoop::hasMain())
                    platform::RunLoop::main().post(std::move(step));
            });
        };
    }
}

// Instances must be owned by a shared_ptr, because submit relies on weak_from_this. The
// constructor is private, which rules out std::make_shared.
std::shared_ptr<ReviewPrompt> ReviewPrompt::make(Dependencies dependencies)
{
    return std::shared_ptr<ReviewPrompt>(new ReviewPrompt(std::move(dependencies)));
}

// Fit for comparing for equality only: without padding the keys do not sort by date, "2025-10-1"
// coming before "2025-9-30".
std::string ReviewPrompt::dayKey(platform::Date date) const
{
    const platform::DateComponents parts = m_dependencies.calendar->components(date);
    return std::to_string(parts.year) + "-" + std::to_string(parts.month) + "-" + std::to_string(parts.day);
}

// Counts calendar days, not calls: uses at 09:00 and 18:00 add one day together, and a use just
// after midnight adds the next.
void ReviewPrompt::recordUse()
{
    platform::UserDefaults& defaults = *m_dependencies.defaults;
    const platform::Date now = m_dependencies.now();
    // Written once, because the wait before the first showing is measured from it; writing it
    // again would restart that wait.
    if (!defaults.contains(firstUseAtKey))
        defaults.set(firstUseAtKey, platform::UserDefaults::Value(now.timeIntervalSince1970()));
    const std::string key = dayKey(now);
    if (defaults.string(lastUseDayKey) == key)
        return;
    defaults.set(lastUseDayKey, platform::UserDefaults::Value(key));
    // A missing counter reads as 0, so the first recorded day stores 1.
    defaults.set(useDaysKey,
                 platform::UserDefaults::Value(ReviewPromptPolicy::saturatingIncrement(defaults.integer(useDaysKey).value_or(0))));
}

ReviewPromptPolicy::Usage ReviewPrompt::usage() const
{
    const platform::UserDefaults& defaults = *m_dependencies.defaults;
    ReviewPromptPolicy::Usage usage;
    usage.firstUseAt = storedDate(defaults, firstUseAtKey);
    usage.useDays = defaults.integer(useDaysKey).value_or(0);
    usage.presentations = defaults.integer(presentationsKey).value_or(0);
    usage.lastPresentedAt = storedDate(defaults, lastPresentedAtKey);
    usage.useDaysAtLastPresentation = defaults.integer(useDaysAtLastPresentationKey).value_or(0);
    // The presence of the key is what counts, not the time stored under it.
    usage.completed = defaults.contains(completedAtKey);
    return usage;
}

bool ReviewPrompt::isEligible() const
{
    return ReviewPromptPolicy::isEligible(m_dependencies.settings(), usage(), m_dependencies.now());
}

// Does not consult isEligible itself. The showing is stored before the platform is asked, so usage
// already includes it by the time requestReview runs.
void ReviewPrompt::present()
{
    platform::UserDefaults& defaults = *m_dependencies.defaults;
    const std::int64_t count = ReviewPromptPolicy::saturatingIncrement(defaults.integer(presentationsKey).value_or(0));
    defaults.set(presentationsKey, platform::UserDefaults::Value(count));
    defaults.set(lastPresentedAtKey, platform::UserDefaults::Value(m_dependencies.now().timeIntervalSince1970()));
    // The policy counts new days of use from this snapshot: with 12 stored here and minUseDays at
    // 5, the next showing needs useDays to reach 17.
    defaults.set(useDaysAtLastPresentationKey, platform::UserDefaults::Value(defaults.integer(useDaysKey).value_or(0)));
    m_dependencies.track("review_prompt.presented", TelemetryProperties{{"count", count}});
    m_dependencies.rating->requestReview();
}

std::string ReviewPrompt::normalizedLanguage(std::string_view localeIdentifier)
{
    // ICU takes a null-terminated string, which a string_view does not promise to be.
    const std::string identifier(localeIdentifier);
    char language[ULOC_LANG_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getLanguage(identifier.c_str(), language, ULOC_LANG_CAPACITY, &status);
    // When ICU fails or finds no language, the identifier itself is compared with the list.
    // "de_AT" gives "de" and is kept; "pt_BR" gives "pt", which is not listed, and ends as "en".
    std::string code = (U_SUCCESS(status) && *language) ? std::string(language) : identifier;
    for (const char* supported : {"en", "tr", "de", "es", "fr", "ja"}) {
        if (code == supported)
            return code;
    }
    return "en";
}

void ReviewPrompt::submit(std::int64_t rating, std::optional<std::string> body, std::optional<std::string> authorName,
                          std::string_view locale, SubmitCompletion completion)
{
    nlohmann::ordered_json fields;
    fields["slug"] = m_dependencies.slug;
    fields["installId"] = m_dependencies.installId();
    fields["rating"] = rating;
    fields["locale"] = normalizedLanguage(locale);
    bool written = false;
    if (body) {
        const std::string_view text = trimmedWhitespaceAndNewlines(*body);
        // A text of nothing but whitespace counts as absent: its key is left out and written stays
        // false, which the telemetry event later reports.
        if (!text.empty()) {
            fields["body"] = text;
            written = true;
        }
    }
    if (authorName) {
        const std::string_view text = trimmedWhitespaceAndNewlines(*authorName);
        if (!text.empty())
            fields["authorName"] = text;
    }
    std::optional<std::string> json = platform::writeJson(fields);
    // Thrown before anything is queued, so the completion is not called in this case.
    if (!json)
        throw std::invalid_argument("review request is not valid UTF-8");

    std::string base = m_dependencies.backendBaseURL;
    // Drops every trailing slash, so that a base with none, one or several gives the same URL once
    // the path is added.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    platform::HttpRequest request;
    request.method = "POST";
    request.url = base + "/api/reviews/app";
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(*json);
    request.timeoutInterval = 60;

    // The queued work holds only a weak reference and its own copies of the client and postToMain,
    // so a slow request neither keeps the prompt alive nor reads its members from the executor's
    // thread.
    std::weak_ptr<ReviewPrompt> weakSelf = weak_from_this();
    const HTTPClient http = m_dependencies.http ? *m_dependencies.http : HTTPClient(nullptr, {});
    auto postToMain = m_dependencies.postToMain;
    m_dependencies.executor->execute([weakSelf, http, request = std::move(request), postToMain, rating, written,
                                      completion = std::move(completion)]() mutable {
        std::optional<SubmitError> error;
        try {
            const platform::HttpResponse response = http.send(request, ExitGuard::cancelFlag());
            // Any 2xx answer is a success: 204 leaves error empty, while 302 becomes status(302).
            if (response.status < 200 || response.status > 299)
                error = SubmitError::status(response.status);
        } catch (const HTTPError&) {
            error = SubmitError::transport();
        }
        postToMain([weakSelf, error, rating, written, completion = std::move(completion)] {
            // The lock is taken on the main loop, and self keeps the prompt alive through
            // finishSubmission even if the completion releases the last other owner.
            if (auto self = weakSelf.lock())
                self->finishSubmission(error, rating, written, completion);
        });
    });
}

// A failure stores nothing, so the prompt stays as eligible as it was. On success the mark is
// stored before the completion runs, so a completion that calls isEligible already gets false.
void ReviewPrompt::finishSubmission(std::optional<SubmitError> error, std::int64_t rating, bool written,
                                    const SubmitCompletion& completion)
{
    if (!error) {
        m_dependencies.defaults->set(completedAtKey,
                                     platform::UserDefaults::Value(m_dependencies.now().timeIntervalSince1970()));
        m_dependencies.track("review_prompt.submitted", TelemetryProperties{{"rating", rating}, {"written", written}});
    }
    if (completion)
        completion(error);
}

bool ReviewPrompt::hasVisibleTitledWindow()
{
    // The pointer is copied under the lock and used outside it. The copy keeps the inspector alive
    // if another thread replaces it meanwhile, and the inspector's own work does not hold up the
    // mutex.
    std::shared_ptr<WindowInspector> inspector;
    {
        std::lock_guard lock(inspectorMutex());
        inspector = inspectorSlot();
    }
    return inspector && inspector->hasVisibleTitledWindow();
}

void ReviewPrompt::setWindowInspector(std::shared_ptr<WindowInspector> inspector)
{
    std::lock_guard lock(inspectorMutex());
    inspectorSlot() = std::move(inspector);
}

} // namespace ravozozerir
