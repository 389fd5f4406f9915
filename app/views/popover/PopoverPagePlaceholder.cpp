/*
 * Builds a page from a header, whose back button runs the given callback, and a stretch beneath
 * it.
 */
#include "app/views/popover/PopoverPagePlaceholder.h"

#include <QBoxLayout>

#include "platform/foundation/Bundle.h"
#include "ui/theme/PopoverPageHeader.h"

namespace nulva {

PopoverPagePlaceholder::PopoverPagePlaceholder(const QString& title, std::function<void()> back, QWidget* parent)
    : QWidget(parent)
{
    PopoverPageHeader::Leading leading;
    leading.symbol = "chevron.left";
    leading.label = QString::fromStdString(platform::Bundle::main().localizedString("header.back"));
    leading.identifier = QStringLiteral("popover.header.back");
    leading.action = std::move(back);
    // The header is made only after leading is filled in, because leading is moved into it
    // together with the callback.
    m_header = new PopoverPageHeader(title, std::nullopt, std::move(leading), true, nullptr, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    // The stretch takes the spare height, which keeps the header at the top.
    column->addStretch(1);
}

} // namespace nulva
