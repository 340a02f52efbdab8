/*
 * Shows the application's dialogs on screen with Qt widgets. Each box or chooser is a local dialog
 * owned by the window that ownerOf picks, run modally with exec. Its result comes back as a plain
 * value: a bool, an empty text on cancel, or nullopt. Message texts are always shown as plain
 * text. File choosers take the paired "description|patterns" filter and convert it through
 * qtNameFilters. The program title, kept in a function-local static, is the caption of plain
 * messages.
 */
#include "framework/dialogs_qt.h"
#include "framework/guard.h"
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace fw {

// Picks the owner of a dialog. The given parent comes first, then the modal dialog now on top, so
// a box raised from inside another dialog stays above it, then the active window. When there is
// none the result is null, which gives a top-level dialog.
static QWidget* ownerOf(QWidget* parent)
{
    if (parent) return parent;
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    return QApplication::activeWindow();
}

// A function-local static, created on first use and shared by setProgramTitle and programTitle.
static QString& programTitleText()
{
    static QString title;
    return title;
}

void setProgramTitle(const QString& title) { programTitleText() = title; }

QString programTitle()
{
    const QString& title = programTitleText();
    // An empty title falls back to the application name, so a plain box always has a caption, even
    // before setProgramTitle is called or when it was given an empty text.
    return title.isEmpty() ? QApplication::applicationName() : title;
}

// Plain has no fixed caption: it breaks out of the switch and takes the program title below.
static QString boxTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QStringLiteral("Obavijest");
    case MessageKind::Warning: return QStringLiteral("Upozorenje");
    case MessageKind::Error: return QStringLiteral("Greška");
    case MessageKind::Plain: break;
    }
    return programTitle();
}

void QtDialogs::message(const QString& text, MessageKind kind, QWidget* parent)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case MessageKind::Information: icon = QMessageBox::Information; break;
    case MessageKind::Warning: icon = QMessageBox::Warning; break;
    case MessageKind::Error: icon = QMessageBox::Critical; break;
    case MessageKind::Plain: break;
    }
    // The box lives on the stack. exec blocks until it is closed, and the box is destroyed on
    // return.
    QMessageBox box(icon, boxTitle(kind), text, QMessageBox::Ok, ownerOf(parent));
    // Plain text keeps a message that holds angle brackets, such as a database error, from being
    // read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtDialogs::confirm(const QString& text, QWidget* parent)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Potvrda"), text, QMessageBox::Yes | QMessageBox::No, ownerOf(parent));
    box.setTextFormat(Qt::PlainText);
    // Enter answers Yes here; confirmDefaultNo differs only in its default and escape buttons.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::confirmDefaultNo(const QString& text, QWidget* parent)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Potvrda"), text, QMessageBox::Yes | QMessageBox::No, ownerOf(parent));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    // Only an exec result of Yes counts as Yes, so Escape, closing the window or Enter on the
    // default button all give false.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtDialogs::error(const QString& text, QWidget* parent)
{
    // Gives the same box as message with MessageKind::Error: Critical icon, the same caption and
    // one OK button.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Greška"), text, QMessageBox::Ok, ownerOf(parent));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString qtNameFilters(const QString& pairedFilter)
{
    const QStringList parts = pairedFilter.split(QLatin1Char('|'));
    QStringList out;
    // Takes the parts two at a time, description then patterns, so a trailing description without
    // patterns is dropped. Example: "Pictures (*.png;*.jpg)|*.png;*.jpg|All|*.*" gives "Pictures
    // (*.png *.jpg);;All (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        const QString list = patterns.join(QLatin1Char(' '));
        // A description that already names exactly its patterns shows them once.
        const int open = desc.lastIndexOf(QLatin1Char('('));
        if (open >= 0 && desc.endsWith(QLatin1Char(')'))) {
            // Takes the text between the last '(' and the closing ')', split and trimmed like the
            // patterns. The comparison is ordered and case-sensitive, so a description naming its
            // patterns differently keeps its own text and gets the list appended as well.
            QStringList named = desc.mid(open + 1, desc.size() - open - 2).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (QString& p : named) p = p.trimmed();
            if (named == patterns) {
                out << desc.left(open) + QLatin1Char('(') + list + QLatin1Char(')');
                continue;
            }
        }
        out << desc + QStringLiteral(" (") + list + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QString QtDialogs::openFile(const QString& title, const QString& filter, const QString& start, QWidget* parent)
{
    // openFile is openFileAt with the first filter preselected.
    return openFileAt(title, filter, 0, start, parent);
}

QString QtDialogs::openFileAt(const QString& title, const QString& filter, int filterIndex, const QString& start, QWidget* parent)
{
    QFileDialog dlg(ownerOf(parent), title, start);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // Splitting the joined text again gives one entry per description/pattern pair, so filterIndex
    // counts pairs. An index out of range leaves Qt's own selection.
    const QStringList filters = qtNameFilters(filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    dlg.setNameFilters(filters);
    if (filterIndex >= 0 && filterIndex < filters.size()) dlg.selectNameFilter(filters[filterIndex]);
    // start is passed both as the starting directory and to selectFile, so a file path given as
    // start comes up preselected.
    if (!start.isEmpty()) dlg.selectFile(start);
    // Returns an empty text when cancelled or when nothing is chosen. Otherwise it returns the
    // first selected file; ExistingFile allows only one.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return dlg.selectedFiles().first();
}

QString QtDialogs::openPicture(const QString& title, const QString& filter, const QString& start, QWidget* parent)
{
    // Qt's own (non-native) file dialog with a preview pane beside the file list.
    QFileDialog dlg(ownerOf(parent), title, start);
    // The preview goes into the dialog's own grid layout, and only Qt's widget dialog has one; a
    // native dialog does not.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters(qtNameFilters(filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts));
    if (!start.isEmpty()) dlg.selectFile(start);
    auto* preview = new QLabel(&dlg);
    preview->setObjectName(QStringLiteral("Preview"));
    preview->setFixedSize(160, 160);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    // Loads each highlighted path as a pixmap. A folder or a file that is not a picture gives a
    // null pixmap and clears the preview. Otherwise the picture is scaled to fit the 160×160 label
    // less 8 pixels (152×152), keeping its aspect ratio.
    connectGuarded(&dlg, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
        QPixmap pm(path);
        if (pm.isNull()) preview->clear();
        else preview->setPixmap(pm.scaled(preview->size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    });
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return dlg.selectedFiles().first();
}

QString QtDialogs::saveFile(const QString& title, const QString& filter, const QString& start, QWidget* parent)
{
    QFileDialog dlg(ownerOf(parent), title, start);
    // AnyFile lets the user type a name that does not exist yet. No suffix is added here, so
    // callers check it themselves.
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setAcceptMode(QFileDialog::AcceptSave);   // asks before replacing an existing file
    const QStringList filters = qtNameFilters(filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    dlg.setNameFilters(filters);
    if (!start.isEmpty()) dlg.selectFile(start);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return dlg.selectedFiles().first();
}

std::optional<QColor> QtDialogs::chooseColor(const QColor& initial, QWidget* parent)
{
    // QColorDialog returns an invalid colour when cancelled, and that becomes nullopt.
    QColor c = QColorDialog::getColor(initial, ownerOf(parent));
    if (!c.isValid()) return std::nullopt;
    return c;
}

bool QtDialogs::login(const QString& databaseName, QString& user, QString& password, QWidget* parent)
{
    // The form's widgets are created without a parent. They are reparented to dlg when the layout
    // is installed on it, so they die with the stack dialog, after their texts are read.
    QDialog dlg(ownerOf(parent));
    dlg.setObjectName(QStringLiteral("LoginDialog"));
    dlg.setWindowTitle(QStringLiteral("Prijava na bazu podataka"));
    auto* form = new QFormLayout;
    auto* dbName = new QLabel(databaseName);
    dbName->setObjectName(QStringLiteral("DatabaseName"));
    // The name can be selected and copied but not edited.
    dbName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* userEdit = new QLineEdit(user);
    userEdit->setObjectName(QStringLiteral("UserName"));
    // The password field always starts empty; only the user name is prefilled from the in/out
    // parameter.
    auto* passEdit = new QLineEdit;
    passEdit->setObjectName(QStringLiteral("Password"));
    passEdit->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Baza:"), dbName);
    form->addRow(QStringLiteral("Korisničko ime:"), userEdit);
    form->addRow(QStringLiteral("Lozinka:"), passEdit);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("U redu"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Odustani"), QDialogButtonBox::RejectRole);
    connectGuarded(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connectGuarded(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* lay = new QVBoxLayout(&dlg);
    lay->addLayout(form);
    lay->addWidget(buttons);
    dlg.setMinimumWidth(320);
    // Focus goes to the first field still to fill: the user name when none was passed in, else the
    // password.
    if (user.isEmpty()) userEdit->setFocus(); else passEdit->setFocus();
    // On cancel, user and password keep the values passed in; only acceptance overwrites both.
    if (dlg.exec() != QDialog::Accepted) return false;
    user = userEdit->text();
    password = passEdit->text();
    return true;
}

} // namespace fw
