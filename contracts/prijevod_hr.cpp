// The contract's own language: the page's labels need no translation; the rental conditions
// are the footer's lines as the contract has always printed them.
#include "contracts/jezikugovora.h"

namespace contracts {

ContractLanguage croatianTexts()
{
    ContractLanguage l;
    l.code = QStringLiteral("hr");
    l.name = QStringLiteral("Hrvatski");
    l.conditions = {
        QStringLiteral("U SLUČAJU BILO KAKVIH OŠTEĆENJA NA IZNAJMLJENOM VOZILU –UNAJMLJIVAČ JE DUŽAN OBAVIJESTITI "
                       "NADLEŽNU POLICIJSKU POSTAJU TE TVRTKU IZNAJMLJIVAČA EU-IZVJEŠĆE SE NE PRIZNAJE"),
        QStringLiteral("In a case of any damage on vehicle you must call police otherwise you pay for full damage"),
        QStringLiteral(" SUGLASAN SAM SA UVJETIMA KORIŠTENJA NAJMA VOZILA TE SE SA ISTIMA SLAŽEM U POTPUNOSTI "
                       "POTPIS UNAJMLJIVAČA  _____________________________ "),
        QStringLiteral("CJENIK I UVJETI NAJMA SU SASTAVNI DIO UGOVORA"),
        QStringLiteral("obavezno pregledati vozilo i opremu.- check the vehicle and equipment"),
        QStringLiteral("U SLUČAJU UPRAVLJANJA VOZILOM DUŽE OD NAVEDENOG DATUMA BEZ SUGLASNOSTI TVRTKE IZNAJMLJIVAČA "
                       "ILI PRELASKA VEĆEG BROJA KM.OD NAJAVLJENIH TE IZVAN NAVEDENIH RELACIJA-VOZILO SE SMATRA OTUĐENIM"),
    };
    l.conditionsOverleaf = QStringLiteral("UVJETI NAJMA NA 2. STRANICI I CJENIK SASTAVNI SU DIO OVOG UGOVORA");
    return l;
}

} // namespace contracts
