/*
 * Turns text into a URLReference, filling in only the scheme, and gives nullopt for empty text or
 * text that strict parsing rejects.
 */
#include "app/views/StrictURLParser.h"

#include <QUrl>

namespace nulva {

std::optional<URLReference> parseURLStrict(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    URLReference reference;
    if (!url.scheme().isEmpty())
        reference.scheme = url.scheme().toStdString();
    return reference;
}

} // namespace nulva
