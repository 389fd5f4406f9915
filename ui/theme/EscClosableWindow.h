#pragma once

#include <QWidget>

namespace nulva {

// A top-level window that Escape closes the way its close button does: through close(), so
// a closeEvent that refuses keeps it open.
class EscClosableWindow : public QWidget {
    Q_OBJECT

public:
    explicit EscClosableWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace nulva
