#pragma once

#include <QPointer>

#include "platform/update/UpdaterPort.h"

class QMessageBox;

namespace platform {

// Shows update outcomes in a window of our own. An update's button opens the item's web
// page (http or https only) in the browser; nothing is downloaded or installed here.
// Texts come from the main bundle's string tables. Main thread.
class QtUpdateDialog final : public UpdateUserDriver {
public:
    QtUpdateDialog() = default;
    ~QtUpdateDialog() override;

    void showUpdateFound(const UpdateItem& item) override;
    void showUpToDate(const std::string& currentVersion) override;
    void showUpdateError(const std::string& description) override;

    // The window now shown, if any.
    QMessageBox* dialog() const { return m_dialog.data(); }

private:
    QMessageBox* replaceDialog();

    QPointer<QMessageBox> m_dialog;
};

} // namespace platform
