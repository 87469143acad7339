/*
 * Builds two screenshot scenes for the kit. The first is a sheet that paints each symbol at five
 * size and weight pairs. The second is a font grid: the sample sentence in labels at seven sizes
 * and three weights, followed by an ExactSizes widget that paints the same sentence at six sizes.
 * Each scene coroutine hands a fresh widget to the stage, waits for it to show, and captures it
 * under the scene's name. kitScenes lists both scenes, each with its name, a flag and its
 * coroutine.
 */
#include "Scene.h"
#include "SceneSupport.h"
#include "Stage.h"

#include "core/theme/Theme.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

namespace quorvel::screenshots {
namespace {

using namespace quorvel::ui;

// Every symbol at the sizes the controls use, painted as the controls paint them.
class SymbolSheet : public QWidget {
public:
    // The width is one 24-pixel cell per symbol name and the height one cell per entry of sizes,
    // plus a 4-pixel margin on each side; with five sizes the height is 5 * 24 + 8 = 128.
    SymbolSheet() { setFixedSize(int(symbols::names().size()) * cell + 8, int(std::size(sizes)) * cell + 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QStringList names = symbols::names();
        // Rows follow sizes and columns follow names, so cell (row, i) starts at (4 + i * 24, 4 +
        // row * 24), inside the margin the constructor reserved.
        for (int row = 0; row < int(std::size(sizes)); ++row) {
            for (int i = 0; i < names.size(); ++i)
                symbols::paint(painter, QRectF(4 + i * cell, 4 + row * cell, cell, cell), names[i], sizes[row].pixels,
                               sizes[row].weight, toQColor(Theme::text));
        }
    }

private:
    struct Size {
        double pixels;
        FontWeight weight;
    };
    static constexpr int cell = 24;
    // The row order in the sheet is this array's order, from 8 px bold down to 15 px regular.
    static constexpr Size sizes[] = {{8, FontWeight::bold},
                                     {9, FontWeight::semibold},
                                     {10.5, FontWeight::semibold},
                                     {13, FontWeight::medium},
                                     {15, FontWeight::regular}};
};

QCoro::Task<void> symbolsSheet(Stage &stage)
{
    co_await stage.show(new SymbolSheet);
    co_await stage.capture(QStringLiteral("kit-symbols"));
}

// The same sample painted through ExactText, as the controls paint their own text: half sizes come out
// at their size here, unlike in the labels above.
class ExactSizes : public QWidget {
public:
    // Six rows of 20 pixels plus 8 give a height of 128; the 520-pixel width stays fixed whatever
    // the sample's width.
    ExactSizes() { setFixedSize(520, int(std::size(sizes)) * 20 + 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        int row = 0;
        for (const double size : sizes) {
            painter.setPen(toQColor(Theme::secondary));
            // Each row's baseline sits at 16 + row * 20, so the 11 px caption at x 0 and the
            // sample at x 110 share a baseline.
            ExactText(11).draw(painter, QPointF(0, 16 + row * 20), QStringLiteral("painted %1 px").arg(size));
            painter.setPen(toQColor(Theme::text));
            ExactText(size).draw(painter, QPointF(110, 16 + row * 20),
                                 QStringLiteral("Съешь же ещё этих мягких булок 0123456789"));
            ++row;
        }
    }

private:
    static constexpr double sizes[] = {10.5, 11, 11.5, 12, 12.5, 13};
};

QCoro::Task<void> fonts(Stage &stage)
{
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(4);
    const QString sample = QStringLiteral("Съешь же ещё этих мягких булок 0123456789");
    int row = 0;
    // Seven sizes times three weights give 21 label rows, numbered 0 to 20, so ExactSizes lands on
    // row 21.
    for (const double size : {10.5, 11.0, 11.5, 12.0, 12.5, 13.0, 15.0}) {
        for (const FontWeight weight : {FontWeight::regular, FontWeight::medium, FontWeight::semibold}) {
            // The weight is printed as its integer enum value, not as a name.
            grid->addWidget(caption(QStringLiteral("%1 px, weight %2").arg(size).arg(int(weight))), row, 0);
            auto *text = new QLabel(sample);
            text->setFont(uiFont(size, weight));
            grid->addWidget(text, row, 1);
            ++row;
        }
    }
    // Spans one row and both columns, so the painted sizes line up under the labels.
    grid->addWidget(new ExactSizes, row, 0, 1, 2);
    co_await stage.show(content);
    co_await stage.capture(QStringLiteral("kit-fonts"));
}

} // namespace

QList<Scene> kitScenes()
{
    // Each entry pairs the name its coroutine captures under with a flag and the coroutine itself.
    return {
        {QStringLiteral("kit-symbols"), true, &symbolsSheet},
        {QStringLiteral("kit-fonts"), false, &fonts},
    };
}

} // namespace quorvel::screenshots
