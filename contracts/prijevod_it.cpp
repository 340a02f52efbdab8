// Italiano: le diciture del contratto e le condizioni di noleggio.
#include "contracts/jezikugovora.h"

namespace contracts {

// Builds the Italian entry of the contract's languages: its code and display name, a table that
// replaces each Croatian text of the printed page with Italian wording, the six rental conditions,
// and the line that refers to them on the second page.
ContractLanguage italianTexts()
{
    // Starts from a default-constructed ContractLanguage and fills every field. The label table is
    // filled too, whereas the Croatian entry leaves it empty because its page is already in
    // Croatian.
    ContractLanguage l;
    // ISO 639-1 code, in the same two-letter form as "de", "en" and "hr" in the other entries.
    l.code = QStringLiteral("it");
    // The language named in itself, like Deutsch, English and Hrvatski in the other entries.
    l.name = QStringLiteral("Italiano");
    // Pairs of (Croatian page text, Italian text), grouped by the sections of the contract page.
    // The first text of each pair repeats the German and English tables exactly, including the
    // cedilla closing the departure-mileage label. Italian keeps the abbreviation as "Copertura
    // danni (CDW)". Both VALUTA and DOSPIJEĆE become "Scadenza", so the two fields read alike on
    // the Italian page.
    l.labels = {
        // page header
        {QStringLiteral("žig tvrtke iznajmljivača"), QStringLiteral("timbro del locatore")},
        {QStringLiteral("Ugovor o najmu vozila"), QStringLiteral("Contratto di noleggio veicolo")},
        {QStringLiteral("br."), QStringLiteral("N.")},
        // vehicle
        {QStringLiteral("REG OZNAKA VOZILA"), QStringLiteral("Targa")},
        {QStringLiteral("MARKA"), QStringLiteral("Marca")},
        {QStringLiteral("TIP"), QStringLiteral("Modello")},
        {QStringLiteral("BOJA"), QStringLiteral("Colore")},
        {QStringLiteral("MOTOR"), QStringLiteral("Motore")},
        // prices
        {QStringLiteral("CIJENA/DAN"), QStringLiteral("Prezzo al giorno")},
        {QStringLiteral("CDW"), QStringLiteral("Copertura danni (CDW)")},
        {QStringLiteral("KOLIČINA"), QStringLiteral("Numero di giorni")},
        {QStringLiteral("UKUPNO"), QStringLiteral("Subtotale")},
        {QStringLiteral("RABAT"), QStringLiteral("Sconto")},
        {QStringLiteral("OST. USLUGE"), QStringLiteral("Altri servizi")},
        {QStringLiteral("PDV 22%"), QStringLiteral("IVA 22%")},
        {QStringLiteral("SVEUKUPNO"), QStringLiteral("Totale")},
        {QStringLiteral("VALUTA"), QStringLiteral("Scadenza")},
        {QStringLiteral("NAČIN PLAĆANJA"), QStringLiteral("Modalità di pagamento")},
        {QStringLiteral("BR.AUT"), QStringLiteral("Codice autorizzazione")},
        {QStringLiteral("BR.ČEKA"), QStringLiteral("Numero assegno")},
        {QStringLiteral("NAČIN PLAĆANJA ODOBRIO"), QStringLiteral("pagamento autorizzato da")},
        {QStringLiteral("KOLIČINU RABATA ODOBRIO"), QStringLiteral("sconto autorizzato da")},
        // damage
        {QStringLiteral("POSTOJEĆA OŠTEĆENJA NA VOZILU-KOD PREUZIMANJA"), QStringLiteral("Danni già presenti sul veicolo al ritiro")},
        {QStringLiteral("NOVONASTALA OŠTEĆENJA NA VOZILU-KOD VRAĆANJA"), QStringLiteral("Nuovi danni al veicolo alla riconsegna")},
        {QStringLiteral("PREGLEDAO POTPIS-ZA"), QStringLiteral("controllato, firma")},
        {QStringLiteral("IZNOS N.N.OŠTEĆENJA"), QStringLiteral("Importo dei nuovi danni")},
        {QStringLiteral("NAPLATIO"), QStringLiteral("Incassato da")},
        {QStringLiteral("DOSPIJEĆE"), QStringLiteral("Scadenza")},
        // equipment
        {QStringLiteral("POPIS OPREMA U VOZILU-OSNOVNA+DODATNA"), QStringLiteral("Dotazioni del veicolo: di serie + aggiuntive")},
        {QStringLiteral("PRVA POMOĆ"), QStringLiteral("Kit di pronto soccorso")},
        {QStringLiteral("TROKUT"), QStringLiteral("Triangolo")},
        {QStringLiteral("REZ. GUMA"), QStringLiteral("Ruota di scorta")},
        {QStringLiteral("ŽARULJE"), QStringLiteral("Lampadine di ricambio")},
        {QStringLiteral("UŽE ZA ŠLEP"), QStringLiteral("Fune di traino")},
        {QStringLiteral("OZNAČITI POLJA PORED NAVEDENOG NAZIVA OPREME TE PREGLEDATI NAKON POVRATA"),
         QStringLiteral("segnare la casella accanto a ogni dotazione e ricontrollarla alla riconsegna")},
        // kilometres
        {QStringLiteral("STANJE KM-POLAZAK¸"), QStringLiteral("Km alla partenza")},
        {QStringLiteral("PLANIRANI PRELAZAK"), QStringLiteral("Km previsti")},
        {QStringLiteral("STANJE KM-POVRATAK"), QStringLiteral("Km al rientro")},
        {QStringLiteral("NAPLATA RAZLIKE"), QStringLiteral("Addebito eccedenza")},
        // route and period
        {QStringLiteral("PLANIRANA RELACIJA KORIŠTENJA VOZILA"), QStringLiteral("Itinerario previsto")},
        {QStringLiteral("KORIŠTENJE OD-DO,SATI"), QStringLiteral("Periodo di noleggio dal–al, ore")},
        // driver
        {QStringLiteral("PRETHODNO NAVEDENIM VOZILOM MOŽE UPRAVLJATI"), QStringLiteral("Conducente autorizzato del veicolo sopra indicato")},
        {QStringLiteral("PREZIME, IME"), QStringLiteral("Cognome, nome")},
        {QStringLiteral("ADRESA"), QStringLiteral("Indirizzo")},
        {QStringLiteral("JMBG"), QStringLiteral("Codice identificativo")},
        {QStringLiteral("BR.VOZAČKE"), QStringLiteral("Numero patente")},
        {QStringLiteral("KONTAKT.BR"), QStringLiteral("Recapito telefonico")},
        // deposit
        {QStringLiteral("IZNOS POLOGA ZA VOZILO"), QStringLiteral("Deposito cauzionale")},
        {QStringLiteral("OBLIK PLAĆANJA"), QStringLiteral("Versato con")},
        // payment summary
        {QStringLiteral("Sveukupno za plaćanje"), QStringLiteral("Totale da pagare")},
        {QStringLiteral("Rezervacija"), QStringLiteral("Prenotazione")},
        {QStringLiteral("Najam vozila"), QStringLiteral("Noleggio")},
        {QStringLiteral("Dostava"), QStringLiteral("Consegna")},
        {QStringLiteral("Pranje vozila"), QStringLiteral("Lavaggio")},
        {QStringLiteral("Gorivo"), QStringLiteral("Carburante")},
        {QStringLiteral("Oštećenja"), QStringLiteral("Danni")},
        {QStringLiteral("Kašnjenje"), QStringLiteral("Ritardo")},
        {QStringLiteral("Dana"), QStringLiteral("giorni")},
        // page two
        {QStringLiteral("UVJETI NAJMA"), QStringLiteral("Condizioni di noleggio")},
    };
    // Six conditions, in the same order and sense as the Croatian list: reporting any damage to
    // the police and the lessor, the short reminder to call the police, the signature line, the
    // price list being part of the contract, checking car and equipment, and when an overstayed or
    // misused car is deemed taken. The signature entry keeps the leading space and the underscores
    // of the Croatian one, leaving room to sign on the printed line.
    l.conditions = {
        QStringLiteral("IN CASO DI QUALSIASI DANNO AL VEICOLO NOLEGGIATO IL LOCATARIO È TENUTO AD AVVISARE IL COMANDO DI "
                       "POLIZIA COMPETENTE E IL LOCATORE. LA SOLA CONSTATAZIONE AMICHEVOLE EUROPEA NON È ACCETTATA."),
        QStringLiteral("In caso di qualsiasi danno al veicolo chiamate la polizia, altrimenti pagherete l'intero danno."),
        QStringLiteral(" DICHIARO DI AVER PRESO VISIONE DELLE CONDIZIONI DI NOLEGGIO E DI ACCETTARLE INTEGRALMENTE. "
                       "FIRMA DEL LOCATARIO  _____________________________ "),
        QStringLiteral("IL LISTINO PREZZI E LE CONDIZIONI DI NOLEGGIO SONO PARTE INTEGRANTE DEL CONTRATTO"),
        QStringLiteral("Controllate il veicolo e le dotazioni prima della partenza."),
        QStringLiteral("SE IL VEICOLO VIENE UTILIZZATO OLTRE LA DATA CONCORDATA SENZA IL CONSENSO DEL LOCATORE, PER PIÙ "
                       "CHILOMETRI DI QUELLI DICHIARATI O FUORI DAL PERCORSO INDICATO, SI CONSIDERA SOTTRATTO."),
    };
    // The single line pointing to page two, where the conditions appear under the heading the
    // table renders as "Condizioni di noleggio".
    l.conditionsOverleaf = QStringLiteral("LE CONDIZIONI DI NOLEGGIO A PAGINA 2 E IL LISTINO PREZZI SONO PARTE INTEGRANTE DEL CONTRATTO");
    // Only literals go in, with no database or locale, so every call returns the same texts.
    return l;
}

} // namespace contracts
