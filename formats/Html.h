#pragma once

#include <QByteArrayView>
#include <QJsonArray>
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
    // The schema.org recipes of its microdata and of its RDFa Lite, each as
    // JSON-LD would give them, in page order; MarkupUnread says why they
    // were left unread, when they were.
    QJsonArray Microdata;
    QJsonArray Rdfa;
    QString MarkupUnread;
};

// What Gumbo may be given. Its tree builder takes time that grows with the
// square of the depth (1,000 levels: 20 ms, 5,000: 0.5 s, 20,000: 10 s),
// with the number of a tag's attributes times itself (100,000 on one tag:
// 36 s), and with the open elements it looks through for each tag, so a page
// built for it could hold the program for minutes. Real recipe pages nest a
// few dozen levels (Chromium's own parser stops nesting at 512), give a tag
// a few dozen attributes and hold some thousands of tags; each one Gumbo
// reads takes about half a microsecond and a few hundred bytes.
inline constexpr int MaxNesting = 1000;
inline constexpr int MaxAttributes = 1000; // on one tag, or on <html> or <body> in all
inline constexpr qint64 MaxAttributePairs = qint64(1) << 24; // the tags' attributes compared in all
inline constexpr qint64 MaxTags = 250000; // and runs of text between them
inline constexpr qint64 MaxScopeSteps = qint64(1) << 26; // open elements looked through in all
// Formatting elements a block's end closes are opened again, copied with
// their attributes, in each block after it: 100 <i class=...> left open in
// a paragraph and 5,000 paragraphs after it make a million copies and
// hundreds of MB. A real page makes a few, if any.
inline constexpr qint64 MaxCopies = qint64(1) << 18; // elements and attributes copied in all

// Unreadable: a shape on which Gumbo 0.10 fails an assertion and aborts the
// program (an HTML select inside an SVG or MathML element named select).
enum class Cost {
    Bounded,
    TooDeep,
    TooManyAttributes,
    TooManyAttributesInAll,
    TooManyTags,
    TooTangled,
    TooManyCopies,
    Unreadable
};

// What parsing the markup would cost, judged in one linear pass before any
// parse that follows HTML's own tokenizer and, as far as the depth goes, its
// tree builder: void elements open no level and a "/>" closes only them and
// foreign (SVG, MathML) elements; an end tag closes only an element it would
// close; the elements whose end tag may be left out (p, li, td, option, ...)
// close as a new one of their kind opens; formatting elements closed out of
// order are opened again; comments (<!--> among them) and the text of
// script, style, textarea, title and the like are skipped. Where the model
// is simpler than the parser it errs towards counting deeper.
Cost JudgeMarkup(QByteArrayView utf8);

// `utf8` must be UTF-8 text that JudgeMarkup found Bounded.
Page ReadPage(QByteArrayView utf8);

// Whether the text holds something that looks like a tag or an entity.
bool LooksLikeMarkup(QStringView text);

// The text a browser shows for a fragment: tags gone, entities decoded,
// block elements and <br> as line breaks. A fragment too costly to parse
// (JudgeMarkup) has its tags taken out as they stand instead.
QString FragmentText(QStringView fragment);

} // namespace larderwick::formats::html
