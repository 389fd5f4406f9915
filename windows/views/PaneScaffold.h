#pragma once

#include <optional>

#include <QScrollArea>

class QVBoxLayout;

namespace nulva {

class ThemedLabel;

// The frame of every settings pane: a vertical scroll view over the whole detail area holding
// the pane's title (and subtitle) and then its content, 16 apart, padded 24 across and 16 down.
class PaneScaffold : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int spacing = 16;
    static constexpr int horizontalPadding = 24;
    static constexpr int verticalPadding = 16;

    // Texts already localised.
    PaneScaffold(const QString& title, const std::optional<QString>& subtitle, QWidget* parent = nullptr);

    // Where the pane puts its sections, top to bottom.
    QVBoxLayout* contentLayout() const { return m_content; }
    void addContent(QWidget* widget);

    ThemedLabel* titleLabel() const { return m_title; }
    ThemedLabel* subtitleLabel() const { return m_subtitle; }

private:
    QVBoxLayout* m_content;
    ThemedLabel* m_title;
    ThemedLabel* m_subtitle = nullptr;
};

} // namespace nulva
