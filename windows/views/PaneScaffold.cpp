/*
 * Lays out the common frame of a settings pane: a header with the title and an optional subtitle,
 * then a column for the pane's own sections, all inside one scrolling body. The constructor builds
 * the whole frame; panes add their sections afterwards, through addContent or the content layout.
 */
#include "windows/views/PaneScaffold.h"

#include <QVBoxLayout>

#include "ui/theme/NulvaScrollBarStyle.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {

PaneScaffold::PaneScaffold(const QString& title, const std::optional<QString>& subtitle, QWidget* parent)
    : QScrollArea(parent)
    , m_content(new QVBoxLayout)
    , m_title(new ThemedLabel(Theme::titleFont(), ThemeColor::primaryText))
{
    setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width, so long texts wrap instead of running out of view,
    // which matters as there is no horizontal scroll bar.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    NulvaScrollBarStyle::apply(this);
    // The detail area's background shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);

    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    column->setSpacing(spacing);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(2);
    m_title->setText(title);
    m_title->setObjectName(QStringLiteral("settings.pane.title"));
    m_title->setAccessibleName(title);
    m_title->setWordWrap(true);
    header->addWidget(m_title);
    // Without a subtitle no label is made and m_subtitle stays null, so callers of subtitleLabel
    // must check.
    if (subtitle) {
        m_subtitle = new ThemedLabel(Theme::bodyFont(), ThemeColor::secondaryText);
        m_subtitle->setObjectName(QStringLiteral("settings.pane.subtitle"));
        m_subtitle->setText(*subtitle);
        m_subtitle->setWordWrap(true);
        header->addWidget(m_subtitle);
    }
    column->addLayout(header);

    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(spacing);
    column->addLayout(m_content);
    // Takes up the spare height, so a short pane stays at the top.
    column->addStretch(1);
    // QScrollArea needs the body's layout in place before this call; sections added later go into
    // that layout.
    setWidget(body);
}

void PaneScaffold::addContent(QWidget* widget)
{
    m_content->addWidget(widget);
}

} // namespace nulva
