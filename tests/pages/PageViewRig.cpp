/*
 * Looks up formatted texts for the page tests, puts a page into a window and brings its animations
 * to their end without waiting for real time.
 */
#include "PageViewRig.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "platform/foundation/Bundle.h"

namespace nulva::test {

QString F(const char* key, std::int64_t value)
{
    return QString::fromStdString(platform::Bundle::main().localizedFormat(key, {value}));
}

void finishAnimations(QWidget& root)
{
    // A finished change may start another (a card that grows makes the page grow).
    for (int round = 0; round < 4; ++round) {
        // A posted call may be what starts an animation, so deliver before searching.
        QCoreApplication::sendPostedEvents();
        for (auto* animation : root.findChildren<QVariantAnimation*>()) {
            if (animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(animation->duration());
        }
    }
    QCoreApplication::sendPostedEvents();
}

QWidget* popoverWindow(QWidget* page)
{
    // The window has no parent, so the caller must delete it; the page goes with it.
    auto* window = new QWidget;
    window->setFixedWidth(360);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 8, 0, 8);
    column->addWidget(page);
    column->addStretch(1);
    window->resize(360, 700);
    return window;
}

} // namespace nulva::test
