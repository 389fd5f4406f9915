/*
 * Builds a settings line from an icon tile, a title with optional detail text, and an optional
 * control at the end. The tile paints its own symbol, while the texts are themed labels in a
 * column that setDetail() extends on first use and then hides or shows. A separate divider widget
 * insets its line from the leading edge, to go between such rows.
 */
#include "ui/theme/SettingRow.h"

#include <utility>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/NulvaDivider.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {

namespace {

constexpr qreal iconRadius = 7;
constexpr qreal rowSymbolSize = 13;

// The row's symbol in green on a soft green tile.
class SettingIcon final : public QWidget {
public:
    SettingIcon(std::string symbol, QWidget* parent)
        : QWidget(parent)
        , m_symbol(std::move(symbol))
    {
        setFixedSize(SettingRow::iconSide, SettingRow::iconSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF tile(rect());
        // Passing no border leaves the tile as a plain fill.
        ContinuousCorners::paint(painter, tile, iconRadius, Theme::color(ThemeColor::greenSoft, this), std::nullopt);
        Symbols::paint(painter, tile, m_symbol, rowSymbolSize, Theme::color(ThemeColor::greenStrong, this));
    }

private:
    std::string m_symbol;
};

} // namespace

SettingRow::SettingRow(std::string symbol, const QString& title, const std::optional<QString>& detail,
                       QWidget* control, QWidget* parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_icon(new SettingIcon(m_symbol, this))
    , m_title(new ThemedLabel(Theme::font(ThemeFont::label), ThemeColor::primaryText, this))
    , m_control(control)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(12);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);

    // Must exist before setDetail() runs below, which adds the detail label to it.
    m_texts = new QVBoxLayout;
    m_texts->setSpacing(2);
    m_texts->setContentsMargins(0, 0, 0, 0);
    m_title->setText(title);
    m_texts->addWidget(m_title);
    setDetail(detail);
    // The stretch of 1 gives the texts the spare width and so pushes the control to the trailing
    // end.
    layout->addLayout(m_texts, 1);

    if (m_control) {
        m_control->setParent(this);
        // The visible title is a separate label, so the control is given the same words for
        // assistive technologies.
        m_control->setAccessibleName(title);
        layout->addWidget(m_control, 0, Qt::AlignVCenter);
    }
}

void SettingRow::setDetail(const std::optional<QString>& detail)
{
    // No detail hides the label but keeps it, and a hidden widget takes no room in the layout, so
    // the title is centred alone.
    if (!detail) {
        if (m_detail)
            m_detail->hide();
        return;
    }
    if (!m_detail) {
        m_detail = new ThemedLabel(Theme::font(ThemeFont::caption), ThemeColor::secondaryText, this);
        // Long text wraps and makes the row taller instead of forcing it wider.
        m_detail->setWordWrap(true);
        m_texts->addWidget(m_detail);
    }
    m_detail->setText(*detail);
    m_detail->show();
}

SettingsDivider::SettingsDivider(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    // Only the leading side is inset; the line runs to the trailing edge.
    layout->setContentsMargins(leadingInset, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new NulvaDivider(this));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

} // namespace nulva
