#pragma once

#include <functional>

#include <QDBusConnection>
#include <QObject>

#include "widget/NulvaWidgetProvider.h"

namespace nulva {

// Tells the widget whether Nulva runs: whether its name on the session bus has an owner. A
// killed Nulva cannot say that it has gone, but the bus drops its name. Never blocks.
class NulvaBusWatcher final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* busName = "studio.quorvale.Nulva";

    explicit NulvaBusWatcher(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // Asks the bus. onChanged follows the first answer (at once without a bus, which leaves
    // the writer unknown) and then every change of the name's owner.
    void start();

    NulvaWidgetProvider::Writer writer() const { return m_writer; }

    std::function<void()> onChanged;

private:
    void tell(NulvaWidgetProvider::Writer writer);

    QDBusConnection m_bus;
    NulvaWidgetProvider::Writer m_writer = NulvaWidgetProvider::Writer::unknown;
    // A change of owner seen on the bus is newer than the answer to the first question.
    bool m_ownerChangeSeen = false;
};

} // namespace nulva
