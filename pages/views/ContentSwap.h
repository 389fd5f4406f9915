#pragma once

#include <QWidget>

#include "ui/theme/AnimatedValue.h"

namespace nulva {

// Content that gives way to other content: the old content's picture fades out over the new
// while the box's height springs from the old content's to the new one's, with the cards'
// spring (response 0.5 s, damping 0.9; a millisecond under Reduce Motion).
class ContentSwap final : public QWidget {
    Q_OBJECT

public:
    explicit ContentSwap(QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    // Takes ownership of next and lets the old content go: animated, or at once.
    void setContent(QWidget* next, bool animated);
    // 0 at the old content's height ... 1 at the new one's (a spring may pass 1 for a moment).
    double progress() const { return m_progress.value(); }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int contentHeight(int width) const;
    void apply();

    QWidget* m_content = nullptr;
    int m_fromHeight = 0;
    AnimatedValue m_progress;
};

} // namespace nulva
