/*
 * Shows the program's messages, questions and file choices as modal Qt dialogs and returns the
 * answers in the program's own terms. Each call blocks until its dialog is closed. Button sets are
 * translated to Qt's and back through one table, and file filters pass through dialogFilter() on
 * their way to Qt. Chosen paths come back with native separators, and an empty string means that
 * the user cancelled.
 */
#include "platform/widgets/qtprompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "platform/widgets/typinglimit.h"

namespace vantuna {

namespace {

// An open modal dialog comes first, so a new box belongs to it and not to the window it blocks.
// With no active window the result is null and the box has no parent.
QWidget* dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QString programTitle()
{
    return QApplication::applicationName();
}

struct ButtonPair
{
    MsgButton ours;
    QMessageBox::StandardButton qt;
};

// Read in both directions, to build the box and to translate the answer. A button without a row
// here would be left out of the box.
constexpr ButtonPair ButtonPairs[] = {
    {mbYes, QMessageBox::Yes},       {mbNo, QMessageBox::No},       {mbOK, QMessageBox::Ok},
    {mbCancel, QMessageBox::Cancel}, {mbAbort, QMessageBox::Abort}, {mbRetry, QMessageBox::Retry},
    {mbIgnore, QMessageBox::Ignore},
};

QMessageBox::StandardButton qtButton(MsgButton button)
{
    for (const ButtonPair& pair : ButtonPairs)
        if (pair.ours == button)
            return pair.qt;
    return QMessageBox::NoButton;
}

} // namespace

QString dialogFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // A description that already shows its patterns is kept as it is.
        if (parts[i].contains(QLatin1Char('('))) {
            entries.append(parts[i]);
            continue;
        }
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns));
    }
    return entries.join(QStringLiteral(";;"));
}

MsgButton QtPrompter::messageDlg(const QString& message, MsgType type, MsgButtons buttons)
{
    QMessageBox box(dialogParent());
    switch (type) {
    case MsgType::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(QStringLiteral("Warning"));
        break;
    case MsgType::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Error"));
        break;
    case MsgType::Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("Information"));
        break;
    case MsgType::Confirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QStringLiteral("Confirm"));
        break;
    case MsgType::Custom:
        box.setIcon(QMessageBox::NoIcon);
        box.setWindowTitle(programTitle());
        break;
    }
    box.setText(message);
    // A box asked for without buttons still gets one to close it with.
    if (buttons == mbNone)
        buttons = mbOK;
    QMessageBox::StandardButtons standard;
    for (const ButtonPair& pair : ButtonPairs)
        if (buttons & pair.ours)
            standard |= pair.qt;
    box.setStandardButtons(standard);
    // OK, else Yes, else the first button is the default; Cancel, else No, else OK answers Esc.
    const MsgButton defaultButton = (buttons & mbOK)    ? mbOK
                                    : (buttons & mbYes) ? mbYes
                                                        : MsgButton(buttons & -buttons);
    box.setDefaultButton(qtButton(defaultButton));
    // With none of these three among the buttons no escape button is set, and Qt's own rule
    // decides what Esc does.
    if (buttons & mbCancel)
        box.setEscapeButton(qtButton(mbCancel));
    else if (buttons & mbNo)
        box.setEscapeButton(qtButton(mbNo));
    else if (buttons & mbOK)
        box.setEscapeButton(qtButton(mbOK));
    box.exec();
    const QMessageBox::StandardButton answer = box.standardButton(box.clickedButton());
    for (const ButtonPair& pair : ButtonPairs)
        if (pair.qt == answer)
            return pair.ours;
    // Reached when the box closed without a button from the table; the answer is chosen in the
    // same order as the one for Esc.
    return (buttons & mbCancel) ? mbCancel : (buttons & mbNo) ? mbNo : mbOK;
}

void QtPrompter::showMessage(const QString& message)
{
    QMessageBox box(QMessageBox::NoIcon, programTitle(), message, QMessageBox::Ok, dialogParent());
    box.exec();
}

// value goes in as the text first shown and is written only when the dialog is accepted; on Cancel
// it keeps what it had.
bool QtPrompter::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(value);
    // QInputDialog offers no access to its edit field, so it is looked up among the children by
    // type.
    if (auto* edit = dialog.findChild<QLineEdit*>())
        limitTyping(edit, 255);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

QString QtPrompter::openFile(const QString& title, const QString& filter, const QString& folder)
{
    const QString file =
        QFileDialog::getOpenFileName(dialogParent(), title, folder, dialogFilter(filter));
    // Cancelling returns before the current folder is touched.
    if (file.isEmpty())
        return {};
    // The chosen file's folder becomes the current folder, as callers rely on.
    QDir::setCurrent(QFileInfo(file).absolutePath());
    return QDir::toNativeSeparators(file);
}

QString QtPrompter::saveFile(const QString& title, const QString& filter,
                             const QString& defaultExtension, const QString& folder)
{
    QFileDialog dialog(dialogParent(), title, folder, dialogFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QString extension = defaultExtension;
    // Callers may pass ".m3u" or "m3u". Qt appends the suffix only to a name typed without one.
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    dialog.setDefaultSuffix(extension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

// fileType counts from 0 and works both ways: it selects the filter shown first and receives the
// one the user ended with. typeExtensions must list its extensions in the order of the filter's
// entries, because the same index is used for both. When the user cancels, fileType keeps its
// value.
QString QtPrompter::saveFileOfType(const QString& title, const QString& filter,
                                   const QStringList& typeExtensions, int& fileType,
                                   const QString& folder)
{
    QFileDialog dialog(dialogParent(), title, folder, dialogFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Taken back from the dialog, so that these texts can be compared with the ones it reports for
    // the chosen filter.
    const QStringList types = dialog.nameFilters();
    if (fileType >= 0 && fileType < types.size())
        dialog.selectNameFilter(types.at(fileType));
    // value() gives an empty string for an index outside the list, which means that no suffix is
    // added.
    dialog.setDefaultSuffix(typeExtensions.value(fileType));
    // Follows each change of filter, so a bare name gets the extension of the type chosen last and
    // not of the first one shown.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& type) {
        dialog.setDefaultSuffix(typeExtensions.value(int(types.indexOf(type))));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // A filter text not found gives -1, which is raised to 0, the first type.
    fileType = int(qMax<qsizetype>(0, types.indexOf(dialog.selectedNameFilter())));
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

QString QtPrompter::chooseFolder(const QString& title, const QString& folder)
{
    // Here the chosen folder is only returned; unlike openFile(), this method does not make it the
    // current folder.
    const QString chosen = QFileDialog::getExistingDirectory(dialogParent(), title, folder);
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen);
}

void QtPrompter::showError(const QString& message)
{
    QMessageBox::critical(dialogParent(), programTitle(), message);
}

} // namespace vantuna
