/*
 * Builds one window action per entry of the command table, each opening its settings tab through
 * the presenter.
 */
#include "app/views/MenuCommandActions.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include "app/AppMenuCommands.h"
#include "platform/foundation/Bundle.h"

namespace nulva {

QList<QAction*> installMenuCommands(QWidget* window, SettingsPresenting& presenter)
{
    QList<QAction*> actions;
    for (const AppMenuCommands::Command& command : AppMenuCommands::commands()) {
        auto* action = new QAction(
            QString::fromStdString(platform::Bundle::main().localizedString(command.titleKey)), window);
        // The untranslated key stays the same in every interface language.
        action->setObjectName(QString::fromLatin1(command.titleKey));
        if (command.shortcut)
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(*command.shortcut)));
        action->setShortcutContext(Qt::WindowShortcut);
        // The lambda runs long after this pass, so it copies both; presenter must outlive window.
        const SettingsTab tab = command.tab;
        SettingsPresenting* target = &presenter;
        QObject::connect(action, &QAction::triggered, window,
                         [target, tab] { AppMenuCommands::openSettingsTab(*target, tab); });
        // A shortcut works only once its action is added to a widget.
        window->addAction(action);
        actions.append(action);
    }
    return actions;
}

} // namespace nulva
