/*
 * Builds a card from a head view with two overlays and a status line beneath, and keeps it in step
 * with the engine, calibrator, settings, mirror and pause services. Their publications lead to
 * refresh(), which gathers the inputs, stops if they equal the last ones worked, and otherwise
 * hands a new StageCardModel's answers to the child widgets. Poses take a shorter path that
 * touches the head alone, and a repeating timer rewrites just the status text while the card is
 * shown. Showing and hiding the card also tells the mirror whether it has a viewer.
 */
#include "pages/views/StageCard.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>

#include "exercises/HeadMirror.h"
#include "posture/Calibrator.h"
#include "posture/PauseController.h"
#include "posture/PostureEngine.h"
#include "posture/PostureSettings.h"
#include "exercises/views/HeadStageView.h"
#include "pages/views/CalibrationFeedback.h"
#include "pages/views/FadingWidget.h"
#include "pages/views/PageStyle.h"
#include "pages/views/RevealBox.h"
#include "ui/style/StatusLine.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/MonospacedDigits.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {

namespace {

constexpr int overlayInset = 8;
constexpr int readoutPixels = 30;
constexpr qreal chipDot = 7;
// The chip's width is 2 * 8 + 7 + 4 = 27 plus the advance of its text; naturalWidth() and
// drawName() must use the same figures or the name sits off its capsule.
constexpr qreal chipPaddingX = 8;
constexpr qreal chipPaddingY = 4;
constexpr qreal chipSpacing = 4;
// Stands in for the chip's blurred material: the surface, slightly see-through.
constexpr double chipFillOpacity = 0.85;

// What the head view shows for what the card shows.
HeadStage headStage(const StageCardModel::Stage& stage)
{
    // Pose, tint and fading come from the stage and the rest are constants, so refreshStage() can
    // tell from the Stage alone whether the head needs a new look.
    HeadStage head;
    head.pose = stage.pose;
    head.tint = stage.tint;
    head.isFaded = stage.isFaded;
    head.camera = StageCardModel::camera;
    head.backdrop = StageCardModel::backdrop;
    head.smoothing = StageCardModel::smoothing;
    return head;
}

} // namespace

// An overlay's picture, drawn again only when its content, size, appearance or the target's
// pixel ratio changed: the head under it repaints the overlays with every frame.
class StageCard::KeptPicture {
public:
    // A null pixmap marks the picture as out of date, and the next paint() draws it again.
    void invalidate() { m_picture = QPixmap(); }

    // The draw callback works in the widget's logical coordinates on a painter of its own; the
    // target's opacity and clip apply only when the finished picture is copied over.
    void paint(QPainter& target, const QWidget& widget, const std::function<void(QPainter&)>& draw)
    {
        const qreal ratio = target.device()->devicePixelRatioF();
        const bool dark = Theme::isDark(&widget);
        // Colours are baked into the picture, so a switch between light and dark has to discard it
        // just as a new size or ratio does.
        if (m_picture.isNull() || m_ratio != ratio || m_dark != dark || m_size != widget.size()) {
            m_ratio = ratio;
            m_dark = dark;
            m_size = widget.size();
            // Rounded up so that a fractional last pixel is kept: 101 points at a ratio of 1.25
            // are 126.25 pixels, which gives 127.
            m_picture = QPixmap(QSize(int(std::ceil(m_size.width() * ratio)), int(std::ceil(m_size.height() * ratio))));
            // Set before the painter opens, so that draw() can use points and not device pixels.
            m_picture.setDevicePixelRatio(ratio);
            // A new pixmap's contents are undefined; without this, stray pixels could show around
            // the drawing.
            m_picture.fill(Qt::transparent);
            QPainter painter(&m_picture);
            painter.setRenderHint(QPainter::Antialiasing);
            draw(painter);
        }
        target.drawPixmap(QPointF(), m_picture);
    }

private:
    QPixmap m_picture;
    qreal m_ratio = 0;
    bool m_dark = false;
    QSize m_size;
};

// The state's name on a small capsule with its dot. A new state eases in: the capsule passes
// to its new width while the old name and dot fade out and the new ones in.
class StageCard::Chip final : public QWidget {
public:
    // m_change runs from 0 (old look) to 1 (new look) and rests at 1. Each step resizes the chip,
    // as sizeHint() depends on it.
    explicit Chip(QWidget* parent)
        : QWidget(parent)
        , m_change(this, 1.0, [this] {
            resize(sizeHint());
            update();
        })
    {
        setObjectName(QStringLiteral("popover.chip"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Takes over a new name and dot, keeping the previous ones for draw() to fade out. An
    // unchanged chip returns early, so a running change is not started again.
    void set(const StageCardModel::Chip& chip, bool animated)
    {
        const QString text = PageStyle::text(chip.text);
        if (text == m_text && chip.dot == m_dot && !m_text.isEmpty())
            return;
        // The first name has nothing to fade from, so it appears at once even when animated is
        // true.
        const bool first = m_text.isEmpty();
        m_fromText = m_text;
        m_fromDot = m_dot;
        // Measured before m_text is overwritten, since this is the width the capsule starts from.
        m_fromWidth = naturalWidth(m_text);
        m_text = text;
        m_dot = chip.dot;
        m_picture.invalidate();
        if (first || !animated) {
            m_change.set(1.0);
        } else {
            m_change.set(0.0);
            m_change.animateTo(1.0, StageCardModel::stateAnimationMilliseconds);
        }
        resize(sizeHint());
        update();
    }

    const QString& text() const { return m_text; }
    double change() const { return m_change.value(); }

    QSize sizeHint() const override
    {
        // Interpolates between the two widths: from 80 to 100 with the change at 0.25 gives 80 +
        // 20 * 0.25 = 85. At 1 the old width drops out.
        const double width = m_fromWidth + (naturalWidth(m_text) - m_fromWidth) * m_change.value();
        const qreal text = QFontMetricsF(Theme::captionStrongFont()).height();
        return {int(std::ceil(width)), int(std::ceil(2 * chipPaddingY + text))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A kept picture would be out of date at each step of the change, so it is used only once
        // the chip has settled; set() has invalidated it by then.
        if (m_change.value() < 1) {
            // Changing: drawn afresh with every step.
            painter.setRenderHint(QPainter::Antialiasing);
            draw(painter);
            return;
        }
        m_picture.paint(painter, *this, [this](QPainter& picture) { draw(picture); });
    }

private:
    static double naturalWidth(const QString& text)
    {
        const qreal advance = QFontMetricsF(Theme::captionStrongFont()).horizontalAdvance(text);
        return 2 * chipPaddingX + chipDot + chipSpacing + advance;
    }

    void draw(QPainter& painter) const
    {
        // Clamped because both t and 1 - t serve as opacities.
        const double t = std::clamp(m_change.value(), 0.0, 1.0);
        ContinuousCorners::paintCapsule(painter, QRectF(rect()),
                                        PageStyle::color(ThemeColor::surface, this, chipFillOpacity),
                                        Theme::color(ThemeColor::hairline, this));
        // While the width is still changing, the longer of the two names can reach past the chip's
        // present size.
        painter.setClipRect(rect());
        // Both names are drawn at the same place. At t = 0.25 the old one has an opacity of 0.75
        // and the new one 0.25, while the capsule beneath stays at full strength.
        if (t < 1 && !m_fromText.isEmpty()) {
            painter.setOpacity(1 - t);
            drawName(painter, m_fromText, m_fromDot);
        }
        painter.setOpacity(t);
        drawName(painter, m_text, m_dot);
        painter.setOpacity(1);
    }

    void drawName(QPainter& painter, const QString& text, ThemeColor dot) const
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(dot, this));
        painter.drawEllipse(QRectF(chipPaddingX, (height() - chipDot) / 2, chipDot, chipDot));
        const QFontMetricsF metrics(Theme::captionStrongFont());
        painter.setFont(Theme::captionStrongFont());
        painter.setPen(Theme::color(ThemeColor::primaryText, this));
        // Centres the line of text by its full height, then goes down by the ascent, because
        // drawText() takes the baseline and not the top edge.
        const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
        painter.drawText(QPointF(chipPaddingX + chipDot + chipSpacing, baseline), text);
    }

    QString m_text;
    ThemeColor m_dot = ThemeColor::untracked;
    QString m_fromText;
    ThemeColor m_fromDot = ThemeColor::untracked;
    double m_fromWidth = 0;
    AnimatedValue m_change;
    KeptPicture m_picture;
};

// The status line's old text fading out over the new one, which comes up out of the card's
// surface: a cross-fade of the line's text. Laid over the line, and its old place, while it
// runs.
class StageCard::StatusFade final : public QWidget {
public:
    // Rests hidden with its progress at 1. The progress callback hides it again when a fade
    // reaches its end, so it does not stay over the line.
    StatusFade(ThemedLabel* line, QWidget* card)
        : QWidget(card)
        , m_line(line)
        , m_progress(this, 1.0, [this] {
            update();
            if (m_progress.value() >= 1)
                hide();
        })
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    // The line is about to show another text: its text, colour and place now fade.
    void start()
    {
        // Must run before the label gets its new role and text, as the old ones are read from the
        // label itself; refresh() keeps to this order.
        m_text = m_line->text();
        m_color = m_line->palette().color(QPalette::WindowText);
        m_from = m_line->geometry();
        follow();
        show();
        raise();
        m_progress.set(0.0);
        m_progress.animateTo(1.0, StageCardModel::stateAnimationMilliseconds);
    }

    // Over the line's new place and its old one.
    void follow()
    {
        if (isVisible() || m_progress.value() < 1)
            setGeometry(m_from.united(m_line->geometry()));
    }

    double progress() const { return m_progress.value(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double t = std::clamp(m_progress.value(), 0.0, 1.0);
        if (t >= 1)
            return;
        QPainter painter(this);
        // The line's geometry and m_from are in the card's coordinates; shifting by the widget's
        // own position lets both be used here unchanged.
        painter.translate(-pos());
        // The new text, not yet fully there.
        painter.fillRect(m_line->geometry(), PageStyle::color(ThemeColor::surface, this, 1 - t));
        painter.setOpacity(1 - t);
        painter.setFont(m_line->font());
        painter.setPen(m_color);
        // The old text keeps its old rectangle and wraps there, even if the new text has given the
        // label another height.
        painter.drawText(QRectF(m_from), int(m_line->alignment()) | Qt::AlignVCenter | Qt::TextWordWrap, m_text);
    }

private:
    ThemedLabel* m_line;
    QString m_text;
    QColor m_color;
    QRect m_from;
    AnimatedValue m_progress;
};

// The drop in large figures over the limit, right-aligned; fades in and out.
class StageCard::Readout final : public FadingWidget {
public:
    explicit Readout(QWidget* parent)
        : FadingWidget(StageCardModel::stateAnimationMilliseconds, parent)
    {
        setObjectName(QStringLiteral("popover.gauge"));
    }

    // Takes the figures, limit and colour role from the model and redraws only if one of them
    // differs. The width may change here, so the caller has to place the readout again afterwards.
    void set(const StageCardModel& model, PostureState state)
    {
        const QString value = PageStyle::text(model.readoutText());
        const QString limit = PageStyle::text(model.limitText());
        const ThemeColor role = StageCardModel::readoutRole(state);
        if (value == m_value && limit == m_limit && role == m_role && !m_value.isEmpty())
            return;
        m_value = value;
        m_limit = limit;
        m_role = role;
        m_picture.invalidate();
        setAccessibleName(PageStyle::text(model.readoutAccessibleText()));
        resize(sizeHint());
        update();
    }

    const QString& value() const { return m_value; }
    const QString& limit() const { return m_limit; }

    QSize sizeHint() const override
    {
        const QFont figure = PageStyle::figureFont(readoutPixels);
        const QFontMetricsF big(figure);
        const QFontMetricsF small(Theme::captionStrongFont());
        // The wider of the two lines decides, so that both can end at the same right edge.
        const int width = std::max(MonospacedDigits::width(figure, m_value),
                                   int(std::ceil(small.horizontalAdvance(m_limit))));
        return {width, int(std::ceil(big.height() + small.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The opacity acts on the copy of the kept picture, so a fade needs no new drawing of the
        // text.
        painter.setOpacity(std::clamp(presence(), 0.0, 1.0));
        m_picture.paint(painter, *this, [this](QPainter& picture) { draw(picture); });
    }

private:
    void draw(QPainter& painter) const
    {
        const QFont figure = PageStyle::figureFont(readoutPixels);
        const QFontMetricsF big(figure);
        painter.setPen(Theme::color(m_role, this));
        // Each line starts at the width less its own length: with a figure 60 wide and a limit 42
        // wide, the limit starts at 18 and both end at 60.
        MonospacedDigits::draw(painter, QPointF(width() - MonospacedDigits::width(figure, m_value), big.ascent()),
                               figure, m_value);
        const QFontMetricsF small(Theme::captionStrongFont());
        painter.setFont(Theme::captionStrongFont());
        painter.setPen(Theme::textColor(ThemeColor::tertiaryText, this));
        painter.drawText(QPointF(width() - small.horizontalAdvance(m_limit), big.height() + small.ascent()), m_limit);
    }

    QString m_value;
    QString m_limit;
    ThemeColor m_role = ThemeColor::primaryText;
    KeptPicture m_picture;
};

// The order of the members matters: m_stage is ready before the head view is built from it, the
// head view before the overlays it is parent to, and the status line before the fade that reads
// it.
StageCard::StageCard(StageCardServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_stage(StageCardModel::stage(services.engine.state().value(), services.mirror.pose().value()))
    , m_stageView(new HeadStageView(headStage(m_stage), StageCardModel::stageRadius, true, this))
    , m_chip(new Chip(m_stageView))
    , m_readout(new Readout(m_stageView))
    , m_statusLine(new ThemedLabel(Theme::headlineFont(), ThemeColor::primaryText, this))
    , m_awayNote(new ThemedLabel(Theme::captionFont(), ThemeColor::secondaryText, this))
    , m_feedback(new CalibrationFeedback)
    , m_feedbackBox(new RevealBox(m_feedback, RevealBox::Entrance::fade, this))
    , m_statusFade(new StatusFade(m_statusLine, this))
{
    ThemeGround::set(this, ThemeColor::surface);
    setObjectName(QStringLiteral("popover.stageCard"));
    m_stageView->setObjectName(QStringLiteral("popover.stage"));
    m_stageView->setFixedHeight(StageCardModel::stageHeight);
    // Both filters go in only now that the overlays and the fade exist, because eventFilter() uses
    // them.
    m_stageView->installEventFilter(this);
    m_statusLine->installEventFilter(this);
    m_statusLine->setObjectName(QStringLiteral("popover.status"));
    m_statusLine->setAlignment(Qt::AlignHCenter);
    m_statusLine->setWordWrap(true);
    m_awayNote->setObjectName(QStringLiteral("popover.awayNote"));
    m_awayNote->setAlignment(Qt::AlignHCenter);
    m_awayNote->setWordWrap(true);
    m_awayNote->setText(PageStyle::localized("popover.away.body"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(StageCardModel::padding, StageCardModel::padding, StageCardModel::padding,
                               StageCardModel::padding);
    column->setSpacing(StageCardModel::spacing);
    column->addWidget(m_stageView);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(8, 0, 8, 8);
    texts->setSpacing(2);
    texts->addWidget(m_statusLine);
    texts->addWidget(m_awayNote);
    texts->addWidget(m_feedbackBox);
    column->addLayout(texts);

    // The generic parameter lets one handler serve publishers of different types. The published
    // value is ignored, as refresh() reads all its inputs afresh.
    auto changed = m_lifetime.whileAlive([this](const auto&) { refresh(); });
    PostureEngine& engine = m_services.engine;
    m_subscriptions.push_back(engine.state().sink(changed));
    // The drop changes with every sample; what the card writes of it, only by whole degrees.
    m_subscriptions.push_back(engine.drop().sink(m_lifetime.whileAlive([this](const std::optional<double>& drop) {
        // A drop going from 12.1 to 12.4 stays at 12 and stops here; going on to 12.6 it becomes
        // 13 and refreshes the card.
        if (shownDegrees(drop) != m_shownDrop)
            refresh();
    })));
    m_subscriptions.push_back(engine.slouchingSince().sink(changed));
    m_subscriptions.push_back(m_services.calibrator.status().sink(changed));
    m_subscriptions.push_back(m_services.settings.sensitivity.sink(changed));
    m_subscriptions.push_back(m_services.settings.customThreshold.sink(changed));
    // The pose changes up to 20 times a second and moves only the head.
    m_subscriptions.push_back(
        m_services.mirror.pose().sink(m_lifetime.whileAlive([this](const HeadPose&) { refreshStage(); })));
    m_subscriptions.push_back(m_services.pause.pausedUntil().sink(changed));
}

StageCard::~StageCard()
{
    // Ended first, so that nothing the mirror sets off below calls back into a card being torn
    // down. The second call evens out the mirror's count if the card goes while still shown.
    m_lifetime.end();
    setLive(false);
}

void StageCard::setLive(bool live)
{
    // A minimised window may tell its show without a hide first: count each showing once.
    if (live == m_live)
        return;
    m_live = live;
    if (live)
        m_services.mirror.viewShown();
    else
        m_services.mirror.viewHidden();
}

// Built anew from the services' present values at each call, so it can be ahead of what the
// widgets show until refresh() has run.
StageCardModel StageCard::model() const
{
    const PostureEngine& engine = m_services.engine;
    return StageCardModel(engine.state().value(), engine.drop().value(), m_services.settings.effectiveThreshold(),
                          m_services.calibrator.status().value());
}

QString StageCard::chipText() const
{
    return m_chip->text();
}

QString StageCard::readoutText() const
{
    // Tied to whether the readout is wanted, not to its opacity: the text is empty at once even
    // while the figures still fade out.
    return m_readout->isWanted() ? m_readout->value() : QString();
}

QString StageCard::limitText() const
{
    return m_readout->isWanted() ? m_readout->limit() : QString();
}

std::optional<double> StageCard::shownDegrees(const std::optional<double>& drop)
{
    // NaN is unequal to itself, so letting it through would make two equal sets of inputs differ
    // and defeat the comparison in refresh().
    if (!drop || !std::isfinite(*drop))
        return std::nullopt;
    return std::round(*drop);
}

StageCard::Inputs StageCard::inputs() const
{
    const PostureEngine& engine = m_services.engine;
    Inputs now;
    now.state = engine.state().value();
    now.degrees = shownDegrees(engine.drop().value());
    now.since = engine.slouchingSince().value();
    // Whole minutes, cut off and not rounded: 119 seconds count as 1. Outside a slouch, or without
    // a start, the value stays 0, so the passing clock alone makes no difference.
    if (now.state == PostureState::slouching && now.since)
        now.slouchMinutes = std::trunc(platform::RunLoop::main().now().timeIntervalSince(*now.since) / 60);
    now.calibration = m_services.calibrator.status().value();
    now.threshold = m_services.settings.effectiveThreshold();
    now.pausedUntil = m_services.pause.pausedUntil().value();
    return now;
}

void StageCard::refresh()
{
    // The engine republishes what did not change (the slouch's start with every sample): such
    // a publication changes nothing shown.
    const Inputs now = inputs();
    // m_worked is empty before the first call, and an empty optional equals no value, so the first
    // look is always worked out.
    if (m_worked == now)
        return;
    m_worked = now;
    ++m_looks;
    const PostureState state = m_services.engine.state().value();
    const CalibrationStatus::Case calibration = m_services.calibrator.status().value().kind();
    // A change of state or of the calibration's step eases in; the drop, the capture's
    // progress and the clock do not.
    const bool eased = isVisible() && m_shownState && (*m_shownState != state || m_shownCalibration != calibration);
    m_shownState = state;
    m_shownCalibration = calibration;
    m_shownDrop = shownDegrees(m_services.engine.drop().value());
    const StageCardModel card = model();
    refreshStage();
    m_chip->set(card.stateChip(), eased);
    // The figures are set before the readout is asked to appear, so it does not fade in with old
    // ones.
    m_readout->set(card, state);
    m_readout->setWanted(card.showsReadout());
    m_awayNote->setVisible(card.showsAwayNote());
    m_feedback->setStatus(m_services.calibrator.status().value());
    m_feedbackBox->setRevealed(card.showsCalibrationFeedback());
    const QString text = statusLineText();
    // Starts while the label still holds its old text and colour. If only the role changes, there
    // is no fade.
    if (eased && text != m_statusLine->text())
        m_statusFade->start();
    m_statusLine->setRole(StageCardModel::statusLineRole(state));
    if (text != m_statusLine->text())
        m_statusLine->setText(text);
    // Comes last because the readout's left edge depends on the width it has just been given.
    placeOverlays();
}

void StageCard::refreshStage()
{
    const StageCardModel::Stage stage =
        StageCardModel::stage(m_services.engine.state().value(), m_services.mirror.pose().value());
    // Reached for each pose as well as from refresh(); an equal stage leaves the head view alone.
    if (stage == m_stage)
        return;
    m_stage = stage;
    m_stageView->setStage(headStage(m_stage));
}

QString StageCard::statusLineText() const
{
    const PostureEngine& engine = m_services.engine;
    // The namespace is needed: inside the class, the plain name would find the statusLine()
    // getter, which takes no arguments.
    return QString::fromStdString(nulva::statusLine(engine.state().value(), engine.drop().value(),
                                                   engine.slouchingSince().value(), platform::RunLoop::main().now(),
                                                   m_services.pause.pausedUntil().value()));
}

// Bypasses the comparison in refresh(), since the text also depends on the present time, which the
// inputs hold only as minutes of a slouch. The text is replaced without a fade.
void StageCard::refreshStatusLine()
{
    const QString text = statusLineText();
    if (text != m_statusLine->text())
        m_statusLine->setText(text);
}

void StageCard::placeOverlays()
{
    m_chip->move(overlayInset, overlayInset);
    // In the head view's coordinates: a view 300 wide and a readout 60 wide give x = 300 - 8 - 60
    // = 232, leaving 8 on the right.
    m_readout->move(m_stageView->width() - overlayInset - m_readout->width(), overlayInset);
}

bool StageCard::eventFilter(QObject* watched, QEvent* event)
{
    // Qt has already applied the new geometry when these events arrive, so the sizes read here are
    // current. The events are passed on, not consumed.
    if (watched == m_stageView && event->type() == QEvent::Resize)
        placeOverlays();
    if (watched == m_statusLine && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        m_statusFade->follow();
    return QWidget::eventFilter(watched, event);
}

void StageCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setLive(true);
    // The timer does not run while the card is hidden, so a text that depends on the time may be
    // old by now.
    refreshStatusLine();
    // A second show without a hide between must not replace the running timer.
    if (!m_refresh.isActive())
        m_refresh = platform::RunLoop::main().scheduleRepeating(StageCardModel::statusRefreshSeconds,
                                                                m_lifetime.whileAlive([this] { refreshStatusLine(); }));
}

void StageCard::hideEvent(QHideEvent* event)
{
    // Only the timer stops. The subscriptions stay, so a hidden card still follows its services,
    // without easing.
    m_refresh.cancel();
    setLive(false);
    QWidget::hideEvent(event);
}

void StageCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The same surface colour that StatusFade lays over the line, so its veil blends into the
    // card.
    ContinuousCorners::paint(painter, QRectF(rect()), StageCardModel::cornerRadius,
                             Theme::color(ThemeColor::surface, this), Theme::color(PageStyle::cardBorder(), this));
}

// Defined here because turning a Chip pointer into a QWidget pointer needs the full class, which
// the header only declares; the same goes for readout().
QWidget* StageCard::chip() const
{
    return m_chip;
}

QWidget* StageCard::readout() const
{
    return m_readout;
}

double StageCard::chipChange() const
{
    // Reads 1 when the chip is at rest, and so does the status line's counterpart below.
    return m_chip->change();
}

double StageCard::statusLineChange() const
{
    return m_statusFade->progress();
}

} // namespace nulva
