/*
 * Sets up the application object. It registers the compiled resources, names the program, maps
 * absent font names to installed ones, loads Qt's Croatian texts and sets the window icon. Every
 * event delivery runs inside a catch that turns an escaped exception into the standard error box.
 */
#include "app/application.h"
#include "db/error.h"
#include "framework/dialogs.h"
#include "framework/guard.h"
#include "framework/dialogs_qt.h"
#include "framework/windowplace.h"
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <exception>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the call sits in a file-level function
// outside kavor.
static void initResources() { Q_INIT_RESOURCE(kavor); }

namespace kavor {

void installFontSubstitutions()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
}

bool loadToolkitTranslation(QCoreApplication& app)
{
    // The translator is parented to the application, so once installed it lives as long as the
    // application does. It is deleted when neither folder holds the file.
    auto* tr = new QTranslator(&app);
    // Qt's own translations path is tried first, then the fixed system folder.
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QStringLiteral("/usr/share/qt6/translations")};
    for (const QString& folder : folders) {
        if (tr->load(QStringLiteral("qtbase_hr"), folder)) {
            app.installTranslator(tr);
            return true;
        }
    }
    delete tr;
    return false;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    initResources();
    setApplicationName(QStringLiteral("Kavor"));
    setOrganizationName(QStringLiteral("Brelmor"));
    fw::setProgramTitle(kProgramTitle);
    installFontSubstitutions();
    // The result is ignored: without the file, Qt's standard texts stay untranslated.
    loadToolkitTranslation(*this);
    setWindowIcon(QIcon(QStringLiteral(":/kavor/icons/logo.png")));
    setDesktopFileName(QStringLiteral("kavor"));   // the desktop entry gives the window its icon
    fw::keepWindowsOnScreen(this);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        fw::showError(std::current_exception());   // the same box as the handlers' guard
        // Returning false reports the event as not handled.
        return false;
    }
}

} // namespace kavor
