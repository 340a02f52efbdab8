// Deutsch: die Beschriftungen des Vertrags und die Mietbedingungen.
#include "contracts/jezikugovora.h"

namespace contracts {

// Builds the German entry of the contract's languages: its code and display name, a table that
// swaps each Croatian text of the printed page for its German wording, the six rental conditions,
// and the line that sends the reader to them overleaf.
ContractLanguage germanTexts()
{
    // Starts from a default-constructed ContractLanguage and fills every field the page uses. The
    // label table is filled too, unlike the Croatian entry, which leaves its table empty because
    // its page text is already Croatian.
    ContractLanguage l;
    // The two-letter ISO 639-1 code, the same form the other entries use ("en", "it", "hr").
    l.code = QStringLiteral("de");
    // The language's name as its own speakers write it, as the other entries do with English,
    // Italiano and Hrvatski.
    l.name = QStringLiteral("Deutsch");
    // Pairs of (Croatian page text, German text), grouped by the sections of the contract page.
    // The first text of each pair is identical in the German, English and Italian tables, down to
    // the trailing cedilla after the departure-mileage label, so the three tables stay keyed
    // alike. German writes the spaced "22 %". Unlike English, it keeps separate wordings for
    // VALUTA ("Fällig am") and DOSPIJEĆE ("Fälligkeit").
    l.labels = {
        // page header
        {QStringLiteral("žig tvrtke iznajmljivača"), QStringLiteral("Stempel des Vermieters")},
        {QStringLiteral("Ugovor o najmu vozila"), QStringLiteral("Fahrzeugmietvertrag")},
        {QStringLiteral("br."), QStringLiteral("Nr.")},
        // vehicle
        {QStringLiteral("REG OZNAKA VOZILA"), QStringLiteral("Amtliches Kennzeichen")},
        {QStringLiteral("MARKA"), QStringLiteral("Marke")},
        {QStringLiteral("TIP"), QStringLiteral("Modell")},
        {QStringLiteral("BOJA"), QStringLiteral("Farbe")},
        {QStringLiteral("MOTOR"), QStringLiteral("Motor")},
        // prices
        {QStringLiteral("CIJENA/DAN"), QStringLiteral("Preis pro Tag")},
        {QStringLiteral("CDW"), QStringLiteral("Haftungsreduzierung")},
        {QStringLiteral("KOLIČINA"), QStringLiteral("Anzahl Tage")},
        {QStringLiteral("UKUPNO"), QStringLiteral("Zwischensumme")},
        {QStringLiteral("RABAT"), QStringLiteral("Rabatt")},
        {QStringLiteral("OST. USLUGE"), QStringLiteral("Weitere Leistungen")},
        {QStringLiteral("PDV 22%"), QStringLiteral("MwSt. 22 %")},
        {QStringLiteral("SVEUKUPNO"), QStringLiteral("Gesamtbetrag")},
        {QStringLiteral("VALUTA"), QStringLiteral("Fällig am")},
        {QStringLiteral("NAČIN PLAĆANJA"), QStringLiteral("Zahlungsart")},
        {QStringLiteral("BR.AUT"), QStringLiteral("Autorisierungsnr.")},
        {QStringLiteral("BR.ČEKA"), QStringLiteral("Schecknummer")},
        {QStringLiteral("NAČIN PLAĆANJA ODOBRIO"), QStringLiteral("Zahlungsart genehmigt von")},
        {QStringLiteral("KOLIČINU RABATA ODOBRIO"), QStringLiteral("Rabatt genehmigt von")},
        // damage
        {QStringLiteral("POSTOJEĆA OŠTEĆENJA NA VOZILU-KOD PREUZIMANJA"), QStringLiteral("Vorschäden am Fahrzeug bei Übernahme")},
        {QStringLiteral("NOVONASTALA OŠTEĆENJA NA VOZILU-KOD VRAĆANJA"), QStringLiteral("Neue Schäden am Fahrzeug bei Rückgabe")},
        {QStringLiteral("PREGLEDAO POTPIS-ZA"), QStringLiteral("geprüft, Unterschrift")},
        {QStringLiteral("IZNOS N.N.OŠTEĆENJA"), QStringLiteral("Betrag der neuen Schäden")},
        {QStringLiteral("NAPLATIO"), QStringLiteral("Kassiert von")},
        {QStringLiteral("DOSPIJEĆE"), QStringLiteral("Fälligkeit")},
        // equipment
        {QStringLiteral("POPIS OPREMA U VOZILU-OSNOVNA+DODATNA"), QStringLiteral("Ausstattung im Fahrzeug: Grund- und Zusatzausstattung")},
        {QStringLiteral("PRVA POMOĆ"), QStringLiteral("Verbandkasten")},
        {QStringLiteral("TROKUT"), QStringLiteral("Warndreieck")},
        {QStringLiteral("REZ. GUMA"), QStringLiteral("Reserverad")},
        {QStringLiteral("ŽARULJE"), QStringLiteral("Ersatzlampen")},
        {QStringLiteral("UŽE ZA ŠLEP"), QStringLiteral("Abschleppseil")},
        {QStringLiteral("OZNAČITI POLJA PORED NAVEDENOG NAZIVA OPREME TE PREGLEDATI NAKON POVRATA"),
         QStringLiteral("Vorhandenes neben der Bezeichnung ankreuzen und nach der Rückgabe prüfen")},
        // kilometres
        {QStringLiteral("STANJE KM-POLAZAK¸"), QStringLiteral("Kilometerstand bei Abfahrt")},
        {QStringLiteral("PLANIRANI PRELAZAK"), QStringLiteral("Geplante Fahrleistung")},
        {QStringLiteral("STANJE KM-POVRATAK"), QStringLiteral("Kilometerstand bei Rückgabe")},
        {QStringLiteral("NAPLATA RAZLIKE"), QStringLiteral("Berechnete Mehrleistung")},
        // route and period
        {QStringLiteral("PLANIRANA RELACIJA KORIŠTENJA VOZILA"), QStringLiteral("Geplante Fahrtroute")},
        {QStringLiteral("KORIŠTENJE OD-DO,SATI"), QStringLiteral("Mietdauer von–bis, Stunden")},
        // driver
        {QStringLiteral("PRETHODNO NAVEDENIM VOZILOM MOŽE UPRAVLJATI"), QStringLiteral("Berechtigter Fahrer des oben genannten Fahrzeugs")},
        {QStringLiteral("PREZIME, IME"), QStringLiteral("Name, Vorname")},
        {QStringLiteral("ADRESA"), QStringLiteral("Anschrift")},
        {QStringLiteral("JMBG"), QStringLiteral("Persönliche ID-Nr.")},
        {QStringLiteral("BR.VOZAČKE"), QStringLiteral("Führerscheinnummer")},
        {QStringLiteral("KONTAKT.BR"), QStringLiteral("Telefon")},
        // deposit
        {QStringLiteral("IZNOS POLOGA ZA VOZILO"), QStringLiteral("Kaution für das Fahrzeug")},
        {QStringLiteral("OBLIK PLAĆANJA"), QStringLiteral("Bezahlt per")},
        // payment summary
        {QStringLiteral("Sveukupno za plaćanje"), QStringLiteral("Zu zahlender Gesamtbetrag")},
        {QStringLiteral("Rezervacija"), QStringLiteral("Reservierung")},
        {QStringLiteral("Najam vozila"), QStringLiteral("Fahrzeugmiete")},
        {QStringLiteral("Dostava"), QStringLiteral("Zustellung")},
        {QStringLiteral("Pranje vozila"), QStringLiteral("Fahrzeugwäsche")},
        {QStringLiteral("Gorivo"), QStringLiteral("Kraftstoff")},
        {QStringLiteral("Oštećenja"), QStringLiteral("Schäden")},
        {QStringLiteral("Kašnjenje"), QStringLiteral("Verspätete Rückgabe")},
        {QStringLiteral("Dana"), QStringLiteral("Tage")},
        // page two
        {QStringLiteral("UVJETI NAJMA"), QStringLiteral("Mietbedingungen")},
    };
    // The six conditions in the same order and sense as the Croatian list: report any damage to
    // the police and the lessor, the short reminder to call the police, the signature line, the
    // price list forming part of the contract, checking the vehicle, and when the car counts as
    // misappropriated. The third keeps the Croatian entry's leading space and its run of
    // underscores, which leave room for the renter's signature on the printed line.
    l.conditions = {
        QStringLiteral("BEI JEGLICHEM SCHADEN AM MIETFAHRZEUG IST DER MIETER VERPFLICHTET, DIE ZUSTÄNDIGE POLIZEIDIENSTSTELLE "
                       "UND DEN VERMIETER ZU VERSTÄNDIGEN. EIN EUROPÄISCHER UNFALLBERICHT ALLEIN WIRD NICHT ANERKANNT."),
        QStringLiteral("Rufen Sie bei jedem Schaden am Fahrzeug die Polizei, sonst haften Sie für den vollen Schaden."),
        QStringLiteral(" ICH HABE DIE MIETBEDINGUNGEN GELESEN UND ERKENNE SIE IN VOLLEM UMFANG AN. "
                       "UNTERSCHRIFT DES MIETERS  _____________________________ "),
        QStringLiteral("PREISLISTE UND MIETBEDINGUNGEN SIND BESTANDTEIL DIESES VERTRAGS"),
        QStringLiteral("Prüfen Sie Fahrzeug und Ausstattung vor der Abfahrt."),
        QStringLiteral("WIRD DAS FAHRZEUG OHNE ZUSTIMMUNG DES VERMIETERS ÜBER DAS VEREINBARTE DATUM HINAUS GENUTZT, MEHR "
                       "KILOMETER ALS ANGEGEBEN ODER AUSSERHALB DER ANGEGEBENEN ROUTE GEFAHREN, GILT ES ALS UNTERSCHLAGEN."),
    };
    // The single line that points to page two, where the conditions above appear under the heading
    // that the table renders as "Mietbedingungen".
    l.conditionsOverleaf = QStringLiteral("DIE MIETBEDINGUNGEN AUF SEITE 2 UND DIE PREISLISTE SIND BESTANDTEIL DIESES VERTRAGS");
    // Nothing here reads the database, the locale or any state, so every call yields the same
    // texts.
    return l;
}

} // namespace contracts
