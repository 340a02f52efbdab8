#pragma once
// While a CNumericLocale lives, the C library of this thread writes and reads numbers as the C
// locale does ("768.23"), whatever number locale the program took from the environment (a
// Croatian workstation's gives "768,23"). For libraries that write a file format's numbers
// with printf. Only the calling thread is affected, never the program's other threads.
#include <clocale>
#include <locale.h>

namespace fw {

class CNumericLocale {
public:
    CNumericLocale()
    {
        locale_t base = duplocale(uselocale(locale_t(0)));
        numeric_ = base ? newlocale(LC_NUMERIC_MASK, "C", base) : locale_t(0);
        if (!numeric_) {
            if (base) freelocale(base);
            return;
        }
        previous_ = uselocale(numeric_);
    }
    ~CNumericLocale()
    {
        if (!numeric_) return;
        uselocale(previous_);
        freelocale(numeric_);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t numeric_ = locale_t(0);
    locale_t previous_ = locale_t(0);
};

} // namespace fw
