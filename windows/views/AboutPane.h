#pragma once

#include <vector>

#include <QAbstractButton>

#include "ui/theme/AnimatedValue.h"
#include "windows/AboutLinks.h"
#include "windows/views/PaneScaffold.h"

namespace ravozozerir {
class UpdateChecker;
}

namespace nulva {

class ActivitySpinner;
class NulvaPrimaryButton;
class NulvaSecondaryButton;
class ThemedLabel;

// One outside link of the About pane: symbol, title and an outward arrow; a faint accent fill
// while hovered. A click hands the address to the desktop (browser or mail program).
class AboutLinkRow final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int padding = 8;
    static constexpr int spacing = 12;
    static constexpr qreal cornerRadius = 7;

    explicit AboutLinkRow(AboutLink link, QWidget* parent = nullptr);

    const AboutLink& link() const { return m_link; }
    bool isHovering() const { return m_hovering; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AboutLink m_link;
    bool m_hovering = false;
    AnimatedValue m_hover;
};

// The About pane: who made Nulva and which version this is, the update check with the one
// button that fits its state, the outside links and the copyright. Leaving the pane (a tab
// change, the window closing) drops a check that is still running.
class AboutPane final : public PaneScaffold {
    Q_OBJECT

public:
    // checker null: the shared one.
    explicit AboutPane(ravozozerir::UpdateChecker* checker = nullptr, QWidget* parent = nullptr);
    ~AboutPane() override;

    ThemedLabel* statusLabel() const { return m_status; }
    ActivitySpinner* spinner() const { return m_spinner; }
    NulvaPrimaryButton* installButton() const { return m_install; }
    NulvaSecondaryButton* checkButton() const { return m_check; }
    const std::vector<AboutLinkRow*>& linkRows() const { return m_links; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void act();

    ravozozerir::UpdateChecker& m_checker;
    ThemedLabel* m_status;
    ActivitySpinner* m_spinner;
    NulvaPrimaryButton* m_install;
    NulvaSecondaryButton* m_check;
    std::vector<AboutLinkRow*> m_links;
};

} // namespace nulva
