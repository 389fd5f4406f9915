#pragma once

#include <functional>

#include <QString>
#include <QWidget>

namespace nulva {

class PopoverPageHeader;

// A page that is not built yet: its real header with a neutral title and a way back home,
// and nothing else.
class PopoverPagePlaceholder final : public QWidget {
    Q_OBJECT

public:
    PopoverPagePlaceholder(const QString& title, std::function<void()> back, QWidget* parent = nullptr);

    PopoverPageHeader* header() const { return m_header; }

private:
    PopoverPageHeader* m_header;
};

} // namespace nulva
