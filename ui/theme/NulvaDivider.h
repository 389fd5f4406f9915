#pragma once

#include <QWidget>

namespace nulva {

// A hairline across the width it is given, one pixel high.
class NulvaDivider final : public QWidget {
    Q_OBJECT

public:
    explicit NulvaDivider(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace nulva
