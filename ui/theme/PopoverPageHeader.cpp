/*
 * Lays out a row of optional leading button, title block and optional trailing controls, with a
 * divider placed by hand on the bottom edge. The button and the Escape shortcut both end in
 * runLeading(), which calls the stored action. The subtitle label is made on first need and
 * afterwards only hidden or shown, so setSubtitle() can be called at any time after construction.
 */
#include "ui/theme/PopoverPageHeader.h"

#include <QBoxLayout>
#include <QShortcut>

#include "ui/theme/NulvaDivider.h"
#include "ui/theme/NulvaIconButton.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {

namespace {
constexpr int buttonSide = 28;
constexpr qreal symbolSize = 13;
} // namespace

PopoverPageHeader::PopoverPageHeader(const QString& title, const std::optional<QString>& subtitle,
                                     std::optional<Leading> leading, bool showsDivider, QWidget* trailing,
                                     QWidget* parent)
    : QWidget(parent)
    , m_leading(std::move(leading))
    , m_trailing(trailing)
{
    setFixedHeight(fixedHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    // A leading button brings its own space around the symbol, so the margin before it is 8 rather
    // than the 16 that a bare title gets.
    row->setContentsMargins(m_leading ? 8 : 16, 0, 8, 0);
    row->setSpacing(8);

    if (m_leading) {
        m_leadingButton = new NulvaIconButton(m_leading->symbol, buttonSide, symbolSize, ThemeColor::secondaryText,
                                              ThemeColor::primaryText, this);
        m_leadingButton->setObjectName(m_leading->identifier);
        m_leadingButton->setToolTip(m_leading->label);
        m_leadingButton->setAccessibleName(m_leading->label);
        connect(m_leadingButton, &QAbstractButton::clicked, this, [this] { runLeading(); });
        m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        // Escape works wherever the focus is in the window, not just inside the header.
        m_escape->setContext(Qt::WindowShortcut);
        connect(m_escape, &QShortcut::activated, this, [this] { runLeading(); });
        row->addWidget(m_leadingButton, 0, Qt::AlignVCenter);
    }

    auto* titleBlock = new QVBoxLayout;
    m_titleBlock = titleBlock;
    titleBlock->setContentsMargins(0, 0, 0, 0);
    titleBlock->setSpacing(0);
    // Title and subtitle together in the middle, not spread over the header's height.
    titleBlock->addStretch(1);
    auto* titleLabel = new ThemedLabel(Theme::headlineFont(), ThemeColor::primaryText, this);
    titleLabel->setObjectName(QStringLiteral("popover.header.title"));
    titleLabel->setText(title);
    titleBlock->addWidget(titleLabel);
    titleBlock->addStretch(1);
    row->addLayout(titleBlock);
    // Needs m_titleBlock to be set and to hold the stretch, title and stretch already, because the
    // subtitle goes in at a fixed index.
    setSubtitle(subtitle);
    row->addSpacing(8);
    row->addStretch(1);
    if (m_trailing) {
        m_trailing->setParent(this);
        row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }

    if (showsDivider) {
        m_divider = new NulvaDivider(this);
        // The divider is outside the layout and may overlap the row's widgets, so it is raised
        // above them.
        m_divider->raise();
    }
}

void PopoverPageHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Follows the width on the last pixel row, which is y = 51 at the fixed height of 52.
    if (m_divider)
        m_divider->setGeometry(0, height() - 1, width(), 1);
}

void PopoverPageHeader::setSubtitle(const std::optional<QString>& subtitle)
{
    // The label is kept when hidden, so a later subtitle reuses it with its font and object name.
    if (!subtitle) {
        if (m_subtitle)
            m_subtitle->hide();
        return;
    }
    if (!m_subtitle) {
        m_subtitle = new ThemedLabel(Theme::captionFont(), ThemeColor::secondaryText, this);
        m_subtitle->setMonospacedDigits(true);
        // The block holds stretch 0, title 1 and stretch 2, so inserting at 2 moves the lower
        // stretch to 3.
        m_subtitle->setObjectName(QStringLiteral("popover.header.subtitle"));
        // Under the title, above the lower stretch.
        m_titleBlock->insertWidget(2, m_subtitle);
    }
    m_subtitle->setText(*subtitle);
    m_subtitle->show();
}

void PopoverPageHeader::runLeading()
{
    // Covers both a header without a leading button and one whose action was left empty, since
    // calling an empty std::function throws.
    if (m_leading && m_leading->action)
        m_leading->action();
}

} // namespace nulva
