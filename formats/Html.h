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
    QString Canonical;  // <link rel="canonical" href>, or empty
};

// `utf8` must be UTF-8 text.
Page ReadPage(QByteArrayView utf8);

// Whether the text holds something that looks like a tag or an entity.
bool LooksLikeMarkup(QStringView text);

// The text a browser shows for a fragment: tags gone, entities decoded,
// block elements and <br> as line breaks.
QString FragmentText(QStringView fragment);

} // namespace larderwick::formats::html
