#pragma once
// The about box: the program's icon, its name, the owner line and the program's file version.

#include <QDialog>
#include <QIcon>
#include <QString>

class QLabel;

namespace quelvin {

class DlgAbout : public QDialog {
    Q_OBJECT
public:
    explicit DlgAbout(QWidget* parent = nullptr);

    void Setup(const QString& caption, const QString& applicationName, const QString& owner,
               const QString& version, const QIcon& icon);

    QLabel* Icon;
    QLabel* ApplicationName;
    QLabel* Owner;
    QLabel* Version;
};

}  // namespace quelvin
