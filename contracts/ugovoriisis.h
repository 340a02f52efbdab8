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
//
// The contract is printed in its own language (UGOVORI.JEZIK_UGOVORA) or the one asked for:
// Croatian prints the page as it always was; another language gives every label of the page
// its translation in smaller type within the label's cell, and the rental conditions of the
// footer in that language (the agency's own from the settings, else the usual ones). Dates and
// amounts keep the Croatian notation. Conditions too long for the footer go on a second page.
#include "db/dataset.h"
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QRectF>
#include <QWidget>
#include <vector>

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

// A label as the page drew it: its cell in millimetres from the paper's top-left corner.
struct PlacedLabel {
    QRectF cell;
    QString croatian;      // the label's Croatian text, without surrounding blanks
    QString translation;   // empty on a Croatian page
    int page = 1;
};

// What the page says besides the contract's row: its language and rental conditions.
struct ContractText {
    QString language;      // a language code; empty or unknown: Croatian
    QString conditions;    // the agency's conditions in that language; empty: the usual ones
    std::vector<PlacedLabel>* placed = nullptr;   // when set, every label drawn is added
};

// The report QRUgovor: draws the contract page for the current row of a dataset read with
// ugovorSql() (or no row: header and footer only).
class QRUgovor {
public:
    static const QString Title;   // "Ugovor za najam vozila"

    // The page on `printer` (A4 portrait, positions from the paper's edge), and the page of
    // the rental conditions when they are too long for the footer.
    static void print(QPrinter& printer, db::Dataset& row, const CompanyData& company, const ContractText& text = {});
    // The first page with an open painter on a device of `dpi` dots per inch; true when the
    // conditions did not fit its footer and belong on a page of their own (paintConditions).
    static bool paint(QPainter& p, double dpi, db::Dataset& row, const CompanyData& company,
                      const ContractText& text = {});
    static void paintConditions(QPainter& p, double dpi, db::Dataset& row, const ContractText& text);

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
    // `language`: a language code; empty: the contract's own.
    void printContract(int idugovora, const QString& language = {});
    // Reads the contract and writes its page into a PDF file; throws when the file cannot be written.
    void writePdf(int idugovora, const QString& file, const QString& language = {});

    // The company data and the printer the report uses now.
    CompanyData company() const;
    // The printer of the settings' print page when it is installed, else empty (the default printer).
    QString printerName() const;
    // The rental conditions in a language as the settings hold them now (the usual ones when
    // the agency wrote none).
    QString conditions(const QString& language) const;
    // The language and conditions of the contract read last (or of the language asked for).
    ContractText contractText();

    // The preview while it is shown (tests), and its "Spremi PDF".
    QPrintPreviewDialog* preview() const { return preview_; }
    void BSpremiPdfClick();

private:
    void openContract(int idugovora);
    void IBQueryUgovorCalcFields(db::Dataset& ds);
    void writePdfFile(const QString& file);

    QPointer<QPrintPreviewDialog> preview_;
    QString language_;   // the language asked for; empty: the contract's own
};

} // namespace contracts
