#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

// The HTML this library reads, through Gumbo, which parses as a browser
// does (the WHATWG algorithm): script contents, broken markup and entities
// come out as a browser would see them. libxml2's HTML parser, the other
// candidate on Debian, follows HTML 4 rules and recovers from errors its own
// way, so a page may not read as it shows.
namespace larderwick::formats::html {

struct Page {
    QStringList JsonLd; // the text of every <script type="application/ld+json">, in page order
    QString Canonical; // <link rel="canonical" href>, or empty
};

// The deepest nesting of elements a page or fragment may have to be parsed.
// Gumbo's tree builder takes time that grows with the square of the depth
// (1,000 levels: 20 ms, 5,000: 0.5 s, 20,000: 10 s), so a page built to be
// deep could hold the program for minutes. Real recipe pages nest a few
// dozen levels, and Chromium's own parser stops nesting at 512.
inline constexpr int MaxNesting = 1000;

// Whether the markup nests deeper than MaxNesting, counted in one cheap pass
// before any parse, the way the tree builder would open its elements: a
// start tag opens one level and its end tag closes it; void elements,
// self-closing tags and the elements whose end tag may be left out (p, li,
// td, option, ...) open none; comments and the text of script, style,
// textarea and title are skipped. It errs towards counting deeper.
bool NestsTooDeep(QByteArrayView utf8);

// `utf8` must be UTF-8 text, not nested too deep (NestsTooDeep).
Page ReadPage(QByteArrayView utf8);

// Whether the text holds something that looks like a tag or an entity.
bool LooksLikeMarkup(QStringView text);

// The text a browser shows for a fragment: tags gone, entities decoded,
// block elements and <br> as line breaks. A fragment nested too deep to be
// parsed has its tags taken out as they stand instead.
QString FragmentText(QStringView fragment);

} // namespace larderwick::formats::html
