#pragma once

#include <optional>
#include <string>

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace nulva {

class ThemedLabel;

// One setting: its symbol on a small green tile, its title and an optional detail line, and
// its control at the trailing end (labelled with the title for assistive technologies). The
// texts are shown as given (already localised).
class SettingRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 12;
    static constexpr int iconSide = 26;

    // Takes control over.
    SettingRow(std::string symbol, const QString& title, const std::optional<QString>& detail, QWidget* control,
               QWidget* parent = nullptr);

    const std::string& symbol() const { return m_symbol; }
    QWidget* icon() const { return m_icon; }
    ThemedLabel* titleLabel() const { return m_title; }
    // Null while the row has never had a detail; hidden while it has none.
    ThemedLabel* detailLabel() const { return m_detail; }
    // A detail that changes with what the row shows (a service's message); none hides it.
    void setDetail(const std::optional<QString>& detail);
    QWidget* control() const { return m_control; }

private:
    std::string m_symbol;
    QWidget* m_icon;
    QVBoxLayout* m_texts;
    ThemedLabel* m_title;
    ThemedLabel* m_detail = nullptr;
    QWidget* m_control;
};

// The hairline between the rows of a section, starting past the rows' icons.
class SettingsDivider final : public QWidget {
    Q_OBJECT

public:
    static constexpr int leadingInset = 50;

    explicit SettingsDivider(QWidget* parent = nullptr);
};

} // namespace nulva
