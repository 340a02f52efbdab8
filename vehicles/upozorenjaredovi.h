#pragma once
// The fleet's alerts as lines of text, for `kavor-db alerts`: the rows of "Upozorenja" read
// with the window's own statement and texts, one line each (plate, vehicle, what, date, when).
#include "settings/settingsstore.h"
#include <QDate>
#include <QStringList>

namespace db {
class Connection;
class Transaction;
}

namespace vehicles {

QStringList alertLines(db::Connection& connection, db::Transaction& read, const QDate& today,
                       const settings::AlertLeadTimes& leads);

} // namespace vehicles
