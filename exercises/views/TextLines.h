#pragma once

#include <QString>
#include <QWidget>

#include "ui/style/ThemeColor.h"

namespace nulva {

// Text of the player, centred, broken into at most a given number of lines of the widget's
// width, the last one cut with an ellipsis; each line as high as the font's own height (not
// Qt's rounded-up line spacing, which would not leave the page its 572 points). The colour
// follows the window's appearance; the accessible name is the whole text.
class TextLines final : public QWidget {
    Q_OBJECT

public:
    TextLines(const QFont& font, ThemeColor role, int maximumLines, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // The lines drawn, after breaking and cutting.
    const QStringList& lines() const { return m_lines; }
    void setRole(ThemeColor role);
    ThemeColor role() const { return m_role; }

    // The height of one line of font.
    static int lineHeight(const QFont& font);
    // text broken into at most maximumLines lines of width, the last cut with an ellipsis when
    // more would follow.
    static QStringList breakLines(const QString& text, const QFont& font, int width, int maximumLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();

    ThemeColor m_role;
    int m_maximumLines;
    QString m_text;
    QStringList m_lines;
};

} // namespace nulva
