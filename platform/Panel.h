#pragma once
// A panel: a frame that paints its caption centred, as the forms' panels show status texts.

#include <QFrame>
#include <QString>

namespace quelvin {

class TPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    explicit TPanel(QWidget* parent = nullptr);
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

}  // namespace quelvin
