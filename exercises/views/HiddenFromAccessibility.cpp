/*
 * Answers Qt's accessibility queries for chosen widget classes with an interface that has no role
 * and reports itself invisible. The names sit in one set, filled by the hiding call and looked up
 * by the factory for each object Qt asks about.
 */
#include "exercises/views/HiddenFromAccessibility.h"

#include <set>
#include <string>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace nulva {

namespace {

class HiddenWidget final : public QAccessibleWidget {
public:
    explicit HiddenWidget(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::NoRole)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

std::set<std::string>& hiddenClasses()
{
    static std::set<std::string> names;
    return names;
}

QAccessibleInterface* hiddenFactory(const QString& className, QObject* object)
{
    if (object && object->isWidgetType() && hiddenClasses().count(className.toStdString()))
        return new HiddenWidget(static_cast<QWidget*>(object));
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

} // namespace

void hideFromAccessibility(const char* className)
{
    // Checked before the insert below, so the factory goes in with the first name alone.
    if (hiddenClasses().empty())
        QAccessible::installFactory(hiddenFactory);
    hiddenClasses().insert(className);
}

} // namespace nulva
