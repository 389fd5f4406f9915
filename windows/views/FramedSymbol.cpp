/*
 * Builds a SymbolView, fixes its size to the frame and returns it without a parent.
 */
#include "windows/views/FramedSymbol.h"

#include "pages/views/SymbolView.h"

namespace nulva {

QWidget* framedSymbol(std::string symbol, qreal size, ThemeColor role, QSize frame)
{
    auto* view = new SymbolView(std::move(symbol), size, role);
    view->setFixedSize(frame);
    return view;
}

} // namespace nulva
