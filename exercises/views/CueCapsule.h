#pragma once

#include <QString>
#include <QWidget>

#include "exercises/PlayerValues.h"
#include "ui/theme/AnimatedValue.h"

namespace nulva {

// The pill that carries the phase line, in one of three tones. A new text fades in over the
// old one in 0.2 s. Its object name is "player.cue".
class CueCapsule final : public QWidget {
    Q_OBJECT

public:
    using Tone = PlayerValues::CueTone;

    static constexpr int fadeMilliseconds = 200;
    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 4;

    explicit CueCapsule(QWidget* parent = nullptr);

    void present(const QString& text, Tone tone);
    const QString& text() const { return m_text; }
    Tone tone() const { return m_tone; }
    // How far the new text has come in (1: the old one is gone).
    double fade() const { return m_fade.value(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Face {
        QString text;
        Tone tone = Tone::plain;
    };

    QSize faceSize(const QString& text) const;
    void paintFace(QPainter& painter, const Face& face, qreal opacity) const;

    QString m_text;
    Tone m_tone = Tone::plain;
    Face m_previous;
    AnimatedValue m_fade;
};

} // namespace nulva
