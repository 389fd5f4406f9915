#pragma once

#include <QWidget>

#include "exercises/FinishedValues.h"

namespace nulva {

// The finished routine's card of the neck load: "NECK LOAD", then the load before, an arrow
// and the load after, each in its band's colour. One accessible element.
class FinishedLoadCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 8;
    static constexpr qreal cornerRadius = 10;

    explicit FinishedLoadCard(QWidget* parent = nullptr);

    void present(const FinishedValues::LoadCard& card);
    const FinishedValues::LoadCard& card() const { return m_card; }
    // The caption as drawn: upper-cased by the interface language's rules.
    const QString& caption() const { return m_caption; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QFont figureFont();

    FinishedValues::LoadCard m_card;
    QString m_caption;
};

} // namespace nulva
