#pragma once

#include "ui/controls/PlainButton.h"

#include <QUrl>

namespace quorvel::ui {

class LinkOpener;

// A text button that opens a web page: 11.5 px, secondary, and the text colour with an underline
// while the pointer is over it (the pointing-hand cursor then).
class LinkButton : public PlainButton {
    Q_OBJECT
public:
    LinkButton(const QString &title, QUrl url, LinkOpener &links, QWidget *parent = nullptr);

    QUrl url() const { return m_url; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double titleSize = 11.5;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QUrl m_url;
    LinkOpener &m_links;
};

} // namespace quorvel::ui
