#include "Html.h"

#include <QByteArray>

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace larderwick::formats::html {

namespace {

struct OutputDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};
using Output = std::unique_ptr<GumboOutput, OutputDeleter>;

Output Parse(QByteArrayView utf8)
{
    return Output(gumbo_parse_with_options(&kGumboDefaultOptions, utf8.data(), size_t(utf8.size())));
}

QString Attribute(const GumboElement& element, const char* name)
{
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    return attribute ? QString::fromUtf8(attribute->value) : QString();
}

// The words of a rel or the media type of a type attribute, compared as
// HTML does: ASCII letter case ignored, parameters after ";" ignored.
bool IsJsonLdType(const QString& type)
{
    return type.section(u';', 0, 0).trimmed().compare("application/ld+json"_L1, Qt::CaseInsensitive) == 0;
}

bool RelHasCanonical(const QString& rel)
{
    for (const QString& word : rel.split(u' ', Qt::SkipEmptyParts))
        if (word.compare("canonical"_L1, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ChildText(const GumboElement& element)
{
    QByteArray text;
    for (unsigned int i = 0; i < element.children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_CDATA
            || child->type == GUMBO_NODE_WHITESPACE)
            text.append(child->v.text.text);
    }
    return QString::fromUtf8(text);
}

bool IsBlock(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_HR:
        return true;
    default:
        return false;
    }
}

// Iterative, so a page of deeply nested tags cannot exhaust the stack.
template <typename Visit>
void Walk(const GumboNode* root, Visit&& visit)
{
    std::vector<const GumboNode*> stack{root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        if (!visit(node->v.element))
            continue;
        const GumboVector& children = node->v.element.children;
        for (unsigned int i = children.length; i > 0; --i)
            stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
    }
}

} // namespace

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Elements that never hold content, or whose end tag a page may leave out:
// neither deepens the tree builder's stack for long.
bool OpensNoLevel(QByteArrayView name)
{
    static constexpr const char* names[] = {
        "area",  "base",   "br",    "col",      "embed",   "hr",       "img",  "input", "link",
        "meta",  "source", "track", "wbr",      "param",   "keygen",   "p",    "li",    "dt",
        "dd",    "tr",     "td",    "th",       "option",  "optgroup", "rb",   "rt",    "rp",
        "thead", "tbody",  "tfoot", "colgroup", "caption", "html",     "head", "body"};
    for (const char* candidate : names)
        if (name.compare(QByteArrayView(candidate), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Elements whose content is text, not markup, up to their own end tag.
bool HoldsRawText(QByteArrayView name)
{
    for (const char* candidate : {"script", "style", "textarea", "title", "xmp", "noembed", "noframes"})
        if (name.compare(QByteArrayView(candidate), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

bool NestsTooDeep(QByteArrayView utf8)
{
    const char* const begin = utf8.data();
    const qsizetype size = utf8.size();
    int depth = 0;
    qsizetype i = 0;
    while (i < size) {
        const char* found = static_cast<const char*>(std::memchr(begin + i, '<', size_t(size - i)));
        if (!found)
            break;
        i = found - begin + 1;
        if (i >= size)
            break;
        if (QByteArrayView(begin + i, size - i).startsWith("!--")) {
            const qsizetype end = utf8.indexOf("-->", i + 3);
            i = end < 0 ? size : end + 3;
            continue;
        }
        const bool closing = begin[i] == '/';
        const qsizetype nameStart = closing ? i + 1 : i;
        if (nameStart >= size || !IsAsciiLetter(begin[nameStart]))
            continue;
        qsizetype nameEnd = nameStart;
        while (nameEnd < size && begin[nameEnd] != '>' && begin[nameEnd] != '/' && begin[nameEnd] != ' '
               && begin[nameEnd] != '\t' && begin[nameEnd] != '\n' && begin[nameEnd] != '\r'
               && begin[nameEnd] != '\f')
            ++nameEnd;
        const QByteArrayView name(begin + nameStart, nameEnd - nameStart);
        const qsizetype close = utf8.indexOf('>', nameEnd);
        if (close < 0)
            break;
        i = close + 1;
        if (OpensNoLevel(name))
            continue;
        if (closing) {
            depth = std::max(0, depth - 1);
            continue;
        }
        if (begin[close - 1] == '/')
            continue;
        if (HoldsRawText(name)) {
            // Up to "</name", letter case ignored.
            const QByteArray lowered = QByteArray("</") + name.toByteArray().toLower();
            qsizetype end = i;
            while ((end = utf8.indexOf("</", end)) >= 0
                   && QByteArrayView(begin + end, std::min<qsizetype>(lowered.size(), size - end))
                           .compare(lowered, Qt::CaseInsensitive)
                       != 0)
                end += 2;
            i = end < 0 ? size : end;
            continue;
        }
        if (++depth > MaxNesting)
            return true;
    }
    return false;
}

Page ReadPage(QByteArrayView utf8)
{
    Page page;
    const Output output = Parse(utf8);
    Walk(output->root, [&](const GumboElement& element) {
        if (element.tag == GUMBO_TAG_SCRIPT) {
            if (IsJsonLdType(Attribute(element, "type")))
                page.JsonLd.append(ChildText(element));
            return false;
        }
        if (element.tag == GUMBO_TAG_LINK && page.Canonical.isEmpty()
            && RelHasCanonical(Attribute(element, "rel")))
            page.Canonical = Attribute(element, "href").trimmed();
        return true;
    });
    return page;
}

bool LooksLikeMarkup(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&')
            return true;
        if (text[i] == u'<' && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if ((next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z') || next == u'/'
                || next == u'!')
                return true;
        }
    }
    return false;
}

QString FragmentText(QStringView fragment)
{
    const QByteArray utf8 = fragment.toUtf8();
    if (NestsTooDeep(utf8)) {
        QString text;
        bool inTag = false;
        for (const QChar c : fragment) {
            if (c == u'<')
                inTag = true;
            else if (c == u'>')
                inTag = false;
            else if (!inTag)
                text.append(c);
        }
        return text;
    }
    const Output output = Parse(utf8);
    QString text;
    // Depth-first with an explicit stack; a marker entry ends a block.
    struct Entry {
        const GumboNode* node;
        bool closesBlock;
    };
    std::vector<Entry> stack{{output->root, false}};
    while (!stack.empty()) {
        const Entry entry = stack.back();
        stack.pop_back();
        if (entry.closesBlock) {
            text.append(u'\n');
            continue;
        }
        const GumboNode* node = entry.node;
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            text.append(QString::fromUtf8(node->v.text.text));
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboElement& element = node->v.element;
            if (element.tag == GUMBO_TAG_SCRIPT || element.tag == GUMBO_TAG_STYLE)
                break;
            if (element.tag == GUMBO_TAG_BR) {
                text.append(u'\n');
                break;
            }
            const bool block = IsBlock(element.tag);
            if (block) {
                text.append(u'\n');
                stack.push_back({nullptr, true});
            }
            for (unsigned int i = element.children.length; i > 0; --i)
                stack.push_back({static_cast<const GumboNode*>(element.children.data[i - 1]), false});
            break;
        }
        default:
            break;
        }
    }
    return text;
}

} // namespace larderwick::formats::html
