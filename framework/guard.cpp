#include "framework/guard.h"
#include "db/error.h"
#include "framework/dialogs.h"

namespace fw {

QString errorText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const db::DbError& err) {
        return err.message();
    } catch (const std::exception& err) {
        const QString what = QString::fromLocal8Bit(err.what());
        return what.isEmpty() ? QStringLiteral("Neočekivana pogreška programa.") : what;
    } catch (...) {
        return QStringLiteral("Neočekivana pogreška programa.");
    }
}

void showError(std::exception_ptr e)
{
    try {
        dialogs().error(errorText(e));
    } catch (...) {
        // the box itself failed: nothing more can be shown, and nothing may cross the loop
    }
}

} // namespace fw
