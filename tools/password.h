#pragma once
// The database tool's password: never from its command line alone (which every user of the
// machine sees in `ps`), but from ISC_PASSWORD, the machine's settings or the terminal.
#include <QString>

namespace tools {

// `given` (the old command-line form, still taken), else ISC_PASSWORD, else the settings'
// password when the settings' user is `user`, else (for a server database, at a terminal)
// asked for without echo; empty when none of them has one.
QString toolPassword(const QString& user, const QString& given, bool server);

// Ctrl+C stops a running backup or restore at its next step; the tool then ends cleanly.
void installInterruptHandler();

} // namespace tools
