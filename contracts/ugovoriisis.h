#pragma once
// TFUgovoriIsis "Ispis ugovora": the printed rental contract. The form is made once, when a
// contract is first printed, and never shown; it holds the dataset IBQueryUgovor (one
// contract with its customer, vehicle, colour and the registration valid on the contract
// date, read through `Read`) and the report QRUgovor, one A4 page drawn with QPainter in
// millimetres. The same drawing routine serves the preview, the printer and PDF files.
//
//   auto FUgovoriIsis = std::make_unique<contracts::TFUgovoriIsis>(MainForm.get());
//   FUgovoriIsis->OptionForm = OptionForm.get();   // the live settings: company data, printer
//   ...
//   FUgovoriIsis->printContract(idugovora);        // modal preview; returns when it closes
//   FUgovoriIsis->writePdf(idugovora, fileName);   // the same page into a PDF file
//
// Without an OptionForm the company data and the printer are read from the machine-wide
// settings store (with the settings dialog's defaults), as the database tool does.
#include "db/dataset.h"
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QWidget>

class QPainter;
class QPrinter;

namespace db { class TDataModule1; }
namespace settings { class TOptionForm; }

namespace contracts {

// The agency's identity as the contract shows it (the company page of the settings).
struct CompanyData {
    QString name;       // "Tvrtka"
    QString address;    // "TAdresa"
    QString town;       // "TSjediste"
    QString contact;    // "TKontakt"
    QString account;    // "TZiro"
    QString mbr;        // "TMBR"

    // The company's name without its legal form ("Auto Jadran d.o.o." -> "Auto Jadran").
    QString shortName() const;
    // The line under the name: address, seat and contact, those that are filled.
    QString detailsLine() const;
    // The small line of registration details: bank account and registration number.
    QString registrationLine() const;

    static CompanyData fromStore();                              // machine-wide store, with defaults
    static CompanyData fromForm(const settings::TOptionForm& f); // the settings dialog's fields
};

// The report QRUgovor: draws the contract page for the current row of a dataset read with
// ugovorSql() (or no row: header and footer only).
class QRUgovor {
public:
    static const QString Title;   // "Ugovor za najam vozila"

    // One page on `printer` (A4 portrait, positions from the paper's edge).
    static void print(QPrinter& printer, db::Dataset& row, const CompanyData& company);
    // The same page with an open painter on a device of `dpi` dots per inch.
    static void paint(QPainter& p, double dpi, db::Dataset& row, const CompanyData& company);

    // Lines of a text as the form's hidden 107-pixel box shows them: the text's own line
    // breaks stay, a longer line wraps at a word boundary (Tahoma 11 pixels high).
    static QStringList boxLines(const QString& text);
    // The address in its one cell: the address's own lines joined by ", ", the words of a line
    // by a space however the box wraps it ("Ilica 10, 10000 Zagreb", never "Slavonski,Brod").
    static QString addressText(const QString& address);
    // The period text and the hours text of the route row (both empty unless both moments are set).
    static QString periodText(const db::Value& from, const db::Value& to);
    static QString hoursText(const db::Value& from, const db::Value& to);
};

// The statement of IBQueryUgovor, line by line (parameter :idugovora).
QStringList ugovorSql();

class TFUgovoriIsis : public QWidget {
    Q_OBJECT
public:
    // Reads through the data module of the running process.
    explicit TFUgovoriIsis(QWidget* parent = nullptr);
    TFUgovoriIsis(db::TDataModule1& dm, QWidget* parent = nullptr);
    ~TFUgovoriIsis() override;

    // The settings dialog whose fields are the live settings; none: the stored settings.
    settings::TOptionForm* OptionForm = nullptr;

    db::Dataset IBQueryUgovor;

    // Reads the contract and shows the preview, maximised and modal, from which the user
    // prints (the platform's print dialog) or saves a PDF; returns when the preview closes.
    // A failure to read the contract is thrown before any preview is shown.
    void printContract(int idugovora);
    // Reads the contract and writes its page into a PDF file; throws when the file cannot be written.
    void writePdf(int idugovora, const QString& file);

    // The company data and the printer the report uses now.
    CompanyData company() const;
    // The printer of the settings' print page when it is installed, else empty (the default printer).
    QString printerName() const;

    // The preview while it is shown (tests), and its "Spremi PDF".
    QPrintPreviewDialog* preview() const { return preview_; }
    void BSpremiPdfClick();

private:
    void openContract(int idugovora);
    void IBQueryUgovorCalcFields(db::Dataset& ds);
    void writePdfFile(const QString& file);

    QPointer<QPrintPreviewDialog> preview_;
};

} // namespace contracts
