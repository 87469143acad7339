#pragma once

#include "platform/Pasteboard.h"

namespace quorvel::test {

// An in-memory clipboard: every write raises the change count by one, like the real one does for
// our own writes. `simulateUserCopy` stands for another program taking the clipboard.
class FakePasteboard : public Pasteboard {
public:
    qint64 changeCount() const override { return m_count; }
    qint64 clearContents() override
    {
        m_items.clear();
        return ++m_count;
    }
    QList<PasteboardItem> items() const override { return m_items; }
    bool writeItems(const QList<PasteboardItem> &items) override
    {
        m_items = items;
        ++m_count;
        return true;
    }
    bool setString(const QString &text) override
    {
        return writeItems({PasteboardItem{{{QStringLiteral("text/plain"), text.toUtf8()}}}});
    }

    // Like a clipboard that cannot tell, the fake says the text was taken, unless told to tell.
    bool textTaken() const override { return !m_tellsTaken || m_takenCount == m_count; }
    // From now on the text counts as taken only after takeText(), as on X11.
    void tellWhenTheTextIsTaken() { m_tellsTaken = true; }
    // Another program (the paste's target) takes the text of the contents now.
    void takeText() { m_takenCount = m_count; }

    void simulateUserCopy(const QString &text) { setString(text); }
    // The plain text of the first item, or a null string.
    QString text() const
    {
        for (const auto &item : m_items)
            for (const auto &[format, bytes] : item.formats)
                if (format == QLatin1String("text/plain") || format == QLatin1String("text/plain;charset=utf-8"))
                    return QString::fromUtf8(bytes);
        return {};
    }

private:
    QList<PasteboardItem> m_items;
    qint64 m_count = 0;
    bool m_tellsTaken = false;
    qint64 m_takenCount = -1;
};

} // namespace quorvel::test
