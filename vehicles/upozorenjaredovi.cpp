/*
 * Turns the fleet's alerts into plain text lines. It runs the statement of TFUpozorenja with its
 * parameters for the given day and lead times, in the caller's transaction. Each row is described
 * by TFUpozorenja::describe and laid out in fixed columns, so the lines say the same as the
 * window.
 */
#include "vehicles/upozorenjaredovi.h"
#include "db/statement.h"
#include "vehicles/upozorenja.h"
#include <QLocale>

namespace vehicles {

namespace {
// A column of the line: the text padded to its width (a longer text keeps one blank after it).
QString cell(const QString& text, int width)
{
    // A text as long as its width or longer is not padded but gets one blank, so two columns never
    // run together: a 12-character plate in the 12-wide column becomes 13 characters and pushes
    // the rest of the line right by one.
    return text.size() < width ? text.leftJustified(width) : text + QLatin1Char(' ');
}
} // namespace

QStringList alertLines(db::Connection& connection, db::Transaction& read, const QDate& today,
                       const settings::AlertLeadTimes& leads)
{
    db::Statement s(&connection, &read);
    s.sql() = TFUpozorenja::alertsSql();
    TFUpozorenja::setParams(s.params(), today, leads);
    QStringList lines;
    for (s.execQuery(); !s.eof(); s.next()) {
        const QDate date = s.field(QStringLiteral("DATUM")).toDate();
        const TFUpozorenja::RowText t =
            TFUpozorenja::describe(s.field(QStringLiteral("VRSTA")).toInt32(), date, s.field(QStringLiteral("KM")),
                                   s.field(QStringLiteral("BROJ_UGOVORA")).toString(), today);
        const QString plate = s.field(QStringLiteral("REGOZNAKA")).toString().trimmed();
        const QString vehicle = s.field(QStringLiteral("MARKA")).toString().trimmed() + QLatin1Char(' ') +
                                s.field(QStringLiteral("TIP")).toString().trimmed();
        // A row without a plate shows "-". The last column (when) is not padded, and trimmed()
        // drops the blanks that a row with no date and no when text would leave at the end.
        lines << (cell(plate.isEmpty() ? QStringLiteral("-") : plate, 12) + cell(vehicle, 24) + cell(t.what, 42) +
                  cell(date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString(), 14) + t.when)
                     .trimmed();
    }
    s.close();
    return lines;
}

} // namespace vehicles
