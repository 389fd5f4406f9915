#pragma once

#include <QLabel>

#include "ui/style/ThemeColor.h"

namespace nulva {

// A label in a theme font whose text colour follows the appearance of its window.
class ThemedLabel final : public QLabel {
    Q_OBJECT

public:
    ThemedLabel(const QFont& font, ThemeColor role, QWidget* parent = nullptr);

    ThemeColor role() const { return m_role; }
    void setRole(ThemeColor role);

    // Gives every figure the width of the widest one, so counts do not jitter (the font has
    // no tabular figures of its own here). One line of plain text.
    void setMonospacedDigits(bool on);
    bool hasMonospacedDigits() const { return m_monospacedDigits; }
    // The width of text drawn that way.
    int monospacedWidth(const QString& text) const;

    // One line of plain text, shortened with "…" where it does not fit rather than cut; it then
    // asks no more width than the ellipsis. ElideNone (the default) draws as a QLabel does.
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return m_elideMode; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColor();

    ThemeColor m_role;
    bool m_monospacedDigits = false;
    Qt::TextElideMode m_elideMode = Qt::ElideNone;
};

} // namespace nulva
