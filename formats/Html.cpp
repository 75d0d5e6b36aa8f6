#include "Html.h"
#include "Microdata.h"

#include <QByteArray>
#include <QHash>

#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace larderwick::formats::html {

namespace {

// Every block of one parse, on a list, so that what Gumbo 0.10 leaves
// unfreed (a string of a token its tokenizer drops, on some broken markup)
// goes with the tree: a folder of such pages would otherwise leak page by
// page.
class Allocations {
public:
    Allocations() = default;
    Allocations(const Allocations&) = delete;
    Allocations& operator=(const Allocations&) = delete;
    ~Allocations()
    {
        while (head_.Next != &head_)
            Deallocate(this, head_.Next + 1);
    }

    static void* Allocate(void* self, size_t size)
    {
        auto* block = static_cast<Header*>(std::malloc(sizeof(Header) + size));
        if (!block)
            return nullptr;
        Header& head = static_cast<Allocations*>(self)->head_;
        *block = {&head, head.Next};
        head.Next->Previous = block;
        head.Next = block;
        return block + 1;
    }

    static void Deallocate(void*, void* pointer)
    {
        if (!pointer)
            return;
        Header* block = static_cast<Header*>(pointer) - 1;
        block->Previous->Next = block->Next;
        block->Next->Previous = block->Previous;
        std::free(block);
    }

private:
    struct alignas(std::max_align_t) Header {
        Header* Previous;
        Header* Next;
    };
    Header head_{&head_, &head_};
};

// A page's tree. Nothing here reads Gumbo's errors, and it keeps a copy of
// the stack of open elements with each one it records: none are recorded.
class Tree {
public:
    explicit Tree(QByteArrayView utf8)
    {
        options_.allocator = &Allocations::Allocate;
        options_.deallocator = &Allocations::Deallocate;
        options_.userdata = &allocations_;
        options_.max_errors = 0;
        output_ = gumbo_parse_with_options(&options_, utf8.data(), size_t(utf8.size()));
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    ~Tree() { gumbo_destroy_output(&options_, output_); }

    const GumboNode* Root() const { return output_->root; }

private:
    Allocations allocations_; // destroyed last
    GumboOptions options_ = kGumboDefaultOptions;
    GumboOutput* output_ = nullptr;
};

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

// What the tree builder does with an element, by its HTML name.
enum Trait : unsigned {
    Void = 1 << 0, // holds nothing; opens no level
    RawText = 1 << 1, // its content is text up to its end tag
    Special = 1 << 2, // ends the search of an end tag of another name
    Scope = 1 << 3, // ends the search for an element "in scope"
    Formatting = 1 << 4, // opened again where it was closed out of order
    Marker = 1 << 5, // starts a new list of formatting elements
    ClosesP = 1 << 6, // closes an open p
    Breakout = 1 << 7, // leaves SVG or MathML content
    Root = 1 << 8, // html, head, body: always open, never nested
    Plaintext = 1 << 9, // everything after is text
    TableScope = 1 << 10, // ends the search for a table part
    ListScope = 1 << 11, // ends the search for an li
    Integration = 1 << 12, // SVG or MathML whose content is HTML again
    Foreign = 1 << 13, // SVG or MathML
    ButtonScope = 1 << 14, // ends the search for a p
    TablePart = 1 << 15, // counts only inside a table
    Heading = 1 << 16, // h1 to h6, any of whose end tags closes any of them
    ClearsOnPop = 1 << 17, // a Marker whose closing always ends its formatting elements
};

struct Traits {
    const char* Name;
    unsigned Bits;
};

// Sorted by name.
constexpr Traits TraitTable[] = {
    {"a", Formatting},
    {"address", Special | ClosesP},
    {"applet", Special | Scope | Marker},
    {"area", Void | Special},
    {"article", Special | ClosesP},
    {"aside", Special | ClosesP},
    {"b", Formatting | Breakout},
    {"base", Void | Special},
    {"basefont", Void | Special},
    {"bgsound", Void | Special},
    {"big", Formatting | Breakout},
    {"blockquote", Special | ClosesP | Breakout},
    {"body", Special | Root | Breakout},
    {"br", Void | Special | Breakout},
    {"button", Special | ButtonScope},
    {"caption", Special | Scope | Marker | TablePart | ClearsOnPop},
    {"center", Special | ClosesP | Breakout},
    {"code", Formatting | Breakout},
    {"col", Void | Special | TablePart},
    {"colgroup", Special | TablePart},
    {"dd", Special | Breakout},
    {"details", Special | ClosesP},
    {"dialog", ClosesP},
    {"dir", Special | ClosesP},
    {"div", Special | ClosesP | Breakout},
    {"dl", Special | ClosesP | Breakout},
    {"dt", Special | Breakout},
    {"em", Formatting | Breakout},
    {"embed", Void | Special | Breakout},
    {"fieldset", Special | ClosesP},
    {"figcaption", Special | ClosesP},
    {"figure", Special | ClosesP},
    {"font", Formatting},
    {"footer", Special | ClosesP},
    {"form", Special | ClosesP},
    {"frame", Void | Special},
    {"frameset", Special},
    {"h1", Special | ClosesP | Breakout | Heading},
    {"h2", Special | ClosesP | Breakout | Heading},
    {"h3", Special | ClosesP | Breakout | Heading},
    {"h4", Special | ClosesP | Breakout | Heading},
    {"h5", Special | ClosesP | Breakout | Heading},
    {"h6", Special | ClosesP | Breakout | Heading},
    {"head", Special | Root | Breakout},
    {"header", Special | ClosesP},
    {"hgroup", Special | ClosesP},
    {"hr", Void | Special | ClosesP | Breakout},
    {"html", Special | Scope | Root | TableScope},
    {"i", Formatting | Breakout},
    {"iframe", Special | RawText},
    {"image", Void},
    {"img", Void | Special | Breakout},
    {"input", Void | Special},
    {"keygen", Void | Special},
    {"li", Special | Breakout},
    {"link", Void | Special},
    {"listing", Special | ClosesP | Breakout},
    {"main", Special | ClosesP},
    {"marquee", Special | Scope | Marker},
    {"menu", Special | ClosesP | Breakout},
    {"meta", Void | Special | Breakout},
    {"nav", Special | ClosesP},
    {"nobr", Formatting | Breakout},
    {"noembed", Special | RawText},
    {"noframes", Special | RawText},
    {"noscript", Special},
    {"object", Special | Scope | Marker},
    {"ol", Special | ClosesP | Breakout | ListScope},
    {"p", Special | ClosesP | Breakout},
    {"param", Void | Special},
    {"plaintext", Special | ClosesP | Plaintext},
    {"pre", Special | ClosesP | Breakout},
    {"ruby", Breakout},
    {"s", Formatting | Breakout},
    {"script", Special | RawText},
    {"section", Special | ClosesP},
    {"select", Special},
    {"small", Formatting | Breakout},
    {"source", Void | Special},
    {"span", Breakout},
    {"strike", Formatting | Breakout},
    {"strong", Formatting | Breakout},
    {"style", Special | RawText},
    {"sub", Breakout},
    {"summary", Special | ClosesP},
    {"sup", Breakout},
    {"table", Special | Scope | ClosesP | Breakout | TableScope},
    {"tbody", Special | TablePart},
    {"td", Special | Scope | Marker | TablePart | ClearsOnPop},
    {"template", Special | Scope | Marker | TableScope | ClearsOnPop},
    {"textarea", Special | RawText},
    {"tfoot", Special | TablePart},
    {"th", Special | Scope | Marker | TablePart | ClearsOnPop},
    {"thead", Special | TablePart},
    {"title", Special | RawText},
    {"tr", Special | TablePart},
    {"track", Void | Special},
    {"tt", Formatting | Breakout},
    {"u", Formatting | Breakout},
    {"ul", Special | ClosesP | Breakout | ListScope},
    {"var", Breakout},
    {"wbr", Void | Special},
    {"xmp", Special | ClosesP | RawText},
};

// The SVG and MathML elements whose content is HTML, taken so in either:
// Gumbo stops at them on leaving foreign content whichever they are in.
constexpr const char* IntegrationPoints[] = {
    "annotation-xml", "desc", "foreignobject", "mi", "mn", "mo", "ms", "mtext", "title"};

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The name in ASCII lower case, or empty when it is longer than any name the
// tables hold (such a name has no traits).
QByteArrayView Lowered(QByteArrayView name, char (&buffer)[16])
{
    if (name.size() > qsizetype(sizeof buffer))
        return {};
    for (qsizetype i = 0; i < name.size(); ++i)
        buffer[i] = (name[i] >= 'A' && name[i] <= 'Z') ? char(name[i] - 'A' + 'a') : name[i];
    return QByteArrayView(buffer, name.size());
}

unsigned HtmlTraits(QByteArrayView name)
{
    char buffer[16];
    const QByteArrayView lowered = Lowered(name, buffer);
    const auto found =
        std::lower_bound(std::begin(TraitTable), std::end(TraitTable), lowered,
                         [](const Traits& row, QByteArrayView key) { return key.compare(row.Name) > 0; });
    return found != std::end(TraitTable) && lowered == QByteArrayView(found->Name) ? found->Bits : 0;
}

// An element of SVG or MathML.
unsigned ForeignTraits(QByteArrayView name)
{
    char buffer[16];
    const QByteArrayView lowered = Lowered(name, buffer);
    for (const char* point : IntegrationPoints)
        if (lowered == QByteArrayView(point))
            return Foreign | Integration | Special | Scope;
    return Foreign;
}

bool SameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One tag as the tokenizer gives it.
struct Tag {
    QByteArrayView Name;
    bool End = false;
    bool SelfClosing = false;
    qint64 Attributes = 0;
    size_t AttributesHash = 0; // of their text, so that equal tags compare equal
};

// The tree builder's stack of open elements and its list of formatting
// elements, kept as far as the depth of the tree depends on them.
class Shadow {
public:
    explicit Shadow(QByteArrayView utf8) : text_(utf8) {}

    Cost Judge()
    {
        const char* const begin = text_.data();
        const qsizetype size = text_.size();
        qsizetype i = 0;
        while (i < size && cost_ == Cost::Bounded) {
            const char* found = static_cast<const char*>(std::memchr(begin + i, '<', size_t(size - i)));
            const qsizetype lt = found ? found - begin : size;
            if (lt > i) {
                if (!inText_)
                    Count();
                inText_ = true;
                if (!InForeignContent())
                    Reconstruct();
            }
            if (lt + 1 >= size)
                break;
            i = Markup(lt);
        }
        return cost_;
    }

private:
    struct Open {
        QByteArrayView Name;
        unsigned Bits;
        qint64 Serial;
    };
    struct Formatted {
        QByteArrayView Name; // empty for a marker
        qint64 Attributes;
        size_t AttributesHash;
        qsizetype Index; // in the stack, while Serial is there
        qint64 Serial;
    };

    bool InForeignContent() const
    {
        return !stack_.empty() && (stack_.back().Bits & Foreign) && !(stack_.back().Bits & Integration);
    }

    // The token at `lt` ("<"); gives where the text after it starts. A "<"
    // that starts no token is text.
    qsizetype Markup(qsizetype lt)
    {
        const char* const begin = text_.data();
        const qsizetype size = text_.size();
        const qsizetype i = lt + 1;
        const bool inText = std::exchange(inText_, false);
        const QByteArrayView rest(begin + i, size - i);
        if (rest.startsWith("!--")) {
            Count();
            return CommentEnd(i + 3);
        }
        if (rest.startsWith("![CDATA[") && InForeignContent()) {
            const qsizetype end = text_.indexOf("]]>", i + 8);
            return end < 0 ? size : end + 3;
        }
        if (begin[i] == '!' || begin[i] == '?'
            || (begin[i] == '/' && i + 1 < size && !IsAsciiLetter(begin[i + 1]))) {
            // A doctype or a bogus comment, up to the next ">"; "</>" is nothing.
            Count();
            const qsizetype end = text_.indexOf('>', i);
            return end < 0 ? size : end + 1;
        }
        const bool end = begin[i] == '/';
        if (end && i + 1 >= size)
            return size;
        if (!IsAsciiLetter(begin[end ? i + 1 : i])) {
            if (!inText)
                Count();
            inText_ = true;
            return i;
        }
        Tag tag;
        tag.End = end;
        const qsizetype after = ReadTag(end ? i + 1 : i, tag);
        if (after < 0) // a tag cut off by the end: the tokenizer drops it
            return size;
        Count();
        Attributes(tag);
        if (cost_ != Cost::Bounded)
            return size;
        if (tag.End) {
            EndTag(tag);
            return after;
        }
        return StartTag(tag, after);
    }

    // Where a comment whose text starts at `i` ends: "<!-->" and "<!--->"
    // are whole, empty comments; others end at "-->" or "--!>".
    qsizetype CommentEnd(qsizetype i) const
    {
        const qsizetype size = text_.size();
        const QByteArrayView rest = text_.sliced(i);
        if (rest.startsWith(">"))
            return i + 1;
        if (rest.startsWith("->"))
            return i + 2;
        for (qsizetype dashes = text_.indexOf("--", i); dashes >= 0;
             dashes = text_.indexOf("--", dashes + 1)) {
            const QByteArrayView after = text_.sliced(dashes + 2);
            if (after.startsWith(">"))
                return dashes + 3;
            if (after.startsWith("!>"))
                return dashes + 4;
        }
        return size;
    }

    // The tag whose name starts at `i`, as the tokenizer reads it, up to its
    // ">"; gives where the text after it starts, or -1 at the end.
    qsizetype ReadTag(qsizetype i, Tag& tag) const
    {
        const char* const begin = text_.data();
        const qsizetype size = text_.size();
        qsizetype j = i;
        while (j < size && !IsSpace(begin[j]) && begin[j] != '/' && begin[j] != '>')
            ++j;
        tag.Name = QByteArrayView(begin + i, j - i);
        const qsizetype attributesStart = j;
        while (j < size) {
            const char c = begin[j];
            if (IsSpace(c)) {
                ++j;
                continue;
            }
            if (c == '>') {
                tag.AttributesHash = qHash(QByteArrayView(begin + attributesStart, j - attributesStart));
                return j + 1;
            }
            if (c == '/') {
                if (j + 1 < size && begin[j + 1] == '>') {
                    tag.SelfClosing = true;
                    tag.AttributesHash = qHash(QByteArrayView(begin + attributesStart, j - attributesStart));
                    return j + 2;
                }
                ++j;
                continue;
            }
            // An attribute: its name (an "=" first is part of it), then
            // perhaps "=" and a value.
            ++tag.Attributes;
            ++j;
            while (j < size && !IsSpace(begin[j]) && begin[j] != '/' && begin[j] != '>' && begin[j] != '=')
                ++j;
            while (j < size && IsSpace(begin[j]))
                ++j;
            if (j >= size || begin[j] != '=')
                continue;
            ++j;
            while (j < size && IsSpace(begin[j]))
                ++j;
            if (j >= size)
                break;
            if (begin[j] == '"' || begin[j] == '\'') {
                const qsizetype close = text_.indexOf(begin[j], j + 1);
                if (close < 0)
                    break;
                j = close + 1;
            } else {
                while (j < size && !IsSpace(begin[j]) && begin[j] != '>')
                    ++j;
            }
        }
        return -1;
    }

    // Gumbo compares each attribute with those before it on the tag, and
    // merges those of every <html> and <body> tag into the first one's.
    void Attributes(const Tag& tag)
    {
        const qint64 n = tag.Attributes;
        qint64 before = 0;
        if (!tag.End && !InForeignContent()) {
            const unsigned bits = HtmlTraits(tag.Name);
            if ((bits & Root) && n > 0) {
                qint64& merged = SameName(tag.Name, "body") ? bodyAttributes_ : htmlAttributes_;
                before = merged;
                merged += n;
            }
        }
        if (n + before > MaxAttributes) {
            cost_ = Cost::TooManyAttributes;
            return;
        }
        Compare(n * (n - 1) / 2 + n * before);
    }

    void Compare(qint64 pairs)
    {
        attributePairs_ += pairs;
        if (attributePairs_ > MaxAttributePairs && cost_ == Cost::Bounded)
            cost_ = Cost::TooManyAttributesInAll;
    }

    void Count()
    {
        ++tags_;
        if (tags_ > MaxTags && cost_ == Cost::Bounded)
            cost_ = Cost::TooManyTags;
    }

    void Step(qint64 steps)
    {
        steps_ += steps;
        if (steps_ > MaxScopeSteps && cost_ == Cost::Bounded)
            cost_ = Cost::TooTangled;
    }

    qsizetype StartTag(const Tag& tag, qsizetype after)
    {
        if (InForeignContent()) {
            if (!(HtmlTraits(tag.Name) & Breakout)) {
                if (!tag.SelfClosing)
                    Push(tag.Name, ForeignTraits(tag.Name));
                return after;
            }
            while (InForeignContent())
                Pop();
        }
        const unsigned bits = HtmlTraits(tag.Name);
        if (bits & Root)
            return after;
        // A template's first start tag says whether it holds parts of a
        // table or the content of a body.
        if (templates_ > 0 && !templateDecided_) {
            templateDecided_ = true;
            templateHoldsTable_.back() = (bits & TablePart) != 0;
        }
        if (InSelect()) {
            // A select holds options and scripts; a few tags close it, and
            // the parser passes over all others.
            if (SameName(tag.Name, "select")) {
                CloseInScope("select", 0);
                return after;
            }
            if (SameName(tag.Name, "input") || SameName(tag.Name, "keygen") || SameName(tag.Name, "textarea")
                || (((bits & TablePart) || SameName(tag.Name, "table")) && InTable()))
                CloseInScope("select", 0);
            else if (!SameName(tag.Name, "option") && !SameName(tag.Name, "optgroup")
                     && !SameName(tag.Name, "script") && !SameName(tag.Name, "template"))
                return after;
        }
        // Outside a table the parser passes over the parts of one.
        if ((bits & TablePart) && !InTable())
            return after;
        if (SameName(tag.Name, "svg") || SameName(tag.Name, "math")) {
            Reconstruct();
            if (!tag.SelfClosing)
                Push(tag.Name, ForeignTraits(tag.Name));
            return after;
        }
        if (bits & ClosesP)
            CloseInScope("p", ButtonScope);
        if ((bits & Heading) && !stack_.empty() && (stack_.back().Bits & Heading))
            Pop();
        if (SameName(tag.Name, "li") || SameName(tag.Name, "dd") || SameName(tag.Name, "dt")) {
            // The open one of its kind closes, unless a special element
            // other than address, div or p stands above it.
            const bool li = SameName(tag.Name, "li");
            for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
                Step(1);
                const Open& open = stack_[size_t(k)];
                if (li ? SameName(open.Name, "li")
                       : (SameName(open.Name, "dd") || SameName(open.Name, "dt"))) {
                    PopTo(k);
                    break;
                }
                if ((open.Bits & Special) && !SameName(open.Name, "address") && !SameName(open.Name, "div")
                    && !SameName(open.Name, "p"))
                    break;
            }
            CloseInScope("p", ButtonScope);
        } else if (SameName(tag.Name, "option") || SameName(tag.Name, "optgroup")) {
            if (!stack_.empty() && SameName(stack_.back().Name, "option"))
                Pop();
            if (SameName(tag.Name, "optgroup") && !stack_.empty() && SameName(stack_.back().Name, "optgroup"))
                Pop();
        } else if (SameName(tag.Name, "rb") || SameName(tag.Name, "rt") || SameName(tag.Name, "rp")
                   || SameName(tag.Name, "rtc")) {
            while (!stack_.empty()
                   && (SameName(stack_.back().Name, "rb") || SameName(stack_.back().Name, "rt")
                       || SameName(stack_.back().Name, "rp") || SameName(stack_.back().Name, "rtc")))
                Pop();
        } else if (SameName(tag.Name, "td") || SameName(tag.Name, "th")) {
            CloseTablePart({"td", "th"});
            OpenTableParts(2);
        } else if (SameName(tag.Name, "tr")) {
            CloseTablePart({"tr"});
            OpenTableParts(1);
        } else if (SameName(tag.Name, "tbody") || SameName(tag.Name, "thead")
                   || SameName(tag.Name, "tfoot")) {
            CloseTablePart({"tbody", "thead", "tfoot"});
        } else if (SameName(tag.Name, "table")) {
            if (!stack_.empty() && SameName(stack_.back().Name, "table"))
                Pop();
        }
        if (bits & Void) {
            Reconstruct();
            return after;
        }
        // Inside SVG or MathML, even where HTML comes back, Gumbo reads the
        // content of these as markup.
        if ((bits & RawText) && foreign_ == 0) {
            // A level of its own, holding only text.
            Push(tag.Name, bits);
            Pop();
            return RawTextEnd(tag.Name, after);
        }
        if (bits & Plaintext) {
            Push(tag.Name, bits);
            return text_.size();
        }
        if (bits & Formatting) {
            if (SameName(tag.Name, "a"))
                if (const qsizetype a = FindFormatted("a"); a >= 0)
                    EndFormatting(a);
            Reconstruct();
            PushFormatting(tag, bits);
            return after;
        }
        if (SameName(tag.Name, "form") && templates_ == 0) {
            // No form opens inside another, but in a template.
            if (form_)
                return after;
            form_ = true;
        }
        if (SameName(tag.Name, "select") && foreignSelects_ > 0) {
            cost_ = Cost::Unreadable;
            return text_.size();
        }
        if (!(bits & ClosesP))
            Reconstruct();
        Push(tag.Name, bits);
        if (bits & Marker)
            formatted_.push_back({QByteArrayView(), 0, 0, -1, -1});
        return after;
    }

    // Whether the tree builder is in a select: on top, or under its
    // options.
    bool InSelect()
    {
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            Step(1);
            const Open& open = stack_[size_t(k)];
            if (SameName(open.Name, "select"))
                return true;
            if (!SameName(open.Name, "option") && !SameName(open.Name, "optgroup"))
                return false;
        }
        return false;
    }

    // Whether an element of that name is open inside the nearest table.
    bool InTableScope(QByteArrayView name)
    {
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            Step(1);
            const Open& open = stack_[size_t(k)];
            if (SameName(open.Name, name))
                return true;
            if (open.Bits & TableScope)
                return false;
        }
        return false;
    }

    // Whether the nearest element that decides how a table part is read
    // is a table, a part of one or a template that holds table parts.
    bool InTable()
    {
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            Step(1);
            const Open& open = stack_[size_t(k)];
            if (open.Bits & Foreign)
                continue;
            if (open.Bits & (TablePart | TableScope))
                return !SameName(open.Name, "template") || templateHoldsTable_.back();
        }
        return false;
    }

    void EndTag(const Tag& tag)
    {
        // In SVG or MathML an end tag closes the element of its name among
        // the foreign ones on top, else it is read as in HTML.
        if (InForeignContent())
            for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0 && (stack_[size_t(k)].Bits & Foreign);
                 --k) {
                Step(1);
                if (SameName(stack_[size_t(k)].Name, tag.Name)) {
                    PopTo(k);
                    return;
                }
            }
        const unsigned bits = HtmlTraits(tag.Name);
        if (bits & Root)
            return;
        if (InSelect() && !SameName(tag.Name, "option") && !SameName(tag.Name, "optgroup")
            && !SameName(tag.Name, "select") && !SameName(tag.Name, "template")) {
            // A select in a table closes at the end of the table or its part.
            if (!((bits & TablePart) || SameName(tag.Name, "table")) || !InTable() || !InTableScope(tag.Name))
                return;
            CloseInScope("select", 0);
        }
        if (SameName(tag.Name, "form")) {
            // The form alone leaves the stack, and what it holds stays open
            // inside it in the tree: its level stays counted unless it is
            // the last one. Once it ends, other form end tags do nothing.
            if ((form_ || templates_ > 0) && !stack_.empty() && SameName(stack_.back().Name, "form"))
                Pop();
            form_ = false;
            return;
        }
        if (SameName(tag.Name, "p")) {
            CloseInScope("p", ButtonScope);
        } else if (SameName(tag.Name, "li")) {
            CloseInScope("li", ListScope);
        } else if (bits & (TableScope | Marker) || SameName(tag.Name, "tr") || SameName(tag.Name, "tbody")
                   || SameName(tag.Name, "thead") || SameName(tag.Name, "tfoot")) {
            if (SameName(tag.Name, "table") || SameName(tag.Name, "td") || SameName(tag.Name, "th")
                || SameName(tag.Name, "tr") || SameName(tag.Name, "tbody") || SameName(tag.Name, "thead")
                || SameName(tag.Name, "tfoot"))
                CloseTablePart({tag.Name});
            else if (CloseInScope(tag.Name, 0) && !(bits & ClearsOnPop))
                ClearToMarker();
        } else if (bits & Heading) {
            for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
                Step(1);
                const Open& open = stack_[size_t(k)];
                if ((open.Bits & Heading) && !(open.Bits & Foreign)) {
                    PopTo(k);
                    break;
                }
                if (open.Bits & Scope)
                    break;
            }
        } else if (bits & Formatting) {
            if (const qsizetype entry = FindFormatted(tag.Name); entry >= 0)
                EndFormatting(entry);
            else
                CloseAny(tag.Name);
        } else if ((bits & ClosesP) || SameName(tag.Name, "button") || SameName(tag.Name, "dd")
                   || SameName(tag.Name, "dt")) {
            CloseInScope(tag.Name, 0);
        } else {
            CloseAny(tag.Name);
        }
    }

    // The element of that name closes with all above it when it is in
    // scope: no Scope element (nor one of `extra`) stands above it. Gives
    // whether it did.
    bool CloseInScope(QByteArrayView name, unsigned extra)
    {
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            Step(1);
            const Open& open = stack_[size_t(k)];
            if (SameName(open.Name, name)) {
                PopTo(k);
                return true;
            }
            if (open.Bits & (Scope | extra))
                return false;
        }
        return false;
    }

    // A table part of one of `names` closes with all above it, as far as the
    // table it is in.
    void CloseTablePart(std::initializer_list<QByteArrayView> names)
    {
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            Step(1);
            const Open& open = stack_[size_t(k)];
            for (const QByteArrayView name : names)
                if (SameName(open.Name, name)) {
                    PopTo(k);
                    return;
                }
            if (open.Bits & TableScope)
                return;
        }
    }

    // The body and row the parser opens for a row or cell put straight into
    // a table (`parts` 1) or its body (2).
    void OpenTableParts(int parts)
    {
        if (stack_.empty())
            return;
        if (SameName(stack_.back().Name, "table"))
            Push("tbody", HtmlTraits("tbody"));
        if (parts == 2
            && (SameName(stack_.back().Name, "tbody") || SameName(stack_.back().Name, "thead")
                || SameName(stack_.back().Name, "tfoot")))
            Push("tr", HtmlTraits("tr"));
    }

    // Any other end tag closes the element of its name, unless a special
    // element stands above it.
    void CloseAny(QByteArrayView name)
    {
        for (qsizetype k = qsizetype(stack_.size()) - 1; k >= 0; --k) {
            Step(1);
            const Open& open = stack_[size_t(k)];
            if (SameName(open.Name, name)) {
                PopTo(k);
                return;
            }
            if (open.Bits & Special)
                return;
        }
    }

    // The latest formatting element of that name since the last marker.
    qsizetype FindFormatted(QByteArrayView name)
    {
        for (qsizetype k = qsizetype(formatted_.size()) - 1; k >= 0; --k) {
            Step(1);
            const Formatted& entry = formatted_[size_t(k)];
            if (entry.Name.isEmpty())
                return -1;
            if (SameName(entry.Name, name))
                return k;
        }
        return -1;
    }

    // The end of a formatting element: closed with all above it when no
    // special element stands above it; else the parser moves it above the
    // lowest such element, which leaves the depth as it is.
    void EndFormatting(qsizetype entry)
    {
        const Formatted found = formatted_[size_t(entry)];
        if (!IsOpen(found)) {
            Erase(entry);
            return;
        }
        for (qsizetype k = qsizetype(stack_.size()) - 1; k > found.Index; --k) {
            Step(1);
            if (stack_[size_t(k)].Bits & (Special | Scope))
                return;
        }
        Erase(entry);
        PopTo(found.Index);
    }

    bool IsOpen(const Formatted& entry) const
    {
        return entry.Index >= 0 && entry.Index < qsizetype(stack_.size())
            && stack_[size_t(entry.Index)].Serial == entry.Serial;
    }

    void Erase(qsizetype entry)
    {
        Step(qint64(formatted_.size()) - entry);
        formatted_.erase(formatted_.begin() + entry);
    }

    // A formatting element opens and joins the list; a fourth one equal to
    // three since the last marker takes the place of the earliest of them.
    void PushFormatting(const Tag& tag, unsigned bits)
    {
        Push(tag.Name, bits);
        qsizetype earliest = -1;
        int equal = 0;
        for (qsizetype k = qsizetype(formatted_.size()) - 1; k >= 0; --k) {
            Step(1);
            const Formatted& entry = formatted_[size_t(k)];
            if (entry.Name.isEmpty())
                break;
            if (SameName(entry.Name, tag.Name) && entry.Attributes == tag.Attributes) {
                Compare(tag.Attributes * tag.Attributes);
                if (entry.AttributesHash == tag.AttributesHash) {
                    ++equal;
                    earliest = k;
                }
            }
        }
        if (equal >= 3)
            Erase(earliest);
        formatted_.push_back({tag.Name, tag.Attributes, tag.AttributesHash, qsizetype(stack_.size()) - 1,
                              stack_.back().Serial});
    }

    // Text and most start tags open again the formatting elements since the
    // last marker that were closed out of order.
    void Reconstruct()
    {
        qsizetype first = qsizetype(formatted_.size());
        while (first > 0 && !formatted_[size_t(first - 1)].Name.isEmpty()
               && !IsOpen(formatted_[size_t(first - 1)]))
            --first;
        for (qsizetype k = first; k < qsizetype(formatted_.size()) && cost_ == Cost::Bounded; ++k) {
            Formatted& entry = formatted_[size_t(k)];
            copies_ += 1 + entry.Attributes;
            if (copies_ > MaxCopies) {
                cost_ = Cost::TooManyCopies;
                return;
            }
            Push(entry.Name, HtmlTraits(entry.Name));
            entry.Index = qsizetype(stack_.size()) - 1;
            entry.Serial = stack_.back().Serial;
        }
    }

    qsizetype RawTextEnd(QByteArrayView name, qsizetype i)
    {
        const char* const begin = text_.data();
        const qsizetype size = text_.size();
        for (qsizetype end = text_.indexOf("</", i); end >= 0; end = text_.indexOf("</", end + 2)) {
            const qsizetype after = end + 2 + name.size();
            if (after <= size && SameName(QByteArrayView(begin + end + 2, name.size()), name)
                && (after == size || IsSpace(begin[after]) || begin[after] == '/' || begin[after] == '>'))
                return end;
        }
        return size;
    }

    void Push(QByteArrayView name, unsigned bits)
    {
        stack_.push_back({name, bits, ++serial_});
        if (bits & Foreign) {
            ++foreign_;
            if (SameName(name, "select"))
                ++foreignSelects_;
        } else if (SameName(name, "template")) {
            ++templates_;
            templateHoldsTable_.push_back(false);
            templateDecided_ = false;
        }
        Step(1);
        if (qsizetype(stack_.size()) > MaxNesting && cost_ == Cost::Bounded)
            cost_ = Cost::TooDeep;
    }

    void Pop()
    {
        if (stack_.back().Bits & ClearsOnPop)
            ClearToMarker();
        if (stack_.back().Bits & Foreign) {
            --foreign_;
            if (SameName(stack_.back().Name, "select"))
                --foreignSelects_;
        } else if (SameName(stack_.back().Name, "template")) {
            --templates_;
            templateHoldsTable_.pop_back();
            templateDecided_ = true;
        }
        stack_.pop_back();
    }

    // The formatting elements since the last marker, and it, leave the list.
    void ClearToMarker()
    {
        while (!formatted_.empty() && !formatted_.back().Name.isEmpty())
            formatted_.pop_back();
        if (!formatted_.empty())
            formatted_.pop_back();
    }

    void PopTo(qsizetype k)
    {
        while (qsizetype(stack_.size()) > k)
            Pop();
    }

    const QByteArrayView text_;
    std::vector<Open> stack_;
    std::vector<Formatted> formatted_;
    qint64 serial_ = 0;
    qsizetype foreign_ = 0; // SVG and MathML elements on the stack
    qsizetype foreignSelects_ = 0; // those of them named select
    qsizetype templates_ = 0; // HTML templates on the stack
    std::vector<bool> templateHoldsTable_; // for each of them
    bool templateDecided_ = true; // whether the innermost one's first start tag came
    bool form_ = false; // a form started outside a template and not ended
    bool inText_ = false; // within a run of text, already counted
    qint64 htmlAttributes_ = 0;
    qint64 bodyAttributes_ = 0;
    qint64 attributePairs_ = 0;
    qint64 tags_ = 0;
    qint64 steps_ = 0;
    qint64 copies_ = 0; // formatting elements opened again, with their attributes
    Cost cost_ = Cost::Bounded;
};

} // namespace

Cost JudgeMarkup(QByteArrayView utf8)
{
    return Shadow(utf8).Judge();
}

Page ReadPage(QByteArrayView utf8)
{
    Page page;
    const Tree tree(utf8);
    Walk(tree.Root(), [&](const GumboElement& element) {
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
    MarkupData markup = ReadMarkupData(tree.Root(), utf8.size());
    page.Microdata = std::move(markup.Microdata);
    page.Rdfa = std::move(markup.Rdfa);
    page.MarkupUnread = std::move(markup.Unread);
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
    if (JudgeMarkup(utf8) != Cost::Bounded) {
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
    const Tree tree(utf8);
    QString text;
    // Depth-first with an explicit stack; a marker entry ends a block.
    struct Entry {
        const GumboNode* node;
        bool closesBlock;
    };
    std::vector<Entry> stack{{tree.Root(), false}};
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
