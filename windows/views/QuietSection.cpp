/*
 * Shows the settings for when to keep quiet: a switch for calls, a list of applications with a row
 * to add more, and a switch for full screen. The list is derived from two published values, the
 * quiet apps in the settings and the index of installed applications, and is rebuilt when either
 * changes. Removing a row or accepting the chooser only edits the settings; the new rows come from
 * that rebuild. The chooser keeps ticks as item check states, which its delegate draws and
 * toggles, and gathers the ticked ids for the section to add.
 */
#include "windows/views/QuietSection.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "platform/foundation/Bundle.h"
#include "posture/PostureSettings.h"
#include "ui/style/CurrentUILanguage.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/NulvaScrollBarStyle.h"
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
#include "windows/views/ApplicationIcon.h"
#include "windows/views/Bindings.h"
#include "windows/views/Localized.h"
#include "windows/views/SettingsToggle.h"
#include "windows/views/SoundSection.h"

namespace nulva {

namespace {

constexpr int padding = 12;

// An application's icon at its side in a quiet-list row.
class RowIcon final : public QWidget {
public:
    explicit RowIcon(QIcon icon)
        : m_icon(std::move(icon))
    {
        setFixedSize(QuietAppRow::iconSide, QuietAppRow::iconSide);
        // Mouse events pass through to the row beneath, so the icon behaves as part of it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        ApplicationIcon::paint(painter, QRectF(rect()), m_icon, this);
    }

private:
    QIcon m_icon;
};

// A chooser row drawn in the theme's colours: its box, the icon and the name. A click
// anywhere on the row, or Space on it, ticks or unticks it.
class ChooserRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the row entirely by itself, without the base class, from back to front: hover plate,
    // focus outline, box, icon, name. The view uses one painter for many rows, so the state
    // changed here has to be saved and restored.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QWidget* view = option.widget;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The inset leaves air between neighbouring plates: with 1 pixel off the bottom of one row
        // and 1 off the top of the next, they stay 2 pixels apart.
        const QRectF plate = QRectF(option.rect).adjusted(2, 1, -2, -1);
        if (option.state & QStyle::State_MouseOver)
            ContinuousCorners::paint(*painter, plate, QuietAppChooser::hoverRadius,
                                     Theme::color(ThemeColor::surfaceRaised, view), std::nullopt);
        // The row the keys act on, once the keys move the focus.
        if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange))
            ContinuousCorners::paint(*painter, plate, QuietAppChooser::hoverRadius, std::nullopt,
                                     Theme::color(ThemeColor::accent, view));
        const QRectF box = QuietAppChooser::boxRect(option.rect);
        if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked) {
            ContinuousCorners::paint(*painter, box, QuietAppChooser::boxRadius, Theme::color(ThemeColor::accent, view),
                                     std::nullopt);
            Symbols::paint(*painter, box, "checkmark", box.width() - 2, Theme::color(ThemeColor::background, view));
        } else {
            // A stroke is centred on its path, so the path moves in by half the border to keep the
            // outline inside the box. With a border of 2, the path lies 1 pixel in and the stroke
            // covers 0 to 2. The radius shrinks by the same half, which keeps the outer corner
            // equal to that of the filled box.
            const qreal half = QuietAppChooser::boxBorder / 2;
            QPainterPath outline;
            outline.addRoundedRect(box.adjusted(half, half, -half, -half), QuietAppChooser::boxRadius - half,
                                   QuietAppChooser::boxRadius - half);
            painter->strokePath(outline, QPen(Theme::color(ThemeColor::tertiaryText, view), QuietAppChooser::boxBorder));
        }
        const QRectF icon = QuietAppChooser::iconRect(option.rect);
        ApplicationIcon::paint(*painter, icon, qvariant_cast<QIcon>(index.data(Qt::DecorationRole)), view);
        // One gap is kept before the name and one after it, hence the two in the width. If the
        // icon ends at 60, the gap is 8 and the row's right is 399, the text starts at 68 and is
        // 399 - 60 - 16 = 323 wide.
        const QRect text(int(icon.right()) + QuietAppChooser::gap, option.rect.top(),
                         option.rect.right() - int(icon.right()) - 2 * QuietAppChooser::gap, option.rect.height());
        painter->setFont(Theme::bodyFont());
        painter->setPen(Theme::color(ThemeColor::primaryText, view));
        const QString name = index.data(Qt::DisplayRole).toString();
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(Theme::bodyFont()).elidedText(name, Qt::ElideRight, text.width()));
        painter->restore();
    }

    // The four gaps are those before the box, between box and icon, between icon and name, and
    // after the name. Keep the sum in step with boxRect, iconRect and the text rectangle in paint.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int name = QFontMetrics(Theme::bodyFont()).horizontalAdvance(index.data(Qt::DisplayRole).toString());
        return {4 * QuietAppChooser::gap + QuietAppChooser::boxSide + QuietAppChooser::iconSide + name,
                QuietAppChooser::rowHeight};
    }

    // Replaces the base class's handling, which toggles only on the style's own check box area,
    // not on the box drawn here. Returning true tells the view that the event was used; false
    // leaves it to the view.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The release ticks; a double click is two ticks, as two clicks are.
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A release with another button, or one outside the row, leaves the tick as it was.
            if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
                return false;
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Other keys are refused, so the view still gets the arrow keys for moving between
            // rows.
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
            break;
        }
        default:
            return false;
        }
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // Writing the check state to the model is the only effect of a toggle. It makes the list
        // emit itemChanged, and the chooser updates its chosen ids and its add button from there.
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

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

// The row does not take itself out of the list: its button only calls onRemove, which must hold a
// callable, as it is called without a check. The bundle id in the object names keeps the rows and
// their buttons apart.
QuietAppRow::QuietAppRow(const QuietApp& app, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent)
    , m_remove(new NulvaTertiaryButton(localized("settings.quiet.remove")))
{
    setObjectName(QStringLiteral("settings.quiet.app.") + QString::fromStdString(app.bundleID));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, 8, padding, 8);
    row->setSpacing(12);
    m_icon = new RowIcon(ApplicationIcon::find(app.icon));
    m_icon->setObjectName(QStringLiteral("settings.quiet.app.icon"));
    row->addWidget(m_icon);
    auto* name = new ThemedLabel(Theme::bodyFont(), ThemeColor::primaryText);
    name->setText(QString::fromStdString(app.name));
    row->addWidget(name, 1);
    m_remove->setObjectName(QStringLiteral("settings.quiet.remove.") + QString::fromStdString(app.bundleID));
    // The visible label is the same in each row, so the accessible name includes the application
    // to tell the buttons apart.
    m_remove->setAccessibleName(QString::fromStdString(
        platform::Bundle::main().localizedFormat("settings.quiet.remove.a11y %@", {app.name})));
    // This runs inside the button's own clicked signal, so onRemove must not delete the row before
    // it returns.
    connect(m_remove, &QPushButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
    row->addWidget(m_remove);
}

// Fills the list once from the index it is given, with nothing ticked. The index is not kept, so a
// later refresh of the installed applications does not alter an open chooser.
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
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Long names are elided rather than scrolled to.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    // Together with mouse tracking, this gets rows repainted as the pointer moves over them, which
    // the delegate's hover plate depends on.
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    // A view does not take ownership of its delegate, so the list is made its parent to have it
    // deleted along with the list.
    m_list->setItemDelegate(new ChooserRowDelegate(m_list));
    NulvaScrollBarStyle::apply(m_list);
    for (const InstalledApplication& application : index.applications()) {
        auto* item = new QListWidgetItem(ApplicationIcon::find(application.icon), QString::fromStdString(application.name));
        // The id travels with the item as user data, because names need not be unique; item() and
        // the change handler both work by id.
        item->setData(Qt::UserRole, QString::fromStdString(application.id));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_list->addItem(item);
    }
    // The handler uses m_add, which is created further down, so no item may change between this
    // connection and that point.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const std::string id = item->data(Qt::UserRole).toString().toStdString();
        // Erasing before adding keeps each id in the list at most once, in the order of ticking.
        // Ticking A and B, then unticking and ticking A again, gives B, A.
        std::erase(m_chosen, id);
        if (item->checkState() == Qt::Checked)
            m_chosen.push_back(id);
        m_add->setEnabled(!m_chosen.empty());
    });
    column->addWidget(m_list);
    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = buttons->addButton(localized("common.cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("common.cancel"));
    m_add = buttons->addButton(localized("settings.quiet.add.prompt"), QDialogButtonBox::AcceptRole);
    m_add->setObjectName(QStringLiteral("settings.quiet.add.prompt"));
    // Nothing chosen, nothing to add.
    m_add->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

// QRect::center() gives a whole pixel, and the added 0.5 goes to that pixel's middle. In a row 37
// high starting at 0, the centre is 18 and becomes 18.5, half the height. The box then extends
// half its side above and below.
QRectF QuietAppChooser::boxRect(const QRect& row)
{
    return {qreal(row.left() + gap), row.center().y() + 0.5 - boxSide / 2.0, qreal(boxSide), qreal(boxSide)};
}

// Placed from the box's right edge, so a change to the box's side or the gap moves the icon, and
// with it the name, without further edits.
QRectF QuietAppChooser::iconRect(const QRect& row)
{
    const QRectF box = boxRect(row);
    return {box.right() + gap, row.center().y() + 0.5 - iconSide / 2.0, qreal(iconSide), qreal(iconSide)};
}

// Searches the items from the top by id and returns null when none has it. The list keeps
// ownership of the item.
QListWidgetItem* QuietAppChooser::item(const std::string& id) const
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        if (item->data(Qt::UserRole).toString().toStdString() == id)
            return item;
    }
    return nullptr;
}

// Ticks through the item, so the chosen ids and the add button follow by the same itemChanged path
// as a click. An id that is not listed is ignored.
void QuietAppChooser::choose(const std::string& id)
{
    if (QListWidgetItem* found = item(id))
        found->setCheckState(Qt::Checked);
}

// Lays out the section and then starts to follow its values. The settings and the applications are
// kept by reference and must outlive the section.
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
    // The rows have a layout of their own, so rebuildList can empty it without touching the
    // divider and the add row below. Adding it here also gives the layout, and the widgets later
    // put in it, their parent.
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

    // The application list and its add row count as off while quiet in calls is off; the
    // full-screen row lies outside the block and is not affected.
    follow(this, settings.quietInCalls, [this](bool on) { m_dimming->setOff(!on); });
    follow(this, settings.quietApps, [this](const platform::StringList&) { rebuildList(); });
    follow(this, applications.index(), [this](const auto&) { rebuildList(); });
}

QuietSection::~QuietSection() = default;

// No pointer to the dialog is kept, since it deletes itself on closing. It is looked up by name
// under the window, which openChooser makes its parent, and the result is null when there is none.
QuietAppChooser* QuietSection::chooser() const
{
    return window()->findChild<QuietAppChooser*>(QStringLiteral("settings.quiet.chooser"));
}

// Throws all the rows away and makes them anew from the settings and the index, so there is no row
// state to keep in step. Pointers to rows do not survive a call.
void QuietSection::rebuildList()
{
    // Taking an item out of a layout hands over the item but does not delete its widget, so both
    // are deleted here, the widget first because it is reached through the item.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shown = QuietAppList::shown(m_settings.quietApps.value(), *m_applications.index().value());
    for (const QuietApp& app : m_shown) {
        m_rows->addWidget(new SettingsDivider);
        // The id is copied because app refers into m_shown, which the next rebuild replaces, while
        // the callback may run later than that.
        const std::string id = app.bundleID;
        // Run directly, the edit would publish the new list, call rebuildList and delete this row
        // while its button is still emitting clicked. The queued call also reads the list when it
        // runs, so edits made in between are kept.
        m_rows->addWidget(new QuietAppRow(app, [this, id] {
            // The row goes with the list it is in: edit once the click is over.
            QMetaObject::invokeMethod(
                this, [this, id] { m_settings.setQuietApps(QuietAppList::removing(m_settings.quietApps.value(), id)); },
                Qt::QueuedConnection);
        }));
    }
    m_addText->setText(localized(m_shown.empty() ? "settings.quiet.none" : "settings.quiet.add.detail"));
}

// Opens the chooser without waiting: open() returns at once, and the choice arrives in the
// accepted handler. Cancelling changes nothing, and closing deletes the dialog either way.
void QuietSection::openChooser()
{
    auto* dialog = new QuietAppChooser(*m_applications.index().value(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // The ids are added to the list as it is on acceptance, not as it was when the dialog
        // opened, so changes made meanwhile are not lost.
        m_settings.setQuietApps(QuietAppList::adding(m_settings.quietApps.value(), dialog->chosen()));
    });
    dialog->open();
}

void QuietSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show from within the application asks for a new index, which reaches the
    // list through the follow on index().
    if (!event->spontaneous())
        m_applications.refresh(currentUILanguageCode());
}

} // namespace nulva
