/*
 * Wraps a frameless line editor in a shape that the outer widget paints itself. The layout's left
 * margin keeps room for the symbol, which is painted and is not a child widget. Both size hints
 * add the same margins to the editor's own hints, so the reserved room and the reported size
 * agree.
 */
#include "ui/theme/NulvaTextField.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

#include "ui/style/ButtonLook.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"

namespace nulva {

NulvaTextField::NulvaTextField(const QFont& font, std::string symbol, QWidget* parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_edit(new QLineEdit(this))
{
    m_edit->setFrame(false);
    m_edit->setFont(font);
    // The field's own shape is the background; the editor draws none of its own (its other
    // colours still follow the window's palette).
    QPalette palette = m_edit->palette();
    // Changes only the Base role in a copy of the editor's palette, so the painted shape shows
    // through behind the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(palette);
    auto* layout = new QHBoxLayout(this);
    // Without a symbol the text starts at 8; with one it starts at 8 + 12 + 8 = 28.
    const int leading = padding + (m_symbol.empty() ? 0 : symbolSize + spacing);
    layout->setContentsMargins(leading, 0, padding, 0);
    layout->addWidget(m_edit);
    // Focus given to the field goes on to the editor, so callers can treat the field as the
    // control.
    setFocusProxy(m_edit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QRectF NulvaTextField::symbolRect() const
{
    if (m_symbol.empty())
        return {};
    // Centred in the current height: at 32 the top is (32 - 12) / 2 = 10.
    return {qreal(padding), (height() - symbolSize) / 2.0, qreal(symbolSize), qreal(symbolSize)};
}

QSize NulvaTextField::sizeHint() const
{
    const QSize edit = m_edit->sizeHint();
    const QMargins margins = layout()->contentsMargins();
    return {edit.width() + margins.left() + margins.right(), std::max(int(ButtonLook::controlHeight), edit.height())};
}

QSize NulvaTextField::minimumSizeHint() const
{
    const QMargins margins = layout()->contentsMargins();
    return {margins.left() + margins.right() + m_edit->minimumSizeHint().width(), int(ButtonLook::controlHeight)};
}

void NulvaTextField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ContinuousCorners::paint(painter, QRectF(rect()), ButtonLook::controlCornerRadius,
                             Theme::color(ThemeColor::background, this), Theme::color(ThemeColor::border, this));
    if (!m_symbol.empty())
        Symbols::paint(painter, symbolRect(), m_symbol, symbolSize, Theme::color(ThemeColor::tertiaryText, this));
}

} // namespace nulva
