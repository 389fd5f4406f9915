#pragma once

#include <QWidget>

namespace nulva {

// A hairline across the width it is given, one pixel high; the stronger border colour at
// increased contrast.
class NulvaDivider final : public QWidget {
    Q_OBJECT

public:
    explicit NulvaDivider(QWidget* parent = nullptr);

    // The desktop's increased-contrast setting, set by the caller.
    void setIncreasedContrast(bool on);
    bool hasIncreasedContrast() const { return m_increasedContrast; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_increasedContrast = false;
};

} // namespace nulva
