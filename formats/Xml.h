#pragma once

#include "Formats.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <utility>
#include <vector>

// Recipe files in XML, read by Qt's stream reader one recipe element at a
// time. No DTD and no external entity is ever loaded; the nesting, the
// elements a recipe holds and what entities expand to are bounded.
namespace larderwick::formats::xml {

// The deepest nesting read: recipe files nest a dozen levels at most.
inline constexpr int MaxDepth = 256;
// The most elements and runs of text one recipe element may hold.
inline constexpr qsizetype MaxRecipeNodes = 100'000;

// An element, or a run of text (Name empty) among an element's children.
struct Element {
    QString Name; // the local name, without a namespace prefix
    QString Text; // a run's text
    QList<std::pair<QString, QString>> Attributes;
    std::vector<Element> Children;

    QString Attribute(QStringView name) const;
    // The first child element so named, or null.
    const Element* First(QStringView name) const;
    std::vector<const Element*> All(QStringView name) const;
    // The text of everything the element holds, in document order.
    QString AllText() const;
    // AllText of the first child so named; empty when there is none.
    QString TextOf(QStringView name) const;
    // The runs of text the element holds, each tidied, the empty ones left
    // out, joined by one blank: "<amt><qty>1</qty><unit>cup</unit></amt>"
    // gives "1 cup".
    QString Words() const;
};

// How a format lays out its recipes.
struct Layout {
    QString Kind; // for messages: "KRecipes"
    QStringList Roots; // the root elements its files have
    QString Recipe; // the element that holds one recipe, at any depth
    // The name of a recipe read in part, for its refusal.
    std::function<QString(const Element&)> Title;
    std::function<Candidate(const Element&)> Settle;
};

// The root element's local name when the bytes start as an XML document
// does (a prolog, then the root's start tag); empty otherwise.
QString RootName(QByteArrayView bytes);

// Every recipe element of the document, settled, in document order; or why
// there is none. A document that stops being well formed (or reaches a
// limit) after whole recipes gives them, and the recipe it stopped in, or
// what follows the last whole one, as a refused Candidate.
Outcome<QList<Candidate>> ReadRecipes(QByteArrayView bytes, const Layout& layout);

// A time as "h:mm" or "hh:mm" (MasterCook, KRecipes) as an ISO 8601
// duration ("1:30" gives "PT1H30M"); other text as it is.
QString ClockAsDuration(const QString& text);

// A recipe's notes after its directions, the first line as "Notes: ...".
void AppendNotes(const QStringList& notes, QStringList& directions);

} // namespace larderwick::formats::xml
