/*
 * Stands in for a notification service by recording what it is told and answering from scripted
 * fields. Calls that change something pass through note, which stores a line and then runs onCall;
 * the status, permission and pending queries leave no line. Answers are posted to the main run
 * loop, so a test has to let it turn before handlers run. respond is the exception and calls the
 * delegate directly.
 */
#include "platform/notifications/FakeUserNotificationCenter.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/RunLoop.h"

namespace platform {

namespace {

std::string joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

} // namespace

void FakeUserNotificationCenter::note(std::string line)
{
    // Stored before onCall runs, so a hook that inspects calls already finds this line.
    calls.push_back(line);
    if (onCall)
        onCall(line);
}

void FakeUserNotificationCenter::getAuthorizationStatus(StatusHandler handler)
{
    ++statusReads;
    // The status is captured now; changing the script afterwards does not alter an answer already
    // posted.
    RunLoop::main().post([handler = std::move(handler), answer = status] { handler(answer); });
}

void FakeUserNotificationCenter::requestAuthorization(unsigned, RequestHandler handler)
{
    const bool granted = status == NotificationAuthorizationStatus::authorized;
    RunLoop::main().post([handler = std::move(handler), granted] { handler(granted, std::nullopt); });
}

void FakeUserNotificationCenter::removeAllPendingNotificationRequests()
{
    note("removeAllPending");
}

void FakeUserNotificationCenter::getPendingNotificationRequests(PendingHandler handler)
{
    RunLoop::main().post([handler = std::move(handler)] { handler({}); });
}

void FakeUserNotificationCenter::setDelegate(UserNotificationCenterDelegate* newDelegate)
{
    delegate = newDelegate;
    note(newDelegate ? "setDelegate" : "setDelegate none");
}

void FakeUserNotificationCenter::setNotificationCategories(std::vector<NotificationCategory> newCategories)
{
    // The names are collected before the move empties newCategories.
    std::vector<std::string> names;
    for (const NotificationCategory& category : newCategories)
        names.push_back(category.identifier);
    categories = std::move(newCategories);
    note("setCategories " + joined(names));
}

void FakeUserNotificationCenter::add(NotificationRequest request, AddHandler completion)
{
    // The line is noted before request is moved away, so during onCall the new request is not yet
    // in added. A request that is scripted to fail is recorded there as well.
    note("add " + request.identifier);
    added.push_back(std::move(request));
    RunLoop::main().post([completion = std::move(completion), error = addError] {
        if (completion)
            completion(error);
    });
}

void FakeUserNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers)
{
    note("removeDelivered " + joined(identifiers));
}

void FakeUserNotificationCenter::removePendingNotificationRequests(const std::vector<std::string>& identifiers)
{
    note("removePending " + joined(identifiers));
}

bool FakeUserNotificationCenter::respond(const std::string& identifier, const std::string& action)
{
    // Searches backwards because the same identifier may have been added several times and the
    // latest request decides the category.
    const auto request = std::find_if(added.rbegin(), added.rend(),
                                      [&](const NotificationRequest& r) { return r.identifier == identifier; });
    if (request == added.rend() || !delegate)
        return false;
    // The delegate may keep the completion for later, and it refers to this object, which must
    // still exist when it is called.
    delegate->didReceive(NotificationResponse{identifier, request->content.categoryIdentifier, action},
                         [this] { ++completions; });
    return true;
}

} // namespace platform
