#pragma once

#include <QWidget>

class QVBoxLayout;

namespace nulva {

// The card every group of content sits on: a rounded rectangle (radius 16, continuous
// corners) of the surface colour with a 1-point border inside its edge, the content padded
// by padding on every side. At increased contrast the border is the strong one.
class NulvaCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 16;

    explicit NulvaCard(int padding, QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return m_layout; }

    // The desktop's increased-contrast setting, set by the caller.
    void setIncreasedContrast(bool on);
    bool hasIncreasedContrast() const { return m_increasedContrast; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
    bool m_increasedContrast = false;
};

} // namespace nulva
