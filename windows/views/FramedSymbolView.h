#pragma once

#include <string>

#include <QWidget>

#include "ui/style/ThemeColor.h"

namespace nulva {

// One symbol of the symbol table, centred in a fixed frame, in a theme colour.
class FramedSymbolView final : public QWidget {
    Q_OBJECT

public:
    FramedSymbolView(std::string symbol, qreal size, ThemeColor role, QSize frame, QWidget* parent = nullptr);

    const std::string& symbol() const { return m_symbol; }
    ThemeColor role() const { return m_role; }
    void setRole(ThemeColor role);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
    qreal m_size;
    ThemeColor m_role;
};

} // namespace nulva
