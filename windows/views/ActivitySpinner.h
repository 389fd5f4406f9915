#pragma once

#include <QWidget>

class QVariantAnimation;

namespace nulva {

// The small indeterminate progress indicator: an arc turning once a second in the secondary
// text colour, only while shown.
class ActivitySpinner final : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 16;

    explicit ActivitySpinner(QWidget* parent = nullptr);

    bool isSpinning() const;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_turn;
};

} // namespace nulva
