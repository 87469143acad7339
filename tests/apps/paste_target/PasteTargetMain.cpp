#include "PasteTarget.h"

#include <QApplication>

// quorvel-paste-target [--class NAME]: NAME becomes the window's WM_CLASS class (first letter upper).
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--class"));
    if (at >= 0 && at + 1 < arguments.size())
        QApplication::setApplicationName(arguments.at(at + 1));
    PasteTarget target;
    target.resize(300, 200);
    target.show();
    return app.exec();
}
