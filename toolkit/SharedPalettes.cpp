#include "SharedPalettes.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <vector>

namespace larderwick::toolkit {

namespace {

// The windows' palettes are a handful of colour sets; a palette that keeps
// changing (one animated, say) is not kept past this many.
constexpr size_t MostPalettes = 64;

const QPalette& Shared(const QPalette& palette)
{
    static std::vector<QPalette> palettes;
    for (const QPalette& shared : palettes)
        if (shared == palette)
            return shared;
    if (palettes.size() == MostPalettes)
        return palette;
    palettes.push_back(palette);
    return palettes.back();
}

// The option is the caller's own, made for this one call; it gets its
// palette back before the call returns.
class SharedPaletteOption {
public:
    explicit SharedPaletteOption(const QStyleOption* option)
        : option_(const_cast<QStyleOption*>(option)),
          own_(option ? option->palette : QPalette())
    {
        if (option_)
            option_->palette = Shared(own_);
    }
    ~SharedPaletteOption()
    {
        if (option_)
            option_->palette = own_;
    }
    SharedPaletteOption(const SharedPaletteOption&) = delete;
    SharedPaletteOption& operator=(const SharedPaletteOption&) = delete;

private:
    QStyleOption* option_;
    QPalette own_;
};

class SharedPaletteStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const SharedPaletteOption shared(option);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const SharedPaletteOption shared(option);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const SharedPaletteOption shared(option);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};

} // namespace

void InstallSharedPalettes()
{
    static const bool installed = [] {
        // A style of the same name as the present one, which setStyle then
        // replaces.
        QApplication::setStyle(new SharedPaletteStyle(QStyleFactory::create(QApplication::style()->name())));
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace larderwick::toolkit
