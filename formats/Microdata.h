#pragma once

#include <QJsonArray>
#include <QString>

#include <gumbo.h>

// A page's microdata and RDFa Lite, read from Gumbo's tree of it.
namespace larderwick::formats::html {

// Whether a browser shows the element on lines of its own.
bool IsBlock(GumboTag tag);

// The schema.org recipes of a page's microdata and of its RDFa Lite, each
// in the shape JSON-LD gives them, in page order, or why they were left
// unread.
struct MarkupData {
    QJsonArray Microdata;
    QJsonArray Rdfa;
    QString Unread;
};

// `pageBytes`, the size of the page, bounds the text they may read out.
MarkupData ReadMarkupData(const GumboNode* root, qsizetype pageBytes);

} // namespace larderwick::formats::html
