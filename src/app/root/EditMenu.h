#pragma once

#include <QObject>

class QMenu;
class QWidget;

namespace quorvel {

// The "Правка" menu: the context menu of every text field of the application (line edits, plain and
// rich text edits) with the six editing items and their keys as Linux names them ("Ctrl+Z"), in place
// of Qt's own menu. The items act on the field the menu was opened on; the keys themselves are the
// fields' own. A field that lets only part of its text change (ui::PartlyEditable, the caption editor)
// decides cut and paste: they are offered and run only while its rule allows the selection's edit.
// Installed once on the application object.
class EditMenu : public QObject {
    Q_OBJECT
public:
    explicit EditMenu(QObject *parent = nullptr);

    // The menu for `field` with each item enabled as the field allows; null for a widget that is no
    // text field. The caller owns it.
    static QMenu *makeFor(QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Installs the menu for the whole application (once; later calls do nothing).
void installEditMenu();

} // namespace quorvel
