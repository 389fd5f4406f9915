#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QString>
#include <QWidget>

class QShortcut;
class QVBoxLayout;

namespace nulva {

class NulvaDivider;
class NulvaIconButton;
class ThemedLabel;

// The header of the statistics and player pages: an optional back or close button, the
// title with an optional subtitle, and optional controls at the trailing end; 52 high.
class PopoverPageHeader final : public QWidget {
    Q_OBJECT

public:
    // The back or close button. Escape runs its action too.
    struct Leading {
        std::string symbol;
        // Tooltip and accessible name.
        QString label;
        // The button's object name.
        QString identifier;
        std::function<void()> action;
    };

    // trailing may be null; the header takes ownership.
    PopoverPageHeader(const QString& title, const std::optional<QString>& subtitle, std::optional<Leading> leading,
                      bool showsDivider, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    static constexpr int fixedHeight = 52;

    // The line under the title; none hides it.
    void setSubtitle(const std::optional<QString>& subtitle);

    NulvaIconButton* leadingButton() const { return m_leadingButton; }
    QWidget* trailing() const { return m_trailing; }
    bool showsDivider() const { return m_divider != nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void runLeading();

    std::optional<Leading> m_leading;
    NulvaIconButton* m_leadingButton = nullptr;
    QVBoxLayout* m_titleBlock = nullptr;
    ThemedLabel* m_subtitle = nullptr;
    QWidget* m_trailing;
    NulvaDivider* m_divider = nullptr;
    QShortcut* m_escape = nullptr;
};

} // namespace nulva
