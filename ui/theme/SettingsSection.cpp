/*
 * Stacks an optional title, the content and an optional footnote in one column, with 8 pixels
 * between those that exist. The constructor does all the work: a title or footer that is not given
 * creates no widget, so its pointer stays null. Carded or not, m_content ends up pointing at a
 * layout, which is filled later through contentLayout.
 */
#include "ui/theme/SettingsSection.h"

#include <QVBoxLayout>

#include "platform/foundation/TextCase.h"
#include "ui/style/CurrentUILanguage.h"
#include "ui/theme/NulvaCard.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {

namespace {

constexpr int spacing = 8;
// The title and the footnote stand a little in from the card's edge.
constexpr int textInset = 4;

} // namespace

SettingsSection::SettingsSection(const std::optional<QString>& title, const std::optional<QString>& footer,
                                 bool carded, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);

    if (title) {
        const std::string upper = platform::upperCasedForUI(title->toStdString(), currentUILanguageCode());
        m_title = new ThemedLabel(Theme::tracked(Theme::font(ThemeFont::micro)), ThemeColor::tertiaryText, this);
        m_title->setText(QString::fromStdString(upper));
        m_title->setContentsMargins(textInset, 0, 0, 0);
        // The label's text is the upper-cased form; assistive technologies get the title in its
        // given casing.
        m_title->setAccessibleName(*title);
        layout->addWidget(m_title);
    }

    if (carded) {
        m_card = new NulvaCard(0, this);
        m_content = m_card->contentLayout();
        m_content->setSpacing(0);
        layout->addWidget(m_card);
    } else {
        // Made without a parent: addLayout below hands it to the outer layout, which then owns it.
        m_content = new QVBoxLayout;
        m_content->setContentsMargins(0, 0, 0, 0);
        m_content->setSpacing(0);
        layout->addLayout(m_content);
    }

    if (footer) {
        m_footer = new ThemedLabel(Theme::font(ThemeFont::caption), ThemeColor::tertiaryText, this);
        m_footer->setText(*footer);
        m_footer->setWordWrap(true);
        m_footer->setContentsMargins(textInset, 0, textInset, 0);
        layout->addWidget(m_footer);
    }
}

} // namespace nulva
