/*
 * Holds one content widget and replaces it whole on each rebuild, instead of updating texts in
 * place. The constructor builds the first content and then subscribes to language and
 * accessibility changes, both of which end in rebuild.
 */
#include "ui/theme/NulvaLocalizedRoot.h"

#include <QVBoxLayout>

#include "ui/style/AccessibilityOptions.h"

namespace nulva {

NulvaLocalizedRoot::NulvaLocalizedRoot(Language language, Factory factory, QWidget* parent)
    : QWidget(parent)
    , m_language(std::move(language))
    , m_factory(std::move(factory))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();

    // The handlers hold a guarded pointer, which turns null when the root is destroyed, so a late
    // call does nothing.
    QPointer<NulvaLocalizedRoot> self(this);
    if (m_language.observe) {
        m_languageObserver = m_language.observe([self] {
            if (self)
                self->rebuild();
        });
    }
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
    // The language is applied before the factory runs, so that the new content looks its strings
    // up in it.
    const std::string code = m_language.apply ? m_language.apply() : std::string("en");
    m_code = QString::fromStdString(code);
    const QLocale locale(m_code);
    setLocale(locale);

    // The old content goes first, so the layout never holds two; deleting null is harmless on the
    // first build.
    delete m_content;
    m_content = m_factory ? m_factory(locale) : nullptr;
    if (m_content) {
        m_content->setLocale(locale);
        layout()->addWidget(m_content);
    }
}

} // namespace nulva
