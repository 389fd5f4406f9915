/*
 * Builds three round buttons in a row and forwards each click to the handler at the same position.
 * Symbols and captions come later, through present, which refreshes the same buttons and never
 * rebuilds them.
 */
#include "exercises/views/PlayerControls.h"

#include <QBoxLayout>

#include "exercises/views/RoundControl.h"

namespace nulva {

PlayerControls::PlayerControls(Actions actions, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    // Same order as sizes and m_buttons: the index ties a handler to its button.
    const std::function<void()> handlers[] = {std::move(actions.toggleVoice), std::move(actions.pauseOrResume),
                                              std::move(actions.skip)};
    const int sizes[] = {38, 52, 38};
    for (int i = 0; i < 3; ++i) {
        auto* button = new RoundControl(sizes[i], i == 1, this);
        // The lambda keeps its own copy of the handler, since the array ends with the constructor.
        // An empty handler makes the click do nothing.
        connect(button, &QAbstractButton::clicked, this, [handler = handlers[i]] {
            if (handler)
                handler();
        });
        row->addWidget(button, 0, Qt::AlignTop);
        m_buttons[std::size_t(i)] = button;
    }
}

void PlayerControls::present(const std::array<PlayerControlValues::RoundControl, 3>& controls)
{
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const auto& control = controls[i];
        RoundControl* button = m_buttons[i];
        button->setObjectName(QString::fromStdString(control.identifier));
        button->setFace(control.symbol, QString::fromStdString(control.caption));
        button->setToolTip(QString::fromStdString(control.tooltip));
        button->setValue(QString::fromStdString(control.value));
    }
}

} // namespace nulva
