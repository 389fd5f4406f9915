#pragma once

#include <QWidget>

class QLabel;

namespace nulva {

class NulvaSwitch;

// A setting that is on or off: its label, space, and a switch at the trailing end. The whole
// row is one click target (with the pointing hand while enabled); the switch carries the
// label for keyboard and assistive technologies.
class NulvaToggleRow final : public QWidget {
    Q_OBJECT

public:
    explicit NulvaToggleRow(const QString& label, QWidget* parent = nullptr);

    NulvaSwitch* toggle() const { return m_switch; }
    QLabel* label() const { return m_label; }
    bool isChecked() const;
    void setChecked(bool on);

signals:
    void toggled(bool on);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_label;
    NulvaSwitch* m_switch;
    bool m_pressed = false;
};

} // namespace nulva
