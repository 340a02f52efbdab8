// The list frame and its themed grid: title sorting through the order clause, refreshing to
// the same row number, the popup menu, the find dialog kept, the current row in both
// directions, column definitions, the drawing and double-click hooks, and the title looks.
#include "db/datamodule.h"
#include "framework/dialogs.h"
#include "framework/frgrid.h"
#include "framework/locate.h"
#include "fixture.h"
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QRadioButton>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using fw::TFrGrid;

namespace {

const QStringList kNames{"Ivana", "ana", "Željko", "Boris", "Čedo", "Marko", "Dora", "Ema", "Hrvoje", "Goran"};

struct Env : testing_support::DataFixture {
    // The query is declared before the window, so under C++'s reverse order of member destruction
    // the window and the frame inside it are destroyed while the query the frame points to still
    // exists.
    db::Dataset query{&dm.DB, &dm.Read};
    QWidget window;
    // The frame is a child of the window, so the window deletes it; tests that open the find
    // dialog expect the window, not the frame, as its parent.
    TFrGrid* frame = new TFrGrid(&window);
    explicit Env(int customers = 10)
    {
        QStringList sql;
        for (int i = 0; i < customers; ++i)
            sql << QString("insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, E_MAIL, RABAT) "
                           "values (%1, '%2', 'NE', 'Ulica %1', '%3@mail.hr', %4)")
                       .arg(i + 1).arg(kNames[i % kNames.size()]).arg(QChar('z' - i)).arg(i * 1000 + 0.5);
        // Skipped when no customers are asked for, so no exec is run with an empty statement list.
        if (!sql.isEmpty()) d.exec(sql);
        // sql() hands back the query's own line list; the text is two lines, so a sort clause from
        // the frame arrives as a third line, as titleClicksSortAscendingThenDescending checks.
        query.sql() << "select *" << "from KORISNICI";
        // The dataset is given to the frame before the columns are defined and before the query is
        // opened.
        frame->setDataSet(&query);
        // Going by columnDefinitions, the entries are field, title, width, cell alignment, title
        // alignment and display format; a width of 0 or none leaves the width to the frame, and
        // the name column comes out wider than 200 pixels.
        frame->setColumns({{"IDKORISNIKA", "##", 39},
                           {"NAZIV_KORISNIKA", "Naziv korisnika"},
                           {"E_MAIL", "e-mail", 0, {}, Qt::AlignHCenter},
                           {"RABAT", "Rabat", 80, Qt::AlignRight, Qt::AlignRight, "###,###,##0.00"}});
        query.open();
        // The frame is a child without a layout, so resizing the window does not resize it; both
        // get the same size.
        window.resize(600, 300);
        frame->resize(600, 300);
    }
    // Reads the names with valueAt for each row read so far, without moving the current record; in
    // a list read on demand that is only the rows already fetched.
    QStringList names()
    {
        QStringList out;
        for (int i = 0; i < query.recordCount(); ++i) out << query.valueAt(i, query.field("NAZIV_KORISNIKA")).toString();
        return out;
    }
    // Grabs the whole title header and crops it to the given logical column at its current
    // viewport position and width, so images of the same column can be compared pixel by pixel.
    QImage titleImage(int column)
    {
        fw::TThemeHeaderView* h = frame->Grid->titleHeader();
        QImage all = h->grab().toImage();
        return all.copy(h->sectionViewportPosition(column), 0, h->sectionSize(column), h->height());
    }
};

// Sends a hand-built mouse event synchronously: a press carries its button in the held-buttons
// state, a move or release carries none, and the global position is mapped from the widget point,
// so checks right after the call see the result.
void mouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButton button = Qt::NoButton)
{
    Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons();
    QMouseEvent ev(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

} // namespace

class TstFrGrid : public QObject {
    Q_OBJECT
private slots:
    // The Croatian locale gives the dot-grouped, comma-decimal numbers checked in
    // columnDefinitions, such as "9.000,50".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Croatian, QLocale::Croatia)); }

    void modelStaysConsistent()
    {
        Env e;
        // The tester watches every signal the grid's model emits through a sort, two refreshes, a
        // delete and a close and reopen, and fails the test on any inconsistent notification.
        QAbstractItemModelTester tester(e.frame->DataSource1(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        e.frame->GridTitleClick(1);
        e.frame->RefreshList();
        e.d.exec({"delete from KORISNICI where IDKORISNIKA > 5"});
        e.frame->RefreshList();
        e.query.close();
        e.query.open();
        // Deleting ids above 5 from ten customers leaves five rows after the reopen.
        QCOMPARE(e.frame->DataSource1()->rowCount(), 5);
    }

    void titleClicksSortAscendingThenDescending()
    {
        Env e;
        e.frame->GridTitleClick(1);
        // The clause is built from the field's origin, quoted table and field, and ends in a
        // space.
        QCOMPARE(e.frame->OrderClause, QString("ORDER BY \"KORISNICI\".\"NAZIV_KORISNIKA\" ASC "));
        // The clause is added as a new line with a leading space, after the two lines of the
        // original text.
        QCOMPARE(e.query.sql(), (QStringList{"select *", "from KORISNICI", " ORDER BY \"KORISNICI\".\"NAZIV_KORISNIKA\" ASC "}));
        QCOMPARE(e.names().first(), QString("Boris"));
        e.frame->GridTitleClick(1);
        QVERIFY(!e.frame->SortAscending);
        QCOMPARE(e.frame->OrderClause, QString("ORDER BY \"KORISNICI\".\"NAZIV_KORISNIKA\" DESC "));
        // Still three lines: the second click replaces the old ORDER BY line instead of adding
        // another.
        QCOMPARE(e.query.sql().size(), 3);
        // Compared by character codes, "ana" with its lowercase first letter and the names
        // starting with Č and Ž come after the capital ASCII names, so Boris is first ascending
        // and last descending.
        QCOMPARE(e.names().last(), QString("Boris"));
        e.frame->GridTitleClick(1);
        QVERIFY(e.frame->SortAscending);
        // another title in between starts again at ascending
        e.frame->GridTitleClick(1);
        QVERIFY(!e.frame->SortAscending);
        // A title other than the one last sorted always starts at ascending, whatever the
        // direction was.
        e.frame->GridTitleClick(2);
        QVERIFY(e.frame->SortAscending);
        QCOMPARE(e.frame->SortFieldName, QString("E_MAIL"));
        QCOMPARE(e.names().first(), QString("Goran"));      // 'q@mail.hr' is the smallest
        e.frame->GridTitleClick(1);
        QVERIFY(e.frame->SortAscending);
        QCOMPARE(e.frame->SortFieldName, QString("NAZIV_KORISNIKA"));
        // Sorting by a stored field shows no message.
        QVERIFY(e.dialogs.shown.empty());
    }

    void sortByFieldNameWhenOriginBlank()
    {
        Env e;
        // An origin of only blanks counts as none, so the clause uses the bare field name without
        // table or quotes.
        e.query.field("NAZIV_KORISNIKA").setOrigin("  ");
        e.frame->GridTitleClick(1);
        QCOMPARE(e.frame->OrderClause, QString("ORDER BY NAZIV_KORISNIKA ASC "));
        QCOMPARE(e.names().first(), QString("Boris"));
    }

    // In every row the match is case-insensitive and needs exactly one blank between ORDER and BY;
    // everything from the first match to the end of the text is dropped, and the clause is added
    // after one blank.
    void replaceOrderBy_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clause");
        QTest::addColumn<QStringList>("lines");
        const QString k = "ORDER BY NAZIV_KORISNIKA ASC ";
        QTest::newRow("none: appended after the last line")
            << "select *\nfrom KORISNICI" << k << QStringList{"select *", "from KORISNICI", " " + k};
        QTest::newRow("old clause replaced") << "select *\nfrom KORISNICI\nORDER BY MBR DESC" << k
                                             << QStringList{"select *", "from KORISNICI", " " + k};
        QTest::newRow("lower case found") << "select *\nfrom KORISNICI\norder by MBR" << k
                                          << QStringList{"select *", "from KORISNICI", " " + k};
        QTest::newRow("two blanks not found")
            << "select *\nfrom KORISNICI\nORDER  BY MBR" << k << QStringList{"select *", "from KORISNICI", "ORDER  BY MBR", " " + k};
        // Text before the match on its own line is kept and the added blank follows the line's
        // existing one, hence two blanks before the clause.
        QTest::newRow("within a line") << "select * from KORISNICI Order By MBR" << k
                                       << QStringList{"select * from KORISNICI  " + k};
        QTest::newRow("everything after the first dropped")
            << "select *\nfrom KORISNICI\nORDER BY MBR\n, E_MAIL\nORDER BY X" << k << QStringList{"select *", "from KORISNICI", " " + k};
        // A clause of only blanks leaves the text as it was, old ORDER BY included.
        QTest::newRow("blank clause: no change") << "select *\nfrom KORISNICI\nORDER BY MBR" << "   "
                                                 << QStringList{"select *", "from KORISNICI", "ORDER BY MBR"};
    }
    void replaceOrderBy()
    {
        QFETCH(QString, text);
        QFETCH(QString, clause);
        QFETCH(QStringList, lines);
        // A frame and a dataset with no database are enough, since ReplaceOrderBy only rewrites
        // the dataset's text, split into lines at each newline.
        TFrGrid frame;
        db::Dataset q;
        q.setSql(text);
        frame.ReplaceOrderBy(q, clause);
        QCOMPARE(q.sql(), lines);
    }

    void parameterisedQueryKeepsItsParameters()
    {
        Env e;
        e.query.close();
        // The text is replaced while the query is closed; ids 3 to 6 give four rows.
        e.query.sql() = QStringList{"select *", "from KORISNICI", "where IDKORISNIKA between :OD and :DO"};
        e.query.setParam("OD", 3);
        e.query.setParam("DO", 6);
        e.query.open();
        QCOMPARE(e.query.recordCount(), 4);
        e.frame->GridTitleClick(1);
        e.frame->GridTitleClick(1);
        // Sorting reopens the query with the new text, and the same four rows come back only if
        // the bound parameters are kept across that reopen.
        QCOMPARE(e.query.recordCount(), 4);
        QCOMPARE(e.query.params().value("OD").toInt(), 3);
        QCOMPARE(e.names(), (QStringList{"Čedo", "Željko", "Marko", "Boris"}));   // by character codes, descending
    }

    void refreshReturnsToTheRowNumber()
    {
        Env e;
        e.query.last();
        // recNo counts from 0, so the tenth row is 9.
        QCOMPARE(e.query.recNo(), 9);
        e.d.exec({"delete from KORISNICI where IDKORISNIKA in (2, 3)"});
        e.frame->RefreshList();
        QCOMPARE(e.query.recordCount(), 8);
        // Ten rows minus two leave eight, so row 9 no longer exists and the refresh stops at the
        // last row, 7; the grid's current row follows.
        QCOMPARE(e.query.recNo(), 7);
        QCOMPARE(e.frame->Grid->currentIndex().row(), 7);

        // after a new sort order the same row number holds another row
        e.query.setRecNo(2);
        const QString before = e.query.value("NAZIV_KORISNIKA").toString();
        e.frame->GridTitleClick(1);
        // The sort keeps the row number 2, not the record, so a different customer is current
        // afterwards.
        QCOMPARE(e.query.recNo(), 2);
        QVERIFY(e.query.value("NAZIV_KORISNIKA").toString() != before);

        e.d.exec({"delete from KORISNICI"});
        e.frame->RefreshList();
        // A refresh on an emptied table leaves the query open with no current row, -1, and a
        // second refresh on the empty list still works.
        QVERIFY(e.query.isActive());
        QCOMPARE(e.query.recNo(), -1);
        e.frame->RefreshList();
        QCOMPARE(e.query.recordCount(), 0);
    }

    void calculatedColumnRefusesSorting()
    {
        Env e;
        e.query.close();
        // Calculated fields are added while the query is closed; the callback fills PUNI_NAZIV for
        // each row as it is read.
        e.query.addCalculated("PUNI_NAZIV", db::FieldType::Text);
        e.query.onCalcFields = [](db::Dataset& ds) { ds.setValue("PUNI_NAZIV", ds.value("NAZIV_KORISNIKA").toString() + "!"); };
        e.frame->setColumns({{"NAZIV_KORISNIKA"}, {"PUNI_NAZIV", "Puni naziv"}});
        e.query.open();
        const QStringList before = e.query.sql();
        // Column 1 is now the calculated PUNI_NAZIV, so the click is refused with one message, the
        // query text stays the same and no sort field is recorded.
        e.frame->GridTitleClick(1);
        QCOMPARE(e.dialogs.texts(), QStringList{"Polje je izračunano. Ne može se sortirati po njemu."});
        QCOMPARE(e.query.sql(), before);
        QVERIFY(e.frame->SortFieldName.isEmpty());
    }

    void badSortExpressionLeavesListClosed()
    {
        Env e;
        // An origin naming a column the table lacks makes the reopened query fail.
        e.query.field("E_MAIL").setOrigin("NEMA_STUPCA");
        // The database error passes out of GridTitleClick to the caller.
        QVERIFY_THROWS_EXCEPTION(db::DbError, e.frame->GridTitleClick(2));
        QVERIFY(!e.query.isActive());
        QCOMPARE(e.frame->DataSource1()->rowCount(), 0);
        // After the failure the query is closed and the model empty, yet the dataset's controls
        // are enabled again, so the grid is not left frozen.
        QVERIFY(!e.query.controlsDisabled());
    }

    void currentRowFollowsBothWays()
    {
        Env e;
        // The window is shown so the grid has a geometry for visualRect and the mouse click.
        e.window.show();
        e.query.setRecNo(4);
        // Moving the dataset moves the grid's current row and selects the whole row.
        QCOMPARE(e.frame->Grid->currentIndex().row(), 4);
        QVERIFY(e.frame->Grid->selectionModel()->isRowSelected(4, {}));
        // Moving the grid's current index moves the dataset, whether set in code or by a click.
        e.frame->Grid->setCurrentIndex(e.frame->DataSource1()->index(6, 1));
        QCOMPARE(e.query.recNo(), 6);
        const QRect cell = e.frame->Grid->visualRect(e.frame->DataSource1()->index(1, 1));
        QTest::mouseClick(e.frame->Grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(e.query.recNo(), 1);
        // The grid is read-only: no edit triggers, whole-row selection, and the model gives no
        // cell the editable flag.
        QVERIFY(e.frame->Grid->editTriggers() == QAbstractItemView::NoEditTriggers);
        QCOMPARE(e.frame->Grid->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(e.frame->DataSource1()->flags(e.frame->DataSource1()->index(0, 0)) & Qt::ItemIsEditable, Qt::ItemFlags());
    }

    void columnDefinitions()
    {
        Env e;
        db::DatasetModel* m = e.frame->DataSource1();
        QCOMPARE(m->columnCount(), 4);
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString("##"));
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QString("e-mail"));
        fw::TThemeHeaderView* h = e.frame->Grid->titleHeader();
        QCOMPARE(h->sectionSize(0), 39);
        QCOMPARE(h->sectionSize(3), 80);
        QVERIFY(h->sectionSize(1) > 200);            // 70 characters in the grid's font
        QCOMPARE(h->titleAlignment(2), Qt::Alignment(Qt::AlignHCenter));
        e.query.last();
        // The last row is customer 10 with discount 9000.5, shown with the "###,###,##0.00" format
        // in the Croatian locale, and right-aligned.
        QCOMPARE(m->data(m->index(9, 3)).toString(), QString("9.000,50"));
        QCOMPARE(m->data(m->index(9, 3), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
        // widths and order survive a refresh
        h->resizeSection(1, 150);
        h->moveSection(3, 0);
        e.frame->RefreshList();
        QCOMPARE(h->sectionSize(1), 150);
        QCOMPARE(h->logicalIndex(0), 3);
    }

    void popupMenuAndFindDialogKept()
    {
        Env e;
        // the two items, then the two exports after a separator
        QCOMPARE(e.frame->PopupMenu->actions().size(), 5);
        QCOMPARE(e.frame->PopupMenu->actions().at(0), e.frame->OBnovaprikaza1);
        QCOMPARE(e.frame->PopupMenu->actions().at(1), e.frame->Pronadji);
        QVERIFY(e.frame->PopupMenu->actions().at(2)->isSeparator());
        QCOMPARE(e.frame->OBnovaprikaza1->text(), QString("Obnova prikaza"));
        QCOMPARE(e.frame->Pronadji->text(), QString("Pronađi"));
        // The row is inserted directly into the table, past the frame, so only the refresh from
        // the menu item brings the count to 11.
        e.d.exec({"insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA) values (11, 'Novi', 'NE', 'X')"});
        e.frame->OBnovaprikaza1->trigger();
        QCOMPARE(e.query.recordCount(), 11);

        // The find dialog is made on the first "Pronađi" only, parented to the window, with one
        // combo entry for each field of the list.
        QVERIFY(!e.frame->FindDialog());
        e.frame->Pronadji->trigger();
        fw::TFLocate* f = e.frame->FindDialog();
        QVERIFY(f);
        QVERIFY(f->isVisible());
        QCOMPARE(f->parentWidget(), &e.window);
        const int fields = f->FieldNameComboBox->count();
        QCOMPARE(fields, e.query.fieldCount());
        f->FieldNameComboBox->setCurrentIndex(2);
        // Hiding the dialog keeps it; the next "Pronađi" shows the same one with the chosen field
        // and the same entries.
        f->hide();
        e.frame->PronadjiClick();
        QCOMPARE(e.frame->FindDialog(), f);
        QVERIFY(f->isVisible());
        QCOMPARE(f->FieldNameComboBox->currentIndex(), 2);
        QCOMPARE(f->FieldNameComboBox->count(), fields);
    }

    // A list closed at the first "Pronađi" leaves the dialog empty only until the list is open:
    // the next "Pronađi" fills it, and every later one refills it from the list as it is then.
    void findDialogOnClosedList()
    {
        Env e;
        e.query.close();
        e.frame->PronadjiClick();
        // A closed list gives one error message, yet the dialog is still made and shown, with an
        // empty field list.
        QCOMPARE(e.dialogs.texts("error"), QStringList{"DataSet nije otvoren"});
        fw::TFLocate* f = e.frame->FindDialog();
        QVERIFY(f->isVisible());
        QCOMPARE(f->FieldNameComboBox->count(), 0);
        f->hide();

        e.query.open();
        e.frame->Pronadji->trigger();
        QCOMPARE(e.frame->FindDialog(), f);
        QVERIFY(f->isVisible());
        QCOMPARE(f->FieldNameComboBox->count(), e.query.fieldCount());
        QCOMPARE(e.dialogs.texts("error").size(), 1);
        f->FieldNameComboBox->setCurrentIndex(f->FieldNameComboBox->findText("E_MAIL"));
        f->SearchValue->setText("t@");
        f->FirstButton->click();
        // The letter 't' is 'z' - 6, which belongs to customer 6 + 1 = 7.
        QCOMPARE(e.query.value("IDKORISNIKA").toInt(), 7);

        // fields hidden meanwhile: the list follows, the chosen field stays chosen
        e.query.field("ADRESA").setVisible(false);
        // Two visible fields hidden, so the refilled list has two entries fewer and no ADRESA.
        e.query.field("MBR").setVisible(false);
        e.frame->PronadjiClick();
        QStringList entries;
        for (int i = 0; i < f->FieldNameComboBox->count(); ++i) entries << f->FieldNameComboBox->itemText(i);
        QCOMPARE(entries.size(), e.query.fieldCount() - 2);
        QVERIFY(!entries.contains("ADRESA"));
        QCOMPARE(f->FieldNameComboBox->currentText(), QString("E_MAIL"));
        // closed at a later "Pronađi": what it held stays, without a new message
        e.query.close();
        e.frame->PronadjiClick();
        QCOMPARE(f->FieldNameComboBox->count(), entries.size());
        QCOMPARE(e.dialogs.texts("error").size(), 1);
    }

    // A right click opens the popup menu and leaves the current row where it was, so that
    // "Obnova prikaza" and the find dialog's "Sljedeći" go on from the row the user had.
    void rightClickKeepsTheCurrentRow()
    {
        Env e;
        e.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e.window));
        e.query.setRecNo(3);
        fw::TThemeDBGrid* g = e.frame->Grid;
        QWidget* vp = g->viewport();
        const QPoint at = g->visualRect(e.frame->DataSource1()->index(7, 1)).center();
        // A right-button press on row 7 moves neither the grid's current row nor the dataset from
        // row 3.
        QTest::mousePress(vp, Qt::RightButton, {}, at);
        QCOMPARE(g->currentIndex().row(), 3);
        QCOMPARE(e.query.recNo(), 3);
        QTest::mouseRelease(vp, Qt::RightButton, {}, at);
        // The context menu event is sent by hand to the viewport, as it would follow the right
        // click.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
        QApplication::sendEvent(vp, &menu);
        QTRY_VERIFY(e.frame->PopupMenu->isVisible());
        QCOMPARE(g->currentIndex().row(), 3);
        QCOMPARE(e.query.recNo(), 3);
        QVERIFY(g->selectionModel()->isRowSelected(3, {}));
        QVERIFY(!g->selectionModel()->isRowSelected(7, {}));

        // "Obnova prikaza" from the menu: the same row afterwards
        e.frame->PopupMenu->hide();
        e.frame->OBnovaprikaza1->trigger();
        QCOMPARE(e.query.recNo(), 3);
        // "Sljedeći" searches on from row 3: "o" in "Čedo" (row 4), not in "Hrvoje" (row 8)
        QApplication::sendEvent(vp, &menu);
        QTRY_VERIFY(e.frame->PopupMenu->isVisible());
        e.frame->PopupMenu->hide();
        e.frame->Pronadji->trigger();
        fw::TFLocate* f = e.frame->FindDialog();
        // Combo index 1 here is the name field; in row 3, "Boris" already contains "o", so row 4
        // shows that "Sljedeći" starts searching after the current row rather than at it.
        f->FieldNameComboBox->setCurrentIndex(1);
        f->PartialMatchAnyBtn->setChecked(true);
        f->SearchValue->setText("o");
        f->NextButton->click();
        QCOMPARE(e.query.recNo(), 4);
        QVERIFY(e.dialogs.shown.empty());
    }

    // A list longer than one fetch reads its first rows at the opening and the rest as the user
    // goes on: scrolling to the bottom, End, the find dialog; sorting and refreshing re-read it
    // and go back to the row number, and a row added or deleted elsewhere is seen at the refresh.
    void listReadOnDemand()
    {
        // No rows from the fixture; 350 customers are inserted, with zero-padded names "Kupac 001"
        // to "Kupac 350" so text order matches id order and customer i sits at row i - 1
        // ascending.
        Env e(0);
        QStringList sql;
        for (int i = 1; i <= 350; ++i)
            sql << QString("insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, RABAT) "
                           "values (%1, 'Kupac %2', 'NE', 'Ulica', %1)").arg(i).arg(i, 3, 10, QChar('0'));
        e.d.exec(sql);
        e.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e.window));
        fw::TThemeDBGrid* g = e.frame->Grid;
        db::DatasetModel* m = e.frame->DataSource1();
        QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // sorted by name from the title, as a user does
        QTest::mouseClick(g->titleHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(g->titleHeader()->sectionViewportPosition(1) + 20, g->titleHeader()->height() / 2));
        QTRY_COMPARE(e.frame->SortFieldName, QString("NAZIV_KORISNIKA"));
        // After the sort only one fetch batch has been read, and the model shows just those rows.
        QCOMPARE(e.query.recordCount(), TFrGrid::kListFetchBatch);
        QVERIFY(!e.query.allFetched());
        QCOMPARE(m->rowCount(), TFrGrid::kListFetchBatch);

        // the scroll bar at the bottom reads further
        g->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        QTRY_VERIFY(e.query.recordCount() > TFrGrid::kListFetchBatch);
        QCOMPARE(m->rowCount(), e.query.recordCount());

        // "Pronađi" finds a row not read yet, with the same matching rules
        QVERIFY(e.query.recordCount() < 321);
        e.frame->Pronadji->trigger();
        fw::TFLocate* f = e.frame->FindDialog();
        f->FieldNameComboBox->setCurrentIndex(f->FieldNameComboBox->findData("NAZIV_KORISNIKA"));
        f->ExactMatchBtn->setChecked(true);
        // The exact match is typed in lower case and still finds "Kupac 321", at row 321 - 1 =
        // 320, with the grid following.
        QTest::keyClicks(f->SearchValue, "kupac 321");
        QTest::mouseClick(f->FirstButton, Qt::LeftButton);
        QCOMPARE(e.query.value("IDKORISNIKA").toInt(), 321);
        QCOMPARE(e.query.recNo(), 320);
        QCOMPARE(g->currentIndex().row(), 320);
        QVERIFY(e.dialogs.shown.empty());

        // elsewhere a row before it is deleted and one after it added: the refresh keeps the row
        // number and sees both
        e.d.exec({"delete from KORISNICI where IDKORISNIKA = 5",
                  "insert into KORISNICI (IDKORISNIKA, NAZIV_KORISNIKA, ZASTUPA_TVRTKU_DANE, ADRESA, RABAT) "
                  "values (351, 'Kupac 999', 'NE', 'Ulica', 1)"});
        e.frame->OBnovaprikaza1->trigger();
        QCOMPARE(e.query.recNo(), 320);
        QCOMPARE(e.query.value("IDKORISNIKA").toInt(), 322);
        QCOMPARE(g->currentIndex().row(), 320);

        // End reads the rest and goes to the last row
        g->setFocus();
        // End reads all remaining rows, 349 + 1 = 350, and goes to the last, "Kupac 999", at row
        // 349.
        QTest::keyClick(g, Qt::Key_End);
        QVERIFY(e.query.allFetched());
        QCOMPARE(e.query.recordCount(), 350);
        QCOMPARE(m->rowCount(), 350);
        QCOMPARE(e.query.value("NAZIV_KORISNIKA").toString(), QString("Kupac 999"));
        QCOMPARE(g->currentIndex().row(), 349);
        QTest::keyClick(g, Qt::Key_Home);
        QCOMPARE(e.query.recNo(), 0);

        // descending: re-read in the new order, again only the first rows
        QTest::mouseClick(g->titleHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(g->titleHeader()->sectionViewportPosition(1) + 20, g->titleHeader()->height() / 2));
        QTRY_VERIFY(!e.frame->SortAscending);
        QVERIFY(!e.query.allFetched());
        QCOMPARE(e.query.valueAt(0, e.query.field("NAZIV_KORISNIKA")).toString(), QString("Kupac 999"));
        // Ctrl+End too, and moving down past the rows read reads on
        QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(e.query.value("NAZIV_KORISNIKA").toString(), QString("Kupac 001"));
        QTest::keyClick(g, Qt::Key_Home);
        // The refresh re-reads only the first batch; pressing Down batch + 5 times from row 0 goes
        // past the rows read and reads on, ending at row batch + 5.
        e.frame->RefreshList();
        QVERIFY(!e.query.allFetched());
        for (int i = 0; i < TFrGrid::kListFetchBatch + 5; ++i) QTest::keyClick(g, Qt::Key_Down);
        QCOMPARE(e.query.recNo(), TFrGrid::kListFetchBatch + 5);
        QCOMPARE(g->currentIndex().row(), TFrGrid::kListFetchBatch + 5);
        QVERIFY(e.dialogs.shown.empty());
    }

    void drawingAndDoubleClickHooks()
    {
        Env e;
        e.window.show();
        e.query.setRecNo(1);
        QSet<QString> seen;
        bool selectedSeen = false;
        // The hook is called for each cell drawn, with its row, column, field and selected state,
        // and paints after the standard drawing, so the red fill on column 0 is what shows.
        e.frame->Grid->OnDrawColumnCell = [&](const fw::TThemeDBGrid::DrawCell& c) {
            seen.insert(QString("%1:%2:%3").arg(c.row).arg(c.column).arg(c.field ? c.field->name() : "-"));
            // The flag holds the result of the last selected cell drawn; row 1 is current, so it
            // should be set.
            if (c.selected) selectedSeen = c.row == 1;
            if (c.column == 0) c.painter->fillRect(c.rect, QColor(255, 0, 0));   // over the standard drawing
        };
        // Grabbing the viewport paints it, which calls the hook for the visible cells.
        const QImage img = e.frame->Grid->viewport()->grab().toImage();
        QVERIFY(seen.contains("0:1:NAZIV_KORISNIKA"));
        QVERIFY(seen.contains("1:0:IDKORISNIKA"));
        QVERIFY(selectedSeen);
        const QRect id = e.frame->Grid->visualRect(e.frame->DataSource1()->index(0, 0));
        QCOMPARE(img.pixelColor(id.center()), QColor(255, 0, 0));

        QSignalSpy dbl(e.frame->Grid, &fw::TThemeDBGrid::DblClick);
        const QRect cell = e.frame->Grid->visualRect(e.frame->DataSource1()->index(2, 1));
        // A double click emits DblClick once and also makes its row, 2, the current record.
        QTest::mouseDClick(e.frame->Grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(dbl.count(), 1);
        QCOMPARE(e.query.recNo(), 2);
    }

    // Normal, hot and pressed titles look different; without the pressed look a held title
    // stays hot; without the theme there is no hot look.
    void titleLooks()
    {
        Env e;
        e.window.show();
        fw::TThemeDBGrid* g = e.frame->Grid;
        const QImage normal = e.titleImage(1);
        // The hot and pressed columns are set directly, and each look is grabbed as an image of
        // column 1.
        g->setHotColumn(1);
        const QImage hot = e.titleImage(1);
        g->setHotColumn(-1);
        g->setPressedColumn(1);
        const QImage pressed = e.titleImage(1);
        QVERIFY(normal != hot);
        QVERIFY(normal != pressed);
        QVERIFY(hot != pressed);
        // With title clicks not allowed, the held column 1 draws differently from the pressed
        // look; a hot column over it changes the image again.
        g->setAllowTitleClick(false);
        const QImage heldNotPressed = e.titleImage(1);
        QVERIFY(heldNotPressed != pressed);
        g->setHotColumn(1);
        QVERIFY(e.titleImage(1) != pressed);
        QVERIFY(e.titleImage(1) != heldNotPressed);
        g->setAllowTitleClick(true);
        g->setPressedColumn(-1);
        // Without the theme, a hot column draws the same as a plain one.
        g->setThemed(false);
        const QImage plain = e.titleImage(1);
        g->setHotColumn(1);
        QCOMPARE(e.titleImage(1), plain);
        g->setThemed(true);
        g->setHotColumn(-1);

        // Screenshots are written only when this environment variable names a directory, which is
        // created if needed; the hot and pressed columns are cleared afterwards.
        if (QString dir = qEnvironmentVariable("KAVOR_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            e.window.resize(1000, 260);
            e.frame->resize(1000, 260);
            e.query.setRecNo(3);
            g->setHotColumn(1);
            g->setPressedColumn(2);
            e.frame->grab().save(dir + "/grid-hot-pressed.png");
            g->setHotColumn(-1);
            g->setPressedColumn(-1);
        }
    }

    // The mouse over the titles: hot under the pointer, pressed while held, a click sorts,
    // leaving clears both.
    void titleMouseTracking()
    {
        Env e;
        e.window.show();
        fw::TThemeDBGrid* g = e.frame->Grid;
        fw::TThemeHeaderView* h = g->titleHeader();
        QWidget* vp = h->viewport();
        // Points in the middle of the name and e-mail titles, in header-viewport coordinates.
        const QPoint onName(h->sectionViewportPosition(1) + h->sectionSize(1) / 2, h->height() / 2);
        const QPoint onMail(h->sectionViewportPosition(2) + h->sectionSize(2) / 2, h->height() / 2);
        mouse(vp, QEvent::MouseMove, onName);
        QCOMPARE(g->hotColumn(), 1);
        mouse(vp, QEvent::MouseMove, onMail);
        QCOMPARE(g->hotColumn(), 2);
        // A press makes the column pressed and clears the hot one; the release clears the pressed
        // column and sorts, which is waited for.
        QTest::mousePress(vp, Qt::LeftButton, {}, onMail);
        QCOMPARE(g->pressedColumn(), 2);
        QCOMPARE(g->hotColumn(), -1);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, onMail);
        QCOMPARE(g->pressedColumn(), -1);
        QTRY_COMPARE(e.frame->SortFieldName, QString("E_MAIL"));
        QCOMPARE(e.names().first(), QString("Goran"));

        // a press on a column border sizes instead of pressing
        const QPoint border(h->sectionViewportPosition(2) + h->sectionSize(2) - 1, h->height() / 2);
        mouse(vp, QEvent::MouseButtonPress, border, Qt::LeftButton);
        QVERIFY(g->sizing());
        QCOMPARE(g->pressedColumn(), -1);
        mouse(vp, QEvent::MouseButtonRelease, border, Qt::LeftButton);
        QVERIFY(!g->sizing());

        // without the pressed look the click still sorts
        g->setAllowTitleClick(false);
        mouse(vp, QEvent::MouseButtonPress, onName, Qt::LeftButton);
        QCOMPARE(g->pressedColumn(), -1);
        mouse(vp, QEvent::MouseButtonRelease, onName, Qt::LeftButton);
        QTRY_COMPARE(e.frame->SortFieldName, QString("NAZIV_KORISNIKA"));

        mouse(vp, QEvent::MouseMove, onName);
        QCOMPARE(g->hotColumn(), 1);
        // A Leave event on the header clears both the hot and the pressed column.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(h, &leave);
        QCOMPARE(g->hotColumn(), -1);
        QCOMPARE(g->pressedColumn(), -1);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test;
// the moc include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TstFrGrid)
#include "tst_frgrid.moc"
