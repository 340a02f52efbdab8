/*
 * Routes dialogs through one installed DialogService, falling back to ScriptedDialogs when none is
 * installed. ScriptedDialogs shows nothing: it records each request as a kind and a text in
 * `shown` and answers from queues filled beforehand. Each queue is taken front first. An empty
 * queue gives a fixed answer: confirm says yes, file choices are empty, no colour is chosen and
 * login is refused. texts() reads the recorded texts back, either all of them or those of one
 * kind.
 */
#include "framework/dialogs.h"

namespace fw {

static DialogService* g_service = nullptr;

void installDialogs(DialogService* service) { g_service = service; }

DialogService& dialogs()
{
    // A function-local static, built on the first call made while no service is installed;
    // installDialogs(nullptr) returns to it.
    static ScriptedDialogs fallback;   // used only before the application installs its own
    return g_service ? *g_service : fallback;
}

static QString kindName(MessageKind k)
{
    switch (k) {
    case MessageKind::Information: return QStringLiteral("information");
    case MessageKind::Warning: return QStringLiteral("warning");
    case MessageKind::Error: return QStringLiteral("error");
    case MessageKind::Plain: return QStringLiteral("plain");
    }
    // Reached only for a value outside the listed kinds.
    return QString();
}

void ScriptedDialogs::message(const QString& text, MessageKind kind, QWidget*) { shown.push_back({kindName(kind), text}); }

bool ScriptedDialogs::confirm(const QString& text, QWidget*)
{
    shown.push_back({QStringLiteral("confirm"), text});
    // With no scripted answer left, a confirmation counts as yes.
    if (confirmAnswers.empty()) return true;
    bool a = confirmAnswers.front();
    confirmAnswers.pop_front();
    return a;
}

bool ScriptedDialogs::confirmDefaultNo(const QString& text, QWidget* parent)
{
    const bool a = confirm(text, parent);
    // Relabels the entry that confirm just pushed, so the record tells a default-no question
    // apart; its answer still comes from confirmAnswers.
    shown.back().kind = QStringLiteral("confirm-no");
    return a;
}

void ScriptedDialogs::error(const QString& text, QWidget*) { shown.push_back({QStringLiteral("error"), text}); }

QString ScriptedDialogs::openFile(const QString& title, const QString&, const QString&, QWidget*)
{
    shown.push_back({QStringLiteral("file"), title});
    // openFile, openPicture and saveFile share the fileAnswers queue, so their answers are taken
    // in call order across all three.
    if (fileAnswers.empty()) return QString();
    QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

QString ScriptedDialogs::openPicture(const QString& title, const QString&, const QString&, QWidget*)
{
    shown.push_back({QStringLiteral("picture"), title});
    if (fileAnswers.empty()) return QString();
    QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

QString ScriptedDialogs::saveFile(const QString& title, const QString&, const QString&, QWidget*)
{
    shown.push_back({QStringLiteral("save"), title});
    if (fileAnswers.empty()) return QString();
    QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor&, QWidget*)
{
    shown.push_back({QStringLiteral("color"), QString()});
    if (colorAnswers.empty()) return std::nullopt;
    auto a = colorAnswers.front();
    colorAnswers.pop_front();
    return a;
}

bool ScriptedDialogs::login(const QString& databaseName, QString& user, QString& password, QWidget*)
{
    shown.push_back({QStringLiteral("login"), databaseName});
    if (loginAnswers.empty()) return false;
    Login a = loginAnswers.front();
    loginAnswers.pop_front();
    // On a refused login, user and password are left as they were.
    if (a.ok) { user = a.user; password = a.password; }
    return a.ok;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Shown& s : shown) out << s.text;
    return out;
}

QStringList ScriptedDialogs::texts(const QString& kind) const
{
    QStringList out;
    for (const Shown& s : shown) if (s.kind == kind) out << s.text;
    return out;
}

} // namespace fw
