#pragma once

#include <vector>

#include <QImage>
#include <QWidget>

#include "platform/combine/Combine.h"
#include "pages/NeckLoadCardModel.h"
#include "ui/theme/AnimatedValue.h"
#include "ui/theme/KeptPicture.h"

namespace nulva {

class NulvaCard;
class PostureEngine;
class SymbolView;
class ThemedLabel;

// The track under the load figure: the band gradient, revealed from the left up to the load,
// the band ticks, and a knob ringed in the load's band colour. The fill eases over 0.4 s.
class LoadTrack final : public QWidget {
    Q_OBJECT

public:
    explicit LoadTrack(QWidget* parent = nullptr);

    void setLoad(double load);
    LoadTrackGeometry geometry() const;
    double drawnFraction() const { return m_fraction.value(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QImage knobShadow(const QSizeF& knobSize, qreal ratio);

    double m_load = 0;
    AnimatedValue m_fraction;
    // For the scale; the knob keeps its size.
    KeptPicture<qreal, QImage> m_shadow;
};

// The neck load as the engine publishes it: caption with its help, the band pill (which
// springs to a new band), the percentage beside the track, the head's weight while tracked,
// and the forecast.
class NeckLoadCard final : public QWidget {
    Q_OBJECT

public:
    // engine outlives the card.
    explicit NeckLoadCard(PostureEngine& engine, QWidget* parent = nullptr);
    ~NeckLoadCard() override;

    NeckLoadCardModel model() const;
    ThemedLabel* percentLabel() const { return m_percent; }
    LoadTrack* track() const { return m_track; }
    // The pill's text and colour.
    QString bandText() const { return m_bandText; }
    QWidget* bandPill() const;
    // How far the pill has come from the last band to the new one (0 ... 1).
    double bandChange() const;
    ThemedLabel* weightLabel() const { return m_weightText; }
    ThemedLabel* forecastLabel() const { return m_forecastText; }
    SymbolView* forecastSymbol() const { return m_forecastSymbol; }
    QWidget* weightLine() const { return m_weightLine; }

private:
    class BandPill;

    void refresh();

    PostureEngine& m_engine;
    NulvaCard* m_card;
    BandPill* m_pill;
    ThemedLabel* m_percent;
    LoadTrack* m_track;
    QWidget* m_weightLine;
    SymbolView* m_weightSymbol;
    ThemedLabel* m_weightText;
    SymbolView* m_forecastSymbol;
    ThemedLabel* m_forecastText;
    QString m_bandText;
    std::vector<platform::AnyCancellable> m_subscriptions;
};

} // namespace nulva
