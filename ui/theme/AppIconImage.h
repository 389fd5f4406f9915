#pragma once

#include <QWidget>

namespace nulva {

// The application's icon, size × size: the "AppIcon" drawing of the resource folder, or,
// without it, the "BrandGlyph" drawing a fifth of the size in from every edge. Decoration
// only: it takes no focus and no clicks.
class AppIconImage final : public QWidget {
    Q_OBJECT

public:
    explicit AppIconImage(int size, QWidget* parent = nullptr);

    // The drawing in use ("AppIcon" or "BrandGlyph") and the square it fills; empty when
    // neither is there.
    QString drawing() const { return m_drawing; }
    QRectF drawingRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    QString m_drawing;
    QString m_path;
};

} // namespace nulva
