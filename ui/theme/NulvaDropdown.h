#pragma once

#include <vector>

#include <QString>
#include <QToolButton>
#include <QVariant>

#include "ui/theme/AnimatedValue.h"

class QMenu;

namespace nulva {

// A choice among a few options: a face showing the selected option's title and a chevron,
// and a menu of every option with a check mark on the selected one. The face is as wide as
// its content; track-coloured with a border at rest, raised with the strong border while
// hovered. Choosing an option (the selected one too) emits chosen with its value; the
// caller stores it and sets the selection.
class NulvaDropdown final : public QToolButton {
    Q_OBJECT

public:
    struct Option {
        QVariant value;
        // Shown as it is: display text, not a key.
        QString title;
    };

    static constexpr int padding = 12;
    static constexpr int spacing = 4;
    static constexpr int chevronSize = 10;

    NulvaDropdown(std::vector<Option> options, const QVariant& selection, QWidget* parent = nullptr);

    const std::vector<Option>& options() const { return m_options; }
    void setOptions(std::vector<Option> options);
    const QVariant& selection() const { return m_selection; }
    void setSelection(const QVariant& selection);
    // The title of the first option equal to the selection; empty when none is.
    QString faceTitle() const;

    bool isHovering() const { return m_isHovering; }
    bool showsHover() const { return m_isHovering && isEnabled(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void chosen(const QVariant& value);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildMenu();
    void syncChecks();

    std::vector<Option> m_options;
    QVariant m_selection;
    QMenu* m_menu;
    bool m_isHovering = false;
    AnimatedValue m_hover;
};

} // namespace nulva
