/*
 * The constructor builds the about box's layout once. Setup then fills in the caption, texts and
 * icon, and can be called again to replace them.
 */
#include "ui/DlgAbout.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quelvin {

DlgAbout::DlgAbout(QWidget* parent)
    : QDialog(parent),
      Icon(new QLabel(this)),
      ApplicationName(new QLabel(this)),
      Owner(new QLabel(this)),
      Version(new QLabel(this)) {
    setObjectName(QStringLiteral("DlgAbout"));
    // Plain text, so a name or version containing '<' or '&' shows as written instead of being
    // read as rich text.
    for (QLabel* label : {ApplicationName, Owner, Version}) label->setTextFormat(Qt::PlainText);
    QFont bold = ApplicationName->font();
    bold.setBold(true);
    // The name is bold at 1.4 times the inherited size; for example 9 pt becomes 12.6 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    ApplicationName->setFont(bold);
    auto* texts = new QVBoxLayout;
    texts->addWidget(ApplicationName);
    texts->addWidget(Owner);
    texts->addWidget(Version);
    auto* row = new QHBoxLayout;
    // The icon stays at the top left, and the text column takes the remaining width (stretch 1).
    row->addWidget(Icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The only button is Ok, which accepts the dialog; Escape still closes it as QDialog's reject.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

void DlgAbout::Setup(const QString& caption, const QString& applicationName, const QString& owner,
                     const QString& version, const QIcon& icon) {
    setWindowTitle(caption);
    ApplicationName->setText(applicationName);
    Owner->setText(owner);
    Version->setText(version);
    // A null icon clears the picture. Otherwise Qt gives a pixmap of at most 64×64, smaller if the
    // icon has no larger image.
    Icon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(64, 64));
    setWindowIcon(icon);
}

}  // namespace quelvin
