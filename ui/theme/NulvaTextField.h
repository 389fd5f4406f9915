#pragma once

#include <string>

#include <QWidget>

class QLineEdit;

namespace nulva {

// A text field with the interface's look: a rounded shape (radius 7) of the background
// colour with a 1-point border, 8 points of padding each side, at least 32 high, and an
// optional leading symbol of 12 pixels in the tertiary colour (no gap for it without one).
class NulvaTextField final : public QWidget {
    Q_OBJECT

public:
    static constexpr int symbolSize = 12;
    static constexpr int padding = 8;
    static constexpr int spacing = 8;

    NulvaTextField(const QFont& font, std::string symbol = {}, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    const std::string& symbol() const { return m_symbol; }
    // Where the symbol is drawn; empty without one.
    QRectF symbolRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
    QLineEdit* m_edit;
};

} // namespace nulva
