// English: the labels of the contract page and the rental conditions.
#include "contracts/jezikugovora.h"

namespace contracts {

// Builds the English entry of the contract's languages: its code and display name, a table that
// replaces each Croatian text of the printed page with English, the six rental conditions, and the
// line that refers the reader to them on the second page.
ContractLanguage englishTexts()
{
    // Starts from a default-constructed ContractLanguage and fills every field. The label table is
    // filled too, unlike the Croatian entry, whose page needs no translation and whose table stays
    // empty.
    ContractLanguage l;
    // The ISO 639-1 code of the language, in the same form the German, Italian and Croatian
    // entries use.
    l.code = QStringLiteral("en");
    // The name in the language itself, as the other entries give Deutsch, Italiano and Hrvatski.
    l.name = QStringLiteral("English");
    // Pairs of (Croatian page text, English text), grouped like the sections of the contract page.
    // The keys match the German and Italian tables character for character, including the cedilla
    // after the departure-mileage label. English writes "VAT 22%" without a space. Both VALUTA and
    // DOSPIJEĆE become "Due date", so the English page shows the same wording for the two fields.
    l.labels = {
        // page header
        {QStringLiteral("žig tvrtke iznajmljivača"), QStringLiteral("lessor's stamp")},
        {QStringLiteral("Ugovor o najmu vozila"), QStringLiteral("Vehicle rental agreement")},
        {QStringLiteral("br."), QStringLiteral("No.")},
        // vehicle
        {QStringLiteral("REG OZNAKA VOZILA"), QStringLiteral("Registration number")},
        {QStringLiteral("MARKA"), QStringLiteral("Make")},
        {QStringLiteral("TIP"), QStringLiteral("Model")},
        {QStringLiteral("BOJA"), QStringLiteral("Colour")},
        {QStringLiteral("MOTOR"), QStringLiteral("Engine")},
        // prices
        {QStringLiteral("CIJENA/DAN"), QStringLiteral("Price per day")},
        {QStringLiteral("CDW"), QStringLiteral("Collision damage waiver")},
        {QStringLiteral("KOLIČINA"), QStringLiteral("Number of days")},
        {QStringLiteral("UKUPNO"), QStringLiteral("Subtotal")},
        {QStringLiteral("RABAT"), QStringLiteral("Discount")},
        {QStringLiteral("OST. USLUGE"), QStringLiteral("Other services")},
        {QStringLiteral("PDV 22%"), QStringLiteral("VAT 22%")},
        {QStringLiteral("SVEUKUPNO"), QStringLiteral("Grand total")},
        {QStringLiteral("VALUTA"), QStringLiteral("Due date")},
        {QStringLiteral("NAČIN PLAĆANJA"), QStringLiteral("Method of payment")},
        {QStringLiteral("BR.AUT"), QStringLiteral("Authorisation code")},
        {QStringLiteral("BR.ČEKA"), QStringLiteral("Cheque number")},
        {QStringLiteral("NAČIN PLAĆANJA ODOBRIO"), QStringLiteral("payment method approved by")},
        {QStringLiteral("KOLIČINU RABATA ODOBRIO"), QStringLiteral("discount approved by")},
        // damage
        {QStringLiteral("POSTOJEĆA OŠTEĆENJA NA VOZILU-KOD PREUZIMANJA"), QStringLiteral("Existing damage to the vehicle at pick-up")},
        {QStringLiteral("NOVONASTALA OŠTEĆENJA NA VOZILU-KOD VRAĆANJA"), QStringLiteral("New damage to the vehicle at return")},
        {QStringLiteral("PREGLEDAO POTPIS-ZA"), QStringLiteral("inspected by, signature")},
        {QStringLiteral("IZNOS N.N.OŠTEĆENJA"), QStringLiteral("Cost of new damage")},
        {QStringLiteral("NAPLATIO"), QStringLiteral("Charged by")},
        {QStringLiteral("DOSPIJEĆE"), QStringLiteral("Due date")},
        // equipment
        {QStringLiteral("POPIS OPREMA U VOZILU-OSNOVNA+DODATNA"), QStringLiteral("Equipment in the vehicle: standard + extra")},
        {QStringLiteral("PRVA POMOĆ"), QStringLiteral("First-aid kit")},
        {QStringLiteral("TROKUT"), QStringLiteral("Warning triangle")},
        {QStringLiteral("REZ. GUMA"), QStringLiteral("Spare tyre")},
        {QStringLiteral("ŽARULJE"), QStringLiteral("Spare bulbs")},
        {QStringLiteral("UŽE ZA ŠLEP"), QStringLiteral("Tow rope")},
        {QStringLiteral("OZNAČITI POLJA PORED NAVEDENOG NAZIVA OPREME TE PREGLEDATI NAKON POVRATA"),
         QStringLiteral("tick the box beside each item and check it again on return")},
        // kilometres
        {QStringLiteral("STANJE KM-POLAZAK¸"), QStringLiteral("Mileage at departure")},
        {QStringLiteral("PLANIRANI PRELAZAK"), QStringLiteral("Planned distance")},
        {QStringLiteral("STANJE KM-POVRATAK"), QStringLiteral("Mileage on return")},
        {QStringLiteral("NAPLATA RAZLIKE"), QStringLiteral("Excess charged")},
        // route and period
        {QStringLiteral("PLANIRANA RELACIJA KORIŠTENJA VOZILA"), QStringLiteral("Intended route")},
        {QStringLiteral("KORIŠTENJE OD-DO,SATI"), QStringLiteral("Rental period from–to, hours")},
        // driver
        {QStringLiteral("PRETHODNO NAVEDENIM VOZILOM MOŽE UPRAVLJATI"), QStringLiteral("Authorised driver of the vehicle above")},
        {QStringLiteral("PREZIME, IME"), QStringLiteral("Surname, first name")},
        {QStringLiteral("ADRESA"), QStringLiteral("Address")},
        {QStringLiteral("JMBG"), QStringLiteral("Personal ID number")},
        {QStringLiteral("BR.VOZAČKE"), QStringLiteral("Driving licence no.")},
        {QStringLiteral("KONTAKT.BR"), QStringLiteral("Contact number")},
        // deposit
        {QStringLiteral("IZNOS POLOGA ZA VOZILO"), QStringLiteral("Security deposit")},
        {QStringLiteral("OBLIK PLAĆANJA"), QStringLiteral("Paid by")},
        // payment summary
        {QStringLiteral("Sveukupno za plaćanje"), QStringLiteral("Total amount due")},
        {QStringLiteral("Rezervacija"), QStringLiteral("Reservation")},
        {QStringLiteral("Najam vozila"), QStringLiteral("Vehicle rental")},
        {QStringLiteral("Dostava"), QStringLiteral("Delivery")},
        {QStringLiteral("Pranje vozila"), QStringLiteral("Cleaning")},
        {QStringLiteral("Gorivo"), QStringLiteral("Fuel")},
        {QStringLiteral("Oštećenja"), QStringLiteral("Damage")},
        {QStringLiteral("Kašnjenje"), QStringLiteral("Late return")},
        {QStringLiteral("Dana"), QStringLiteral("days")},
        // page two
        {QStringLiteral("UVJETI NAJMA"), QStringLiteral("Terms and conditions of rental")},
    };
    // Six conditions, matching the Croatian list item by item and in order: reporting damage to
    // police and lessor, the plain reminder to call the police, the signature line, the price list
    // being part of the agreement, checking the car before leaving, and when keeping or misusing
    // the car counts as theft. The signature entry keeps the Croatian one's leading space and
    // underscores, so the printed line leaves room to sign.
    l.conditions = {
        QStringLiteral("IN THE EVENT OF ANY DAMAGE TO THE RENTED VEHICLE THE RENTER MUST REPORT IT TO THE COMPETENT "
                       "POLICE STATION AND TO THE RENTAL COMPANY. A EUROPEAN ACCIDENT STATEMENT ALONE IS NOT ACCEPTED."),
        QStringLiteral("If the vehicle is damaged in any way, call the police; otherwise you pay for the full damage."),
        QStringLiteral(" I HAVE READ THE TERMS AND CONDITIONS OF THE RENTAL AND ACCEPT THEM IN FULL. "
                       "RENTER'S SIGNATURE  _____________________________ "),
        QStringLiteral("THE PRICE LIST AND THE TERMS AND CONDITIONS OF RENTAL FORM PART OF THIS AGREEMENT"),
        QStringLiteral("Check the vehicle and its equipment before you drive off."),
        QStringLiteral("IF THE VEHICLE IS KEPT BEYOND THE AGREED DATE WITHOUT THE RENTAL COMPANY'S CONSENT, OR DRIVEN "
                       "MORE KILOMETRES THAN DECLARED OR OUTSIDE THE STATED ROUTE, IT IS DEEMED TO HAVE BEEN STOLEN."),
    };
    // The one-line reference to page two, where the conditions are printed under the heading the
    // table renders as "Terms and conditions of rental".
    l.conditionsOverleaf = QStringLiteral("THE TERMS AND CONDITIONS OF RENTAL ON PAGE 2 AND THE PRICE LIST FORM PART OF THIS AGREEMENT");
    // Built only from literals, with no database or locale involved, so each call returns the same
    // texts.
    return l;
}

} // namespace contracts
