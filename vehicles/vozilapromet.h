#pragma once
// TFVozilaPromet "Pregled prometa po vozilu": the per-vehicle turnover window. It is created
// at start with the other windows but holds no data and is never shown.
#include <QDialog>

namespace vehicles {

class TFVozilaPromet : public QDialog {
    Q_OBJECT
public:
    explicit TFVozilaPromet(QWidget* parent = nullptr) : QDialog(parent)
    {
        setObjectName(QStringLiteral("FVozilaPromet"));
        setWindowTitle(QStringLiteral("Pregled prometa po vozilu"));
    }
};

} // namespace vehicles
