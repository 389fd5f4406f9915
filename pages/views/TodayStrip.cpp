/*
 * Builds a clickable strip that sums up the current day with a ring, a line of text and a
 * timeline, and opens the statistics page when pressed. The history's subscription drives
 * refresh(), which derives a TodayStripModel from the day and copies its results into the widgets.
 * Hovering takes another path: the face notices the pointer, the strip keeps the state, and from
 * there the face, the details text and the chevron change together.
 */
#include "pages/views/TodayStrip.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

#include "nudges/PopoverRouter.h"
#include "posture/HistoryStore.h"
#include "pages/views/DayTimeline.h"
#include "pages/views/PageStyle.h"
#include "pages/views/ScoreRing.h"
#include "pages/views/SymbolView.h"
#include "ui/theme/AnimatedValue.h"
#include "ui/theme/ButtonPainting.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/PointingHandCursor.h"
#include "ui/theme/PressableArea.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {

// The strip's face: its card, raised while hovered.
class TodayStrip::Body final : public QWidget {
public:
    // The strip is still under construction when it is passed in, so only the reference is stored
    // here and nothing is called on it. The hover value repaints the face at each step of its
    // animation.
    explicit Body(TodayStrip& strip, QWidget* parent)
        : QWidget(parent)
        , m_strip(strip)
        , m_hover(this, 0.0, [this] { update(); })
    {
        setAttribute(Qt::WA_Hover);
        // Declares the raised surface as the ground for what lies on the face, also while the card
        // is painted in its resting colour.
        ThemeGround::set(this, ThemeColor::surfaceRaised);
    }

    void setHover(bool on) { m_hover.hoverTo(on ? 1.0 : 0.0); }

protected:
    bool event(QEvent* event) override
    {
        // These events arrive because of WA_Hover. They are reported to the strip, not handled
        // here, since its text and chevron change too; the base class still gets them afterwards.
        if (event->type() == QEvent::HoverEnter)
            m_strip.setHovering(true);
        else if (event->type() == QEvent::HoverLeave)
            m_strip.setHovering(false);
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A hover value of 0 stands for the resting surface and 1 for the raised one, with blends
        // between them during the animation.
        const QColor fill = ButtonPainting::mix(Theme::color(ThemeColor::surface, this),
                                                Theme::color(ThemeColor::surfaceRaised, this), m_hover.value());
        ContinuousCorners::paint(painter, QRectF(rect()), TodayStripModel::cornerRadius, fill,
                                 Theme::color(PageStyle::cardBorder(), this));
    }

private:
    TodayStrip& m_strip;
    AnimatedValue m_hover;
};

// Each child takes an earlier one as its parent: the face sits in the button, and the rest in the
// face. Members are initialised in the order of their declaration, so m_button and m_body must be
// declared before those that use them.
TodayStrip::TodayStrip(HistoryStore& history, PopoverRouter& router, QWidget* parent)
    : QWidget(parent)
    , m_history(history)
    , m_router(router)
    , m_button(new PressableArea(this))
    , m_body(new Body(*this, m_button))
    , m_ring(new ScoreRing(TodayStripModel::ringLine, false, Theme::numberFont(), m_body))
    , m_quality(new ThemedLabel(Theme::labelFont(), ThemeColor::primaryText, m_body))
    , m_details(new ThemedLabel(Theme::captionStrongFont(), ThemeColor::tertiaryText, m_body))
    , m_chevron(new SymbolView("chevron.right", Theme::captionStrongFont().pixelSize(), ThemeColor::tertiaryText, m_body))
    , m_timeline(new DayTimeline(history.today(), history.calendar(), m_body))
{
    m_button->setObjectName(QStringLiteral("popover.today"));
    PointingHandCursor::attach(m_button);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_button);
    m_button->contentLayout()->addWidget(m_body);

    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(TodayStripModel::padding, TodayStripModel::padding, TodayStripModel::padding,
                               TodayStripModel::padding);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_ring->setFixedSize(TodayStripModel::ringSide, TodayStripModel::ringSide);
    row->addWidget(m_ring, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(PageStyle::sectionLabel("today.title", m_body));
    m_quality->setObjectName(QStringLiteral("today.quality"));
    // One line, shortened where a language's text is longer than the strip has room for; the
    // details and the chevron keep theirs.
    m_quality->setElideMode(Qt::ElideRight);
    texts->addWidget(m_quality);
    row->addLayout(texts, 1);
    m_details->setText(PageStyle::localized("today.details"));
    row->addWidget(m_details, 0, Qt::AlignVCenter);
    // Fixed at its own hint, so the row's spare width goes to the texts, which have the stretch.
    m_chevron->setFixedSize(m_chevron->sizeHint());
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    column->addLayout(row);
    m_timeline->setFixedHeight(TodayStripModel::timelineHeight);
    column->addWidget(m_timeline);

    connect(m_button, &QAbstractButton::clicked, this, [this] { m_router.go(PopoverRoute::stats); });
    // Comes after the widgets and their layout, as refresh() writes to them and may run as soon as
    // the sink is attached.
    m_subscription = history.today().sink([this](const DayLog&) { refresh(); });
}

TodayStrip::~TodayStrip()
{
    // Stops refresh() from being called on a strip that is being destroyed.
    m_subscription.cancel();
}

// Made anew from the current day on each call, so there is no cached copy to keep in step.
TodayStripModel TodayStrip::model() const
{
    return TodayStripModel(m_history.today().value());
}

void TodayStrip::refresh()
{
    const TodayStripModel strip = model();
    m_ring->setScore(strip.score());
    const QString quality = PageStyle::text(strip.qualityLine());
    // Day updates often leave the line as it was, and skipping the same text avoids needless work
    // in the label.
    if (quality != m_quality->text())
        m_quality->setText(quality);
    m_button->setAccessibleName(PageStyle::text(strip.accessibleLabel()));
}

void TodayStrip::setHovering(bool hovering)
{
    // Repeated reports of the same state end here, so the animation and the colours are set only
    // on a real change.
    if (hovering == m_isHovering)
        return;
    m_isHovering = hovering;
    m_body->setHover(hovering);
    const ThemeColor role = hovering ? ThemeColor::accent : ThemeColor::tertiaryText;
    m_details->setRole(role);
    m_chevron->setRole(role);
}

} // namespace nulva
