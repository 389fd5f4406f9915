#include "app/views/NulvaLocalizedRoot.h"

#include <QVBoxLayout>

#include "app/UILanguage.h"
#include "platform/foundation/UserDefaults.h"
#include "ui/style/AccessibilityOptions.h"

namespace nulva {

NulvaLocalizedRoot::NulvaLocalizedRoot(Factory factory, QWidget* parent)
    : QWidget(parent)
    , m_factory(std::move(factory))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();

    QPointer<NulvaLocalizedRoot> self(this);
    m_languageObserver = platform::NotificationCenter::defaultCenter().addObserver(
        languageChangedNotification, [self](const platform::Notification&) {
            if (self)
                self->rebuild();
        });
    m_accessibilityObserver = AccessibilityOptions::shared().displayOptionsChanged.publisher().sink(
        [self](const platform::Unit&) {
            if (!self)
                return;
            ++self->m_epoch;
            self->rebuild();
        });
}

NulvaLocalizedRoot::~NulvaLocalizedRoot() = default;

QString NulvaLocalizedRoot::identity() const
{
    return m_code + QLatin1Char('-') + QString::number(m_epoch);
}

void NulvaLocalizedRoot::rebuild()
{
    const std::string stored = platform::UserDefaults::standard().string(uiLanguageKey).value_or("system");
    const std::string code = normalizeUILanguage(stored);
    applyUILanguageOverride(code);
    m_code = QString::fromStdString(code);
    const QLocale locale(m_code);
    setLocale(locale);

    delete m_content;
    m_content = m_factory ? m_factory(locale) : nullptr;
    if (m_content) {
        m_content->setLocale(locale);
        layout()->addWidget(m_content);
    }
}

} // namespace nulva
