#pragma once

#include <optional>

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace nulva {

class NulvaCard;
class ThemedLabel;

// A group of settings: an optional small upper-case title, the content (on a card without
// padding when carded), and an optional footnote. The texts are shown as given (already
// localised).
class SettingsSection final : public QWidget {
    Q_OBJECT

public:
    SettingsSection(const std::optional<QString>& title, const std::optional<QString>& footer, bool carded,
                    QWidget* parent = nullptr);

    // The content goes here: the card's column when carded, else the section's own.
    QVBoxLayout* contentLayout() const { return m_content; }
    bool isCarded() const { return m_card != nullptr; }
    // Null when absent.
    ThemedLabel* titleLabel() const { return m_title; }
    ThemedLabel* footerLabel() const { return m_footer; }
    NulvaCard* card() const { return m_card; }

private:
    ThemedLabel* m_title = nullptr;
    ThemedLabel* m_footer = nullptr;
    NulvaCard* m_card = nullptr;
    QVBoxLayout* m_content = nullptr;
};

} // namespace nulva
