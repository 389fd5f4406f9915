#pragma once

#include <functional>
#include <string>

#include <QDBusContext>
#include <QObject>
#include <QString>

#include "platform/appkit/qt/NulvaBus.h"
#include "platform/foundation/RateLimitedLine.h"

namespace nulva {

// The running program on the session bus: the URL hand-off and the five intents. Intent
// calls are answered later, once the intent has waited for readiness and acted; their
// errors carry the localised message. Exported through the adaptors generated from
// platform/appkit/studio.quorvale.Nulva.xml. Main thread only.
class BusService final : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    static constexpr const char* serviceName = platform::NulvaBus::serviceName;
    static constexpr const char* objectPath = platform::NulvaBus::objectPath;
    static constexpr const char* lockedError = platform::NulvaBus::lockedError;
    static constexpr const char* noHeadMotionError = platform::NulvaBus::noHeadMotionError;

    struct Handlers {
        std::function<void(const std::string& url)> openURL;
        std::function<void()> reopen;
    };

    explicit BusService(Handlers handlers, QObject* parent = nullptr);
    ~BusService() override;

    // The D-Bus methods, named as on the bus.
public Q_SLOTS:
    void OpenURL(const QString& url);
    void Reopen();
    QString Pause(const QString& length);
    QString Resume();
    void StartNeckBreak();
    void Calibrate();
    int TodayPosture(QString& dialog);

private:
    Handlers m_handlers;
    // Anyone on the bus can call these as fast as they like.
    platform::RateLimitedLine m_linkLine;
    platform::RateLimitedLine m_reopenLine;
};

} // namespace nulva
