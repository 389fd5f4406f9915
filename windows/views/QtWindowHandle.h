#pragma once

#include <memory>
#include <string>

#include <QPointer>
#include <QString>

#include "platform/appkit/qt/QtWindowPort.h"
#include "windows/WindowHandle.h"

namespace nulva {

// A window owner's handle on a toolkit window; each window says in its destructor how it goes.
template <class View>
class QtWindowHandle : public WindowHandle {
public:
    explicit QtWindowHandle(View* view)
        : m_view(view)
    {
    }

    std::shared_ptr<platform::WindowPort> port() override { return platform::QtWindowPort::of(m_view); }
    void setTitle(const std::string& title) override
    {
        if (m_view)
            m_view->setWindowTitle(QString::fromStdString(title));
    }
    void close() override
    {
        if (m_view)
            m_view->close();
    }

protected:
    QPointer<View> m_view;
};

} // namespace nulva
