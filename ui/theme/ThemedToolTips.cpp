#include "ui/theme/ThemedToolTips.h"

#include <QApplication>
#include <QEvent>
#include <QToolTip>
#include <QWidget>

#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"

namespace nulva {

namespace {

constexpr int padding = 6;

// Qt makes a new tip label for each tip shown for another widget or text, and polishes it
// before it measures the text: the moment to give it the theme's look.
class TipPolisher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && watched->inherits("QTipLabel")) {
            auto* tip = static_cast<QWidget*>(watched);
            // The tip has no parent; what it explains is in the active window.
            tip->setPalette(ThemedToolTips::palette(Theme::isDark(QApplication::activeWindow())));
            tip->setFont(ThemedToolTips::font());
            tip->setContentsMargins(padding, padding / 2, padding, padding / 2);
        }
        return false;
    }
};

} // namespace

void ThemedToolTips::install()
{
    static TipPolisher* polisher = nullptr;
    if (polisher || !qApp)
        return;
    polisher = new TipPolisher(qApp);
    qApp->installEventFilter(polisher);
    // Also what WrappedToolTip measures its lines with.
    QToolTip::setFont(font());
    QToolTip::setPalette(palette(Theme::isDark(nullptr)));
}

const QFont& ThemedToolTips::font()
{
    return Theme::bodyFont();
}

QPalette ThemedToolTips::palette(bool dark)
{
    QPalette palette = QToolTip::palette();
    const QColor ground = Theme::color(ThemeColor::surface, dark);
    const QColor text = ThemeGround::textColor(ThemeColor::primaryText, ThemeColor::surface, dark);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::ToolTipBase, ground);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::Window, ground);
        palette.setColor(group, QPalette::WindowText, text);
    }
    return palette;
}

} // namespace nulva
