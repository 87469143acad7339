#pragma once

#include <QWidget>

namespace quorvel::ui {

class Keycap;

// What the caption shows before the first dictation: the record key's cap and "и говорите", and a line
// on where the text will appear. Aligned to the top-left, inset 20 px at the sides and 22 px at the top.
class EmptyCaption : public QWidget {
    Q_OBJECT
public:
    explicit EmptyCaption(const QString &key, QWidget *parent = nullptr);

    QString key() const;
    void setKey(const QString &key);

    static QString prompt();
    static QString explanation();

private:
    Keycap *m_keycap;
};

} // namespace quorvel::ui
