#pragma once

#include <functional>
#include <string>

#include <QLocale>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/combine/Combine.h"
#include "platform/foundation/NotificationCenter.h"

namespace nulva {

// The root of the popover's and the windows' content: builds it from a factory in the
// stored interface language, and builds it afresh, with every string looked up again, when
// that language changes and when the desktop's accessibility display options change.
class NulvaLocalizedRoot final : public QWidget {
public:
    // Makes the content for a locale; the root takes ownership.
    using Factory = std::function<QWidget*(const QLocale& locale)>;

    // The stored interface language, as the shell keeps it.
    struct Language {
        // Makes the stored language the one every lookup uses; returns its code ("de").
        std::function<std::string()> apply;
        // Calls the handler after each change of the stored language, while the token lives.
        std::function<platform::ObserverToken(std::function<void()>)> observe;
    };

    NulvaLocalizedRoot(Language language, Factory factory, QWidget* parent = nullptr);
    ~NulvaLocalizedRoot() override;

    QWidget* content() const { return m_content; }
    // The language code and the accessibility epoch, "de-0" for German at start.
    QString identity() const;
    int accessibilityEpoch() const { return m_epoch; }

    // Builds the content again (the language and the epoch as they are).
    void rebuild();

private:
    Language m_language;
    Factory m_factory;
    QPointer<QWidget> m_content;
    QString m_code;
    int m_epoch = 0;
    platform::ObserverToken m_languageObserver;
    platform::AnyCancellable m_accessibilityObserver;
};

} // namespace nulva
