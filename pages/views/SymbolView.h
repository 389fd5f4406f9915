#pragma once

#include <string>

#include <QWidget>

#include "ui/style/ThemeColor.h"

namespace nulva {

// One symbol of the icon font in a colour role, centred in its frame.
class SymbolView final : public QWidget {
    Q_OBJECT

public:
    SymbolView(std::string symbol, qreal size, ThemeColor role, QWidget* parent = nullptr);

    const std::string& symbol() const { return m_symbol; }
    ThemeColor role() const { return m_role; }
    void setSymbol(std::string symbol);
    void setRole(ThemeColor role);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
    qreal m_size;
    ThemeColor m_role;
};

} // namespace nulva
