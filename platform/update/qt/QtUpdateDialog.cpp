/*
 * Turns the outcome of an update check into one message box with localized texts. The three show
 * methods each get a fresh box from replaceDialog, fill it and show it without waiting for an
 * answer. The box deletes itself on closing, and the QPointer in m_dialog then turns null, so at
 * most one box exists and dialog() never dangles.
 */
#include "platform/update/qt/QtUpdateDialog.h"

#include <QMessageBox>
#include <QPushButton>

#include "platform/appkit/UrlOpener.h"
#include "platform/foundation/Bundle.h"
#include "platform/update/AppcastReader.h"

namespace platform {

namespace {

QString text(const std::string& key, const std::vector<FormatArg>& args = {})
{
    return QString::fromStdString(args.empty() ? Bundle::main().localizedString(key)
                                               : Bundle::main().localizedFormat(key, args));
}

} // namespace

QtUpdateDialog::~QtUpdateDialog()
{
    delete m_dialog.data();
}

QMessageBox* QtUpdateDialog::replaceDialog()
{
    // Null once the user has closed the last box, which makes this delete do nothing.
    delete m_dialog.data();
    auto* box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    m_dialog = box;
    return box;
}

void QtUpdateDialog::showUpdateFound(const UpdateItem& item)
{
    QMessageBox* box = replaceDialog();
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(text("update.available.title"));
    box->setText(text("update.available.message %@", {item.displayVersion}));
    // An item without an accepted link gets only the later button.
    if (item.link && AppcastReader::isSafeLink(*item.link)) {
        QPushButton* open = box->addButton(text("update.available.open"), QMessageBox::AcceptRole);
        // Copied into the lambda, because item is only a reference and the click comes after this
        // call has returned.
        const std::string link = *item.link;
        QObject::connect(open, &QPushButton::clicked, box, [link] { UrlOpener::shared().open(link); });
    }
    box->addButton(text("update.available.later"), QMessageBox::RejectRole);
    box->show();
}

void QtUpdateDialog::showUpToDate(const std::string& currentVersion)
{
    QMessageBox* box = replaceDialog();
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(text("update.upToDate.title"));
    box->setText(text("update.upToDate.message %@", {currentVersion}));
    box->addButton(QMessageBox::Ok);
    box->show();
}

void QtUpdateDialog::showUpdateError(const std::string& description)
{
    QMessageBox* box = replaceDialog();
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(text("update.failed.title"));
    box->setText(text("update.failed.title"));
    box->setInformativeText(QString::fromStdString(description));
    box->addButton(QMessageBox::Ok);
    box->show();
}

} // namespace platform
