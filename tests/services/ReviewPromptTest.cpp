/*
 * Checks when an app asks for a review, what it remembers in the user defaults, and what it sends
 * to the backend. The eligibility rules are tested as a pure function of settings, usage and a
 * date. The rest drives a ReviewPrompt whose clock, storage, transport and rating requester are
 * supplied by the fixture. A submission goes out through the transport and its result comes back
 * on the virtual main loop, so a test queues a response, submits, then drains the loop. The last
 * test swaps the scripted transport for curl against a local server.
 */
#include <limits>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/net/CurlTransport.h"
#include "services/ReviewPrompt.h"
#include "tests/services/Fakes.h"
#include "tests/services/LocalHttpServer.h"

namespace {

using namespace ravozozerir;
using nlohmann::json;
using Settings = ReviewPrompt::Settings;
using Usage = ReviewPromptPolicy::Usage;

constexpr double day = 86400;
constexpr std::int64_t maxInt = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t minInt = std::numeric_limits<std::int64_t>::min();

TEST(ReviewPromptPolicyTest, eligibility)
{
    // A fixed date, so each case states its dates as whole days before it and the limits can be
    // hit exactly.
    const platform::Date now(1800000000);
    const Settings defaults;
    // Usage reads: first use, use days, showings, last showing, use days at that showing,
    // completed. After a showing both the wait and the use days count from it: 17 use days minus
    // 12 at the last showing gives the 5 required, while 16 gives 4 and fails. The wait grows with
    // the showings, 30 days after one and 2 * 30 = 60 after two, and three showings reach the
    // limit.
    const struct {
        const char* name;
        Settings settings;
        Usage usage;
        bool eligible;
    } cases[] = {
        {"no use yet", defaults, {}, false},
        {"14 days, 9 use days", defaults, {now - 14 * day, 9, 0, {}, 0, false}, false},
        {"15 days, 5 use days", defaults, {now - 15 * day, 5, 0, {}, 0, false}, true},
        {"15 days, 4 use days", defaults, {now - 15 * day, 4, 0, {}, 0, false}, false},
        {"shown once, 29 days, 17 days", defaults, {now - 99 * day, 17, 1, now - 29 * day, 12, false}, false},
        {"shown once, 30 days, 16 days", defaults, {now - 99 * day, 16, 1, now - 30 * day, 12, false}, false},
        {"shown once, 30 days, 17 days", defaults, {now - 99 * day, 17, 1, now - 30 * day, 12, false}, true},
        {"shown twice, 59 days", defaults, {now - 99 * day, 40, 2, now - 59 * day, 12, false}, false},
        {"shown twice, 60 days", defaults, {now - 99 * day, 40, 2, now - 60 * day, 12, false}, true},
        {"shown three times", defaults, {now - 999 * day, 99, 3, now - 500 * day, 12, false}, false},
        {"shown, no date", defaults, {now - 99 * day, 40, 1, {}, 12, false}, false},
        {"completed", defaults, {now - 99 * day, 40, 0, {}, 0, true}, false},
        {"disabled remotely", {false, 15, 5, 30, 3}, {now - 99 * day, 40, 0, {}, 0, false}, false},
        // Remote or stored values at the ends of 64 bits: "not yet", never a wrapped "now".
        {"huge repeat", {true, 15, 5, maxInt, maxInt}, {now - 99 * day, 40, 2, now - 99 * day, 0, false}, false},
        {"huge wait", {true, maxInt, 5, 30, 3}, {now - 99 * day, 40, 0, {}, 0, false}, false},
        {"tampered counters", defaults, {now - 99 * day, minInt, 1, now - 99 * day, maxInt, false}, false},
        {"tampered counters, other way", {true, 15, maxInt, 30, 3}, {now - 99 * day, maxInt, 1, now - 99 * day, minInt, false}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReviewPromptPolicy::isEligible(c.settings, c.usage, now), c.eligible) << c.name;

    // Plain subtraction would overflow here, which is undefined for signed integers. The
    // eligibility case with maxInt use days and a minInt mark depends on the clamp: the difference
    // becomes maxInt, which just meets a requirement of maxInt days.
    EXPECT_EQ(ReviewPromptPolicy::saturatingDifference(maxInt, -1), maxInt);
    EXPECT_EQ(ReviewPromptPolicy::saturatingDifference(minInt, 1), minInt);
    EXPECT_EQ(ReviewPromptPolicy::saturatingIncrement(maxInt), maxInt);
}

// The prompt with in-memory defaults, a fixed zone, a settable clock and a scripted backend.
class ReviewPromptTest : public ::testing::Test {
protected:
    // Midnight UTC is 01:00 in Berlin, so the local day and the UTC day end an hour apart and a
    // test can tell which one is used.
    platform::VirtualRunLoop loop{platform::Date(1741305600)}; // 2025-03-07 00:00 UTC
    platform::UserDefaults defaults;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    Settings settings;
    std::vector<std::pair<std::string, TelemetryProperties>> events;
    int ratingRequests = 0;

    // Counts into the fixture through a plain pointer, because the prompt owns the requester and
    // the test has no other handle on it. The fixture must outlive the prompt, which holds as the
    // tests keep prompts in local variables.
    struct CountingRequester : RatingRequester {
        int* count;
        explicit CountingRequester(int* c)
            : count(c)
        {
        }
        void requestReview() override { ++*count; }
    };

    // Builds a prompt wired to the fixture. Without a session argument the scripted transport is
    // used, so the base URL only shows up in the recorded requests and nothing connects to it.
    std::shared_ptr<ReviewPrompt> make(std::shared_ptr<platform::HttpTransport> session = nullptr)
    {
        ReviewPrompt::Dependencies d;
        d.slug = "nulva";
        d.backendBaseURL = "http://127.0.0.1:9";
        d.http = HTTPClient(session ? session : transport, "Nulva/1.4 (build 27; RavozozeRir)");
        // Passed as a raw pointer: the test reads and writes the same store the prompt uses, both
        // to plant values and to inspect what was saved.
        d.defaults = &defaults;
        d.calendar = platform::Calendar::withTimeZone("Europe/Berlin");
        // The date comes from the run loop, so loop.advance() moves the calendar day together with
        // the timers.
        d.now = [] { return platform::RunLoop::main().now(); };
        // Reads the fixture's member at the time of the call, not a copy taken when the prompt is
        // made.
        d.settings = [this] { return settings; };
        d.installId = [] { return std::string("install-1"); };
        d.track = [this](std::string_view event, const TelemetryProperties& properties) {
            events.emplace_back(std::string(event), properties);
        };
        d.rating = std::make_shared<CountingRequester>(&ratingRequests);
        d.executor = std::make_shared<platform::InlineExecutor>();
        return ReviewPrompt::make(std::move(d));
    }

    // Submits a rating of 4 and returns the error handed to the completion; nullopt means success.
    // The completion must not run inside prompt.submit(), and a single drain must deliver it. The
    // called flag separates a success from a completion that did not come, since both leave result
    // empty.
    std::optional<ReviewPrompt::SubmitError> submit(ReviewPrompt& prompt, std::optional<std::string> body,
                                                    std::optional<std::string> author, const char* locale = "en_GB")
    {
        std::optional<ReviewPrompt::SubmitError> result;
        bool called = false;
        prompt.submit(4, std::move(body), std::move(author), locale,
                      [&](std::optional<ReviewPrompt::SubmitError> error) {
                          called = true;
                          result = error;
                      });
        EXPECT_FALSE(called) << "completions come on the main loop";
        loop.drain();
        EXPECT_TRUE(called);
        return result;
    }
};

// The day key has no zero padding, so 7 March is "2025-3-7". Uses at 01:00 and 02:00 Berlin time
// share that key and count once.
TEST_F(ReviewPromptTest, countsOneUseDayPerLocalCalendarDay)
{
    auto prompt = make();
    EXPECT_EQ(prompt->dayKey(platform::Date(1741305600)), "2025-3-7") << "01:00 in Berlin";
    prompt->recordUse();
    loop.advance(3600);
    prompt->recordUse();
    EXPECT_EQ(defaults.integer(ReviewPrompt::useDaysKey), 1);
    EXPECT_EQ(defaults.string(ReviewPrompt::lastUseDayKey), "2025-3-7");
    EXPECT_EQ(defaults.doubleValue(ReviewPrompt::firstUseAtKey), 1741305600.0);

    // One hour plus 22 makes 23:00 UTC on 7 March, which is exactly 00:00 on 8 March in Berlin. In
    // UTC it is still the old day, so a second use day proves that the local calendar decides.
    loop.advance(22 * 3600); // past local midnight
    prompt->recordUse();
    EXPECT_EQ(defaults.integer(ReviewPrompt::useDaysKey), 2);
    EXPECT_EQ(defaults.string(ReviewPrompt::lastUseDayKey), "2025-3-8");
    EXPECT_EQ(defaults.doubleValue(ReviewPrompt::firstUseAtKey), 1741305600.0) << "written once";
}

// Stored values may have an unexpected type. Reading them must give a plain fallback for each
// field instead of failing as a whole.
TEST_F(ReviewPromptTest, readsItsUsageFromTheDefaults)
{
    auto prompt = make();
    defaults.set(ReviewPrompt::firstUseAtKey, "yesterday");
    defaults.set(ReviewPrompt::useDaysKey, platform::UserDefaults::Value(2.5));
    // An integer is accepted as a date too, although the prompt itself may store a double.
    defaults.set(ReviewPrompt::lastPresentedAtKey, platform::UserDefaults::Value(std::int64_t(1700000000)));
    // Only the presence of this key matters. A string that is no date still marks the review as
    // completed.
    defaults.set(ReviewPrompt::completedAtKey, "any object");
    const Usage usage = prompt->usage();
    EXPECT_FALSE(usage.firstUseAt) << "a date that is not a number is absent";
    EXPECT_EQ(usage.useDays, 0) << "not an integer: 0";
    EXPECT_EQ(usage.lastPresentedAt, platform::Date(1700000000));
    EXPECT_TRUE(usage.completed);
    EXPECT_FALSE(prompt->isEligible());
}

// Each call to present() counts a showing, stores its time and the current use days, and asks the
// rating requester once. The stored use days are the mark from which the policy counts the next
// ones. present() does not ask isEligible() first: no first use is stored here, yet both calls go
// through.
TEST_F(ReviewPromptTest, presentRecordsTheShowingAndAsksThePlatform)
{
    auto prompt = make();
    defaults.set(ReviewPrompt::useDaysKey, 12);
    prompt->present();
    prompt->present();
    EXPECT_EQ(defaults.integer(ReviewPrompt::presentationsKey), 2);
    EXPECT_EQ(defaults.integer(ReviewPrompt::useDaysAtLastPresentationKey), 12);
    EXPECT_EQ(defaults.doubleValue(ReviewPrompt::lastPresentedAtKey), loop.now().timeIntervalSince1970());
    EXPECT_EQ(ratingRequests, 2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].first, "review_prompt.presented");
    // The event carries the count after the increment, 2 for the second showing. std::get throws
    // if the property holds another type, so the check covers the integer type as well.
    EXPECT_EQ(std::get<std::int64_t>(events[1].second.at("count").storage()), 2);

    defaults.set(ReviewPrompt::presentationsKey, platform::UserDefaults::Value(maxInt));
    prompt->present();
    EXPECT_EQ(defaults.integer(ReviewPrompt::presentationsKey), maxInt) << "saturates, never wraps";
}

// A 2xx answer ends the matter: the completion date is stored, one event is sent and the prompt is
// no longer eligible.
TEST_F(ReviewPromptTest, submitSendsTheTrimmedReviewAndCompletesOn2xx)
{
    auto prompt = make();
    transport->enqueueResponse(201);
    // The texts mix ASCII blanks with U+3000 (ideographic space) and U+2028 (line separator), so
    // trimming has to work on Unicode white space and not on single bytes. The inner blank in
    // "Great app!" stays.
    EXPECT_FALSE(submit(*prompt, std::string("\u3000 Great app!\n\u2028"), std::string(" \t Ada \r\n"), "de_AT"));

    const auto sent = transport->requests().at(0);
    EXPECT_EQ(sent.url, "http://127.0.0.1:9/api/reviews/app");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.timeoutInterval, 15);
    // Compared as parsed JSON, so key order does not matter, but an extra or absent key fails the
    // test. The locale de_AT is sent as "de".
    EXPECT_EQ(json::parse(sent.body), (json{{"slug", "nulva"}, {"installId", "install-1"}, {"rating", 4},
                                            {"locale", "de"}, {"body", "Great app!"}, {"authorName", "Ada"}}));
    EXPECT_TRUE(defaults.contains(ReviewPrompt::completedAtKey));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "review_prompt.submitted");
    EXPECT_EQ(std::get<bool>(events[0].second.at("written").storage()), true);
    EXPECT_EQ(std::get<std::int64_t>(events[0].second.at("rating").storage()), 4);
    EXPECT_FALSE(prompt->isEligible());
}

TEST_F(ReviewPromptTest, blankTextsAreLeftOut)
{
    auto prompt = make();
    transport->enqueueResponse(200);
    // U+00A0, the no-break space, counts as blank as well. A text that is empty after trimming has
    // its key omitted rather than sent as an empty string, and the rating still goes out.
    EXPECT_FALSE(submit(*prompt, std::string(" \n\t\r\n "), std::string("\u00A0"), "pt_BR"));
    const json body = json::parse(transport->requests().at(0).body);
    EXPECT_FALSE(body.contains("body"));
    EXPECT_FALSE(body.contains("authorName"));
    EXPECT_EQ(body["locale"], "en");
    EXPECT_EQ(std::get<bool>(events.at(0).second.at("written").storage()), false);
}

// After a failure the prompt stays uncompleted, so the same review can be submitted again. An HTTP
// status and a transport failure are reported as different errors.
TEST_F(ReviewPromptTest, failuresStoreNothingAndSendNoEvent)
{
    auto prompt = make();
    transport->enqueueResponse(409);
    EXPECT_EQ(submit(*prompt, std::string("x"), std::nullopt), ReviewPrompt::SubmitError::status(409));
    transport->enqueueFailure();
    EXPECT_EQ(submit(*prompt, std::nullopt, std::nullopt), ReviewPrompt::SubmitError::transport());
    EXPECT_FALSE(defaults.contains(ReviewPrompt::completedAtKey));
    EXPECT_TRUE(events.empty());
    // The byte FF cannot occur in UTF-8, so the text cannot be written as JSON. This is thrown
    // from submit() itself instead of being reported to the completion, and the request count
    // stays at the two earlier ones.
    EXPECT_THROW(prompt->submit(5, std::string("\xFF"), std::nullopt, "en", nullptr), std::invalid_argument);
    EXPECT_EQ(transport->count(), 2u) << "an unserialisable review is never sent";
}

TEST_F(ReviewPromptTest, aCompletionForAPromptThatIsGoneIsDropped)
{
    auto prompt = make();
    transport->enqueueResponse(201);
    bool called = false;
    prompt->submit(5, std::nullopt, std::nullopt, "en", [&](auto) { called = true; });
    // Drops the last reference while the result still waits on the loop. Whatever is queued must
    // not keep the prompt alive, and neither the callback nor the stored completion date may
    // follow, even though the answer was a 201.
    prompt.reset();
    loop.drain();
    EXPECT_FALSE(called);
    EXPECT_FALSE(defaults.contains(ReviewPrompt::completedAtKey));
}

// The part before "_" or "-" decides, in any letter case, so "DE_de" gives "de". An empty, unknown
// or unsupported language such as "pt" falls back to "en".
TEST(ReviewPromptLanguageTest, normalisesToTheSupportedLanguages)
{
    const std::pair<const char*, const char*> cases[] = {
        {"de_AT", "de"}, {"de-AT", "de"}, {"pt_BR", "en"}, {"ja_JP", "ja"}, {"tr", "tr"}, {"fr_CA", "fr"},
        {"es_419", "es"}, {"en_GB", "en"}, {"", "en"}, {"zz", "en"}, {"DE_de", "de"},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(ReviewPrompt::normalizedLanguage(locale), language) << locale;
}

// The inspector is static and shared by the whole process. With none set the answer is false,
// which the first check needs, so the test removes its own inspector at the end.
TEST(ReviewPromptWindowTest, asksTheInjectedInspector)
{
    struct Inspector : WindowInspector {
        bool answer = true;
        bool hasVisibleTitledWindow() const override { return answer; }
    };
    EXPECT_FALSE(ReviewPrompt::hasVisibleTitledWindow());
    auto inspector = std::make_shared<Inspector>();
    ReviewPrompt::setWindowInspector(inspector);
    EXPECT_TRUE(ReviewPrompt::hasVisibleTitledWindow());
    inspector->answer = false;
    EXPECT_FALSE(ReviewPrompt::hasVisibleTitledWindow());
    ReviewPrompt::setWindowInspector(nullptr);
}

// Sends real HTTP over the loopback interface. The clock, calendar, settings, tracking and rating
// dependencies are left unset, so this also shows that a prompt can submit without them.
TEST_F(ReviewPromptTest, submitsToARealBackend)
{
    LocalHttpServer server;
    server.script("POST", "/api/reviews/app", {{201, {}, "{}"}, {409, {}, "{}"}, {500, {}, "{}"}});
    ReviewPrompt::Dependencies d;
    d.slug = "nulva";
    d.backendBaseURL = server.baseURL();
    d.http = HTTPClient(std::make_shared<platform::CurlTransport>(), "Nulva/1.4 (build 27; RavozozeRir)");
    d.defaults = &defaults;
    d.installId = [] { return std::string("install-1"); };
    d.executor = std::make_shared<platform::InlineExecutor>();
    auto prompt = ReviewPrompt::make(std::move(d));
    EXPECT_FALSE(submit(*prompt, std::string("ok"), std::nullopt));
    // The first review was accepted, yet submit() still sends: completion affects eligibility and
    // does not block a further submission.
    EXPECT_EQ(submit(*prompt, std::string("again"), std::nullopt), ReviewPrompt::SubmitError::status(409));
    EXPECT_EQ(submit(*prompt, std::string("again"), std::nullopt), ReviewPrompt::SubmitError::status(500));
    // Three submissions make three requests, so the 409 and the 500 are not retried.
    EXPECT_EQ(server.requests("/api/reviews/app").size(), 3u);
    EXPECT_EQ(json::parse(server.requests("/api/reviews/app")[0].body)["body"], "ok");
}

} // namespace
