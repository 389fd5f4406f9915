/*
 * Drives the onboarding window from the model's step. The buttons only ask the model to go back or
 * advance; the view follows the step, and showStep then swaps the page and updates the buttons and
 * the dots together. For a cross-fade the old page is captured as a picture in a label over the
 * scroll area, so the real page can be deleted at once while its picture fades.
 */
#include "windows/views/OnboardingFlowView.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/NulvaDivider.h"
#include "ui/theme/NulvaPrimaryButton.h"
#include "ui/theme/NulvaScrollBarStyle.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"
#include "windows/OnboardingPages.h"
#include "windows/views/Bindings.h"
#include "windows/views/CalibrateStep.h"
#include "windows/views/Localized.h"
#include "windows/views/OnboardingStepIndicator.h"
#include "windows/views/OnboardingSteps.h"

namespace nulva {

namespace {

constexpr int stepChangeMilliseconds = 180;

// The footer's bar: the surface colour, a divider along the top, and the step dots kept in
// the middle whatever the buttons' widths.
class OnboardingFooterBar final : public QWidget {
public:
    // The dots become a plain child of the bar, outside its layout, so the widths of the buttons
    // cannot push them aside.
    explicit OnboardingFooterBar(QWidget* centre)
        : m_centre(centre)
    {
        ThemeGround::set(this, ThemeColor::surface);
        m_centre->setParent(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::color(ThemeColor::surface, this));
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const QSize size = m_centre->sizeHint();
        // In a bar 600 wide, dots 80 wide start at (600 - 80) / 2 = 260. The 1 added to the
        // vertical position puts them a pixel below the exact middle.
        m_centre->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2 + 1, size.width(),
                              size.height());
        // The divider and the buttons join the bar after the dots and would otherwise lie above
        // them.
        m_centre->raise();
    }

private:
    QWidget* m_centre;
};

} // namespace

OnboardingFlowView::OnboardingFlowView(OnboardingModel& model, const WindowServices& services, WindowShell& shell,
                                       QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_services(services)
    , m_shell(shell)
    , m_scroll(new QScrollArea)
    , m_back(new NulvaSecondaryButton(localized("onboarding.previous")))
    , m_primary(new NulvaPrimaryButton(QString()))
    , m_indicator(new OnboardingStepIndicator(model.step.value()))
    , m_fade(new QLabel(this))
    , m_fadeOpacity(new QGraphicsOpacityEffect(m_fade))
    , m_fadeOut(this, 0, [this] {
        // Applies the animated value to the label. At 0.001 or less the fade counts as finished,
        // and hiding the label is also what makes isCrossFading false.
        m_fadeOpacity->setOpacity(m_fadeOut.value());
        if (m_fadeOut.value() <= 0.001)
            m_fade->hide();
    })
{
    setObjectName(QStringLiteral("onboarding.flow"));
    setFixedSize(width, height);

    m_scroll->setObjectName(QStringLiteral("onboarding.page"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NulvaScrollBarStyle::apply(m_scroll);
    // Neither the viewport nor the scroll area fills its background, so the colour painted by
    // paintEvent shows behind the page.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);

    m_back->setObjectName(QStringLiteral("onboarding.toolbar.back"));
    m_footer = new OnboardingFooterBar(m_indicator);
    m_footer->setObjectName(QStringLiteral("onboarding.footer"));
    auto* footerColumn = new QVBoxLayout(m_footer);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn->setSpacing(0);
    footerColumn->addWidget(new NulvaDivider);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 12, 24, 12);
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    buttons->addWidget(m_primary);
    footerColumn->addLayout(buttons);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_scroll, 1);
    column->addWidget(m_footer);

    m_fade->setGraphicsEffect(m_fadeOpacity);
    m_fade->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade->hide();

    connect(m_back, &QPushButton::clicked, this, [this] { m_model.back(); });
    connect(m_primary, &QPushButton::clicked, this, [this] { m_model.advance(); });
    // Comes last because showStep needs the scroll area, the buttons and the dots. m_shown is
    // empty until a first step has been shown, so that one appears without a fade.
    follow(this, model.step, [this](OnboardingModel::Step step) { showStep(step, m_shown.has_value()); });
}

OnboardingFlowView::~OnboardingFlowView() = default;

bool OnboardingFlowView::isCrossFading() const
{
    return m_fade->isVisible();
}

void OnboardingFlowView::triggerPrimary()
{
    // Goes through click(), so a key press takes the same path as the mouse and does nothing while
    // the button is disabled.
    m_primary->click();
}

QWidget* OnboardingFlowView::makePage(OnboardingModel::Step step)
{
    switch (step) {
    case OnboardingModel::Step::welcome: return new WelcomeStep;
    case OnboardingModel::Step::basics: return new BasicsStep(m_model, m_shell);
    case OnboardingModel::Step::permissions: return new PermissionsStep(m_services);
    case OnboardingModel::Step::calibrate: return new CalibrateStep(m_services);
    case OnboardingModel::Step::preferences: return new PreferencesStep(m_services.settings);
    }
    // A step without a case gets an empty page, so showStep never has to handle null.
    return new QWidget;
}

void OnboardingFlowView::showStep(OnboardingModel::Step step, bool animated)
{
    // A step that is already shown is ignored, so its page is not rebuilt and keeps its state.
    if (m_shown == step)
        return;
    m_shown = step;

    const bool reduceMotion = AccessibilityOptions::shared().reduceMotion.value();
    // A fade needs an old page, a visible view and motion allowed; otherwise the pages change at
    // once.
    if (animated && !reduceMotion && m_page && isVisible()) {
        // The old page, as it looks now, fades out over the new one.
        m_fade->setPixmap(grab(m_scroll->geometry()));
        m_fade->setGeometry(m_scroll->geometry());
        m_fadeOpacity->setOpacity(1);
        // An earlier fade may have left the value near 0 or be still under way. Starting again
        // from 1 gives the new picture the full 180 ms.
        m_fadeOut.set(1);
        m_fade->show();
        m_fade->raise();
        m_fadeOut.animateTo(0, stepChangeMilliseconds, QEasingCurve::InOutQuad);
    }

    // The old page goes now: a step left stops what it runs (the countdown) at once.
    delete m_scroll->takeWidget();
    // takeWidget gives up the old holder, so deleting it removes the page inside as well; on the
    // first step it returns null and the delete does nothing. Until makePage returns below, m_page
    // still points at the deleted page and must not be used.
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(0);
    // The equal stretches above and below centre a page shorter than the viewport; a taller one
    // leaves them no room and scrolls.
    layout->addStretch(1);
    m_page = makePage(step);
    layout->addWidget(m_page);
    layout->addStretch(1);
    m_scroll->setWidget(holder);
    // Each page starts at its top, wherever the one before was scrolled to.
    m_scroll->verticalScrollBar()->setValue(0);

    m_back->setVisible(showsBackButton(step));
    // The namespace is needed: inside this class the plain name finds the member primaryButton(),
    // which takes no step.
    const OnboardingPrimaryButton primary = nulva::primaryButton(step);
    m_primary->setText(localized(primary.titleKey));
    // One button serves all the steps and its object name changes with them, so a search by name
    // finds it only on the matching step.
    m_primary->setObjectName(QString::fromLatin1(primary.identifier));
    m_indicator->setStep(step);
}

void OnboardingFlowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(ThemeColor::background, this));
}

void OnboardingFlowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A hidden label can be left as it is, since showStep sets its geometry before each fade.
    if (m_fade->isVisible())
        m_fade->setGeometry(m_scroll->geometry());
}

} // namespace nulva
