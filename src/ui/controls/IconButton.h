#pragma once

#include "core/theme/Theme.h"
#include "ui/controls/PlainButton.h"

namespace quorvel::ui {

// A square icon button, 26 x 24: the symbol at 13 px medium, in the text colour when active, else the
// secondary colour, on a rounded square (radius 6) filled while active or under the pointer. `help` is
// its tooltip and its accessible name.
class IconButton : public PlainButton {
    Q_OBJECT
public:
    IconButton(const QString &symbol, const QString &help, bool active, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString help() const { return m_help; }
    bool isActive() const { return m_active; }

    void setSymbol(const QString &symbol);
    void setHelp(const QString &help);
    void setActive(bool active);

    ThemeColor fillColor() const;
    ThemeColor foregroundColor() const;

    QSize sizeHint() const override { return QSize(26, 24); }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double symbolSize = 13;
    static constexpr double cornerRadius = 6;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_help;
    bool m_active;
};

// The copy icon: "doc.on.doc" with the owner's help, or, while `copied`, "checkmark" in the text
// colour on the selected fill with the help "Скопировано".
class CopyIcon : public IconButton {
    Q_OBJECT
public:
    explicit CopyIcon(const QString &help, bool copied = false, QWidget *parent = nullptr);

    bool isCopied() const { return m_copied; }
    void setCopied(bool copied);
    void setOwnHelp(const QString &help);

private:
    void refresh();

    QString m_ownHelp;
    bool m_copied;
};

} // namespace quorvel::ui
