/*
 * Joins a label and a switch into one control whose only on/off state is the switch's. Clicks on
 * the row are passed to the switch, and its toggled signal is passed on as the row's own, so
 * clicks, keys and setChecked() all report the same way.
 */
#include "ui/theme/NulvaToggleRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "ui/theme/NulvaSwitch.h"
#include "ui/theme/PointingHandCursor.h"
#include "ui/theme/Theme.h"

namespace nulva {

NulvaToggleRow::NulvaToggleRow(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(label, this))
    , m_switch(new NulvaSwitch(this))
{
    m_label->setFont(Theme::font(ThemeFont::body));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_label);
    layout->addStretch(1);
    layout->addWidget(m_switch, 0, Qt::AlignVCenter);
    m_switch->setAccessibleName(label);
    setFocusProxy(m_switch);
    PointingHandCursor::attach(this);
    PointingHandCursor::attach(m_switch);
    connect(m_switch, &QAbstractButton::toggled, this, &NulvaToggleRow::toggled);
}

bool NulvaToggleRow::isChecked() const
{
    return m_switch->isChecked();
}

void NulvaToggleRow::setChecked(bool on)
{
    m_switch->setChecked(on);
}

// A click on the label or the space between counts as a click on the switch (one on the
// switch itself is the switch's).
void NulvaToggleRow::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes this widget the one that gets the matching release.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void NulvaToggleRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press that began on the row and a release still inside it; dragging off
    // cancels it.
    const bool clicked = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (clicked && isEnabled())
        m_switch->click();
}

} // namespace nulva
