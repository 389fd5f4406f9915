#include "windows/views/QuietSection.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/foundation/Bundle.h"
#include "posture/PostureSettings.h"
#include "ui/style/CurrentUILanguage.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/NulvaSwitch.h"
#include "ui/theme/NulvaTertiaryButton.h"
#include "ui/theme/SettingRow.h"
#include "ui/theme/SettingsSection.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"
#include "windows/InstalledApplications.h"
#include "windows/QuietAppList.h"
#include "windows/views/Bindings.h"
#include "windows/views/Localized.h"
#include "windows/views/SettingsToggle.h"
#include "windows/views/SoundSection.h"

namespace nulva {

namespace {

constexpr int padding = 12;

// An entry's icon: a file when the entry names one by its path, else the icon theme's.
QIcon applicationIcon(const std::string& icon)
{
    const QString name = QString::fromStdString(icon);
    if (name.startsWith(QLatin1Char('/')))
        return QFileInfo(name).isFile() ? QIcon(name) : QIcon();
    if (name.isEmpty())
        return QIcon::fromTheme(QStringLiteral("application-x-executable"));
    QIcon themed = QIcon::fromTheme(name);
    return themed.isNull() ? QIcon::fromTheme(QStringLiteral("application-x-executable")) : themed;
}

// The add row's symbol on its green tile.
class AddTile final : public QWidget {
public:
    AddTile()
    {
        setFixedSize(SettingRow::iconSide, SettingRow::iconSide);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        ContinuousCorners::paint(painter, QRectF(rect()), 7, Theme::color(ThemeColor::greenSoft, this), std::nullopt);
        Symbols::paint(painter, QRectF(rect()), "plus.app", 13, Theme::color(ThemeColor::greenStrong, this));
    }
};

} // namespace

QuietAppRow::QuietAppRow(const QuietApp& app, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent)
    , m_remove(new NulvaTertiaryButton(localized("settings.quiet.remove")))
{
    setObjectName(QStringLiteral("settings.quiet.app.") + QString::fromStdString(app.bundleID));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, 8, padding, 8);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setFixedSize(iconSide, iconSide);
    icon->setPixmap(applicationIcon(app.icon).pixmap(iconSide, iconSide));
    icon->setAccessibleName(QString());
    row->addWidget(icon);
    auto* name = new ThemedLabel(Theme::bodyFont(), ThemeColor::primaryText);
    name->setText(QString::fromStdString(app.name));
    row->addWidget(name, 1);
    m_remove->setObjectName(QStringLiteral("settings.quiet.remove.") + QString::fromStdString(app.bundleID));
    m_remove->setAccessibleName(QString::fromStdString(
        platform::Bundle::main().localizedFormat("settings.quiet.remove.a11y %@", {app.name})));
    connect(m_remove, &QPushButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
    row->addWidget(m_remove);
}

QuietAppChooser::QuietAppChooser(const InstalledApplicationsIndex& index, QWidget* parent)
    : QDialog(parent)
    , m_list(new QListWidget)
{
    setObjectName(QStringLiteral("settings.quiet.chooser"));
    setWindowTitle(localized("settings.quiet.add.title"));
    setWindowModality(Qt::WindowModal);
    resize(420, 480);
    auto* column = new QVBoxLayout(this);
    m_list->setObjectName(QStringLiteral("settings.quiet.chooser.list"));
    m_list->setIconSize(QSize(24, 24));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    for (const InstalledApplication& application : index.applications()) {
        auto* item = new QListWidgetItem(applicationIcon(application.icon), QString::fromStdString(application.name));
        item->setData(Qt::UserRole, QString::fromStdString(application.id));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_list->addItem(item);
    }
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const std::string id = item->data(Qt::UserRole).toString().toStdString();
        std::erase(m_chosen, id);
        if (item->checkState() == Qt::Checked)
            m_chosen.push_back(id);
    });
    column->addWidget(m_list);
    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = buttons->addButton(localized("common.cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("common.cancel"));
    QPushButton* add = buttons->addButton(localized("settings.quiet.add.prompt"), QDialogButtonBox::AcceptRole);
    add->setObjectName(QStringLiteral("settings.quiet.add.prompt"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

void QuietAppChooser::choose(const std::string& id)
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        if (item->data(Qt::UserRole).toString().toStdString() == id)
            item->setCheckState(Qt::Checked);
    }
}

QuietSection::QuietSection(PostureSettings& settings, InstalledApplications& applications, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_applications(applications)
    , m_block(new QWidget)
    , m_dimming(new OffDimming(m_block))
    , m_rows(new QVBoxLayout)
    , m_addText(new ThemedLabel(Theme::labelFont(), ThemeColor::primaryText))
    , m_add(new NulvaSecondaryButton(localized("settings.quiet.add")))
{
    setObjectName(QStringLiteral("settings.quiet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* section = new SettingsSection(localized("settings.section.quiet"), localized("settings.quiet.footer"), true);
    column->addWidget(section);

    m_calls = makeSettingsToggle(localized("settings.quiet.calls"), QStringLiteral("settings.quiet.calls"),
                                 settings.quietInCalls, [&settings](bool on) { settings.setQuietInCalls(on); });
    section->contentLayout()->addWidget(new SettingRow("video", localized("settings.quiet.calls"),
                                                       localized("settings.quiet.calls.detail"), m_calls));

    auto* block = new QVBoxLayout(m_block);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(0);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    block->addLayout(m_rows);
    block->addWidget(new SettingsDivider);
    auto* addRow = new QWidget;
    auto* add = new QHBoxLayout(addRow);
    add->setContentsMargins(padding, padding, padding, padding);
    add->setSpacing(12);
    add->addWidget(new AddTile);
    m_addText->setObjectName(QStringLiteral("settings.quiet.addText"));
    add->addWidget(m_addText, 1);
    m_add->setObjectName(QStringLiteral("settings.quiet.add"));
    connect(m_add, &QPushButton::clicked, this, &QuietSection::openChooser);
    add->addWidget(m_add);
    block->addWidget(addRow);
    section->contentLayout()->addWidget(m_block);

    section->contentLayout()->addWidget(new SettingsDivider);
    m_fullScreen = makeSettingsToggle(localized("settings.quiet.fullScreen"), QStringLiteral("settings.quiet.fullScreen"),
                                      settings.quietInFullScreen,
                                      [&settings](bool on) { settings.setQuietInFullScreen(on); });
    section->contentLayout()->addWidget(new SettingRow("arrow.up.left.and.arrow.down.right",
                                                       localized("settings.quiet.fullScreen"),
                                                       localized("settings.quiet.fullScreen.detail"), m_fullScreen));

    follow(this, settings.quietInCalls, [this](bool on) { m_dimming->setOff(!on); });
    follow(this, settings.quietApps, [this](const platform::StringList&) { rebuildList(); });
    follow(this, applications.index(), [this](const auto&) { rebuildList(); });
}

QuietSection::~QuietSection() = default;

QuietAppChooser* QuietSection::chooser() const
{
    return window()->findChild<QuietAppChooser*>(QStringLiteral("settings.quiet.chooser"));
}

void QuietSection::rebuildList()
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shown = QuietAppList::shown(m_settings.quietApps.value(), *m_applications.index().value());
    for (const QuietApp& app : m_shown) {
        m_rows->addWidget(new SettingsDivider);
        const std::string id = app.bundleID;
        m_rows->addWidget(new QuietAppRow(app, [this, id] {
            // The row goes with the list it is in: edit once the click is over.
            QMetaObject::invokeMethod(
                this, [this, id] { m_settings.setQuietApps(QuietAppList::removing(m_settings.quietApps.value(), id)); },
                Qt::QueuedConnection);
        }));
    }
    m_addText->setText(localized(m_shown.empty() ? "settings.quiet.none" : "settings.quiet.add.detail"));
}

void QuietSection::openChooser()
{
    auto* dialog = new QuietAppChooser(*m_applications.index().value(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        m_settings.setQuietApps(QuietAppList::adding(m_settings.quietApps.value(), dialog->chosen()));
    });
    dialog->open();
}

void QuietSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_applications.refresh(currentUILanguageCode());
}

} // namespace nulva
